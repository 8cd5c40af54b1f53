#include "archives/read_archive.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "archives/readers/reader_support.h"
#include "archives/readers/registry.h"
#include "dirwindows/listing_access.h"
#include "shared/companion/companion.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/stand_ins.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int32_t kTableStep = 10000;
constexpr int kTextFilesRead = 44;
constexpr int kTextHardError = 189;

// The text after the name's last dot; "" for a name without one.
std::string_view NameEnding(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
}

// The type is one a file is known by from its first bytes: "x.7z" names the 7Z type, though
// its last three characters (".7Z") are no type.
bool KnownByFirstBytes(std::string_view type) {
    const ArchiveFormat* f = FindArchiveFormat(type);
    if (f == nullptr) return false;
    for (size_t i = 0; i < f->Types.size(); ++i)
        if (f->Types[i] == type && f->CompanionCodes[i] > 0) return true;
    return false;
}

// Why no reader looked at the file: every type its first bytes can show has a reader, so
// the type was the end of its name, which is none. Calling that its type ("REE", "R.Z")
// would tell the user nothing: what was looked at is said instead, and a name whose ending
// does name a type is told that its bytes are not of that type.
std::string NoReaderTried(const App& app, std::string_view fileName) {
    const std::string_view ending = NameEnding(fileName);
    const std::string type = UpperCase(ending);
    const bool looked = app.Opt.ArchiveAutoCheck == 1;
    if (KnownByFirstBytes(type)) {
        return looked ? "It is no " + type + " archive: its name ends in \"." + std::string(ending) +
                            "\", but its first bytes are not those of a " + type + " archive."
                      : "No reader was tried: a " + type +
                            " archive is known by its first bytes, which were not looked at (\"Archivet. auto "
                            "check\" is off).";
    }
    const std::string said = ending.empty()
                                 ? "No reader was tried: its name has no ending that names a type this program reads"
                                 : "No reader was tried: the end of its name (\"" + type +
                                       "\") names no type this program reads";
    return looked ? said + ", and its first bytes show none."
                  : said + ", and its first bytes were not looked at (\"Archivet. auto check\" is off).";
}

}  // namespace

std::string ArchiveTypeName(int16_t code) {
    if (code < 1) return "";
    for (const ArchiveFormat* f : ArchiveFormats()) {
        if (const auto [first, last] = f->CompanionCodeRange; first > 0 && code >= first && code <= last)
            return std::string(f->Types[0]);
        for (size_t i = 0; i < f->Types.size(); ++i)
            if (f->CompanionCodes[i] == code) return std::string(f->Types[i]);
    }
    return "";
}

std::string ArchiveTypeOfName(std::string_view fileName) {
    return UpperCase(fileName.substr(fileName.size() - std::min<size_t>(fileName.size(), 3)));
}

std::string ArchiveTypeOfFile(App& app, std::string_view fileName) {
    // A packed TAR is known by its whole suffix; its last three characters name the compressor.
    for (const ArchiveFormat* f : ArchiveFormats())
        for (std::string_view suffix : f->Types)
            if (f->TypesAreSuffixes && !suffix.empty() && fileName.size() > suffix.size() + 1 &&
                fileName[fileName.size() - suffix.size() - 1] == '.' &&
                EqualsNoCase(fileName.substr(fileName.size() - suffix.size()), suffix))
                return std::string(suffix);
    std::string type = ArchiveTypeOfName(fileName);
    if (app.Opt.ArchiveAutoCheck == 1) {
        const int16_t code = app.Companion->testArchive(JoinPath(ActiveSideState(app).CurrentPath, fileName));
        if (code > 0) type = ArchiveTypeName(code);
    }
    // Names another format claims by their ending.
    for (const ArchiveFormat* f : ArchiveFormats())
        for (std::string_view ending : f->NameEndings)
            if (!ending.empty() && type.ends_with(ending)) return std::string(f->Name);
    return type;
}

bool IsUnsafeMemberName(std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\') || (name.size() >= 2 && name[1] == ':')) return true;
    // A ".." part: looked for only where two dots stand together, which few names hold.
    for (size_t at = name.find(".."); at != std::string_view::npos; at = name.find("..", at + 1)) {
        const bool opens = at == 0 || name[at - 1] == '/' || name[at - 1] == '\\';
        const bool closes = at + 2 == name.size() || name[at + 2] == '/' || name[at + 2] == '\\';
        if (opens && closes) return true;
    }
    return false;
}

void SplitInt64(double q, int32_t& low, int32_t& high) {
    const double h = std::floor(q / 4294967296.0);
    high = static_cast<int32_t>(static_cast<int64_t>(h));
    low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q - h * 4294967296.0)));
}

void AddArchiveEntry(App& app, int32_t& counter, std::string name, double packed, double size, std::string info,
                     int nameLength, int16_t isDir) {
    ArchiveListing& v = ActiveArchive(app);
    std::vector<ArchiveEntry>& table = ActiveEntries(app);
    // Each entry is made once in its place: the table grows by the members stored, and a
    // place left from an earlier listing starts empty.
    ArchiveEntry& e =
        static_cast<size_t>(counter) < table.size() ? (table[static_cast<size_t>(counter)] = {}) : table.emplace_back();
    e.UpperName = UpperCase(name);
    e.UnsafeName = IsUnsafeMemberName(name);
    e.Name = std::move(name);
    e.IsDir = isDir;
    e.NameLength = static_cast<uint8_t>(std::clamp(nameLength, 0, 255));
    SplitInt64(size, e.SizeLow, e.SizeHigh);
    SplitInt64(packed, e.PackedLow, e.PackedHigh);
    if (FormatOf(v.ArchiveType).IsDiscImage())
        SplitInt64(NumberValue(info), e.ImageOffsetLow, e.ImageOffsetHigh);
    else
        e.Info = std::move(info);
    v.ArchiveSizeTotal += size;
    ++counter;
    // The steps pace the progress shown.
    if (counter > v.ArchiveLast) {
        v.ArchiveLast += kTableStep;
        ShowReadProgress(app, counter);
    }
}

void ShowReadProgress(App& app, int32_t count) {
    std::string text = app.Language.Text(kTextFilesRead) + NumberText(count);
    if (!app.ArchiveStatusPrefix.empty()) text = app.ArchiveStatusPrefix + "  -  " + text;
    app.Main->SetStatusText(text);
    if (app.Windows != nullptr) app.Windows->DoEvents();
}

void ReportUnreadableArchive(App& app, std::string_view file, std::string_view why) {
    MessageBox(app, app.Language.Text(kTextHardError) + "\r" + ui::ControlPictures(std::string(file)) + "\r" + std::string(why));
}

void ReadArchive(App& app, std::string& fileName) {
    SetBusyPointer(app, true);
    const int side = app.ActiveSide;
    ArchiveListing& v = ActiveArchive(app);
    const std::string type = ArchiveTypeOfFile(app, fileName);
    const std::string shownName = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    v.ArchiveSizeTotal = 0;
    v.ReadFailure.clear();
    // A type no reader lists must not leave the previous listing's entries on show.
    v.ArchiveLast = -1;
    const ArchiveFormat* reader = FindArchiveFormat(type);
    if (reader == nullptr) {
        v.ArchiveType = type;
        v.ReadFailure = NoReaderTried(app, fileName);
    }
    if (reader != nullptr && reader->Read == nullptr) {
        // A type whose reader is still to come says so instead of showing an empty listing.
        NotBuiltYet(app, ReaderStandInName(type));
        SetBusyPointer(app, false);
        return;
    }
    if (reader != nullptr) {
        // The game containers are told the type of their own name.
        const std::string text = reader->ToldTypeOfName && type == reader->Name ? ArchiveTypeOfName(fileName) : type;
        reader->Read(app, fileName, *reader, text);
    }
    v.KeepsListedOrder = FormatOf(v.ArchiveType).KeepsListedOrder;
    if (IsSet(app.UserAbort)) SetDirType(app, side, kDirTypeDirectory);
    if (v.ArchiveLast < 0) {
        // A file that is none of its type is never entered: the user is told why, and the side
        // stays in its folder, as its caller then shows it again. An empty view of it would
        // show nothing, and a double click in it would reach nothing. The setting for invalid
        // archives decides only for an archive that was read and holds nothing.
        if (!v.ReadFailure.empty()) {
            ReportUnreadableArchive(app, shownName, v.ReadFailure);
            SetDirType(app, side, kDirTypeDirectory);
            SetBusyPointer(app, false);
            return;
        }
        MarkSideEmpty(app, side);
        if (app.Opt.EnterInvalidArchives == 1) {
            v.ArchiveLast = 0;
            EmptyEntryZero(app);
            SetDirType(app, side, kDirTypeArchive);
        }
    }
    SetBusyPointer(app, false);
}

}  // namespace zarvik
