#pragma once
// The button editor `FormButtons`: a grid laid out like the bank over all its rows, the layer
// switch, rows added and removed, drops between cells, and the fields of the one edited
// button (the one under the highlighted cell) with Update, Delete and button files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "configedit/button_editing.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

class FormButtons : public ui::Form {
public:
    FormButtons(App& app, ui::WindowSystem& ws);

    // -- the grid
    ui::ControlArray<ui::Label> LabelButton{*this, "LabelButton"};
    ui::VScrollBar VScroll1{*this, "VScroll1"};
    ui::CommandButton CommandAddLine{*this, "CommandAddLine"};
    ui::CommandButton CommandRemLine{*this, "CommandRemLine"};
    ui::CommandButton CommandLeftRightButton{*this, "CommandLeftRightButton"};
    ui::LineControl Line1{*this, "Line1"};
    // -- the button's fields
    ui::TextBox TextConfigButtons{*this, "TextConfigButtons"};
    ui::ComboBox ComboButtons{*this, "ComboButtons"};
    ui::Label LabelCBShortCut{*this, "LabelCBShortCut"};
    ui::TextBox TextCBShortcut{*this, "TextCBShortcut"};
    ui::CheckBox CheckShortcut{*this, "CheckShortcut"};
    // -- actions
    ui::CommandButton CommandCBUpdate{*this, "CommandCBUpdate"};
    ui::CommandButton CommandCBDelete{*this, "CommandCBDelete"};
    ui::CheckBox CheckAffectBoth{*this, "CheckAffectBoth"};
    ui::CommandButton CommandCBDrag{*this, "CommandCBDrag"};
    ui::CommandButton CommandButtonsExit{*this, "CommandButtonsExit"};
    ui::LineControl Line5{*this, "Line5"};
    // -- appearance
    ui::Label LabelFont{*this, "LabelFont"};
    ui::ComboBox TextFont{*this, "TextFont"};
    ui::ComboBox ComboSize{*this, "ComboSize"};
    ui::CheckBox CheckItalic{*this, "CheckItalic"};
    ui::CheckBox CheckBold{*this, "CheckBold"};
    ui::CommandButton CommandCBGetFore{*this, "CommandCBGetFore"};
    ui::CommandButton CommandCBGetBack{*this, "CommandCBGetBack"};
    ui::Label LabelCBColor{*this, "LabelCBColor"};
    ui::CommandButton CommandCBFore{*this, "CommandCBFore"};
    ui::CommandButton CommandCBBack{*this, "CommandCBBack"};
    ui::Label LabelPicture{*this, "LabelPicture"};
    ui::TextBox TextPicture{*this, "TextPicture"};
    ui::Image ImageLabel{*this, "ImageLabel"};
    ui::Label LabelFontEx{*this, "LabelFontEx"};
    ui::LineControl Line2{*this, "Line2"};
    // -- command lines and flags
    ui::ListBox ListButtonsExternal{*this, "ListButtonsExternal"};
    ui::TextBox TextButtonsExternal{*this, "TextButtonsExternal"};
    ui::CommandButton CommandCBFile{*this, "CommandCBFile"};
    ui::CommandButton CommandCBLineUp{*this, "CommandCBLineUp"};
    ui::CommandButton CommandCBLineDown{*this, "CommandCBLineDown"};
    ui::CommandButton CommandCBLineDelete{*this, "CommandCBLineDelete"};
    ui::CommandButton CommandCBLineInsert{*this, "CommandCBLineInsert"};
    ui::CommandButton CommandCBKlammer{*this, "CommandCBKlammer"};
    ui::ComboBox ComboBrackets{*this, "ComboBrackets"};
    ui::CommandButton CommandCBInternal{*this, "CommandCBInternal"};
    ui::ComboBox ComboInternal{*this, "ComboInternal"};
    ui::ControlArray<ui::CheckBox> CheckButtons{*this, "CheckButtons", kFlagBoxes};

    // -- window variables; they live as long as the window
    int16_t ButtonOffset = 0;  // buttons scrolled past
    int16_t SelectedLabel = 0;
    int16_t DropAction = kDropCopy;
    int16_t EditBank = 0;  // the layer shown: 0 left, 1 right mouse button
    std::string PicturePath;
    double CompactHeight = 0;
    double FullHeight = 0;

    // The button the fields belong to.
    int EditedButton() const { return ButtonOffset + SelectedLabel + 1; }
    // Double-click on grid label k.
    void OpenButton(int k, bool activating = false);
    // Update: the fields into button b of the shown layer.
    void StoreFields(int b);

private:
    void FormLoad();
    void FormActivate();
    void FormDeactivate();
    void SetCaptions();
    void LoadEditorLabels();
    void PlaceGrid();
    void DrawEditorGrid();
    void SetEditorScrollBar();
    void ShowPreview();
    void FillLists();
    void LabelDropped(int dragged, double x, double y);
    void SwitchLayer();
    void ChangeRows(bool add);
    void ChooseCommand();
    void FillLineList(int button);
    void StoreLineList();
    void SetFlagBoxes(int button);
    int32_t FlagBoxesWord() const;
    void SelectLine(int i);
    void CommitLine(int button);
    void MoveLine(int delta);
    void InsertSelectedLine();
    void DeleteSelectedLine();
    void InsertAtCaret(const std::string& text);
    void ShortcutKeyDown(int& keyCode, int shift);
    void PickColor();
    void OpenFontDialog();
    void OpenPictureDialog();
    void FileButtonUp(int button);
    void LoadButtonFile(const std::string& path);
    void SaveButtonFile();
    // The edited button, made room for in the bank; the editor stores its changes through
    // the bank's owner.
    size_t EditedIndex();
    const ButtonDef& Edited();
    void StoreEdited(ButtonDef button);
    void StoreEditedLines(const ButtonLines& lines);
    int16_t CodeFromDescription(const std::string& text) const;
    int ListIndexFromCode(int code) const;
    bool ExternalChosen() const;

    App& app_;
    bool loading_ = false;
    int dragSource_ = -1;
};

}  // namespace zarvik
