// Names written in place inside archives and images: the rules per listing type, and real
// archives and images renamed and read back with their own tools.
#include "archives/rename_inside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/game_container_bytes.h"
#include "archives/image_bytes.h"
#include "archives/open_listing.h"
#include "archives/readers/iso9660.h"
#include "archives/readers/member_listing.h"
#include "fileops/fileops_fixture.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/process.h"
#include "shared/paths.h"
#include "shared/requester_api.h"

namespace zarvik::test {
namespace {

std::u32string U(std::string_view utf8) {
    std::u32string out;
    for (size_t pos = 0; pos < utf8.size();) out += platform::DecodeUtf8(utf8, pos);
    return out;
}

// The new name against the old one, per type: cut, padded, and the bytes written.
TEST(StoredNames, CutPaddedAndWritten) {
    struct Case {
        const char* Type;
        bool Wide;
        std::string Old, New, Bytes;
    };
    const std::vector<Case> cases = {
        {"ISO", false, "ABCDEFGH", "XYZ", std::string("XYZ\0\0\0\0\0", 8)},
        {"ARJ", false, "d\\alpha.txt", "d\\alphabet-soup.txt", "d\\alphabet-"},
        {"ARJ", false, "d\\alpha.txt", "d\\gamma.TXT", "d\\gamma.TXT"},
        {"ARJ", false, "caf\xC3\xA9", "th\xC3\xA9\xC3\xA9", "th\xE9\xE9"},  // one byte a character
        {"D64", false, "GAME", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"D64", false, "GAME", "XY", "XY\xA0\xA0"},
        {"T64", false, "GAME            ", "A~B", "A/B             "},
        {"TCF", false, "x", std::string(40, 'n'), std::string(32, 'n')},
        {"ISO", true, "ABCD", "AB", std::string("\0A\0B\0\0\0\0", 8)},
        {"ISO", true, "AB", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", std::string("\x65\xE5\x67\x2C", 4)},
        // UTF-8 in bytes: the old name's ten, then NULs to the end of the 100-byte field.
        {"TAR", false, "d/\xC3\xA4\xC3\xB6.txt", "d/ab.txt", "d/ab.txt" + std::string(92, '\0')},
        {"TAR", false, "d/ab.txt", "d/\xC3\xA4\xC3\xB6.txt", "d/\xC3\xA4\xC3\xB6.t" + std::string(92, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + " " + c.New);
        const StoredNameRule rule = NameRuleFor(c.Type);
        const std::u32string fitted = FittedName(U(c.Old), U(c.New), rule);
        EXPECT_EQ(StoredNameBytes(fitted, rule, c.Wide, NameRoom(U(c.Old), rule, c.Wide)), c.Bytes);
    }
}

class RenameInsideTest : public FileOpsTest {
protected:
    void Open(const std::string& name, const std::string& folder = "") { OpenOnLeft(app, name, folder); }
    std::string Bytes(const std::string& name) const { return ReadHostFile(tree.path() / "src" / name); }
    // A disk image of one program, GAME, shown and selected.
    void OpenDiskWithGame() {
        D64Image d;
        d.Link(18, 0, 18, 1);
        d.Link(18, 1, 0, 0xFF);
        d.File({{17, 0}}, "one");
        d.Entry(18, 1, 0, 0x82, 17, 0, "GAME");
        tree.write("src/disk.d64", d.bytes);
        Open("disk.d64");
        Select({"GAME"});
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i)
            names.push_back(app.ArchiveEntries[0][static_cast<size_t>(i)].Name);
        return names;
    }
};

// A D64 name may fill its 16-byte field; a shorter one is padded with 0xA0 up to the old
// length. The listing takes the new names.
TEST_F(RenameInsideTest, DiskImageNames) {
    D64Image d;
    d.Link(18, 0, 18, 1);
    d.Link(18, 1, 0, 0xFF);
    d.File({{17, 0}}, "one");
    d.File({{17, 1}}, "two");
    d.Entry(18, 1, 0, 0x82, 17, 0, "GAME");
    d.Entry(18, 1, 1, 0x82, 17, 1, "TOOL");
    tree.write("src/disk.d64", d.bytes);
    Open("disk.d64");
    Select({"GAME", "TOOL"});
    requester.Answers = {{kRequestOk, "ABCDEFGHIJKLMNOPQRST"}, {kRequestOk, "XY"}};
    RenameInsideArchive(app);
    EXPECT_EQ(requester.Asked, (std::vector<std::string>{"GAME", "TOOL"}));
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{28, 28}));
    const size_t dir = d.At(18, 1);
    const std::string image = Bytes("disk.d64");
    EXPECT_EQ(image.substr(dir + 5, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(image.substr(dir + 32 + 5, 16), "XY" + std::string(14, '\xA0'));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "XY"}));
    EXPECT_EQ(image.size(), d.bytes.size());
    EXPECT_EQ(ws.MessageBoxes().size(), 2u);  // the two confirmations
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt, "Do you really want to rename\r\nTOOL\r\ninside\r\nS:\\disk.d64\r\nto\r\nXY");
    EXPECT_EQ(ws.MessageBoxes()[1].Title, "Request");
}

// A name written is read back through the image's reader: a character the image's code
// page has no byte for does not come back, the message names what does, and the listing
// shows the name the image now holds.
TEST_F(RenameInsideTest, ANameIsReadBackOnceWritten) {
    OpenDiskWithGame();
    requester.Answers = {{kRequestOk, "\xE6\x97\xA5\xE6\x9C\xAC"}};
    RenameInsideArchive(app);
    EXPECT_EQ(Listed(), std::vector<std::string>{"??"});
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt,
              "Read back from S:\\disk.d64, not as written:\r\xE6\x97\xA5\xE6\x9C\xAC reads back as ??");
}

// Cancel in the requester on the first of three rows renames none and cancels the rest;
// Cancel in a confirmation skips only its row.
TEST_F(RenameInsideTest, CancelEndsTheWalk) {
    tree.write("src/tape.t64", T64Image({{1, 2049, 2059, 200, "ONE"}, {1, 2049, 2059, 220, "TWO"},
                                         {1, 2049, 2059, 240, "SIX"}}, 3, 300));
    const std::string before = Bytes("tape.t64");
    Open("tape.t64");
    Select({"ONE             ", "TWO             ", "SIX             "});
    RenameInsideArchive(app);
    EXPECT_EQ(requester.Asked.size(), 1u);
    EXPECT_TRUE(IsSet(app.CancelAll));
    EXPECT_EQ(Bytes("tape.t64"), before);

    Select({"ONE             ", "TWO             "});
    requester.Answers = {{kRequestOk, "A~B"}, {kRequestOk, "C"}};
    int confirmations = 0;
    ws.OnMessageBox([&confirmations](const ui::MessageBoxRequest&) { return ++confirmations == 1 ? ui::mb::OK : ui::mb::Cancel; });
    RenameInsideArchive(app);
    const std::string after = Bytes("tape.t64");
    EXPECT_EQ(after.substr(64 + 16, 16), "A/B             ");
    EXPECT_EQ(after.substr(64 + 32 + 16, 16), "TWO             ");
}

// Game containers, ZIP and JAR are refused with the message; nothing is asked.
TEST_F(RenameInsideTest, ContainersAreRefused) {
    tree.write("src/game.big", Big4File({{"A", "a"}}));
    Open("game.big");
    Select({"A"});
    RenameInsideArchive(app);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt,
              "JAR and ZIP do not support renaming inside archives, WAD has too many formats currently to support it !");
    EXPECT_TRUE(requester.Asked.empty());
}

// An ARJ member renamed in its folder: the listing's path is part of the name asked for,
// the header's CRC is renewed, and arj still tests the archive clean and lists the new name.
TEST_F(RenameInsideTest, ArjStillTestsClean) {
    if (!platform::FindProgram("arj")) GTEST_SKIP() << "arj is not installed";
    tree.write("src/d/alpha.txt", "alpha bytes");
    tree.write("src/d/beta.txt", "beta bytes");
    ASSERT_TRUE(Shell("cd '" + tree.str() + "/src' && arj a -r -y t.arj d >/dev/null"));
    Open("t.arj", "d");
    Select({"alpha.txt"});
    requester.Answers = {{kRequestOk, "d\\GAMMA.txt-and-more"}};
    RenameInsideArchive(app);
    EXPECT_EQ(requester.Asked, std::vector<std::string>{"d\\alpha.txt"});
    EXPECT_TRUE(Shell("cd '" + tree.str() + "/src' && arj t -y t.arj >/dev/null"));
    Open("t.arj", "d");
    std::vector<std::string> listed = Listed();
    std::sort(listed.begin(), listed.end());  // arj stores the files in the order the folder gave them
    EXPECT_EQ(listed, (std::vector<std::string>{"d/GAMMA.txt", "d/beta.txt"}));
    ASSERT_TRUE(Shell("cd '" + tree.str() + "/src' && mkdir out && cd out && arj x -y ../t.arj >/dev/null"));
    EXPECT_EQ(ReadHostFile(tree.path() / "src/out/d/GAMMA.txt"), "alpha bytes");
}

// A TAR member renamed in its folder: the name is written with the folder in front, the
// header's checksum is renewed, and tar still reads the archive without a warning. A name
// kept in a long-name header cannot be changed in its header's name field: it is left alone.
TEST_F(RenameInsideTest, TarStillReadsClean) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    const std::string longName = std::string(60, 'f') + "/" + std::string(60, 'n') + ".txt";
    tree.write("src/d/alpha.txt", "alpha bytes");
    tree.write("src/" + longName, "long bytes");
    ASSERT_TRUE(Shell("cd '" + tree.str() + "/src' && tar --format=gnu -cf t.tar d '" + longName + "'"));
    Open("t.tar", "d");
    Select({"alpha.txt"});
    requester.Answers = {{kRequestOk, "d\\GAMMA.txt"}};
    RenameInsideArchive(app);
    EXPECT_EQ(requester.Asked, std::vector<std::string>{"d\\alpha.txt"});
    const std::string src = tree.str() + "/src";
    const auto listing = platform::RunAndCapture({"sh", "-c", "tar -tf '" + src + "/t.tar' 2>&1; echo rc=$?"});
    ASSERT_TRUE(listing);
    EXPECT_EQ(*listing, "d/\nd/GAMMA.txt\n" + longName + "\nrc=0\n");

    const std::string before = Bytes("t.tar");
    Open("t.tar", longName.substr(0, 60));
    Select({longName.substr(61)});
    requester.Answers = {{kRequestOk, "short.txt"}};
    RenameInsideArchive(app);
    EXPECT_TRUE(Bytes("t.tar") == before) << "the archive was changed";
    ASSERT_EQ(ws.MessageBoxes().size(), 3u);  // two confirmations and the refusal
    EXPECT_NE(ws.MessageBoxes()[2].Prompt.find("cannot be renamed inside"), std::string::npos);
    ASSERT_TRUE(Shell("cd '" + src + "' && mkdir out && tar -xf t.tar -C out"));
    EXPECT_EQ(ReadHostFile(tree.path() / "src/out/d/GAMMA.txt"), "alpha bytes");
    EXPECT_EQ(ReadHostFile(tree.path() / "src/out" / longName), "long bytes");
}

// A TAR name is measured in bytes: names of two-, three- and four-byte characters renamed
// either way, at 99 and 100 bytes too, are what tar lists and extracts afterwards; no tail
// of the old name stays in the field, and a character that does not fit whole is left out.
TEST_F(RenameInsideTest, TarNamesAreMeasuredInBytes) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    const auto times = [](const std::string& piece, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::string ae = "\xC3\xA4", oe = "\xC3\xB6", day = "\xE6\x97\xA5", euro = "\xE2\x82\xAC",
                      smile = "\xF0\x9F\x98\x80";
    struct Case {
        const char* Format;
        std::string Old, Typed, Stored;
    };
    const std::vector<Case> cases = {
        {"gnu", ae + oe + ".txt", "ab.txt", "ab.txt"},
        {"gnu", "abcd.txt", ae + oe + ".txt", ae + oe + ".txt"},
        {"gnu", day + day + ".txt", "x.txt", "x.txt"},
        {"ustar", "abcdefghij", day + day + ".txt", day + day + ".txt"},
        {"gnu", smile + ".txt", "ab.txt", "ab.txt"},
        {"ustar", "abcdefgh", smile + ".txt", smile + ".txt"},
        // 99 bytes, the field's last byte its NUL.
        {"gnu", times(ae, 45) + "abcdefghi", times(euro, 33), times(euro, 33)},
        {"ustar", std::string(99, 'a'), times(smile, 25), times(smile, 24)},
        // 100 bytes, the whole field without a NUL.
        {"ustar", times(euro, 33) + "a", "ab.txt", "ab.txt"},
        {"ustar", std::string(100, 'b'), times(ae, 50), times(ae, 50)},
        {"ustar", std::string(100, 'c'), std::string(98, 'c') + smile, std::string(98, 'c')},
        {"ustar", times(smile, 25), std::string(100, 'z'), std::string(100, 'z')},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(i) + " " + c.Format + " " + c.Typed);
        const std::string folder = tree.str() + "/src/k" + std::to_string(i);
        const std::string archive = "t" + std::to_string(i) + ".tar";
        tree.write("src/k" + std::to_string(i) + "/first.txt", "first");
        tree.write("src/k" + std::to_string(i) + "/" + c.Old, "member " + std::to_string(i));
        ASSERT_TRUE(Shell("cd '" + folder + "' && LC_ALL=C tar --format=" + c.Format + " -cf ../" + archive +
                          " first.txt '" + c.Old + "'"));
        Open(archive);
        Select({c.Old});
        requester.Answers = {{kRequestOk, c.Typed}};
        RenameInsideArchive(app);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"first.txt", c.Stored}));
        const auto listing = platform::RunAndCapture(
            {"sh", "-c", "LC_ALL=C tar --quoting-style=literal -tf '" + tree.str() + "/src/" + archive + "' 2>&1; echo rc=$?"});
        ASSERT_TRUE(listing);
        EXPECT_EQ(*listing, "first.txt\n" + c.Stored + "\nrc=0\n");
        ASSERT_TRUE(Shell("cd '" + folder + "' && mkdir out && LC_ALL=C tar -xf ../" + archive + " -C out"));
        EXPECT_EQ(ReadHostFile(std::filesystem::path(folder) / "out" / c.Stored), "member " + std::to_string(i));
    }
}

// A member two folders down renamed to a name without a folder stays in its folder, as tar
// then lists and extracts it; a path typed is the member's new path, and a member at the top
// stays there.
TEST_F(RenameInsideTest, ANameTypedWithoutAFolderKeepsTheMembersFolder) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    const std::string ae = "\xC3\xA4", oe = "\xC3\xB6";
    struct Case {
        const char* Folder;
        std::string Row, Typed, Stored;
    };
    const std::vector<Case> cases = {
        {"a/d", ae + oe + ".txt", "ab.txt", "a/d/ab.txt"},
        {"a/d", ae + oe + ".txt", "a\\x\\ab.txt", "a/x/ab.txt"},
        {"a/d", ae + oe + ".txt", "a/d/xy.txt", "a/d/xy.txt"},
        {"", "top.txt", "pot.txt", "pot.txt"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(i) + " " + c.Typed);
        const std::string k = "k" + std::to_string(i), archive = "t" + std::to_string(i) + ".tar";
        const std::string member = std::string(c.Folder) + (*c.Folder != '\0' ? "/" : "") + c.Row;
        tree.write("src/" + k + "/" + member, "member " + std::to_string(i));
        ASSERT_TRUE(Shell("cd '" + tree.str() + "/src/" + k + "' && tar -cf ../" + archive + " '" + member + "'"));
        Open(archive, c.Folder);
        Select({c.Row});
        requester.Answers = {{kRequestOk, c.Typed}};
        RenameInsideArchive(app);
        EXPECT_EQ(requester.Asked.back(), SlashToBackslash(member));
        EXPECT_EQ(Listed().back(), c.Stored);
        const auto listing = platform::RunAndCapture(
            {"sh", "-c", "LC_ALL=C tar --quoting-style=literal -tf '" + tree.str() + "/src/" + archive + "' 2>&1; echo rc=$?"});
        ASSERT_TRUE(listing);
        EXPECT_EQ(*listing, c.Stored + "\nrc=0\n");
        ASSERT_TRUE(Shell("cd '" + tree.str() + "/src/" + k + "' && mkdir out && tar -xf ../" + archive + " -C out"));
        EXPECT_EQ(ReadHostFile(tree.path() / "src" / k / "out" / c.Stored), "member " + std::to_string(i));
    }
}

// A typed name longer in bytes than the old one is cut at a whole letter, and the
// confirmation says so with the bytes the name may take: OK writes the cut name, Cancel
// nothing. A name that comes back to the old one once cut is said and not written; a name
// that fits is asked about as ever.
TEST_F(RenameInsideTest, ANameCutToTheOldLengthIsSaid) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    const std::string euro = "\xE2\x82\xAC", ae = "\xC3\xA4", oe = "\xC3\xB6", ue = "\xC3\xBC", ee = "\xC3\xA9";
    struct Case {
        std::string Old, Typed;
        int Answer;
        std::string Listed;     // what tar lists afterwards
        std::string Confirmed;  // the confirmation's last lines; "" none asked
        std::string Told;       // a message instead of the confirmation
    };
    const std::vector<Case> cases = {
        {"first.txt", "d\\" + euro + euro + ".txt", ui::mb::OK, "d/" + euro + euro + ".tx",
         "d\\" + euro + euro + ".tx\r\n\r\nThe name holds at most 11 bytes here: d\\" + euro + euro + ".txt was cut", ""},
        {"old.txt", "d\\" + ae + oe + ue + ee + ".txt", ui::mb::OK, "d/" + ae + oe + ue,
         "d\\" + ae + oe + ue + "\r\n\r\nThe name holds at most 9 bytes here: d\\" + ae + oe + ue + ee + ".txt was cut", ""},
        {"first.txt", "d\\" + euro + euro + ".txt", ui::mb::Cancel, "d/first.txt",
         "d\\" + euro + euro + ".tx\r\n\r\nThe name holds at most 11 bytes here: d\\" + euro + euro + ".txt was cut", ""},
        {"first.txt", "d\\first.txt.bak", ui::mb::OK, "d/first.txt", "",
         "The name holds at most 11 bytes here: d\\first.txt.bak was cut to its old name\r\nd\\first.txt was not renamed"},
        {"first.txt", "d\\" + ae + "b.txt", ui::mb::OK, "d/" + ae + "b.txt", "d\\" + ae + "b.txt", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(i) + " " + c.Typed);
        const std::string folder = tree.str() + "/src/c" + std::to_string(i);
        const std::string archive = "c" + std::to_string(i) + ".tar";
        tree.write("src/c" + std::to_string(i) + "/d/" + c.Old, "member " + std::to_string(i));
        ASSERT_TRUE(Shell("cd '" + folder + "' && tar --format=gnu -cf ../" + archive + " 'd/" + c.Old + "'"));
        const std::string before = Bytes(archive);
        Open(archive, "d");
        Select({c.Old});
        requester.Answers = {{kRequestOk, c.Typed}};
        ws.AnswerMessageBoxes(c.Answer);
        const size_t asked = ws.MessageBoxes().size();
        RenameInsideArchive(app);
        ASSERT_EQ(ws.MessageBoxes().size(), asked + 1);
        const std::string& prompt = ws.MessageBoxes().back().Prompt;
        if (c.Confirmed.empty()) {
            EXPECT_EQ(prompt, c.Told);
        } else {
            EXPECT_TRUE(prompt.starts_with("Do you really want to rename\r\nd\\" + c.Old + "\r\n")) << prompt;
            EXPECT_TRUE(prompt.ends_with("\r\nto\r\n" + c.Confirmed)) << prompt;
        }
        if (c.Listed == "d/" + c.Old) {
            EXPECT_TRUE(Bytes(archive) == before) << "the archive was changed";
        }
        const auto listing = platform::RunAndCapture({"sh", "-c", "tar --quoting-style=literal -tf '" + folder + "/../" +
                                                                      archive + "' 2>&1; echo rc=$?"});
        ASSERT_TRUE(listing);
        EXPECT_EQ(*listing, c.Listed + "\nrc=0\n");
    }
}

// A name of one byte a character is cut at the characters its field may take, and the
// confirmation counts them.
TEST_F(RenameInsideTest, ANameCutToItsFieldIsSaidInCharacters) {
    OpenDiskWithGame();
    requester.Answers = {{kRequestOk, "ABCDEFGHIJKLMNOPQRST"}};
    RenameInsideArchive(app);
    EXPECT_EQ(Listed(), std::vector<std::string>{"ABCDEFGHIJKLMNOP"});
    ASSERT_FALSE(ws.MessageBoxes().empty());
    EXPECT_TRUE(ws.MessageBoxes()[0].Prompt.ends_with(
        "\r\nto\r\nABCDEFGHIJKLMNOP\r\n\r\nThe name holds at most 16 characters here: ABCDEFGHIJKLMNOPQRST was cut"))
        << ws.MessageBoxes()[0].Prompt;
}

// The first member's header begins the archive: its name stands at 0, a place as known as
// any other, and it is renamed there in GNU and ustar archives alike.
TEST_F(RenameInsideTest, TheFirstTarMemberIsRenamed) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    for (const std::string format : {"gnu", "ustar"}) {
        SCOPED_TRACE(format);
        const std::string archive = format + ".tar";
        tree.write("src/" + format + "/first.txt", "first bytes");
        tree.write("src/" + format + "/second.txt", "second bytes");
        ASSERT_TRUE(Shell("cd '" + tree.str() + "/src/" + format + "' && tar --format=" + format + " -cf ../" + archive +
                          " first.txt second.txt"));
        Open(archive);
        Select({"first.txt"});
        requester.Answers = {{kRequestOk, "alpha.txt"}};
        RenameInsideArchive(app);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha.txt", "second.txt"}));
        const auto listing = platform::RunAndCapture({"sh", "-c", "tar -tf '" + tree.str() + "/src/" + archive + "' 2>&1"});
        ASSERT_TRUE(listing);
        EXPECT_EQ(*listing, "alpha.txt\nsecond.txt\n");
        ASSERT_TRUE(Shell("cd '" + tree.str() + "/src/" + format + "' && mkdir out && tar -xf ../" + archive + " -C out"));
        EXPECT_EQ(ReadHostFile(tree.path() / "src" / format / "out/alpha.txt"), "first bytes");
    }
    EXPECT_EQ(ws.MessageBoxes().size(), 2u);  // the two confirmations, no refusal
}

// A tape image opened from inside another archive is shown from a temporary copy: a name
// changed there would be lost with the copy, so none is asked for.
TEST_F(RenameInsideTest, InnerArchivesAreRefused) {
    tree.write("src/tape.t64", T64Image({{1, 2049, 2059, 200, "ONE"}}, 1, 300));
    const std::string before = Bytes("tape.t64");
    ArchiveNestingStack(app, 0, kNestPush, "", "", "");
    ArchiveNestingStack(app, 0, kNestFill, "S:\\tape.t64", "S:\\outer.zip", "");
    Open("tape.t64");
    Select({"ONE             "});
    requester.Answers = {{kRequestOk, "TWO"}};
    RenameInsideArchive(app);
    EXPECT_TRUE(requester.Asked.empty());
    EXPECT_EQ(Bytes("tape.t64"), before);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_NE(ws.MessageBoxes()[0].Prompt.find("is a copy taken out of another archive"), std::string::npos);
}

// A Joliet image: the name goes in as 16-bit characters, padded with zeros; the image still
// lists with isoinfo and the file's bytes stay where they were.
TEST_F(RenameInsideTest, JolietNames) {
    if (!platform::FindProgram("genisoimage") || !platform::FindProgram("isoinfo"))
        GTEST_SKIP() << "genisoimage or isoinfo is not installed";
    tree.write("src/iso/hello.txt", "hello\n");
    tree.write("src/iso/sub/deep.txt", "deep\n");
    ASSERT_TRUE(Shell("genisoimage -quiet -J -input-charset utf-8 -o '" + tree.str() + "/src/j.iso' '" + tree.str() +
                      "/src/iso' 2>/dev/null"));
    Open("j.iso");
    ASSERT_TRUE(app.ArchiveListings[0].ImageJoliet);
    Select({"hello.txt"});
    requester.Answers = {{kRequestOk, "hi.txt"}};
    RenameInsideArchive(app);
    EXPECT_EQ(Listed()[0], "hi.txt");
    const auto listing = platform::RunAndCapture({"isoinfo", "-J", "-l", "-i", tree.str() + "/src/j.iso"});
    ASSERT_TRUE(listing);
    EXPECT_NE(listing->find("hi.txt"), std::string::npos) << *listing;
    Open("j.iso");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"hi.txt", "sub/"}));
    // The identifier is as long as the new name: no 16-bit NULs follow it as characters.
    const auto renamed = static_cast<size_t>(app.ArchiveEntries[0][0].EntryPos);
    EXPECT_EQ(Bytes("j.iso").substr(renamed - 1, 13), "\x0C" + std::string("\0h\0i\0.\0t\0x\0t", 12));

    // In a folder of the image the listing holds that folder's members alone.
    SetArchivePath(app, 0, "sub");
    ReadIsoDirectory(app, app.ArchiveListings[0].ArchiveFile, ImageFolderOffset(app, 0, "sub"));
    DisplayArchiveInWindow(app, "sub");
    Select({"deep.txt"});
    requester.Answers = {{kRequestOk, "dp.txt"}};
    RenameInsideArchive(app);
    EXPECT_EQ(Listed(), std::vector<std::string>{"dp.txt"});
    const auto deeper = platform::RunAndCapture({"isoinfo", "-J", "-l", "-i", tree.str() + "/src/j.iso"});
    ASSERT_TRUE(deeper);
    EXPECT_NE(deeper->find("dp.txt"), std::string::npos) << *deeper;
}

// A folder whose records lie past 2 GiB (a DVD's later folders): its members are renamed
// where they stand. The image is the one genisoimage made with its root moved there in a
// sparse file.
TEST_F(RenameInsideTest, NamesPastTwoGigabytes) {
    if (!platform::FindProgram("genisoimage")) GTEST_SKIP() << "genisoimage is not installed";
    tree.write("src/iso/ALPHA.TXT", "alpha\n");
    const std::string path = tree.str() + "/src/far.iso";
    ASSERT_TRUE(Shell("genisoimage -quiet -o '" + path + "' '" + tree.str() + "/src/iso' 2>/dev/null"));
    std::string image = Bytes("far.iso");
    const size_t descriptor = 16 * 2048 + 156;
    const uint32_t rootSector = static_cast<uint8_t>(image[descriptor + 2]) | static_cast<uint8_t>(image[descriptor + 3]) << 8;
    const std::string root = image.substr(size_t{rootSector} * 2048, 2048);
    const uint32_t farSector = 1200000;  // 2,457,600,000 bytes in
    PutLittle(image, descriptor + 2, farSector, 4);
    for (int k = 0; k < 4; ++k) image[descriptor + 6 + static_cast<size_t>(k)] = static_cast<char>(farSector >> (8 * (3 - k)));
    tree.write("src/far.iso", image);
    std::filesystem::resize_file(path, uintmax_t{farSector + 1} * 2048);
    {
        platform::File file;
        ASSERT_TRUE(file.Open("S:\\far.iso", platform::File::Mode::ReadWrite));
        ASSERT_TRUE(file.Seek(int64_t{farSector} * 2048));
        ASSERT_EQ(file.Write(root.data(), root.size()), 2048);
    }
    Open("far.iso");
    ASSERT_EQ(Listed(), std::vector<std::string>{"ALPHA.TXT"});
    Select({"ALPHA.TXT"});
    requester.Answers = {{kRequestOk, "OMEGA.TXT"}};
    RenameInsideArchive(app);
    Open("far.iso");
    EXPECT_EQ(Listed(), std::vector<std::string>{"OMEGA.TXT"});
    EXPECT_EQ(ws.MessageBoxes().size(), 1u);  // the confirmation alone
}

// A row whose stored name cannot be changed in place keeps its name, and the user is told.
TEST_F(RenameInsideTest, ARowThatCannotBeRenamedIsReported) {
    std::filesystem::copy_file(ZARVIK_TEST_DATA_DIR "/archives/test_read_format_rar5_stored.rar",
                               tree.path() / "src/stored.rar");
    const std::string before = Bytes("stored.rar");
    Open("stored.rar");
    ASSERT_FALSE(Listed().empty());
    Select({Listed()[0]});
    requester.Answers = {{kRequestOk, "renamed"}};
    RenameInsideArchive(app);
    EXPECT_EQ(Bytes("stored.rar"), before);
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt, Listed()[0] + "\r\ncannot be renamed inside\r\nS:\\stored.rar: its header's checksum covers the name");
}

}  // namespace
}  // namespace zarvik::test
