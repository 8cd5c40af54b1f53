/*
 * Shows the facts of one entry of the active side at a time, in a window whose labels are laid out
 * once and refilled for each entry. Activating the form and pressing `Command1` both run
 * `ShowNextEntry`, which takes the first selected entry, fills the labels and then deselects it,
 * so repeated calls walk through the selection. The path goes into `shownPath_`, which the
 * directory count, the time lookup and the properties button read afterwards. Sizes and counts are
 * filled before times and types, because a matching file type may replace the type text that
 * `ShowDirectory` sets.
 */
#include "tools/form_file_info.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "commands/file_types.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "fileops/shell_commands.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "shared/fileinfo.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/dialog_look.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextNotAvailable = 69;
constexpr int kTextNone = 70;
// Caption i reads text 203 + i, so the ten captions use 203 to 212 and end just before the exit
// button's text.
constexpr int kTextFirstCaption = 203;  // "Filename" .. "Path": captions 0 to 9
constexpr int kTextExit = 213;
constexpr int kTextNext = 520;
// Compared with `name.size()`, so this counts bytes: 31 two-byte letters make 62 and already pass
// the limit.
constexpr size_t kLongName = 60;       // a longer name shows the path right-aligned
constexpr size_t kProgramChars = 30;   // of the associated program's path
constexpr ui::Color kValueBack = ui::RGB(224, 224, 224);
constexpr double kLabelHeight = 255;

void PlaceCaption(ui::Label& label, ui::Control& frame, double left, double top, double width) {
    label.SetContainer(&frame);
    label.Move(left, top, width, kLabelHeight);
}

void PlaceValue(ui::Label& label, ui::Control& frame, double left, double top, double width) {
    PlaceCaption(label, frame, left, top, width);
    label.SetBackColor(kValueBack);
    label.SetBorderStyle(1);
    label.SetAlignment(ui::Alignment::Center);
}

std::string GroupedBytes(double bytes) { return std::string(TrimBlanks(FormatThousands(NumberText(bytes)))); }

// Steps back over UTF-8 continuation bytes so that a cut never splits a character. For "aé" (three
// bytes) and count 1, it moves from 3 to 2, finds a continuation byte, goes on to 1 and returns
// "é". A text with fewer characters than `count` comes back whole.
std::string LastCharacters(const std::string& text, size_t count) {
    size_t at = text.size();
    for (size_t n = 0; n < count && at > 0; ++n) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    }
    return text.substr(at);
}

// The program the desktop opens the file with, as a path where it can be found.
std::optional<std::string> AssociatedProgram(const std::string& path) {
    const std::optional<std::string> host = platform::ToHostPath(path);
    if (!host) return std::nullopt;
    const std::vector<platform::DesktopApplication> apps = platform::ApplicationsFor(platform::MimeTypeOf(*host));
    if (apps.empty()) return std::nullopt;
    const std::vector<std::string> command = platform::ApplicationCommand(apps.front(), *host);
    if (command.empty()) return std::nullopt;
    // Only the first application offered counts, and only the first word of its command. If no
    // program file is found for that word, the word itself is returned.
    return platform::FindProgram(command.front()).value_or(command.front());
}

}  // namespace

FormFileInfo::FormFileInfo(App& app, ui::WindowSystem& ws) : Form(ws, "FormFileInfo"), app_(app) {
    SetCaption("Info");
    // The buttons end at 4455.
    ui::SetFixedDialogLook(*this, 7320, 4530);

    FrameInfo[0].Move(120, 120, 7095, 975);
    FrameInfo[1].Move(120, 1200, 7095, 975);
    FrameDateTime.Move(120, 2280, 3495, 1695);
    FrameDateTime.SetCaption("Date/Time");
    // The lower frames start at 120 and 3720 and are 3495 wide, so the right ones end at 7215, in
    // line with the 7095 wide frames above. Both columns end at 3975, above the buttons at 4080.
    FrameFileType.Move(3720, 2280, 3495, 615);
    FrameFileType.SetCaption("Filetype");
    FrameProgram.Move(3720, 3000, 3495, 975);
    FrameProgram.SetCaption("Program applied to");
    for (int i = 0; i < 2; ++i) FrameInfo[i].SetCaption("");

    PlaceCaption(LabelInfo[0], FrameInfo[0], 120, 240, 1035);
    PlaceValue(LabelInfoName, FrameInfo[0], 1200, 240, 5775);
    PlaceCaption(LabelInfo[9], FrameInfo[0], 120, 600, 1035);
    PlaceValue(LabelInfoPath, FrameInfo[0], 1200, 600, 5775);

    PlaceCaption(LabelInfo[1], FrameInfo[1], 120, 240, 1035);
    PlaceValue(LabelInfoLength, FrameInfo[1], 1200, 240, 2415);
    PlaceCaption(LabelInfo[10], FrameInfo[1], 3720, 240, 1275);
    // Captioned here because the loop in `ShowNextEntry` loads language texts for captions 0 to 9
    // only.
    LabelInfo[10].SetCaption("Version");
    PlaceValue(LabelVersion, FrameInfo[1], 5040, 240, 1935);
    // "Files in Directory" takes two lines beside its value.
    PlaceCaption(LabelInfo[2], FrameInfo[1], 120, 530, 1035);
    LabelInfo[2].SetWordWrap(true);
    LabelInfo[2].SetHeight(400);
    PlaceValue(LabelInfoSubFiles, FrameInfo[1], 1200, 600, 2415);
    PlaceCaption(LabelInfo[3], FrameInfo[1], 3720, 600, 1275);
    PlaceValue(LabelInfoSubDirs, FrameInfo[1], 5040, 600, 1935);
    LabelInfo[4].SetVisible(false);
    LabelInfo[5].SetVisible(false);

    // The rows stand at 480, 840 and 1200. Their order must match the `times` array in
    // `ShowTimesAndTypes`: creation, last access, last write.
    for (int i = 0; i < 3; ++i) {
        PlaceCaption(LabelInfo[6 + i], FrameDateTime, 120, 480 + 360.0 * i, 1035);
        PlaceValue(LabelTime[i], FrameDateTime, 1200, 480 + 360.0 * i, 2175);
    }
    PlaceValue(LabelFileType, FrameFileType, 120, 240, 3255);
    PlaceValue(LabelFTProgram, FrameProgram, 120, 240, 3255);
    PlaceValue(LabelWinProgram, FrameProgram, 120, 600, 3255);

    Command2.Move(480, 4080, 1695, 375);
    Command2.SetCaption("&Properties");
    CommandInfoExit.Move(2760, 4080, 1695, 375);
    CommandInfoExit.SetCancel(true);
    Command1.Move(5040, 4080, 1695, 375);

    Activate = [this] { ShowNextEntry(); };
    Command1.Click = [this] { ShowNextEntry(); };
    Command2.Click = [this] {
        // The path is handed over through the app's command argument, so it is set before the call
        // and cleared after it. `shownPath_` is used because the entry shown has normally been
        // deselected by now.
        SetCommandArgument(app_, shownPath_);
        InternalProperty(app_);
        ClearCommandArgument(app_);
    };
    CommandInfoExit.Click = [this] { Hide(); };
}

void FormFileInfo::ShowNextEntry() {
    const LanguageTable& l = app_.Language;
    SetCaption(app_.Switches.Filter ? "Info - Filter: " + app_.Opt.FilterPattern : std::string("Info"));
    for (int i = 0; i < 10; ++i) LabelInfo[i].SetCaption(l.Text(kTextFirstCaption + i));
    CommandInfoExit.SetCaption(l.Text(kTextExit));
    Command1.SetCaption(l.Text(kTextNext));
    SetBusyPointer(app_, true);

    // A negative index means nothing is selected. The name is then empty and the current directory
    // itself is shown.
    const int32_t index = FirstSelected(app_, kFalse);
    const std::string name = index >= 0 ? EntryName(app_, index) : std::string();
    const std::string directory = app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath;
    shownPath_ = JoinPath(directory, name);

    FileVersionResult version;
    GetVersionString(shownPath_, version);
    LabelVersion.SetCaption(IsSet(version.Found) ? version.Text : l.Text(kTextNotAvailable));
    // The form is reused, so these labels are reset first; the program labels are written later
    // only if something is found, and would otherwise keep the previous entry's values.
    LabelFileType.SetCaption(l.Text(kTextNotAvailable));
    LabelFTProgram.SetCaption("");
    LabelWinProgram.SetCaption("");
    LabelInfoName.SetCaption(ui::ControlPictures(name));
    LabelInfoPath.SetCaption(ui::ControlPictures(directory));
    LabelInfoPath.SetAlignment(name.size() > kLongName ? ui::Alignment::Right : ui::Alignment::Center);

    // The test for a negative index must come first, as it keeps the lookup in `DirEntries` from
    // running with one.
    const bool isDirectory =
        index < 0 || IsSet(app_.Sides[static_cast<size_t>(app_.ActiveSide)].DirEntries[static_cast<size_t>(index)].IsDir);
    if (isDirectory) {
        ShowDirectory();
    } else {
        ShowFile(index);
    }
    if (IsSet(app_.UserAbort)) {
        // The count was cancelled: the entry stays selected.
        SetBusyPointer(app_, false);
        Hide();
        return;
    }
    ShowTimesAndTypes(index, name, isDirectory);
    // Deselecting is what lets the next call move on. Without a selection there is nothing to
    // deselect, and another press shows the same directory again.
    if (index >= 0) {
        SetEntrySelected(app_, app_.ActiveSide, index, kFalse);
        MarkSelectionChanged(app_);
    }
    SetBusyPointer(app_, false);
}

void FormFileInfo::ShowDirectory() {
    LabelFileType.SetCaption("<Directory>");
    int64_t files = 0, subdirectories = 0;
    // A size of -1 marks a subdirectory and zero or more a file; other negative sizes and entries
    // reported as missed are not counted. Sizes -1, 0 and 500 give one subdirectory and two files.
    const CountVisitor count = [&](const std::string& /*path*/, double size, int32_t /*row*/,
                                 const platform::SizeEntry* /*found*/, const platform::WalkMiss* missed) {
        if (missed != nullptr) return;
        if (size == -1) {
            ++subdirectories;
        } else if (size >= 0) {
            ++files;
        }
    };
    const double total = CountDirectoryBytes(app_, shownPath_, -1, &count);
    LabelInfoLength.SetCaption(GroupedBytes(total) + " Bytes");
    // After a cancelled count the two counters are partial, so they are not shown; the caller
    // hides the form.
    if (IsSet(app_.UserAbort)) return;
    LabelInfoSubDirs.SetCaption(GroupedBytes(static_cast<double>(subdirectories)));
    LabelInfoSubFiles.SetCaption(GroupedBytes(static_cast<double>(files)));
}

// Needs an index of zero or more, which the caller ensures by treating a negative one as a
// directory. If the file's facts cannot be read, the length shows as 0 Bytes.
void FormFileInfo::ShowFile(int32_t index) {
    // By the long name, whatever the row shows.
    const DirEntry& entry = app_.Sides[static_cast<size_t>(app_.ActiveSide)].DirEntries[static_cast<size_t>(index)];
    const std::optional<platform::FindData> facts =
        platform::GetFileInfo(JoinPath(app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath, entry.Name));
    LabelInfoLength.SetCaption(GroupedBytes(facts ? static_cast<double>(facts->Size) : 0) + " Bytes");
    LabelInfoSubDirs.SetCaption(app_.Language.Text(kTextNone));
    LabelInfoSubFiles.SetCaption(app_.Language.Text(kTextNone));
}

void FormFileInfo::ShowTimesAndTypes(int32_t index, const std::string& name, bool directory) {
    const LanguageTable& l = app_.Language;
    // A directory's times are not read, as the system's own file open cannot open one.
    std::optional<platform::FindData> facts;
    if (!directory) facts = platform::GetFileInfo(shownPath_);
    // Zero stands for an unknown time and ends as the "not available" text, which is why a
    // directory shows that text in all three rows.
    const platform::FileTime times[3] = {facts ? facts->CreationTime : 0, facts ? facts->LastAccessTime : 0,
                                         facts ? facts->LastWriteTime : 0};
    for (int i = 0; i < 3; ++i) {
        const std::string text = times[i] != 0 ? DateTimeText(FileTimeToLocalDate(times[i])) : std::string();
        LabelTime[i].SetCaption(text.empty() ? l.Text(kTextNotAvailable) : text);
    }
    const std::string path = app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath;
    bool matched = false;
    // The loop does not stop at a match, so the last matching type decides both labels. It is
    // bounded by the count and by the vector's size, whichever is smaller.
    for (int32_t t = 0; t < app_.Opt.FileTypeCount && t < static_cast<int32_t>(app_.Opt.FileTypes.size()); ++t) {
        if (!FileTypeMatches(app_, t, name, path, 0)) continue;
        const FileTypeDef& type = app_.Opt.FileTypes[static_cast<size_t>(t)];
        matched = true;
        // For a caption starting with "#", only the part after the first colon is shown:
        // "#x:Picture" becomes "Picture <Byte>". Without a colon just the suffix remains.
        if (type.Caption.starts_with('#')) {
            const size_t colon = type.Caption.find(':');
            LabelFileType.SetCaption((colon == std::string::npos ? std::string() : type.Caption.substr(colon + 1)) +
                                     " <Byte>");
        } else {
            LabelFileType.SetCaption(type.Caption);
        }
        LabelFTProgram.SetCaption(type.Actions[0]);
    }
    if (!directory && index >= 0) {
        if (const std::optional<std::string> program = AssociatedProgram(shownPath_)) {
            // The general type text appears only if no configured type matched, so it never
            // replaces a configured caption.
            if (!program->empty() && !matched) LabelFileType.SetCaption("<Windows 95>");
            // The end of the path is kept, since the program's own name stands there.
            LabelWinProgram.SetCaption(ui::ControlPictures(LastCharacters(*program, kProgramChars)));
        }
    }
}

}  // namespace zarvik
