#include "tools/file_checksums.h"

#include <algorithm>
#include <optional>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/listing_access.h"
#include "fileops/anchors.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/fileinfo.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int32_t kValueColumn = 34;      // past the name column: one blank after the date
constexpr int32_t kShortColumnRoom = 50;  // the line a 16-character value needs
constexpr int32_t kLongColumnRoom = 66;   // the line a 32-character value needs
constexpr int32_t kShortValue = 16;
constexpr int32_t kLongValue = 32;
constexpr int16_t kRequestCrcList = 31;
constexpr size_t kCrcDigits = 8;

constexpr int kTextItems = 460;
constexpr int kTextOccupied = 451;
constexpr int kTextRequired = 452;
constexpr int kTextCompressed = 475;
constexpr int kTextWontFit = 453;
constexpr int kTextCrcFound = 503;

// Appends lines to the output list and leaves it shown or hidden as it was.
void AppendToOutputList(App& app, const std::vector<std::string>& add) {
    if (add.empty()) return;
    std::vector<std::string> lines = app.Main->OutputListLines();
    lines.insert(lines.end(), add.begin(), add.end());
    const bool shown = app.Main->OutputListVisible();
    app.Main->ShowOutputList(lines);
    if (!shown) app.Main->HideOutputList();
}

// A number with its sign blank and digit groups.
std::string GroupedNumber(double value) { return FormatThousands(NumberText(value)); }

// The last `count` characters of a text; the whole text when it is shorter, or when the
// count leaves no room at all.
std::string LastChars(std::string_view text, int32_t count) {
    if (count <= 0) return std::string(text);
    size_t at = text.size();
    for (int32_t n = 0; n < count && at > 0; ++n) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    }
    return std::string(text.substr(at));
}

// The first `count` characters of a text.
std::string FirstChars(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return std::string(text.substr(0, at));
}

size_t CharsOf(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::optional<std::string> CrcOfFile(std::string_view path) {
    const std::optional<uint32_t> crc = companion::CalcCRC32(path);
    if (!crc) return std::nullopt;
    return CrcText(*crc);
}

}  // namespace

std::string CrcText(uint32_t crc) {
    const std::string digits = ToHex(crc);
    return std::string(kCrcDigits - std::min(kCrcDigits, digits.size()), '0') + digits;
}

// ---- the value columns

void ShowFileInfoColumn(App& app, InfoColumn mode) {
    SetBusyPointer(app, true);
    const int s = app.ActiveSide;
    const SideState& side = app.Sides[static_cast<size_t>(s)];
    const int32_t w = side.DisplayWidth;
    const bool listed = mode == InfoColumn::CRC32 || mode == InfoColumn::MD5;
    const int32_t most = listed ? kLongValue : kShortValue;
    const int32_t room = w + (listed ? kLongColumnRoom : kShortColumnRoom);
    std::vector<std::string> listLines;
    const int32_t last = IsSet(side.SideEmpty) ? -1 : std::min<int32_t>(side.LastEntry, static_cast<int32_t>(side.DirEntries.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        // Events run below: the entry is looked up anew for every file.
        const DirEntry& entry = app.Sides[static_cast<size_t>(s)].DirEntries[static_cast<size_t>(i)];
        if (IsSet(entry.IsDir) || !IsSet(entry.Selected)) continue;
        const std::string name = entry.Name;
        const std::string directory = app.Sides[static_cast<size_t>(s)].CurrentPath;
        const std::string path = JoinPath(directory, name);
        std::string value;
        switch (mode) {
            case InfoColumn::Version: {
                FileVersionResult version;
                GetVersionString(path, version);
                if (!IsSet(version.Found)) continue;
                value = version.Text;
                break;
            }
            case InfoColumn::CRC32:
                app.Main->SetStatusText(name);
                LetEventsRun(app);
                value = CrcOfFile(path).value_or(std::string(kUnreadableValue));
                break;
            case InfoColumn::CompressedSize:
                value = LastChars(std::string(17, ' ') + GroupedNumber(CompressedSize(*app.Companion, path)), kShortValue);
                break;
            case InfoColumn::MD5:
                // Our digest reads the file by its long path: the short one only served a
                // library that took ANSI texts.
                value = companion::MD5(path).value_or(std::string(kUnreadableValue));
                LetEventsRun(app);
                break;
        }
        if (listed) listLines.push_back(JoinPath(directory, name + " : " + value));
        WriteIntoLine(app, s, i, w + kValueColumn, value, most, room);
        if (i > app.Sides[static_cast<size_t>(s)].LastEntry) break;
    }
    AppendToOutputList(app, listLines);
    SetBusyPointer(app, false);
}

// ---- bytes occupied and the CRC search

std::vector<std::string> CRCSearchList(std::string_view text) {
    std::vector<std::string> values;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        values.push_back(FirstChars(UpperCase(text.substr(0, comma)), kCrcDigits));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return values;
}

namespace {

// Lists or reports every item whose checksum is one of the values; an item that cannot be
// read is listed as such, never compared.
void SearchCrcs(App& app, const std::vector<std::string>& values, int64_t answer) {
    app.Main->ShowOutputList({});
    app.Main->HideOutputList();
    std::vector<std::string> lines;
    // A file the walk listed below a selected folder is opened in its folder, reached from the
    // folder its row lies in through the folders the last file's way shares with it, never
    // through a link; one that cannot be reached so (a folder on its way changed kind) is
    // unreadable. A link listed as one is read as the path reads it.
    ListedFolders folders(ListedEntries(app.CopyList, app.CopyListLast));
    const auto crcOf = [&](int32_t i, const CopyListEntry& item) -> std::optional<std::string> {
        if (item.Found == kFoundLink || !folders.Anchored(i)) return CrcOfFile(item.Source.Path());
        const platform::HeldDirectory* folder = folders.Hold(i, item.Source.Path());
        platform::File file;
        if (folder == nullptr || !file.OpenIn(*folder, ListedFolders::NameOf(item.Source.Path()), platform::File::Mode::Read))
            return std::nullopt;
        const std::optional<uint32_t> crc = companion::CalcCRC32(file);
        if (!crc) return std::nullopt;
        return CrcText(*crc);
    };
    for (int32_t i = 0; i <= app.CopyListLast; ++i) {
        const CopyListEntry item = app.CopyList[static_cast<size_t>(i)];
        app.Main->SetStatusText(item.Source.Path());
        LetEventsRun(app);
        if (item.Size != kDirectorySize) {
            const std::optional<std::string> crc = crcOf(i, item);
            if (!crc) {
                lines.emplace_back(std::string(kUnreadableValue) + ":");
                lines.push_back(LastChars(item.Source.Path(), app.ListWidthChars));
            } else {
                const auto hit = std::find(values.rbegin(), values.rend(), *crc);
                if (hit != values.rend() && answer == kRequestOk) {
                    const std::string text = app.Language.Text(kTextCrcFound) + item.Source.Path() + "\r(" + *hit + ")";
                    if (MessageBox(app, text, ui::mb::OKCancel) == ui::mb::Cancel) break;
                } else if (hit != values.rend()) {
                    lines.push_back(*hit + ":");
                    lines.push_back(LastChars(item.Source.Path(), app.ListWidthChars));
                }
            }
        }
        if (IsSet(app.UserAbort)) break;
    }
    if (!lines.empty()) app.Main->ShowOutputList(lines);
    app.Main->SetStatusText("Done ...");
}

}  // namespace

void BytesOccupiedAndCRCSearch(App& app, OccupiedMode mode) {
    std::vector<std::string> values;
    int64_t answer = kRequestOk;
    if (mode == OccupiedMode::CRCSearch) {
        if (!app.CommandArgument.empty() && IsSet(app.CommandHasArgument)) {
            SetRequestResult(app, kRequestOk);
            SetRequestText(app, app.CommandArgument);
        } else {
            ShowRequester(app, kRequestCrcList);
        }
        answer = app.RequestResult;
        // A window closed without a button counts as Cancel.
        if (CharsOf(app.RequestText) < kCrcDigits || (answer != kRequestOk && answer != kRequestAll))
            return;
        values = CRCSearchList(app.RequestText);
    }
    CollectSelectionForOperation(app);
    if (IsSet(app.UserAbort)) return;
    SetBusyPointer(app, true);
    double compressed = 0;
    if (mode == OccupiedMode::CompressedSize)
        for (int32_t i = 0; i <= app.CopyListLast; ++i)
            compressed += CompressedSize(*app.Companion, app.CopyList[static_cast<size_t>(i)].Source.Path());
    if (mode == OccupiedMode::CRCSearch) {
        SearchCrcs(app, values, answer);
        SetBusyPointer(app, false);
        return;
    }
    SetBusyPointer(app, false);
    const int source = app.ActiveSide, destination = 1 - source;
    double sourceFree = 0, destinationFree = 0;
    const double occupied =
        GetFreeSpaceAndOverhead(app, app.Sides[static_cast<size_t>(source)].CurrentPath, source, sourceFree);
    const double required =
        GetFreeSpaceAndOverhead(app, app.Sides[static_cast<size_t>(destination)].CurrentPath, destination, destinationFree);
    const LanguageTable& l = app.Language;
    std::string report = l.Text(kTextItems) + NumberText(app.CopyListLast + 1) + "\r" + l.Text(kTextOccupied) +
                         GroupedNumber(occupied) + "\r" + l.Text(kTextRequired) + GroupedNumber(required);
    if (mode == OccupiedMode::CompressedSize) report += "\r" + l.Text(kTextCompressed) + GroupedNumber(compressed);
    if (destinationFree < required) report += "\r" + l.Text(kTextWontFit);
    MessageBox(app, report, ui::mb::OKOnly);
}

// ---- the listing check

namespace {

constexpr std::string_view kPathKey = "Path = ";
constexpr std::string_view kFolderKey = "Folder = +";
constexpr std::string_view kCrcKey = "CRC = ";
// A line longer than this is no line of a listing; the rest of it is passed over.
constexpr size_t kLongestListingLine = 32768;

// Calls `line` with every line of the file, decoded; lines end at CR, CR LF or LF. False when
// the file cannot be opened or a read fails.
template <class Line>
bool EachListingLine(std::string_view path, Line line) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return false;
    std::vector<char> buffer(65536);
    std::string current;
    bool afterCr = false, pending = false;
    for (;;) {
        const int64_t got = file.Read(buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) break;
        for (int64_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<size_t>(i)];
            const bool lfOfCrLf = afterCr && c == '\n';
            afterCr = c == '\r';
            if (lfOfCrLf) continue;
            if (c == '\r' || c == '\n') {
                line(DecodeAnsiOrUtf8(current));
                current.clear();
                pending = false;
                continue;
            }
            pending = true;
            if (current.size() < kLongestListingLine) current.push_back(c);
        }
    }
    if (pending) line(DecodeAnsiOrUtf8(current));
    return true;
}

// A member path that stays below the directory: no drive, no root, no "..", and no folder
// on the way that is a symbolic link (it could lead anywhere).
bool StaysBelow(const std::string& directory, const std::string& member) {
    if (member.empty() || member.front() == '\\' || member.find(':') != std::string::npos) return false;
    std::string walked = directory;
    size_t start = 0;
    for (;;) {
        const size_t end = member.find('\\', start);
        const std::string_view part = std::string_view(member).substr(start, end - start);
        if (part == "..") return false;
        if (end == std::string::npos) return true;
        walked = JoinPath(walked, part);
        if (platform::IsSymbolicLink(walked)) return false;
        start = end + 1;
    }
}

// Checks one member against its expected CRC; the result line.
std::string CheckMember(App& app, const std::string& member, const std::string& expected) {
    std::string flat = member;
    std::replace(flat.begin(), flat.end(), '\\', '\'');
    app.Main->SetStatusText(flat);
    LetEventsRun(app);
    const std::string line = flat + ": " + expected + ": ";
    const std::string directory = app.Sides[static_cast<size_t>(app.ActiveSide)].CurrentPath;
    if (!StaysBelow(directory, member)) return member + ": " + expected + ": " + std::string(kCrcRefused);
    const std::string nested = JoinPath(directory, member), flatPath = JoinPath(directory, flat);
    if (FileExists(app, nested) == 0) return line + std::string(kCrcNotFound);
    if (nested != flatPath && !platform::MoveFile(nested, flatPath)) return line + std::string(kCrcNotMoved);
    const std::optional<std::string> crc = CrcOfFile(flatPath);
    return line + std::string(crc && EqualsNoCase(*crc, expected) ? kCrcOk : kCrcFailed);
}

}  // namespace

void SpecialCRC32Check(App& app) {
    if (!IsSet(app.CommandHasArgument)) return;
    std::string member;
    std::vector<std::string> results;
    EachListingLine(app.CommandArgument, [&](const std::string& text) {
        if (text.starts_with(kPathKey)) {
            // "/" cannot stand in a file name here: it parts folders as a backslash does.
            member = SlashToBackslash(text.substr(kPathKey.size()));
        } else if (text.starts_with(kFolderKey)) {
            member.clear();
        } else if (text.starts_with(kCrcKey) && !member.empty()) {
            const std::string expected = text.substr(kCrcKey.size());
            // A listing gives no CRC for a folder or an empty file: nothing to check.
            if (!expected.empty()) results.push_back(CheckMember(app, member, expected));
        }
    });
    AppendToOutputList(app, results);
}

}  // namespace zarvik
