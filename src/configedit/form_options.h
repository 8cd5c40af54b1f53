#pragma once
// The options window `FormOptions`: seven pages behind a row of tabs (colours, misc, the on/off
// list, the bank, paths, archivers, the pop-up menu). Every activation loads each control from
// the settings; a few controls change a setting at once; hiding the window stores and applies
// the rest (options_storing.h). It is made once and only hidden afterwards: the archive code
// and the configuration menu read some of its controls after it has closed.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "configedit/options_storing.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

// Places a control inside a page or frame of the options window.
inline void PutInto(ui::Control& c, ui::Control& container, double left, double top, double width, double height) {
    c.SetContainer(&container);
    c.Move(left, top, width, height);
}

class FormOptions : public ui::Form {
public:
    FormOptions(App& app, ui::WindowSystem& ws);

    // Page numbers.
    enum Page : int { kColors = 0, kMisc = 1, kMisc2 = 2, kBank = 3, kPaths = 4, kArchive = 5, kPopUp = 6 };
    static constexpr int kPages = 7;

    ui::ControlArray<ui::CommandButton> CommandStrip{*this, "CommandStrip", kPages};
    ui::CommandButton cmdOK{*this, "cmdOK"};
    ui::Frame FramePages{*this, "FramePages"};
    ui::ControlArray<ui::PictureBox> PicOptions{*this, "PicOptions", kPages};

    // -- Colors
    ui::ControlArray<ui::Label> LabelConfig{*this, "LabelConfig", 4};
    ui::ControlArray<ui::TextBox> TextConfig{*this, "TextConfig", 2};
    ui::Label LabelStatus{*this, "LabelStatus"};
    ui::ControlArray<ui::CommandButton> CommandConfig{*this, "CommandConfig", kColorSlots};
    ui::Label LabelConfigRGB{*this, "LabelConfigRGB"};
    ui::ControlArray<ui::HScrollBar> HScrollConfig{*this, "HScrollConfig", 3};
    ui::CommandButton MeBackCol{*this, "MeBackCol"};
    ui::Frame LabelConfig0{*this, "LabelConfig0"};
    ui::ComboBox ComboColorPrefs{*this, "ComboColorPrefs"};
    ui::Frame FrameLineExample{*this, "FrameLineExample"};
    ui::Label LabelLine{*this, "LabelLine"};
    ui::VScrollBar VScrollLineSize{*this, "VScrollLineSize"};
    ui::VScrollBar VScrollFontSize{*this, "VScrollFontSize"};

    // -- Misc
    ui::Frame LabelDisplayWidth{*this, "LabelDisplayWidth"};
    ui::ControlArray<ui::TextBox> TextDisplayWidth{*this, "TextDisplayWidth", 2};
    ui::Frame FrameChunk{*this, "FrameChunk"};
    ui::TextBox TextChunk{*this, "TextChunk"};
    ui::Frame LabelBuffers{*this, "LabelBuffers"};
    ui::TextBox TextNrOfBuffers{*this, "TextNrOfBuffers"};
    ui::Frame FrameISOOffset{*this, "FrameISOOffset"};
    ui::TextBox TextISOOffset{*this, "TextISOOffset"};
    ui::Frame FrameISOAddress{*this, "FrameISOAddress"};
    ui::TextBox TextISOAddress{*this, "TextISOAddress"};
    ui::Frame FrameSortLimit{*this, "FrameSortLimit"};
    ui::TextBox TextSortLimit{*this, "TextSortLimit"};
    ui::Frame FrameSpeedLimit{*this, "FrameSpeedLimit"};
    ui::TextBox TextSpeedLimit{*this, "TextSpeedLimit"};
    ui::Frame LabelPassword{*this, "LabelPassword"};
    ui::TextBox TextPassword{*this, "TextPassword"};
    ui::Frame LabelLanguageFile{*this, "LabelLanguageFile"};
    ui::TextBox TextLanguageFile{*this, "TextLanguageFile"};
    ui::Frame FrameShowBytes{*this, "FrameShowBytes"};
    ui::CommandButton CommandShowBytes{*this, "CommandShowBytes"};

    // -- Misc 2
    ui::ListBox ListOptions{*this, "ListOptions"};

    // -- Bank
    ui::Label Label1{*this, "Label1"};
    ui::HScrollBar HScroll1{*this, "HScroll1"};
    ui::Label Label2{*this, "Label2"};
    ui::HScrollBar HScroll2{*this, "HScroll2"};
    ui::Label Label3{*this, "Label3"};
    ui::HScrollBar HScroll3{*this, "HScroll3"};
    ui::Label Label4{*this, "Label4"};
    ui::HScrollBar HScroll4{*this, "HScroll4"};
    ui::ComboBox ComboUseSliders{*this, "ComboUseSliders"};
    ui::Frame FrameThirdButton{*this, "FrameThirdButton"};
    ui::ComboBox Combo3rdButton{*this, "Combo3rdButton"};
    ui::Frame FrameDOSDelay{*this, "FrameDOSDelay"};
    ui::TextBox TextDOSDelay{*this, "TextDOSDelay"};
    ui::Frame FrameWINDelay{*this, "FrameWINDelay"};
    ui::TextBox TextWINDelay{*this, "TextWINDelay"};
    ui::Frame FrameDCTime{*this, "FrameDCTime"};
    ui::TextBox TextDCTime{*this, "TextDCTime"};
    ui::CommandButton CommandDCTest{*this, "CommandDCTest"};
    ui::Frame FrameTimer{*this, "FrameTimer"};
    ui::TextBox TextTimerInterval{*this, "TextTimerInterval"};
    ui::Frame FrameWatch{*this, "FrameWatch"};
    ui::TextBox TextWatchButton{*this, "TextWatchButton"};
    ui::CheckBox CheckWatchButton{*this, "CheckWatchButton"};

    // -- Paths (program paths 0 to 4) and Archive (5 to 11)
    ui::ControlArray<ui::CommandButton> CommandConfigPath{*this, "CommandConfigPath", kCommandPathSlots};
    ui::ControlArray<ui::TextBox> TextConfigPath{*this, "TextConfigPath", kCommandPathSlots};
    ui::ComboBox ComboConfig{*this, "ComboConfig"};
    ui::CommandButton CommandConfigRemovePath{*this, "CommandConfigRemovePath"};
    ui::Label LabelStartup{*this, "LabelStartup"};
    ui::ControlArray<ui::TextBox> TextStartup{*this, "TextStartup", 2};
    ui::Label LabelTempPath{*this, "LabelTempPath"};
    ui::ComboBox ComboTempPath{*this, "ComboTempPath"};

    // -- Archive
    ui::ControlArray<ui::CheckBox> CheckAllowDLL{*this, "CheckAllowDLL", 7};
    ui::CheckBox CheckNoPKZip{*this, "CheckNoPKZip"};
    ui::CheckBox CheckRARforZIP{*this, "CheckRARforZIP"};

    // -- Pop-Up: the entries, the internal commands and the named button layers
    ui::Frame FramePopUpMenu{*this, "FramePopUpMenu"};
    ui::ListBox List1{*this, "List1"};
    ui::Frame FrameCommands{*this, "FrameCommands"};
    ui::ListBox List2{*this, "List2"};
    ui::Frame FrameButtonLayers{*this, "FrameButtonLayers"};
    ui::ListBox List3{*this, "List3"};
    ui::TextBox Text1{*this, "Text1"};
    ui::CommandButton CommandPopUp{*this, "CommandPopUp"};
    ui::CommandButton CommandPopDown{*this, "CommandPopDown"};
    ui::CommandButton CommandPopDummy{*this, "CommandPopDummy"};
    ui::CommandButton CommandPopDelete{*this, "CommandPopDelete"};

    // -- window variables; they live as long as the window
    int16_t LastOption = 0;
    std::string SavedTempDir;
    std::array<int16_t, 3> RGBPart{};  // red, green, blue of the colour field
    double DCTestStart = 0;            // seconds of the program's steady clock
    int16_t DCTestState = 0;           // 0 idle, 1 first press seen, 2 second press seen

    void ShowOptionsPage(int page);
    // Brings the window's back colour and the colour table into the examples.
    void ShowColorExamples();
    void ColorToScrollBars();
    // Hides the "Forbid Use of DLL" box of an archiver library that is not there.
    void HideForbidDllBox(int box);
    // What the deactivation left for the main window to lay out anew.
    OptionsApplied TakeApplied();

private:
    void PlaceControls();
    void PlaceColorsPage();
    void PlaceMiscPage();
    void PlaceBankPage();
    void PlacePathPages();
    void PlacePopUpPage();
    void ConnectPopUpHandlers();
    void SetPopUpCaptions();
    // The three lists of the Pop-Up page from the entries, the commands and the bank.
    void FillPopUpPage();
    void ListPopupEntries();
    void ShowPopupEntry(int r);
    void AddPopupRow(const ui::ListBox& list, std::string_view type);
    void MovePopupEntry(int step);
    void ConnectHandlers();
    void FormLoad();
    void FormActivate();
    void FormDeactivate();
    void SetCaptionsAndTips();
    void LoadLineExample();
    void FillDriveCombo();
    void FillTempCombo();
    void ShowBankValues();
    void BankScrolled(int bar);
    void StepByteDisplay();
    OptionsFormFields Fields() const;
    // The colour field: the colour being edited.
    void TakeIntoField(int32_t colour);
    void ApplyPreset(int row);
    void ChooseLineFont();
    void ChooseFieldColor();
    void ChooseProgram(int i);
    void ChooseLanguageFile();
    void ScanIsoOffset();
    void TestDoubleClickDown();
    void TestDoubleClickUp();

    App& app_;
    bool loading_ = false;
    OptionsApplied applied_;
};

}  // namespace zarvik
