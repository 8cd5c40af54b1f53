// A target that exists only in another spelling of case is another file: a copy or a move of
// A.TXT into a folder that holds a.txt writes A.TXT beside it, and DIR beside Dir, as cp and
// mv do, on every road; only the target of the very same name is asked about and replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "dirwindows/listing_access.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

using TwinHeld = std::map<std::string, std::string>;

enum class TwinRoad { Copy, MoveAcrossDrives, MoveOnOneDrive, MoveAcrossFileSystems };

const char* RoadName(TwinRoad road) {
    switch (road) {
        case TwinRoad::Copy: return "copy";
        case TwinRoad::MoveAcrossDrives: return "move across drives";
        case TwinRoad::MoveOnOneDrive: return "move on one drive";
        case TwinRoad::MoveAcrossFileSystems: return "move across file systems";
    }
    return "";
}

struct TwinCase {
    const char* Name;
    TwinHeld Source;  // below the source folder
    TwinHeld Before;  // below the destination folder
    // What the destination and the source hold afterwards, and how many "exists" questions
    // came, given the road, whether the question was answered Yes and whether overwrite-all
    // was on.
    TwinHeld (*After)(TwinRoad, bool yes, bool all);
    TwinHeld (*SourceAfter)(TwinRoad, bool yes, bool all);
    int (*Asked)(TwinRoad, bool all);
};

bool Moving(TwinRoad road) { return road != TwinRoad::Copy; }
// The roads that copy into an existing folder of the same name (the others refuse to move a
// folder onto a folder).
bool Merges(TwinRoad road) { return road == TwinRoad::Copy || road == TwinRoad::MoveAcrossDrives; }

const TwinCase kTwinCases[] = {
    {"a file beside its twin",
     {{"A.TXT", "UPPER"}},
     {{"a.txt", "lower"}},
     [](TwinRoad, bool, bool) { return TwinHeld{{"a.txt", "lower"}, {"A.TXT", "UPPER"}}; },
     [](TwinRoad road, bool, bool) { return Moving(road) ? TwinHeld{} : TwinHeld{{"A.TXT", "UPPER"}}; },
     [](TwinRoad, bool) { return 0; }},
    {"a file onto its own name beside its twin",
     {{"A.TXT", "UPPER"}},
     {{"a.txt", "lower"}, {"A.TXT", "old"}},
     [](TwinRoad, bool yes, bool all) { return TwinHeld{{"a.txt", "lower"}, {"A.TXT", yes || all ? "UPPER" : "old"}}; },
     [](TwinRoad road, bool yes, bool all) { return Moving(road) && (yes || all) ? TwinHeld{} : TwinHeld{{"A.TXT", "UPPER"}}; },
     [](TwinRoad, bool all) { return all ? 0 : 1; }},
    {"a folder beside its twin",
     {{"DIR", "/"}, {"DIR/x", "upper x"}},
     {{"Dir", "/"}, {"Dir/y", "mixed y"}},
     [](TwinRoad, bool, bool) { return TwinHeld{{"Dir", "/"}, {"Dir/y", "mixed y"}, {"DIR", "/"}, {"DIR/x", "upper x"}}; },
     [](TwinRoad road, bool, bool) { return Moving(road) ? TwinHeld{} : TwinHeld{{"DIR", "/"}, {"DIR/x", "upper x"}}; },
     [](TwinRoad, bool) { return 0; }},
    {"a folder onto its own name beside its twin",
     {{"DIR", "/"}, {"DIR/x", "upper x"}},
     {{"Dir", "/"}, {"Dir/y", "mixed y"}, {"DIR", "/"}, {"DIR/x", "old"}},
     [](TwinRoad road, bool yes, bool all) {
         const bool replaced = Merges(road) && (yes || all);
         return TwinHeld{{"Dir", "/"}, {"Dir/y", "mixed y"}, {"DIR", "/"}, {"DIR/x", replaced ? "upper x" : "old"}};
     },
     [](TwinRoad road, bool yes, bool all) {
         const bool gone = Moving(road) && Merges(road) && (yes || all);
         return gone ? TwinHeld{} : TwinHeld{{"DIR", "/"}, {"DIR/x", "upper x"}};
     },
     [](TwinRoad, bool all) { return all ? 0 : 1; }},
};

class CaseTwinTargets : public CommandTest {
protected:
    void TearDown() override {
        if (!shm.empty()) fs::remove_all(shm);
        CommandTest::TearDown();
    }
    // A folder on another file system than the tree's, reached by the same drive letter as the
    // tree; empty where /dev/shm is none.
    std::string OtherFileSystem() {
        std::string made = "/dev/shm/zarvik-twins-XXXXXX";
        if (::mkdtemp(made.data()) == nullptr) return {};
        shm = made;
        struct stat a {}, b {};
        if (::stat(shm.c_str(), &a) != 0 || ::stat(tree.str().c_str(), &b) != 0 || a.st_dev == b.st_dev) return {};
        return shm;
    }
    static void Write(const fs::path& top, const TwinHeld& held) {
        for (const auto& [name, data] : held) {
            if (data == "/") {
                fs::create_directories(top / name);
                continue;
            }
            fs::create_directories((top / name).parent_path());
            std::ofstream(top / name, std::ios::binary) << data;
        }
    }
    std::string shm;
};

// Every road, both answers to the question a real same-name conflict brings, overwrite-all
// off and on: what each folder holds afterwards, byte for byte.
TEST_F(CaseTwinTargets, ATargetOnlyInAnotherCaseIsAnotherFileOnEveryRoad) {
    const fs::path source = tree.path() / "src";
    const std::string otherFileSystem = OtherFileSystem();
    if (otherFileSystem.empty()) std::cout << "no second file system in /dev/shm: the move across file systems is not tried\n";
    for (const TwinRoad road : {TwinRoad::Copy, TwinRoad::MoveAcrossDrives, TwinRoad::MoveOnOneDrive, TwinRoad::MoveAcrossFileSystems}) {
        if (road == TwinRoad::MoveAcrossFileSystems && otherFileSystem.empty()) continue;
        const fs::path destination = road == TwinRoad::MoveAcrossFileSystems ? fs::path(otherFileSystem) : tree.path() / "dst";
        for (const TwinCase& c : kTwinCases) {
            for (const bool all : {false, true}) {
                for (const bool yes : {true, false}) {
                    SCOPED_TRACE(testing::Message() << RoadName(road) << ", " << c.Name << (all ? ", overwrite all" : "")
                                                    << (yes ? ", Yes" : ", No"));
                    fs::remove_all(source);
                    fs::remove_all(destination);
                    fs::create_directories(source);
                    fs::create_directories(destination);
                    Write(source, c.Source);
                    Write(destination, c.Before);
                    switch (road) {
                        case TwinRoad::Copy:
                        case TwinRoad::MoveAcrossDrives:
                            platform::SetDriveMap("C=/;S=" + source.string() + ";D=" + destination.string());
                            ShowBoth();
                            break;
                        case TwinRoad::MoveOnOneDrive:
                            platform::SetDriveMap("C=/;T=" + tree.str());
                            ShowBoth("T:\\src", "T:\\dst");
                            break;
                        case TwinRoad::MoveAcrossFileSystems:
                            platform::SetDriveMap("C=/");
                            ShowBoth(platform::FromHostPath(source.string()).value_or(""),
                                     platform::FromHostPath(destination.string()).value_or(""));
                            break;
                    }
                    Select({c.Source.begin()->first});
                    app.SelectionChanged = kTrue;
                    RecountSelection(app, kLeftSide);
                    app.Opt.ReplaceAll = all ? 1 : 0;
                    app.Answers.OverwriteAll = all ? kTrue : kFalse;
                    int asked = 0;
                    std::string question;
                    requester.Answers.clear();
                    requester.OnShow = [&] {
                        // "File exists" of the copy (3) and the overwrite question of the rename (21);
                        // anything else (a deletion's confirmation) goes on.
                        const int16_t type = app.RequestType;
                        if (type == 3 || type == 21) {
                            ++asked;
                            question = app.RequestText;
                        }
                        if (type == 21) {
                            requester.Answers.push_back(yes ? std::pair<int16_t, std::string>{kRequestOk, app.RequestText}
                                                            : std::pair<int16_t, std::string>{kRequestNo, ""});
                        } else if (type == 3) {
                            requester.Answers.push_back({yes ? kRequestYes : kRequestNo, ""});
                        } else {
                            requester.Answers.push_back({kRequestOk, ""});
                        }
                    };
                    const size_t boxes = ws.MessageBoxes().size();
                    listed.clear();
                    if (road == TwinRoad::Copy) {
                        InternalCopy(app);
                    } else {
                        InternalMove(app);
                    }
                    requester.OnShow = nullptr;
                    EXPECT_EQ(Holding(destination), c.After(road, yes, all));
                    EXPECT_EQ(Holding(source), c.SourceAfter(road, yes, all));
                    EXPECT_EQ(asked, c.Asked(road, all));
                    // The question names the file of the target's own name, with its own size.
                    if (asked > 0 && c.Before.contains("A.TXT")) {
                        EXPECT_NE(question.find("A.TXT"), std::string::npos) << question;
                        if (Merges(road)) {
                            EXPECT_NE(question.find("(3 Bytes, "), std::string::npos) << question;
                        }
                    }
                    if (c.Asked(road, true) == 0 && c.Asked(road, false) == 0) {
                        for (size_t i = boxes; i < ws.MessageBoxes().size(); ++i) ADD_FAILURE() << ws.MessageBoxes()[i].Prompt;
                        for (const std::string& line : Results()) ADD_FAILURE() << line;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zarvik::test
