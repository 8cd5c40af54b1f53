#pragma once
// The requester control: a surface on a host form on which a requester file is built as
// real controls. The modal window, a bank cell and the editor each host one; `MyInitialize`
// loads a file into the model and builds, places, colours and fills the controls.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "requesters/requester_model.h"
#include "requesters/requester_reader.h"
#include "requesters/requester_result.h"
#include "ui/controls.h"

namespace zarvik {
struct App;
}

namespace zarvik::requesters {

// The host indexes of `MyInitialize`; any other value is the bank button of a cell.
inline constexpr int16_t kModalHost = -999;
inline constexpr int16_t kDesignHost = -666;

// The requester-wide values the editor shows and sets, in the order of its fields.
struct RequesterGlobals {
    int16_t Stretch = 0;
    int16_t Center = 0;
    int16_t NoResize = 0;
    int16_t TypePosMix = 0;  // -1: relative positions refer to the last element of any type
    std::string Title;
    std::string File;     // the state file
    std::string Picture;  // the background picture
    int32_t BackColor = 0;
    int32_t ForeColor = 0;
};

class ControlRequester final : public RequesterBuildHooks {
public:
    // The surface stands on `host` (inside `container` when given). `window` is the modal
    // requester window, whose caption TITLE sets and whose size SIZE sets when the control
    // is hosted by it; it may be null where there is none.
    ControlRequester(App& app, ui::Form& host, ui::Form* window, ui::Control* container = nullptr);
    ~ControlRequester() override;
    ControlRequester(const ControlRequester&) = delete;
    ControlRequester& operator=(const ControlRequester&) = delete;

    void MyInitialize(const std::string& path, int16_t index);
    // After the surface changed size: every control and line is scaled by the change since
    // the last call (level 0 or below; above 0 only the lines are drawn again), unless the
    // requester keeps its pixel sizes.
    void MyResize(int level);
    void Init() { Model.Init(); }
    int16_t IsValid() const { return Model.IsValid(); }

    // The surface of the control (its place in the host's scale) and its controls, element i
    // of a type shown by item i of the array of that type.
    ui::PictureBox& Surface() { return *surface_; }
    // Throws std::out_of_range for an item that does not exist.
    ui::CommandButton& Command(int i) const { return At(command_, i); }
    ui::Label& Label(int i) const { return At(label_, i); }
    ui::TextBox& Text(int i) const { return At(text_, i); }
    ui::CheckBox& Check(int i) const { return At(check_, i); }
    ui::ComboBox& Combo(int i) const { return At(combo_, i); }
    // Whether item i of the array of that type exists (Geometry and Variable have none).
    bool Has(ElementType type, int i) const;

    RequesterModel Model;

    // ---- what the user does to the built requester
    // Cancel (item 0) closes the modal window, a CYCLE button steps to its next item, a
    // COMMAND button expands its FUNCTION and hands the answer to its host.
    void CommandClick(int i);
    // EXCLUDE: ticking a box unticks the boxes its list names; the state file is written.
    void CheckClick(int i);
    // F1 / F2 insert the names of the active / other side's entries at the caret.
    void TextKeyDown(int i, int keyCode, int shift);
    // The file dialog; a chosen file replaces the box's text.
    void TextDblClick(int i);
    // A box with MIN or MAX holds a whole number within them once editing ends.
    void ClampText(int i);
    // The first element whose shortcut is this key name (blanks removed, in capitals) acts
    // as if clicked or focused; false when none has it or nothing is loaded.
    bool CheckForShortcut(std::string_view keyText);
    // The value of an element named by its kind letter and ID ("C1", "T12"); "" for none.
    std::string GetControlValue(std::string_view name) const;
    FunctionExpansion Expand(std::string_view function) const;
    // Restores (load true) or writes the state file named by FILE; nothing without one.
    void LoadSaveState(bool load);
    // True while a COMMAND button runs its host button's command: the host must not
    // destroy the control under it.
    bool Busy() const { return busy_; }

    // ---- design mode: the requester editor's preview
    // The requester in its written form.
    std::string ComposeRequester() const;
    // Writes the requester over `LoadedPath`. False when nothing was written: the file there
    // is no requester and the user kept it, or the write failed; the user has been told.
    bool SaveRequester();
    // How many times SaveRequester has written the file.
    int Writes() const { return writes_; }
    // The current element takes `DesignElement`; then the file is written and read again.
    void SaveProperties_();
    // The highest index of an element type (-1 without elements); 0 for no type.
    int16_t GetMaxNumber(int32_t type) const;
    void SetControlIndex(int32_t index) { Model.CurrentIndex = index; }
    void GetControlIndexAndType(int32_t& type, int32_t& index) const {
        type = Model.CurrentType;
        index = Model.CurrentIndex;
    }
    // Deletes the current element of the type; then writes and reads the file again. No
    // element is current afterwards.
    void DeleteControl(int32_t type);
    // Makes the element of the type at the current index current and hands it to the editor.
    void GetProperties_(int32_t type);
    // Adds an element of the type after the last one; then writes and reads the file again.
    void AddControl(int32_t type);
    RequesterGlobals GetGlobalValues() const;
    // Takes the values in memory; they reach the file with the next write.
    void SetGlobalValues(const RequesterGlobals& values);
    // The editor's `UpdateProperties`, called when a Shift-press or a drag changes the current
    // element.
    std::function<void()> EditorNotify;

    // Shift and the left or middle button move an element, Shift and the right button resize
    // it; the element takes its new place at the release.
    void DesignMouseDown(ElementType type, int i, int button, int shift, double x, double y);
    void DesignMouseMove(ElementType type, double x, double y);
    void DesignMouseUp(ElementType type, double x, double y);

    // The element-building routines, for element i of their type.
    void BuildButton(int i);
    void BuildLabel(int i);
    void BuildText(int i);
    void BuildCheck(int i);
    void BuildCombo(int i);
    void PlaceCancelButton();

    // ---- RequesterBuildHooks
    void SetTitle(const std::string& title) override;
    void ApplySize(RequesterModel& model, int16_t width, int16_t height) override;
    void SetBackColor(int32_t colour) override;
    void SetForeColor(int32_t colour) override;
    void DrawGeometry(const RequesterElement& element) override;
    void ShowBackgroundPicture(RequesterModel& model, const std::string& name) override;
    void PrepareCombo(int16_t index, bool clearList) override;
    void AddComboItem(int16_t index, const std::string& item) override;
    void BuildElement(ElementType type, int16_t index) override;

private:
    template <class T>
    static T* Item(const std::vector<std::unique_ptr<T>>& items, int i) {
        return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)].get() : nullptr;
    }
    template <class T>
    static T& At(const std::vector<std::unique_ptr<T>>& items, int i) {
        T* item = Item(items, i);
        if (item == nullptr) throw std::out_of_range("ControlRequester(" + std::to_string(i) + ") does not exist");
        return *item;
    }
    template <class T>
    T& Ensure(std::vector<std::unique_ptr<T>>& items, int i);
    void Announce(ui::Control& c);
    void PrepareForLoad();
    void RemoveSurplus();
    void Failed();
    void HideElementControls();
    double SurfaceWidthTwips() const;
    double SurfaceHeightTwips() const;
    // A picture name as given when it names a file, else in the program directory; "" when
    // found in neither place.
    std::string FindPicture(const std::string& name);
    void HandOver(const FunctionExpansion& expansion);
    // Writes the file and reads it again in design mode; false when it was not written.
    bool SaveAndReload();
    // A design operation on a control that read no file yet gets empty element arrays.
    void PrepareArrays();
    void Rebuild(ElementType type, int i);
    void DrawAllGeometry();
    ui::Control* ControlOf(ElementType type, int i) const;
    void DragElement(ui::Control& c, double x, double y);
    void NotifyEditor();
    void RunHostCommand();
    void LoadState(const std::vector<std::string>& lines);
    std::string SaveState() const;

    App& app_;
    ui::Form& host_;
    ui::Form* window_;
    std::unique_ptr<ui::PictureBox> surface_;
    // Items are created on demand and kept for later loads of the same control.
    std::vector<std::unique_ptr<ui::CommandButton>> command_;
    std::vector<std::unique_ptr<ui::Label>> label_;
    std::vector<std::unique_ptr<ui::TextBox>> text_;
    std::vector<std::unique_ptr<ui::CheckBox>> check_;
    std::vector<std::unique_ptr<ui::ComboBox>> combo_;
    bool busy_ = false;
    int writes_ = 0;
    // The loaded file stopped being read at an error: the model holds only its first part.
    bool readInPart_ = false;

    // The drag of design mode.
    int16_t Dragging = 0;
    int16_t ResizeDrag = 0;
    float DragStartX = 0, DragStartY = 0;  // twips from the element's top-left corner
    float DragStartWidth = 0, DragStartHeight = 0;

    // Name completion of the text boxes, shared by all of them.
    bool CompletionActive = false;  // from the first F1/F2 until another typing key
    bool CompletionFound = false;   // a name was inserted in this box from this side
    std::string CompletionText;     // the box's text before the first F1/F2
    int CompletionCaret = 0;        // characters before the caret at the first F1/F2
    int32_t CompletionEntry = -1;   // the entry inserted last
    int CompletionSide = 0;
    int CompletionBox = 0;
};

// The main window takes the keys back from an embedded requester's text or combo box.
void ReleaseRequesterFocus(App& app);

}  // namespace zarvik::requesters
