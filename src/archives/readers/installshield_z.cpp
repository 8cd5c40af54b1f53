/*
 * Lists an archive by walking two tables in its file: folder names first, then file entries that
 * refer to those folders by index. The directory reader opens the file, asks the companion library
 * to confirm the type, and only then lets the walk feed members to the active side.
 */
#include "archives/readers/installshield_z.h"

#include <array>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "shared/companion/companion.h"
#include "shared/paths.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

// A record of `fixed` bytes, the byte at `lengthAt` the length of the name that follows them.
using NamedRecord = std::array<unsigned char, 40 + 255>;

// The record at pos and its name without NUL bytes; false when the file ends inside it.
bool ReadNamedRecord(ByteSource& file, int64_t pos, size_t fixed, size_t lengthAt, NamedRecord& record,
                     std::string& name) {
    // The caller reuses the buffer, so it is cleared first. One read covers the longest possible
    // name; near the end of the file a short read is accepted as long as the fixed part and the
    // stated name length arrived.
    record.fill(0);
    const size_t got = file.ReadAt(pos, record.data(), fixed + 255);
    if (got < fixed || got < fixed + record[lengthAt]) return false;
    name.clear();
    for (size_t i = 0; i < record[lengthAt]; ++i)
        if (record[fixed + i] != 0) name += static_cast<char>(record[fixed + i]);
    return true;
}

}  // namespace

bool IsInstallShieldZ(App& app, const std::string& path) {
    return app.Companion->testArchive(path) == companion::kArchiveZ;
}

void ListInstallShieldZ(ByteSource& file, const MemberSink& sink) {
    const int64_t end = file.Size();
    std::array<unsigned char, 8> table{};
    if (file.ReadAt(41, table.data(), table.size()) < table.size()) return;
    const int64_t d = Little32(table.data());
    // With d = 1000 and a length of 60, folder records start below 1049 and file entries begin at
    // 1050.
    const int64_t tableEnd = d + static_cast<int64_t>(Little32(table.data() + 4)) - 11;
    std::vector<std::string> folders;
    NamedRecord record;
    std::string name;
    for (int64_t pos = d; pos < tableEnd && pos < end;) {
        if (!ReadNamedRecord(file, pos, 6, 4, record, name)) break;
        // Empty names are stored too, since file entries count folders by position.
        folders.push_back(ArchiveNameText(name));
        pos += 11 + static_cast<int64_t>(record[4]);
    }
    // Two zero fields would put the start at -10, which the lower bound rejects.
    for (int64_t pos = tableEnd + 1; pos >= 0 && pos < end;) {
        if (!ReadNamedRecord(file, pos, 40, 39, record, name)) break;
        const size_t length = record[39];
        name = ArchiveNameText(name);
        const size_t folder = record[11];
        // An index beyond the table or an unnamed folder leaves the bare file name.
        if (folder < folders.size() && !folders[folder].empty()) name = folders[folder] + "/" + name;
        if (!sink(NewMember(std::move(name), Little32(record.data() + 17), Little32(record.data() + 13),
                            "CRC: N.A.", pos + 40)))
            break;
        // A 5-character name moves on by 48 bytes.
        pos += 43 + static_cast<int64_t>(length);
    }
}

void ReadInstallShieldZDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/,
                                 std::string_view /*type*/) {
    StartReader(app, "Z");
    SideState& s = ActiveSideState(app);
    const std::string path = JoinPath(s.CurrentPath, fileName);
    int32_t count = 0;
    if (FileSource file; !file.Open(path))
        ActiveArchive(app).ReadFailure = kUnreadableFile;
    else if (!IsInstallShieldZ(app, path))
        ActiveArchive(app).ReadFailure = "It is no InstallShield Z archive: its signature is missing.";
    else
        ListInstallShieldZ(file, Adder(app, count));
    SetDirType(app, app.ActiveSide, kDirTypeArchive);
    // With nothing listed, after a failure too, this becomes -1.
    ActiveArchive(app).ArchiveLast = count - 1;
}

constinit const ArchiveFormat kInstallShieldZFormat{.Name = "Z", .Types = {"Z"}, .CompanionCodes = {9},
                                                    .Read = ReadInstallShieldZDirectory,
                                                    .Line = ProgramLine::EachMemberToFolder};

}  // namespace zarvik
