#pragma once
// `FormFileInfo` ("Info"): one entry of the active directory window at a time, its name and
// path, size (a directory's recursive total with its counts), version, times, the file type
// the program's table gives it, the program of that type and the one the desktop associates
// with the file. "&Next" steps through the selection, deselecting each entry it shows.
#include <string>

#include "ui/controls.h"

namespace zarvik {

struct App;

class FormFileInfo : public ui::Form {
public:
    FormFileInfo(App& app, ui::WindowSystem& ws);

    ui::ControlArray<ui::Frame> FrameInfo{*this, "FrameInfo", 2};
    ui::Frame FrameDateTime{*this, "FrameDateTime"};
    ui::Frame FrameFileType{*this, "FrameFileType"};
    ui::Frame FrameProgram{*this, "FrameProgram"};
    // Captions 0 to 9 from the language table (4 and 5 unused and hidden), 10 "Version".
    ui::ControlArray<ui::Label> LabelInfo{*this, "LabelInfo", 11};
    ui::Label LabelInfoName{*this, "LabelInfoName"};
    ui::Label LabelInfoPath{*this, "LabelInfoPath"};
    ui::Label LabelInfoLength{*this, "LabelInfoLength"};
    ui::Label LabelVersion{*this, "LabelVersion"};
    ui::Label LabelInfoSubFiles{*this, "LabelInfoSubFiles"};
    ui::Label LabelInfoSubDirs{*this, "LabelInfoSubDirs"};
    ui::ControlArray<ui::Label> LabelTime{*this, "LabelTime", 3};  // created, last access, last write
    ui::Label LabelFileType{*this, "LabelFileType"};
    ui::Label LabelFTProgram{*this, "LabelFTProgram"};
    ui::Label LabelWinProgram{*this, "LabelWinProgram"};
    ui::CommandButton Command2{*this, "Command2"};  // "&Properties"
    ui::CommandButton CommandInfoExit{*this, "CommandInfoExit"};
    ui::CommandButton Command1{*this, "Command1"};  // "&Next"

    // The entry shown last, for "&Properties".
    const std::string& ShownPath() const { return shownPath_; }

private:
    // Describes the first selected entry of the active side (the directory itself when none
    // is selected) and deselects it.
    void ShowNextEntry();
    void ShowDirectory();
    void ShowFile(int32_t index);
    void ShowTimesAndTypes(int32_t index, const std::string& name, bool directory);

    App& app_;
    std::string shownPath_;
};

}  // namespace zarvik
