// DMS archives with stored tracks, made here record by record, turned into ADF images: the
// image's bytes, the lines of the output list, whether it is shown, and the selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "selection_fixture.h"
#include "support/scoped_env.h"
#include "tools/dms_to_adf.h"

namespace zarvik {
namespace {

using test::ReadHostFile;

constexpr int kBanner = 0xFFFF;

// The bytes of a track: its number repeated, so that the order in the image shows.
std::string TrackData(int number, size_t length = 64) {
    return std::string(length, static_cast<char>('A' + number % 50));
}

std::string Be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// A track record; `second` is the second length where it differs from the data's.
std::string Track(int number, const std::string& data, std::optional<int> second = {}) {
    const int length = static_cast<int>(data.size());
    return "TR" + Be16(number) + Be16(0) + Be16(length) + Be16(second.value_or(length)) + std::string(10, '\0') +
           data;
}

std::string Dms(const std::string& records) { return "DMS!" + std::string(52, '\x01') + records; }

// Tracks first to last stored, and their data in order.
std::pair<std::string, std::string> Tracks(int first, int last, size_t length = 64) {
    std::pair<std::string, std::string> t;
    for (int n = first; n <= last; ++n) {
        t.first += Track(n, TrackData(n, length));
        t.second += TrackData(n, length);
    }
    return t;
}

class DmsToAdf : public test::SelectionFixture {};

TEST_F(DmsToAdf, ConvertsStoredTracksAndReportsWhatIsWrong) {
    const auto [all, image] = Tracks(0, 79);
    const auto [first40, image40] = Tracks(0, 39);
    const auto [two, image2] = Tracks(0, 1);
    const std::string big(40000, 'Z');  // past what a signed 16-bit length could hold
    const std::string incomplete = ": File is incomplete ! There are tracks missing ! ";
    const struct {
        const char* Name;
        std::string Bytes;
        std::optional<std::string> Image;  // none: no image is made
        std::vector<std::string> Lines;
        bool Shown, Selected;
    } cases[] = {
        {"banner before the tracks", Dms(Track(kBanner, "banner text") + all), image, {}, false, false},
        {"banner with one 0xFF byte", Dms(Track(0x00FF, "x") + all), image, {}, false, false},
        {"a compressed first track", Dms(Track(0, "packed", 99) + all), "",
         {": Problem when calculating Track-size. File probably corrupted ! ", incomplete}, true, true},
        {"tracks 0, 1, 3", Dms(two + Track(3, TrackData(3))), image2,
         {": Tracks inside DMS-file out of sync ! Unable to continue ! ", incomplete}, true, true},
        {"40 tracks only", Dms(first40), image40, {incomplete}, false, true},
        {"a record without TR", Dms(two + "XX" + std::string(30, '\0')), image2,
         {": DMS file corrupt: ", incomplete}, true, true},
        {"the last track cut short", Dms(Tracks(0, 78).first + Track(79, TrackData(79)).substr(0, 50)),
         Tracks(0, 78).second, {": DMS file corrupt: ", incomplete}, true, true},
        {"a header cut short at the end", Dms(all + "TR\x00"), image, {}, false, false},
        {"tracks of 40000 bytes", Dms(Track(0, big) + Tracks(1, 79).first), big + Tracks(1, 79).second, {}, false,
         false},
        {"a text file", "just some text", std::nullopt, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(dir.path() / "out/disk.dms.ADF");
        dir.write("in/disk.dms", c.Bytes);
        Select("disk.dms");
        view.OutputShown = false;
        ConvertDMS2ADF(app);
        const std::filesystem::path target = dir.path() / "out/disk.dms.ADF";
        EXPECT_EQ(std::filesystem::exists(target), c.Image.has_value());
        if (c.Image) {
            EXPECT_EQ(ReadHostFile(target), *c.Image);
        }
        std::vector<std::string> lines;
        for (const std::string& m : c.Lines) lines.push_back("disk.dms" + m);
        EXPECT_EQ(view.OutputList, lines);
        EXPECT_EQ(view.OutputShown, c.Shown);
        EXPECT_EQ(Selected("disk.dms"), c.Selected);
    }
}

// A folder the image cannot be made in: the file stays selected and the list says why.
TEST_F(DmsToAdf, AnImageThatCannotBeMadeIsReported) {
    dir.write("in/disk.dms", Dms(Tracks(0, 79).first));
    Select("disk.dms");
    std::filesystem::remove(dir.path() / "out");
    ConvertDMS2ADF(app);
    EXPECT_EQ(view.OutputList, (std::vector<std::string>{"disk.dms: File is incomplete ! There are tracks missing ! "}));
    EXPECT_TRUE(view.OutputShown);
    EXPECT_TRUE(Selected("disk.dms"));
}

// An image that is there already is left as it is, and its source stays selected; the other
// files are converted all the same.
TEST_F(DmsToAdf, AnExistingImageIsNeverOverwritten) {
    const auto [all, image] = Tracks(0, 79);
    dir.write("in/a.dms", Dms(all));
    dir.write("in/b.dms", Dms(all));
    dir.write("out/a.dms.ADF", "mine");
    Select({"a.dms", "b.dms"});
    ConvertDMS2ADF(app);
    EXPECT_EQ(ReadHostFile(dir.path() / "out/a.dms.ADF"), "mine");
    EXPECT_EQ(ReadHostFile(dir.path() / "out/b.dms.ADF"), image);
    EXPECT_EQ(view.OutputList, (std::vector<std::string>{"a.dms: File exists: "}));
    EXPECT_FALSE(view.OutputShown);
    EXPECT_TRUE(Selected("a.dms"));
    EXPECT_FALSE(Selected("b.dms"));
}

}  // namespace
}  // namespace zarvik
