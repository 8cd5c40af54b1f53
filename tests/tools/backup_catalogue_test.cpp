// Backup catalogues made here record by record, listed as the tree of their directories and
// files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/backup_catalogue.h"

namespace zarvik {
namespace {

// The header with the backup's name, and records of their fixed lengths.
std::string Catalogue(const std::string& name, const std::string& records) {
    // The name starts at offset 12 and is filled up with zero bytes, so the first record always
    // starts at offset 184.
    std::string head = "PC" + std::string(10, '\x07') + name;
    head.resize(184, '\0');
    return head + records;
}
// The name follows two leading bytes, and the resize pads it with zeros or cuts it to `length`.
// That leaves 19 bytes for a name in Dir and 28 in File; a name of just that size has no zero byte
// after it.
std::string Record(unsigned char type, const std::string& name, size_t length) {
    std::string r = std::string(1, static_cast<char>(type)) + "\x01" + name;
    r.resize(length, '\0');
    return r;
}
std::string Dir(const std::string& name) { return Record(0xDA, name, 21); }
std::string File(const std::string& name) { return Record(0xDB, name, 30); }
// A single byte without a name, which closes the directory opened last. In the first case below
// two of them close OLD and then DOCS, so ROOT.BAT is listed without indent.
const std::string kCatalogueEnd = "\xDC";

TEST(BackupCatalogue, ListsTheTreeIndentedByItsDirectories) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* Name;
        std::string Bytes;
        // No value means the bytes are refused as a catalogue. One with a header but no records is
        // still listed, as the name line and the line with a space.
        std::optional<Lines> Listed;
    } cases[] = {
        {"a directory with files and a subdirectory",
         Catalogue("Weekly", Dir("DOCS") + File("A.TXT") + File("B.TXT") + Dir("OLD") + File("C.TXT") + kCatalogueEnd + kCatalogueEnd +
                                 File("ROOT.BAT")),
         Lines{"Backup Name: Weekly", " ", "DOCS   (DIR)", "    A.TXT", "    B.TXT", "    OLD   (DIR)",
               "        C.TXT", "ROOT.BAT"}},
        {"an end record at the top level", Catalogue("B", kCatalogueEnd + kCatalogueEnd + File("X")), Lines{"Backup Name: B", " ", "X"}},
        {"names of twelve characters", Catalogue("B", Dir("DIRECTORY.12") + File("FILENAME.TXT") + File("NEXT")),
         Lines{"Backup Name: B", " ", "DIRECTORY.12   (DIR)", "    FILENAME.TXT", "    NEXT"}},
        // A name without its zero byte ends with its record, not in the next one.
        {"names that fill their records",
         Catalogue("B", Dir(std::string(19, 'D')) + File(std::string(28, 'F')) + File("G")),
         Lines{"Backup Name: B", " ", std::string(19, 'D') + "   (DIR)", "    " + std::string(28, 'F'), "    G"}},
        {"a zero byte where a record should be", Catalogue("B", File("X") + std::string(1, '\0') + File("Y")),
         Lines{"Backup Name: B", " ", "X"}},
        {"a name cut by the end of the file", Catalogue("B", File("X").substr(0, 3)), Lines{"Backup Name: B", " ", "X"}},
        {"no records", Catalogue("Empty", ""), Lines{"Backup Name: Empty", " "}},
        {"C before P", "CP" + Catalogue("B", File("X")).substr(2), std::nullopt},
        {"too short", "P", std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message; EXPECT_EQ lets the cases after it run as well.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CatalogueLines(c.Bytes), c.Listed);
    }
}

}  // namespace
}  // namespace zarvik
