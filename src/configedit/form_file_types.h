#pragma once
// The file-type editor `FormFileTypes` ("Configure Filetypes"): the table of file types with
// the actions of the five click kinds and the colours of matching files. Update and Delete
// change the table at once; there is no cancel.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/file_type_def.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

class FormFileTypes : public ui::Form {
public:
    FormFileTypes(App& app, ui::WindowSystem& ws);

    static constexpr int kFields = kClickKinds + 1;  // the caption field, then one per click kind

    ui::ListBox ListFileTypes{*this, "ListFileTypes"};
    ui::ComboBox ComboFileTypes{*this, "ComboFileTypes"};
    ui::LineControl Line1{*this, "Line1"};
    ui::ControlArray<ui::TextBox> TextFileTypes{*this, "TextFileTypes", kFields};
    ui::CheckBox CheckStdBack{*this, "CheckStdBack"};
    ui::ControlArray<ui::OptionButton> FTOption{*this, "FTOption", kClickKinds};
    ui::ControlArray<ui::CheckBox> CheckShell{*this, "CheckShell", kClickKinds};
    ui::CommandButton CommandFTOK{*this, "CommandFTOK"};
    ui::CommandButton CommandFTUpdate{*this, "CommandFTUpdate"};
    ui::CommandButton CommandFTClear{*this, "CommandFTClear"};
    ui::CommandButton CommandFTDelete{*this, "CommandFTDelete"};
    ui::CommandButton CommandFTFFile{*this, "CommandFTFFile"};
    ui::CommandButton CommandFTForecol{*this, "CommandFTForecol"};
    ui::CommandButton CommandFTBackcol{*this, "CommandFTBackcol"};

    // -- window variables; they live while the window is loaded
    int16_t SelectedClickKind = 0;  // the action field the choice list and Find File fill
    bool JustLoaded = false;

private:
    void PlaceControls();
    void ConnectHandlers();
    void FormLoad();
    void FormActivate();
    void SetCaptionsAndTips();
    void FillFileTypeLists();
    void AddCommandChoice(std::string_view text);
    void ShowFileType();
    void UpdateFileType();
    void DeleteFileType();
    FileTypeDef FieldsAsType(std::string key) const;
    void FindProgram();
    void PickPreviewColor(bool fore);
    void FieldKeyPress(int i, int& key);

    App& app_;
};

}  // namespace zarvik
