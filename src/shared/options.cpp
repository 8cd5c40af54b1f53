/*
 * Supplies the start values that plain member initialisers cannot express, and access to the flag
 * options by number. The constructor sizes the tables before it writes into them, and callers can
 * then index them without growing them first. The flag table ties a number to a member of Options,
 * and the getter and setter both go through it, so they agree on which variable a number means.
 * SetDefaultBank is a separate step that fills buttons the constructor has already made room for.
 */
#include "shared/options.h"

namespace zarvik {

Options::Options() {
    // The values stand in ColorSlot order, so a new slot must be added at the same place in both.
    // A plain 0 is black; the selected backgrounds and the active path bar share one colour.
    Colors = {0,
              0,
              Rgb(64, 128, 112),
              0,
              Rgb(220, 220, 220),
              Rgb(232, 70, 232),
              Rgb(220, 220, 220),
              Rgb(232, 70, 232),
              Rgb(144, 144, 160),
              Rgb(232, 70, 232),
              0,
              0,
              0};

    // Capacity 10 gives 11 entries. The resize must come before the references below are taken,
    // since a later one could move the entries. The two entries filled here are the ones
    // FileTypeCount = 2 counts.
    FileTypes.resize(static_cast<size_t>(FileTypeCapacity) + 1);
    FileTypeDef& all = FileTypes[0];
    all.Caption = "*!f: All Files";
    all.Pattern = "*!f";
    all.Actions[0] = "*!WinStandard";
    all.BackColor = Rgb(220, 220, 220);
    all.ForeColor = Rgb(128, 0, 0);
    FileTypeDef& bat = FileTypes[1];
    bat.Caption = ".BAT: Batchfiles";
    bat.Pattern = ".BAT";
    bat.Actions[0] = "<Executable>";
    bat.BackColor = Rgb(220, 220, 220);
    bat.ForeColor = Rgb(0, 128, 0);

    Buttons.resize(kStartupButtonSlots);
    // With 96 + 30 - 2 this greys layer 0 of buttons 0 to 124; buttons 125 to 141 keep the back
    // colour a new entry has. The second test keeps the index inside the table if the counts grow.
    for (int b = 0; b <= ButtonCount + kSpareButtons - 2 && b < kStartupButtonSlots; ++b)
        Buttons[static_cast<size_t>(b)][0].BackColor = kDefaultButtonBack;

    PopupCapacity = 5;
    PopupEntries.resize(static_cast<size_t>(PopupCapacity) + 1);

    FilterHistory.Count = 1;
    FilterHistory.Items[0] = "*";
    FilterHistory.NoLog = 1;

    // Row 0 must exist from the start, as it stands for the plain lines of the file and not for a
    // resolution.
    MainWindowSizes.resize(1);
    DriveWindowSizes.resize(1);
}

// The position is the option number, so an entry put in the middle would renumber those after it.
// Entry 24 reaches AutoRefresh, not the member called AutoNotification.
const std::array<FlagOptionInfo, kFlagOptionCount> FlagOptions = {{
    {"KEYLINETOCLICK", &Options::KeyLineToClick},
    {"FOLLOWKEYPRESS", &Options::FollowKeypress},
    {"USEDOS83NAMES", &Options::UseDOS83Names},
    {"DISABLEDIRECTORYBUFFERING", &Options::DisableDirectoryBuffering},
    {"USESHIFTFORMULTISELECT", &Options::UseShiftForMultiSelect},
    {"TIMERDISABLED", &Options::TimerDisabled},
    {"RENAMETOMOVE", &Options::RenameToMove},
    {"REREADALWAYS", &Options::ReReadAlways},
    {"USEFILETYPECOLOR", &Options::UseFiletypeColor},
    {"ALWAYSIGNOREREADONLY", &Options::AlwaysIgnoreReadOnly},
    {"USEPARENTINARCHIVES", &Options::UseParentInArchives},
    {"REREADIFSAME", &Options::ReReadIfSame},
    {"KEEPDEFECTIVEFILES", &Options::KeepDefectiveFiles},
    {"STAYINARCHIVEREQUESTER", &Options::StayInArchiveRequester},
    {"PARENTFROMROOTSHOWSDRIVES", &Options::ParentFromRootShowsDrives},
    {"SAVEWINDOWPOSITION", &Options::SaveWindowPosition},
    {"KEEPEXTRACTED", &Options::KeepExtracted},
    {"STICKATPOSONREREAD", &Options::StickAtPosOnReread},
    {"EXITATONCE", &Options::ExitAtOnce},
    {"DELETENOTEMPTYDIRS", &Options::DeleteNotEmptyDirs},
    {"REPLACEALL", &Options::ReplaceAll},
    {"ARCHIVEAUTOCHECK", &Options::ArchiveAutoCheck},
    {"AUTOSENSENAMELENGTH", &Options::AutoSenseNameLength},
    {"DIRECTDRAGDROP", &Options::DirectDragDrop},
    {"AUTONOTIFICATION", &Options::AutoRefresh},
    {"REREADDRIVENAMES", &Options::ReReadDriveNames},
    {"ALLOWPICTURES", &Options::AllowPictures},
    {"DIRECTEXTRACT", &Options::DirectExtract},
    {"TESTMODE", &Options::TestMode},
    {"NOTOOLTIPSINDIRWINDOW", &Options::NoTooltipsInDirWindow},
    {"", &Options::ShowBytesPerSec},
    {"SETAFLAG", &Options::SetAFlag},
    {"DISABLECONTENTCHECK", &Options::DisableContentCheck},
    {"", &Options::RightButtonPopup},
    {"ENABLEKSEPARATORS", &Options::EnableKSeparators},
    {"", &Options::DisablePathLogging},
    {"ENTERINVALIDARCHIVES", &Options::EnterInvalidArchives},
    {"AUTOADJUSTDISPLAYWIDTH", &Options::AutoAdjustDisplayWidth},
    {"DRAWBORDER", &Options::DrawBorder},
    {"", &Options::UseStoredNetworkInfo},
    {"USETRAYWHENMINIMIZED", &Options::UseTrayWhenMinimized},
    {"ALLOWWRITEACCESSONCD", &Options::AllowWriteAccessOnCD},
    {"", &Options::ButtonsAtTop},
    {"", &Options::AutoNotifyIgnoreSelected},
    {"DONOTSETNEWSIZEONCOPYTOISO", &Options::DoNotSetNewSizeOnCopyToISO},
    {"HIDESYSTEMFILES", &Options::HideSystemFiles},
    {"AUTOISOOFFSETCALCULATION", &Options::AutoISOOffsetCalculation},
    {"SHOWDYNAMICRATE", &Options::ShowDynamicRate},
    {"ALLOWCOMPAREOFDIFFERENTSIZES", &Options::AllowCompareOfDifferentSizes},
    {"DONOTUSEDLLTOACCESSFILES", &Options::DoNotUseDllToAccessFiles},
    {"", nullptr},
}};

int32_t GetFlagOption(const Options& o, int i) {
    if (i < 0 || i >= kFlagOptionCount) return 0;
    const FlagOptionInfo& info = FlagOptions[static_cast<size_t>(i)];
    // A null member pointer marks option 50, whose 32-bit variable does not fit the table's 16-bit
    // pointer type.
    return info.Variable ? o.*info.Variable : o.UseWindowMessages;
}

// A number out of range changes nothing. Values are cut to 16 bits except for option 50: 1, 0 and
// -1 survive, while 65536 would be stored as 0.
void SetFlagOption(Options& o, int i, int32_t value) {
    if (i < 0 || i >= kFlagOptionCount) return;
    const FlagOptionInfo& info = FlagOptions[static_cast<size_t>(i)];
    if (info.Variable)
        o.*info.Variable = static_cast<int16_t>(value);
    else
        o.UseWindowMessages = value;
}

void SetDefaultBank(Options& o, std::span<const std::string> descriptions) {
    constexpr int kInternalCommands = 135;
    for (int i = 1; i <= kInternalCommands; ++i) {
        // Command 1 lands on button 7 and command 135 on button 141, the last of the 142 start-up
        // slots. A smaller bank ends the loop early.
        const size_t b = static_cast<size_t>(6 + i);
        if (b >= o.Buttons.size()) break;
        o.Buttons[b][0].Command = static_cast<int16_t>(i);
        // With too few descriptions the button still gets its command and keeps the caption it
        // had.
        if (static_cast<size_t>(i) < descriptions.size()) o.Buttons[b][0].Caption = descriptions[static_cast<size_t>(i)];
    }
}

}  // namespace zarvik
