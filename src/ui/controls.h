#pragma once
// The control model: forms and their controls with the classic properties and events, in plain
// C++. A window is a class derived from Form that owns its controls as members and sets their
// handlers in its constructor:
//
//     struct FormAsk : ui::Form {
//         ui::Label LabelText{*this, "LabelText"};
//         ui::CommandButton CommandOK{*this, "CommandOK"};
//         explicit FormAsk(ui::WindowSystem& ws) : Form(ws, "FormAsk") {
//             SetCaption("Ask");  Move(0, 0, 4000, 2000);
//             LabelText.Move(120, 120, 3000, 300);
//             CommandOK.Click = [this] { Hide(); };
//         }
//     };
//
// Units: Left/Top/Width/Height of a form are screen twips. Those of a control are in the scale of
// its container (the form or a picture box: twips unless its ScaleMode is Pixels; a frame passes
// its container's scale through). Mouse and drop coordinates of events are always twips relative
// to the control's own top-left corner. Colours are 0x00BBGGRR (see types.h).
//
// Classic semantics kept here, so that every window system behaves alike:
// - setting a property in code raises its event at once when the value changes (CheckBox and
//   OptionButton Value -> Click, TextBox and editable ComboBox Text -> Change, ListBox and
//   ComboBox ListIndex -> Click, ScrollBar Value -> Change);
// - a form loads once, on Show or Load(); Hide keeps its state; Unload fires QueryUnload and
//   Unload and drops the array elements loaded at run time;
// - Enter and Esc press the form's Default and Cancel buttons; KeyPreview lets the form see keys
//   first; a handler that sets the key code (or character) to 0 swallows the key.
//
// The User* operations do what a user's action does (a click toggles a check box, typing goes
// through KeyDown/KeyPress into the text): the Qt binder calls them for real input and tests call
// them directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace zarvik::ui {

class Form;
class WindowSystem;
class Control;

// A text made only when it is read (Label::SetCaptionFrom).
class TextSource {
public:
    virtual ~TextSource() = default;
    // Writes the text into `out`, whose room is used again.
    virtual void MakeText(std::string& out) const = 0;
};

template <class... A>
using Handler = std::function<void(A...)>;
using FileList = std::vector<std::string>;

enum class ControlKind {
    Form,
    Label,
    TextBox,
    ListBox,
    ComboBox,
    CheckBox,
    OptionButton,
    CommandButton,
    Frame,
    HScrollBar,
    VScrollBar,
    PictureBox,
    Image,
    Line,
    Shape,
    Menu,
    Timer
};

// What changed on a control since the window system last brought its widget in step.
namespace dirty {
inline constexpr uint32_t Geometry = 1u << 0;
inline constexpr uint32_t Visible = 1u << 1;
inline constexpr uint32_t Enabled = 1u << 2;
inline constexpr uint32_t Colors = 1u << 3;
inline constexpr uint32_t Font = 1u << 4;
inline constexpr uint32_t Text = 1u << 5;
inline constexpr uint32_t ToolTip = 1u << 6;
inline constexpr uint32_t Items = 1u << 7;     // list contents
inline constexpr uint32_t Value = 1u << 8;     // value, list index, selection, scroll range
inline constexpr uint32_t Style = 1u << 9;     // anything else that changes the look
inline constexpr uint32_t Drawing = 1u << 10;  // display list of a picture box or form
inline constexpr uint32_t ZOrder = 1u << 11;
inline constexpr uint32_t Picture = 1u << 12;
inline constexpr uint32_t Pointer = 1u << 13;
inline constexpr uint32_t Container = 1u << 14;
inline constexpr uint32_t All = 0xFFFFFFFFu;
}  // namespace dirty

// Receives the changes of a loaded form's controls (the Qt binder); headless forms have none.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    // Called once per batch: the first change after the control was last brought in step.
    virtual void ControlChanged(Control& c) = 0;
    virtual void ControlCreated(Control& c) = 0;
    virtual void ControlDestroyed(Control& c) = 0;
};

// Events that every control can raise.
struct ControlEvents {
    Handler<> Click, DblClick, Change, GotFocus, LostFocus, Scroll;
    Handler<int, int, double, double> MouseDown, MouseMove, MouseUp;  // button, shift, x, y (twips)
    Handler<int&, int> KeyDown, KeyUp;                                // key code, shift
    Handler<int&> KeyPress;                                           // character (code point)
    Handler<const FileList&, int, int, double, double> OLEDragDrop;   // files, button, shift, x, y
    Handler<double, double, int> DragOver;  // x, y (twips) while a drag passes; state 0 enter, 2 over
};
// The same events for a control array: the handler receives the element's index first.
struct IndexedEvents {
    Handler<int> Click, DblClick, Change, GotFocus, LostFocus, Scroll;
    Handler<int, int, int, double, double> MouseDown, MouseMove, MouseUp;
    Handler<int, int&, int> KeyDown, KeyUp;
    Handler<int, int&> KeyPress;
    Handler<int, const FileList&, int, int, double, double> OLEDragDrop;
    Handler<int, double, double, int> DragOver;
};

class ControlArrayBase : public IndexedEvents {
public:
    virtual ~ControlArrayBase() = default;
    const std::string& Name() const { return name_; }
    virtual void UnloadRunTimeElements() = 0;

protected:
    explicit ControlArrayBase(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

class Control : public ControlEvents {
public:
    Control(Form& form, ControlKind kind, std::string name);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    int Index() const { return index_; }  // -1 unless an element of a control array
    Form& Parent() const { return *form_; }
    // A Frame or PictureBox that holds this control; nullptr: the form itself.
    Control* Container() const { return container_; }
    void SetContainer(Control* container);

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double v);
    void SetTop(double v);
    void SetWidth(double v);
    void SetHeight(double v);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color c);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);

    const ui::Font& GetFont() const { return font_; }
    void SetFont(const ui::Font& f);
    const std::string& FontName() const { return font_.Name; }
    double FontSize() const { return font_.Size; }
    bool FontBold() const { return font_.Bold; }
    bool FontItalic() const { return font_.Italic; }
    bool FontUnderline() const { return font_.Underline; }
    void SetFontName(std::string_view name);
    void SetFontSize(double points);
    void SetFontBold(bool v);
    void SetFontItalic(bool v);
    void SetFontUnderline(bool v);

    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::string_view t);
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int i) { tabIndex_ = i; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int p);
    // Accept files dropped from the desktop (OLEDragDrop).
    bool OLEDropEnabled() const { return oleDrop_; }
    void SetOLEDropEnabled(bool v);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string_view t) { tag_ = t; }

    // Whether this kind of control can hold the keyboard focus.
    bool CanFocus() const;
    // Gives the control the focus (GotFocus/LostFocus follow).
    void SetFocus();
    // Brings the control in front of (0) or behind (1) its siblings.
    void ZOrder(int position = 0);
    // Brings the widget in step with the model now instead of at the next batch.
    void Refresh();

    // The text a window system shows for the control (caption or text).
    const std::string& DisplayText() const {
        MakePendingText();
        return text_;
    }
    // Twips per unit of this control's coordinates (its container's scale).
    double TwipsPerUnitX() const;
    double TwipsPerUnitY() const;

    // -- what a user's action does
    virtual void UserClick();
    void UserDblClick();
    void UserMouseDown(int button, int shift, double x, double y);
    void UserMouseMove(int button, int shift, double x, double y);
    void UserMouseUp(int button, int shift, double x, double y);
    // A key pressed and released on this control: KeyDown, KeyPress (for keys that give a
    // character), the edit a text box makes, KeyUp. Returns false when a handler swallowed it.
    bool UserKey(int keyCode, int shift = 0);
    // Types text character by character, as the keyboard would (KeyDown/KeyPress/KeyUp each).
    void UserType(std::string_view utf8);
    // Files dropped on the control.
    void UserDrop(const FileList& files, double x = 0, double y = 0, int button = kLeftButton, int shift = 0);
    // A drag passing over the control (state 0 as it enters, 2 while it moves over it).
    void UserDragOver(double x, double y, int state = 2);

    // -- raising events (the control's own handler, else its array's handler with the index)
    void FireClick();
    void FireDblClick();
    void FireChange();
    void FireGotFocus();
    void FireLostFocus();
    void FireScroll();
    void FireMouseDown(int button, int shift, double x, double y);
    void FireMouseMove(int button, int shift, double x, double y);
    void FireMouseUp(int button, int shift, double x, double y);
    void FireKeyDown(int& keyCode, int shift);
    void FireKeyUp(int& keyCode, int shift);
    void FireKeyPress(int& keyAscii);
    void FireOLEDragDrop(const FileList& files, int button, int shift, double x, double y);
    void FireDragOver(double x, double y, int state);

    // -- for window systems: the changes since the last call, cleared
    uint32_t TakeDirty() {
        uint32_t d = dirty_;
        dirty_ = 0;
        return d;
    }
    void* PeerData() const { return peerData_; }
    void SetPeerData(void* p) { peerData_ = p; }

protected:
    friend class Form;
    friend class Canvas;
    template <class T>
    friend class ControlArray;
    void Changed(uint32_t bits);
    // Sets a property field and records the change; false when the value was already set.
    template <class F, class V>
    bool Assign(F& field, const V& value, uint32_t bits) {
        if (field == value) return false;
        field = value;
        Changed(bits);
        return true;
    }
    // Copies the design properties of another control of the same kind (new array elements).
    virtual void CopyPropertiesFrom(const Control& other);
    // The edit a key press makes on a text-holding control; returns whether it consumed the key.
    virtual void ApplyTypedChar(int ch);
    virtual void ApplyEditKey(int keyCode, int shift);

    Form* form_;
    ControlKind kind_;
    std::string name_;
    int index_ = -1;
    ControlArrayBase* array_ = nullptr;
    Control* container_ = nullptr;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_ = true;
    bool oleDrop_ = false;
    Color foreColor_ = kSysButtonText;
    Color backColor_ = kSysButtonFace;
    ui::Font font_;
    // Caption or text; made on reading where it is pending.
    mutable std::string text_;
    // Where the text is to be made from when it is next read (Label::SetCaptionFrom).
    mutable const TextSource* pendingText_ = nullptr;
    void MakePendingText() const;
    std::string toolTip_;
    std::string tag_;
    int tabIndex_ = 0;
    int mousePointer_ = 0;
    uint32_t dirty_ = 0;
    void* peerData_ = nullptr;
};

// A display list: what Cls/Line/PSet/Print drew on a form or picture box. The window system
// replays it when it paints; coordinates are in the surface's scale units.
struct DrawOp {
    enum class Kind { Line, Box, FilledBox, Point, Text } kind = Kind::Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color = 0;
    Color fill = 0;
    int width = 1;
    std::string text;
    ui::Font font;
};

class Canvas {
public:
    explicit Canvas(Control& owner) : owner_(owner) {}
    void Cls();
    // Line from (x1,y1) to (x2,y2); box draws the rectangle, filled fills it with the colour.
    void Line(double x1, double y1, double x2, double y2, Color color, bool box = false, bool filled = false);
    void PSet(double x, double y, Color color);
    // Text at CurrentX/CurrentY in the surface's font and fore colour; afterwards CurrentX is 0
    // and CurrentY one text line further down.
    void Print(std::string_view text);
    double CurrentX = 0, CurrentY = 0;
    int DrawWidth = 1;
    // A box drawn without an explicit fill is filled with FillColor unless FillTransparent.
    bool FillTransparent = true;
    Color FillColor = 0;
    const std::vector<DrawOp>& Ops() const { return ops_; }

private:
    void Add(DrawOp op);
    Control& owner_;
    std::vector<DrawOp> ops_;
};

class Label : public Control {
public:
    Label(Form& form, std::string name);
    const std::string& Caption() const { return DisplayText(); }
    void SetCaption(std::string_view c);
    // The caption is made from `source` when it is next read or drawn, not now: a progress
    // window shows a path for every entry it passes, and a path thousands of folders deep
    // costs its length each time it is made, however few of them anyone sees. The source
    // stays alive and unchanged until the caption is set again.
    void SetCaptionFrom(const TextSource& source);
    ui::Alignment Alignment() const { return alignment_; }
    void SetAlignment(ui::Alignment a);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void SetBorderStyle(int v);
    bool Transparent() const { return transparent_; }  // BackStyle 0
    void SetTransparent(bool v);
    bool UseMnemonic() const { return useMnemonic_; }
    void SetUseMnemonic(bool v);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    void Fit();
    ui::Alignment alignment_ = ui::Alignment::Left;
    bool wordWrap_ = false, autoSize_ = false, transparent_ = false, useMnemonic_ = true;
    int borderStyle_ = 0;
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name);
    const std::string& Text() const { return text_; }
    // Raises Change when the text differs; the caret goes in front of the text.
    void SetText(std::string_view t);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v);
    int ScrollBars() const { return scrollBars_; }  // 0 none, 1 horizontal, 2 vertical, 3 both
    void SetScrollBars(int v);
    bool Locked() const { return locked_; }
    void SetLocked(bool v);
    const std::string& PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(std::string_view c);
    int MaxLength() const { return maxLength_; }  // characters the user may type; 0 no limit
    void SetMaxLength(int n) { maxLength_ = n; }
    ui::Alignment Alignment() const { return alignment_; }
    void SetAlignment(ui::Alignment a);
    bool HasBorder() const { return border_; }
    void SetHasBorder(bool v);
    // Selection in characters (code points).
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSelStart(int v);
    void SetSelLength(int v);
    std::string SelText() const;
    void SetSelText(std::string_view t);  // replaces the selection; raises Change
    // The text as a user edit sets it (widget -> model): raises Change when different.
    void UserSetText(std::string_view t, int caret);

protected:
    void CopyPropertiesFrom(const Control& other) override;
    void ApplyTypedChar(int ch) override;
    void ApplyEditKey(int keyCode, int shift) override;

private:
    void ClampSelection();
    bool multiLine_ = false, locked_ = false, border_ = true;
    int scrollBars_ = 0, maxLength_ = 0, selStart_ = 0, selLength_ = 0;
    std::string passwordChar_;
    ui::Alignment alignment_ = ui::Alignment::Left;
};

// Items shared by list and combo boxes.
class ListControl : public Control {
public:
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int i) const;
    void SetList(int i, std::string_view text);
    // Adds at index (or at the end, or in sorted place when Sorted); NewIndex tells where.
    void AddItem(std::string_view text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int NewIndex() const { return newIndex_; }
    int32_t ItemData(int i) const;
    void SetItemData(int i, int32_t v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v) { sorted_ = v; }
    int ListIndex() const { return listIndex_; }
    // -1 clears; raises Click when the index changes.
    virtual void SetListIndex(int i);
    const std::vector<std::string>& Items() const { return items_; }

protected:
    ListControl(Form& form, ControlKind kind, std::string name);
    void CopyPropertiesFrom(const Control& other) override;
    virtual void ItemsInserted(int index);
    virtual void ItemRemoved(int index);
    std::vector<std::string> items_;
    std::vector<int32_t> itemData_;
    int listIndex_ = -1, newIndex_ = -1;
    bool sorted_ = false;
};

class ListBox : public ListControl {
public:
    ListBox(Form& form, std::string name);
    int MultiSelect() const { return multiSelect_; }  // 0 single, 1 simple, 2 extended
    void SetMultiSelect(int v);
    bool Selected(int i) const;
    // Raises Click when the selection changes.
    void SetSelected(int i, bool v);
    int SelCount() const;
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int v);
    void SetListIndex(int i) override;
    // The text of the current item ("" when none).
    std::string Text() const;
    // A user's click on an item: selects it (toggles with multi-select) and raises Click.
    void UserSelect(int index, int shift = 0);
    // The selection a multi-select widget reports after a user's action: one Click.
    void UserSetSelection(const std::vector<char>& selected, int listIndex);

    // A check list (Style 1): every item carries a tick of its own, apart from the selection.
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool v);
    bool Checked(int i) const;
    // Raises ItemCheck with the item's index when the tick changes.
    void SetChecked(int i, bool v);
    // A user ticks or clears an item: it becomes the current item, then its tick changes.
    void UserCheck(int i, bool v);
    Handler<int> ItemCheck;

protected:
    void CopyPropertiesFrom(const Control& other) override;
    void ItemsInserted(int index) override;
    void ItemRemoved(int index) override;
    void ApplyTypedChar(int ch) override;
    void ApplyEditKey(int keyCode, int shift) override;

private:
    int multiSelect_ = 0, topIndex_ = 0;
    bool checkBoxes_ = false;
    std::vector<char> selected_;
    std::vector<char> checked_;
};

class ComboBox : public ListControl {
public:
    ComboBox(Form& form, std::string name);
    int Style() const { return style_; }  // 0 drop-down combo (editable), 1 simple, 2 drop-down list
    void SetStyle(int v);
    const std::string& Text() const { return text_; }
    // Editable styles: raises Change when different. Drop-down list: selects the matching item.
    void SetText(std::string_view t);
    void SetListIndex(int i) override;
    void UserSelect(int index);
    void UserSetText(std::string_view t);

protected:
    void CopyPropertiesFrom(const Control& other) override;
    void ApplyTypedChar(int ch) override;
    void ApplyEditKey(int keyCode, int shift) override;

private:
    int style_ = 0;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, std::string name);
    const std::string& Caption() const { return text_; }
    void SetCaption(std::string_view c);
    int Value() const { return value_; }  // 0 clear, 1 ticked, 2 greyed
    void SetValue(int v);                 // raises Click when changed
    void UserClick() override;            // toggles

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    int value_ = 0;
};

class OptionButton : public Control {
public:
    OptionButton(Form& form, std::string name);
    const std::string& Caption() const { return text_; }
    void SetCaption(std::string_view c);
    bool Value() const { return value_; }
    // Setting true clears the other option buttons of the same container and raises Click.
    void SetValue(bool v);
    void UserClick() override;

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    bool value_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name);
    const std::string& Caption() const { return text_; }
    void SetCaption(std::string_view c);
    // Enter presses the Default button, Esc the Cancel button of the form.
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    const std::string& Picture() const { return picture_; }
    void SetPicture(std::string_view path);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    bool default_ = false, cancel_ = false, flat_ = false;
    std::string picture_;
};

class Frame : public Control {
public:
    Frame(Form& form, std::string name);
    const std::string& Caption() const { return text_; }
    void SetCaption(std::string_view c);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int v);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    int borderStyle_ = 1;
};

class ScrollBar : public Control {
public:
    ScrollBar(Form& form, std::string name, bool vertical);
    bool Vertical() const { return kind_ == ControlKind::VScrollBar; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    void SetMin(int v);
    void SetMax(int v);  // a value outside the new range is pulled in (Change)
    // Kept within Min..Max (either order); raises Change when it changes.
    void SetValue(int v);
    void SetSmallChange(int v);
    void SetLargeChange(int v);
    // The user moves the thumb: Scroll while dragging, Change when released or stepped.
    void UserScroll(int value, bool tracking = false);

protected:
    void CopyPropertiesFrom(const Control& other) override;
    void ApplyEditKey(int keyCode, int shift) override;

private:
    int Clamp(int v) const;
    int min_ = 0, max_ = 32767, value_ = 0, smallChange_ = 1, largeChange_ = 1;
};
class HScrollBar : public ScrollBar {
public:
    HScrollBar(Form& form, std::string name) : ScrollBar(form, std::move(name), false) {}
};
class VScrollBar : public ScrollBar {
public:
    VScrollBar(Form& form, std::string name) : ScrollBar(form, std::move(name), true) {}
};

class PictureBox : public Control {
public:
    PictureBox(Form& form, std::string name);
    Canvas Draw{*this};  // Cls, Line, PSet, Print
    ui::ScaleMode ScaleMode() const { return scaleMode_; }
    void SetScaleMode(ui::ScaleMode m);
    double ScaleWidth() const;
    double ScaleHeight() const;
    double TextWidth(std::string_view text) const;
    double TextHeight(std::string_view text) const;
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool v) { autoRedraw_ = v; }
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int v);
    const std::string& Picture() const { return picture_; }
    void SetPicture(std::string_view path);
    // The picture painted over the whole box instead of at its natural size.
    bool StretchPicture() const { return stretchPicture_; }
    void SetStretchPicture(bool v);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    bool stretchPicture_ = false;
    ui::ScaleMode scaleMode_ = ui::ScaleMode::Twips;
    bool autoRedraw_ = false;
    int borderStyle_ = 1;
    std::string picture_;
};

class Image : public Control {
public:
    Image(Form& form, std::string name);
    const std::string& Picture() const { return picture_; }
    void SetPicture(std::string_view path);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    std::string picture_;
    bool stretch_ = false;
};

// A line from (X1,Y1) to (X2,Y2) in the container's scale; Left/Top/Width/Height follow it.
class LineControl : public Control {
public:
    LineControl(Form& form, std::string name);
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }
    void SetX1(double v);
    void SetY1(double v);
    void SetX2(double v);
    void SetY2(double v);
    Color BorderColor() const { return foreColor_; }
    void SetBorderColor(Color c) { SetForeColor(c); }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    void Bounds();
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int borderWidth_ = 1;
};

class Shape : public Control {
public:
    enum class Kind { Rectangle = 0, Square = 1, Oval = 2, Circle = 3, RoundedRectangle = 4, RoundedSquare = 5 };
    Shape(Form& form, std::string name);
    Kind ShapeKind() const { return shape_; }
    void SetShapeKind(Kind k);
    Color BorderColor() const { return foreColor_; }
    void SetBorderColor(Color c) { SetForeColor(c); }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    bool Filled() const { return filled_; }  // FillStyle solid
    void SetFilled(bool v);
    Color FillColor() const { return fillColor_; }
    void SetFillColor(Color c);

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    Kind shape_ = Kind::Rectangle;
    int borderWidth_ = 1;
    bool filled_ = false;
    Color fillColor_ = 0;
};

// A menu item; items with a parent menu form its submenu. Caption "-" is a separator.
class Menu : public Control {
public:
    Menu(Form& form, std::string name, Menu* parentMenu = nullptr);
    const std::string& Caption() const { return text_; }
    void SetCaption(std::string_view c);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool IsSeparator() const { return text_ == "-"; }
    Menu* ParentMenu() const { return parentMenu_; }
    void SetParentMenu(Menu* m);
    // The visible and hidden items of this menu, in creation order.
    std::vector<Menu*> Items() const;

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    Menu* parentMenu_ = nullptr;
    bool checked_ = false;
};

class Timer : public Control {
public:
    Timer(Form& form, std::string name);
    ~Timer() override;
    int Interval() const { return interval_; }  // milliseconds; 0 stops it
    void SetInterval(int ms);
    Handler<> Tick;  // the Timer event
    // Runs only while its form is loaded, Enabled is set and Interval is above 0.
    bool Running() const;
    void FireTimer();

protected:
    void CopyPropertiesFrom(const Control& other) override;

private:
    friend class Form;
    friend class Control;
    void Reschedule();
    int interval_ = 0;
};

// Indexed controls: element 0 (or the design elements) exist from the start; Load adds an
// element that copies the properties of the lowest element and starts hidden; Unload removes it.
template <class T>
class ControlArray : public ControlArrayBase {
public:
    ControlArray(Form& form, std::string name, int designCount = 1);
    ~ControlArray() override = default;
    T& operator[](int index) const;
    bool Exists(int index) const {
        return index >= 0 && index < static_cast<int>(items_.size()) && items_[index] != nullptr;
    }
    void Load(int index);
    void Unload(int index);
    int LBound() const;
    int UBound() const;
    int Count() const;
    void UnloadRunTimeElements() override;

private:
    T& Create(int index);
    Form& form_;
    int designCount_;
    std::vector<std::unique_ptr<T>> items_;
};

// The form: a top-level window and the surface its controls stand on.
class Form : public Control {
public:
    Form(WindowSystem& ws, std::string name);
    ~Form() override;
    WindowSystem& System() const { return *ws_; }

    const std::string& Caption() const { return text_; }
    void SetCaption(std::string_view c);
    ui::BorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(ui::BorderStyle b);
    bool ControlBox() const { return controlBox_; }
    void SetControlBox(bool v);
    bool MinButton() const { return minButton_; }
    void SetMinButton(bool v);
    bool MaxButton() const { return maxButton_; }
    void SetMaxButton(bool v);
    bool ShowInTaskbar() const { return showInTaskbar_; }
    void SetShowInTaskbar(bool v);
    bool Moveable() const { return moveable_; }
    void SetMoveable(bool v) { moveable_ = v; }
    ui::WindowState WindowState() const { return windowState_; }
    void SetWindowState(ui::WindowState s);  // raises Resize
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    bool TopMost() const { return topMost_; }
    void SetTopMost(bool v);
    // Kept below the other windows, where the window manager allows it.
    bool BottomMost() const { return bottomMost_; }
    void SetBottomMost(bool v) { Assign(bottomMost_, v, dirty::Style); }
    const std::string& Icon() const { return icon_; }
    void SetIcon(std::string_view path);
    ui::ScaleMode ScaleMode() const { return scaleMode_; }
    void SetScaleMode(ui::ScaleMode m);
    // Drawing switched off (the set-redraw message) keeps the window as it stands until it is
    // switched on again, which repaints the whole window once.
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool v) { Assign(redraw_, v, dirty::Drawing); }
    // Client area in the form's scale units.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Text extent in the form's font, in its scale units.
    double TextWidth(std::string_view text) const;
    double TextHeight(std::string_view text) const;
    Canvas Draw{*this};  // Cls, Line, PSet, Print on the form's surface

    // -- life cycle
    bool IsLoaded() const { return loaded_; }
    bool IsModal() const { return modal_; }
    // Loads the form once (Load event); Show also does it.
    void LoadForm();
    // Shows the form; modal returns when the form is hidden or unloaded.
    void Show(bool modal = false);
    void Hide();
    // QueryUnload (may cancel) then Unload; returns false when cancelled.
    bool UnloadForm(UnloadMode mode = UnloadMode::FormCode);
    // Shows a pop-up menu at the mouse.
    void PopupMenu(Menu& menu);
    // The control that has the focus on this form, or nullptr.
    Control* ActiveControl() const { return activeControl_; }
    // Moves the focus (LostFocus on the old control, GotFocus on the new); window systems call
    // it when their focus moves.
    void MoveFocus(Control* c);
    const std::vector<Control*>& Controls() const { return controls_; }
    // The control Tab (or Shift+Tab) moves the focus to from c: the next visible, enabled
    // control with a tab stop in TabIndex order, wrapping round; nullptr when there is none.
    Control* NextTabControl(const Control* c, bool backwards) const;
    Control* FindControl(std::string_view name, int index = -1) const;

    // Form events.
    Handler<> Load, Activate, Deactivate, Paint, Resize, Unload;
    Handler<int&, UnloadMode> QueryUnload;  // set cancel to non-zero to keep the form
    Handler<bool> MouseWheel;               // wheel turned away from the user

    // -- key routing of a key that arrives at control c (or the form itself): Default and
    // Cancel buttons, KeyPreview, then the control. Returns false when swallowed.
    bool RouteKeyDown(Control& c, int& keyCode, int shift);
    bool RouteKeyPress(Control& c, int& keyAscii);
    bool RouteKeyUp(Control& c, int& keyCode, int shift);
    CommandButton* DefaultButton() const;
    CommandButton* CancelButton() const;

    // -- for window systems
    FormPeer* Peer() const { return peer_; }
    void SetPeer(FormPeer* p) { peer_ = p; }
    // The window system changed the size (user resize): raises Resize.
    void SizeChangedBySystem(double width, double height);
    void MovedBySystem(double left, double top);
    void SetVisibleBySystem(bool v) { visible_ = v; }
    void FireActivate();
    void FireDeactivate();
    void FirePaint();

private:
    friend class Control;
    template <class T>
    friend class ControlArray;
    friend class Timer;
    void Register(Control* c);
    void Unregister(Control* c);
    void RegisterArray(ControlArrayBase* a) { arrays_.push_back(a); }
    void SizeSet();

    WindowSystem* ws_;
    std::vector<Control*> controls_;
    std::vector<ControlArrayBase*> arrays_;
    Control* activeControl_ = nullptr;
    FormPeer* peer_ = nullptr;
    ui::BorderStyle borderStyle_ = ui::BorderStyle::Sizable;
    ui::WindowState windowState_ = ui::WindowState::Normal;
    ui::ScaleMode scaleMode_ = ui::ScaleMode::Twips;
    std::string icon_;
    bool controlBox_ = true, minButton_ = true, maxButton_ = true, showInTaskbar_ = true, moveable_ = true;
    bool keyPreview_ = false, topMost_ = false, redraw_ = true;
    bool bottomMost_ = false;
    bool loaded_ = false, loading_ = false, modal_ = false, unloading_ = false, shownSinceLoad_ = false;
};

// The classic statements.
inline void Load(Form& f) { f.LoadForm(); }
inline bool Unload(Form& f) { return f.UnloadForm(UnloadMode::FormCode); }

// -- ControlArray implementation
template <class T>
ControlArray<T>::ControlArray(Form& form, std::string name, int designCount)
    : ControlArrayBase(std::move(name)), form_(form), designCount_(designCount) {
    form_.RegisterArray(this);
    for (int i = 0; i < designCount; ++i) Create(i);
}

template <class T>
T& ControlArray<T>::Create(int index) {
    if (index >= static_cast<int>(items_.size())) items_.resize(static_cast<size_t>(index) + 1);
    items_[static_cast<size_t>(index)] = std::make_unique<T>(form_, name_);
    T& t = *items_[static_cast<size_t>(index)];
    Control& c = t;
    c.index_ = index;
    c.array_ = this;
    return t;
}

template <class T>
T& ControlArray<T>::operator[](int index) const {
    if (!Exists(index)) throw std::out_of_range(name_ + "(" + std::to_string(index) + ") is not loaded");
    return *items_[static_cast<size_t>(index)];
}

template <class T>
void ControlArray<T>::Load(int index) {
    if (index < 0) throw std::out_of_range(name_ + ": negative index");
    if (Exists(index)) throw std::logic_error(name_ + "(" + std::to_string(index) + ") is already loaded");
    int first = LBound();
    Control& c = Create(index);
    int tab = c.tabIndex_;
    if (first >= 0) c.CopyPropertiesFrom(*items_[static_cast<size_t>(first)]);
    c.tabIndex_ = tab;
    c.visible_ = false;
    c.dirty_ = 0;
    if (FormPeer* p = form_.Peer()) p->ControlCreated(c);
}

template <class T>
void ControlArray<T>::Unload(int index) {
    if (!Exists(index)) throw std::out_of_range(name_ + "(" + std::to_string(index) + ") is not loaded");
    items_[static_cast<size_t>(index)].reset();
    while (!items_.empty() && !items_.back()) items_.pop_back();
}

template <class T>
int ControlArray<T>::LBound() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]) return static_cast<int>(i);
    return -1;
}

template <class T>
int ControlArray<T>::UBound() const {
    return static_cast<int>(items_.size()) - 1;
}

template <class T>
int ControlArray<T>::Count() const {
    int n = 0;
    for (auto& p : items_) n += p ? 1 : 0;
    return n;
}

template <class T>
void ControlArray<T>::UnloadRunTimeElements() {
    for (size_t i = static_cast<size_t>(designCount_); i < items_.size(); ++i) items_[i].reset();
    if (items_.size() > static_cast<size_t>(designCount_)) items_.resize(static_cast<size_t>(designCount_));
}

}  // namespace zarvik::ui
