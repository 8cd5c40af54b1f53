#include "archives/rename_inside.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/written_in_place.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestRenameInside = 28;

std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (size_t pos = 0; pos < utf8.size();) out += platform::DecodeUtf8(utf8, pos);
    return out;
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) platform::AppendUtf8(out, c);
    return out;
}

size_t Utf16Units(std::u32string_view text) {
    size_t n = 0;
    for (char32_t c : text) n += c > 0xFFFF ? 2 : 1;
    return n;
}

// The shown name without the padding the rule added (blanks stay: the tape listing shows them).
std::u32string WithoutPadding(std::u32string name, const StoredNameRule& rule) {
    while (!name.empty() && rule.Pad != U' ' && name.back() == rule.Pad) name.pop_back();
    return name;
}

// What the name may take against the old one: the old name's bytes where the rule measures
// bytes, else characters (the field's own limit where it has one).
std::string NameLimit(std::u32string_view oldName, const StoredNameRule& rule) {
    if (rule.Utf8Field != 0) return std::to_string(std::min(Utf8(oldName).size(), rule.Utf8Field)) + " bytes";
    return std::to_string(rule.Longest != 0 ? rule.Longest : oldName.size()) + " characters";
}

// In a listing whose members are named with their folders, a name typed without a folder
// names the member in the folder it lies in: the box shows the member's path, and a user who
// types a name of his own there does not mean to move the member to the archive's top. A
// path typed ("\\" or "/" in it) is taken as it is.
std::string WithFolderOf(std::string_view oldName, const std::string& typed) {
    const size_t folderEnd = oldName.find_last_of('\\');
    if (folderEnd == std::string_view::npos || typed.empty() || typed.find_first_of("\\/") != std::string::npos)
        return typed;
    return std::string(oldName.substr(0, folderEnd + 1)) + typed;
}

void ReportWriteError(App& app) { MessageBox(app, "An error occured\r\nFile/Disk write-protected ?"); }

// Writes the bytes at the name's position; ARJ headers get their CRC renewed after it. A
// Joliet identifier's length byte, just before it, takes `identifierLength`: a shorter name
// ends where it ends, not in 16-bit NULs that other readers show as characters.
bool WriteName(const std::string& archive, int64_t position, const std::string& bytes, const ArchiveFormat& format,
               std::optional<uint8_t> identifierLength = std::nullopt) {
    {
        platform::File file;
        if (!file.Open(archive, platform::File::Mode::ReadWrite) || !file.Seek(position) ||
            file.Write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
            return false;
        if (identifierLength &&
            (!file.Seek(position - 1) || file.Write(&*identifierLength, 1) != 1))
            return false;
    }
    return format.RenewHeader == nullptr || format.RenewHeader(archive, position);
}

}  // namespace

StoredNameRule NameRuleFor(std::string_view archiveType) { return FormatOf(archiveType).NameRule; }

size_t NameRoom(std::u32string_view oldName, const StoredNameRule& rule, bool wide) {
    if (wide) return 2 * Utf16Units(oldName);
    if (rule.Utf8Field != 0) return rule.Utf8Field;
    return rule.Longest != 0 ? rule.Longest : oldName.size();
}

std::u32string FittedName(std::u32string_view oldName, std::u32string newName, const StoredNameRule& rule) {
    if (rule.Utf8Field != 0) {
        // Whole characters in the bytes the old name took; the field's NULs follow it.
        const size_t room = std::min(Utf8(oldName).size(), rule.Utf8Field);
        size_t bytes = 0;
        size_t kept = 0;
        for (; kept < newName.size(); ++kept) {
            const size_t more = Utf8(newName.substr(kept, 1)).size();
            if (bytes + more > room) break;
            bytes += more;
        }
        newName.resize(kept);
        return newName;
    }
    if (newName.size() >= oldName.size())
        newName.resize(std::min(newName.size(), rule.Longest != 0 ? rule.Longest : oldName.size()));
    else
        newName.resize(oldName.size(), rule.Pad);
    return newName;
}

std::string StoredNameBytes(std::u32string_view name, const StoredNameRule& rule, bool wide, size_t room) {
    std::string bytes;
    for (char32_t c : name) {
        if (rule.TildeIsSlash && c == U'~') c = U'/';
        std::string piece;
        if (!wide) {
            std::string one;
            platform::AppendUtf8(one, c);
            piece = rule.Utf8Field != 0 ? one : Utf8ToWindows1252(one);
        } else if (c > 0xFFFF) {
            const char32_t v = c - 0x10000;
            for (char32_t unit : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)}) {
                piece += static_cast<char>(unit >> 8);
                piece += static_cast<char>(unit & 0xFF);
            }
        } else {
            piece += static_cast<char>(c >> 8);
            piece += static_cast<char>(c & 0xFF);
        }
        // A character that does not fit whole is not begun.
        if (bytes.size() + piece.size() > room) break;
        bytes += piece;
    }
    if (wide || rule.Utf8Field != 0) bytes.append(room - std::min(room, bytes.size()), '\0');
    return bytes;
}

void RenameInsideArchive(App& app) {
    const int side = app.ActiveSide;
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    const ArchiveFormat& format = FormatOf(v.ArchiveType);
    if (RefusedForInnerArchive(app, side)) return;
    if (format.Rename == RenameRule::Refused) {
        MessageBox(app, "JAR and ZIP do not support renaming inside archives, WAD has too many formats currently to "
                        "support it !");
        return;
    }
    const bool image = format.IsDiscImage();
    const StoredNameRule rule = format.NameRule;
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    // The names written, to be read back through the listing's reader once all are.
    std::vector<WrittenMember> written;
    for (int32_t i = 0; i <= s.LastEntry && i < static_cast<int32_t>(s.DirEntries.size()) && !IsSet(s.SideEmpty); ++i) {
        const DirEntry row = s.DirEntries[static_cast<size_t>(i)];
        if (!IsSet(row.Selected) || (IsSet(row.IsDir) && !image)) continue;
        SetEntrySelected(app, side, i, kFalse);
        const std::string oldName =
            SlashToBackslash(format.ListsShownFolder ? JoinPath(v.ArchivePath, row.Name) : row.Name.str());
        SetRequestText(app, oldName);
        ShowRequester(app, kRequestRenameInside);
        if (app.RequestResult == kRequestCancel) {
            SetCancelAll(app, kTrue);
            break;
        }
        const std::u32string oldText = CodePoints(oldName);
        const std::u32string typed = CodePoints(format.ListsShownFolder ? WithFolderOf(oldName, app.RequestText) : app.RequestText);
        std::u32string newText = FittedName(oldText, typed, rule);
        // What the field cannot hold of the typed name is said before anything is written.
        const std::string cut = newText.compare(0, typed.size(), typed) == 0
                                    ? std::string()
                                    : "The name holds at most " + NameLimit(oldText, rule) + " here: " +
                                          Utf8(typed) + " was cut";
        if (newText == oldText) {
            if (!cut.empty()) MessageBox(app, cut + " to its old name\r\n" + ui::ControlPictures(oldName) + " was not renamed");
            continue;
        }
        const std::string shown = Utf8(WithoutPadding(newText, rule));
        if (MessageBox(app,
                       "Do you really want to rename\r\n" + oldName + "\r\ninside\r\n" + v.ArchiveFile + "\r\nto\r\n" +
                           shown + (cut.empty() ? "" : "\r\n\r\n" + cut),
                       ui::mb::OKCancel, "Request") != ui::mb::OK)
            continue;
        // An image listing holds the shown folder only: its entries are named without it.
        const std::string wanted = UpperCase(SlashToBackslash(
            (image || v.ArchivePath.empty() ? row.Name.str() : v.ArchivePath + "/" + row.Name) + (IsSet(row.IsDir) ? "/" : "")));
        std::vector<ArchiveEntry>& table = app.ArchiveEntries[static_cast<size_t>(side)];
        const int32_t last = std::min<int32_t>(v.ArchiveLast, static_cast<int32_t>(table.size()) - 1);
        ArchiveEntry* member = nullptr;
        for (int32_t e = 0; e <= last && member == nullptr; ++e)
            if (UpperCase(SlashToBackslash(table[static_cast<size_t>(e)].Name)) == wanted) member = &table[static_cast<size_t>(e)];
        // A RAR header's checksum would no longer match a name changed in place: such
        // members are left as they are, as members without a known name position, and the
        // user is told which row kept its name.
        const bool checksummed = format.Rename == RenameRule::ChecksumCovers;
        if (member == nullptr || member->EntryPos < 0 || checksummed) {
            MessageBox(app, ui::ControlPictures(oldName) + "\r\ncannot be renamed inside\r\n" + ui::ControlPictures(v.ArchiveFile) +
                                (checksummed ? ": its header's checksum covers the name"
                                               : ": the place of its name is not known"));
            continue;
        }
        std::replace(newText.begin(), newText.end(), U'\\', U'/');
        const bool wide = image && v.ImageJoliet;
        const std::string bytes = StoredNameBytes(newText, rule, wide, NameRoom(oldText, rule, wide));
        std::optional<uint8_t> identifierLength;
        if (wide) {
            const size_t named = std::min(bytes.size(), 2 * Utf16Units(WithoutPadding(newText, rule)));
            if (named > 0) identifierLength = static_cast<uint8_t>(named);
        }
        if (!WriteName(v.ArchiveFile, member->EntryPos, bytes, format, identifierLength)) {
            ReportWriteError(app);
            continue;
        }
        std::string listed = Utf8(WithoutPadding(newText, rule));
        if (IsSet(row.IsDir)) listed += '/';
        member->Name = listed;
        member->UpperName = UpperCase(listed);
        member->NameLength = static_cast<uint8_t>(std::min<size_t>(CodePoints(listed).size(), 255));
        written.push_back({.Name = listed, .NamePosition = member->EntryPos});
    }
    if (written.empty())
        DisplayArchiveInWindow(app, v.ArchivePath);
    else
        ReadBackWrittenMembers(app, side, written);
}

}  // namespace zarvik
