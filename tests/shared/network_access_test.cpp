// Reaching directories and network shares below a mount directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "support/scripted_ports.h"
#include "ui/headless.h"
#include "shared/network.h"
#include "shared/requester_api.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// Answers the logon request as a script says and records what it was asked.
class ScriptedRequester : public Requester {
public:
    std::function<void(App&)> OnShow;
    std::vector<int16_t> Types;
    // What the path box held at the moment the requester opened; the box changes again before
    // CheckPathAccess returns.
    std::vector<std::string> PathBoxAtShow;
    int BoxesCleared = 0;
    // Belongs to the fixture. While it is null, Show records no path box text.
    std::string* PathBox = nullptr;

    // Records first and runs the script afterwards, so the records show the state before the
    // script changed anything.
    void Show(App& app) override {
        Types.push_back(app.RequestType);
        if (PathBox) PathBoxAtShow.push_back(*PathBox);
        if (OnShow) OnShow(app);
    }
    void ClearBoxes() override { ++BoxesCleared; }
};

// Lays out a small world in a temporary directory: disk becomes drive T:, and net stands in for
// the network, with the server srv and its shares share and locked. The network directory is not
// mounted at first; a test that wants it calls UseMount.
class PathAccess : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_.mkdir("disk/dir");
        tmp_.mkdir("disk/empty");
        tmp_.write("disk/file.txt", "x");
        tmp_.mkdir("net/srv/share/dir");
        tmp_.mkdir("net/srv/locked");
        platform::SetDriveMap("C=/;T=" + tmp_.str() + "/disk");
        platform::SetNetworkMountDir("");
        app_.Opt.DriveList[0] = {"T:\\", "[DISK]"};
        // Listed as a drive but missing from the drive map, which gives the tests a known letter
        // with nothing behind it.
        app_.Opt.DriveList[1] = {"Q:\\", "[EMPTY DRIVE]"};
        app_.Opt.DriveListCount = 2;
        // Puts the debug log into the disk directory, where a test reads it back.
        app_.Opt.TempDir = "T:\\";
        app_.StandardRequester = &requester_;
        // SetScreenMousePointer writes through this pointer without checking it, so it has to be
        // set before the first pointer change.
        windows_.Pointers = &pointer_;
        windows_.AnswerMessageBoxes(ui::mb::OK);
        test::Install<test::ScriptedMainView>(app_.Main, app_).On.SetPathBoxText = [this](int, std::string_view text) {
            pathBox_ = text;
        };
        // Differs from the paths the tests ask for, so the path box tells whether it was put back
        // to the saved path.
        app_.SavedPath = "T:\\saved";
        requester_.PathBox = &pathBox_;
    }
    void TearDown() override {
        // Gives back the rights that LockShare took, so that the temporary directory can be listed
        // and removed afterwards.
        std::filesystem::permissions(tmp_.path() / "net/srv/locked", std::filesystem::perms::owner_all);
        // The drive map and the mount directory are not part of app_ and would otherwise carry
        // over into the next test.
        platform::SetDriveMap("");
        platform::SetNetworkMountDir("");
    }
    void UseMount() { platform::SetNetworkMountDir(tmp_.str() + "/net"); }
    // Locks the share against listing; false when permissions do not stop this user.
    bool LockShare() {
        std::filesystem::permissions(tmp_.path() / "net/srv/locked", std::filesystem::perms::none);
        // The superuser can list a directory whatever its permission bits say, so the lock has no
        // effect for user 0 and the callers skip their test.
        return geteuid() != 0;
    }

    test::TempDir tmp_;
    // The busy pointer's changes, in order (true: the hourglass).
    struct Windows : ui::HeadlessWindowSystem {
        std::vector<bool>* Pointers = nullptr;
        // Notes the change and passes it on, so the headless system still keeps its own pointer
        // state.
        void SetScreenMousePointer(int p) override {
            Pointers->push_back(p == ui::pointer::Hourglass);
            HeadlessWindowSystem::SetScreenMousePointer(p);
        }
    };
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : windows_.MessageBoxes()) texts.push_back(m.Prompt);
        return texts;
    }

    // Declared before app_, which is built with a reference to it.
    Windows windows_;
    test::TestApp app_{windows_};
    ScriptedRequester requester_;
    std::vector<bool> pointer_;
    std::string pathBox_;
};

// The result is -1 for reachable and 0 for not. Case does not matter, and the drive's label may
// replace its letter, as in DISK:\dir. Q: counts by itself because it is in the drive list, but
// Q:\dir has to exist and does not.
TEST_F(PathAccess, LocalPaths) {
    struct Case {
        const char* path;
        int16_t reachable;
    };
    const Case cases[] = {
        {"T:\\dir", -1}, {"t:\\DIR\\", -1}, {"T:\\empty", -1}, {"DISK:\\dir", -1}, {"T:\\", -1},
        {"T:\\file.txt", 0}, {"T:\\missing", 0}, {"", 0}, {"   ", 0},
        // A known drive letter counts although nothing is there.
        {"Q", -1}, {"q:", -1}, {"Q:\\", -1}, {"R:\\", 0}, {"Q:\\dir", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPathAccess(app_, c.path, -1), c.reachable) << c.path;
    // Local paths are settled without the hourglass and without a message, even when they are
    // missing.
    EXPECT_TRUE(pointer_.empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PathAccess, BlankPathNeverReachableEvenWithFilesInCurrentDirectory) {
    // This directory has files in it, so a blank path taken for the current directory would
    // wrongly count as reachable.
    platform::SetCurrentDirectory("T:\\");
    EXPECT_EQ(CheckPathAccess(app_, " ", -1), 0);
}

// A 0 as the last argument only looks: an unreachable share brings no hourglass, no message and no
// logon request.
TEST_F(PathAccess, ProbeDoesNotConnect) {
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\share", 0), 0);
    EXPECT_TRUE(pointer_.empty());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(requester_.Types.empty());
}

TEST_F(PathAccess, WithoutMountDirectoryNetworkIsUnreachable) {
    // Turns on the debug log that is read at the end of this test.
    app_.Opt.TestMode = 1;
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\share", -1), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can not access network path !"});
    ASSERT_FALSE(pointer_.empty());
    // The hourglass comes first, and the normal pointer must be back at the end although the
    // connection failed.
    EXPECT_TRUE(pointer_.front());
    EXPECT_FALSE(pointer_.back());
    auto log = tmp_.path() / "disk" / "Zarvik_Debug.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    auto text = platform::ReadWholeFile("T:\\Zarvik_Debug.log");
    // The whole file is compared, so exactly one attempt was logged.
    EXPECT_EQ(text, "WNetAddConnection returns 1222\r\n");
}

TEST_F(PathAccess, SharesBelowMountDirectory) {
    UseMount();
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\share\\dir", -1), -1);
    // Only a probe, yet the share is found, since nothing needs to be connected below the mount
    // directory. The upper-case names still match the lower-case directories.
    EXPECT_EQ(CheckPathAccess(app_, "\\\\SRV\\Share", 0), -1);
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\nothing", -1), 0);
    EXPECT_EQ(CheckPathAccess(app_, "\\\\other\\share", -1), 0);
    // One message for each of the two failed calls. A share that does not exist is not a refused
    // one, so no logon is requested.
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(requester_.Types.empty());
}

TEST_F(PathAccess, CancelledLogon) {
    UseMount();
    if (!LockShare()) GTEST_SKIP() << "permissions do not lock directories for this user";
    // RequestText2 carries the user name and RequestText the password. Both are filled in although
    // the request is cancelled, to show that the password is cleared even then.
    requester_.OnShow = [](App& app) {
        app.RequestText2 = "me";
        app.RequestText = "secret";
        app.RequestResult = kRequestCancel;
    };
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\locked", -1), 0);
    EXPECT_EQ(requester_.Types, std::vector<int16_t>{kRequestNetworkLogon});
    // While the requester is open the path box shows the saved path; only afterwards does it get
    // the path that was asked for.
    EXPECT_EQ(requester_.PathBoxAtShow, std::vector<std::string>{"T:\\saved"});
    EXPECT_EQ(pathBox_, "\\\\srv\\locked");
    EXPECT_FALSE(pointer_.back());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(app_.RequestText, "");
    EXPECT_EQ(requester_.BoxesCleared, 1);
}

TEST_F(PathAccess, LogonSucceedsOnceTheShareIsReadable) {
    UseMount();
    if (!LockShare()) GTEST_SKIP() << "permissions do not lock directories for this user";
    // Refused while the share stays locked; the password is gone all the same.
    requester_.OnShow = [](App& app) {
        app.RequestText2 = "me";
        app.RequestText = "secret";
        app.RequestResult = kRequestOk;
    };
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\locked", -1), 0);
    EXPECT_EQ(app_.RequestText, "");
    // The user mounts the share with the system's tools while the requester is open.
    requester_.OnShow = [this](App& app) {
        // Unlocks the share while the requester is still open, so the attempt after the logon
        // finds it readable.
        std::filesystem::permissions(tmp_.path() / "net/srv/locked", std::filesystem::perms::owner_all);
        app.RequestText = "secret";
        app.RequestResult = kRequestOk;
    };
    EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\locked", -1), -1);
    EXPECT_EQ(app_.RequestText, "");
    // One clearing for each call, whether the logon failed or succeeded.
    EXPECT_EQ(requester_.BoxesCleared, 2);
}

// A network that wants a logon for "\\\\srv\\locked" and takes the user "me" with the
// password "secret".
struct ScriptedNetwork {
    std::vector<std::string> Calls;
    uint32_t operator()(std::string_view remote, std::string_view user, std::string_view password) {
        // Noted before the answer is chosen, so refused attempts count as well.
        Calls.push_back(std::string(remote) + "|" + std::string(user) + "|" + std::string(password));
        if (remote != "\\\\srv\\locked") return kNetBadPath;
        // An attempt without a user is denied, which is what makes the caller ask for a logon;
        // wrong credentials get a different answer.
        if (user.empty()) return kNetAccessDenied;
        return user == "me" && password == "secret" ? kNetOk : kNetLogonFailure;
    }
};

// The first attempt is made without user or password. OK leads to exactly one more with what was
// typed, hence two connects even for the wrong password, and cancelling leaves it at one.
TEST_F(PathAccess, LogonTable) {
    struct Case {
        int32_t answer;
        const char* user;
        const char* password;
        int16_t reachable;
        size_t connects;
    };
    const Case cases[] = {
        {kRequestOk, "me", "secret", -1, 2},
        {kRequestOk, "me", "wrong", 0, 2},     // no further retry
        {kRequestCancel, "me", "secret", 0, 1},
    };
    for (const auto& c : cases) {
        // Shared, because the connector moves into app_.Network while the test still has to read
        // Calls.
        auto network = std::make_shared<ScriptedNetwork>();
        struct Connector : NetworkConnector {
            std::shared_ptr<ScriptedNetwork> Net;
            uint32_t Connect(std::string_view r, std::string_view u, std::string_view p) override { return (*Net)(r, u, p); }
        };
        auto connector = std::make_unique<Connector>();
        connector->Net = network;
        app_.Network = std::move(connector);
        requester_.OnShow = [&c](App& app) {
            app.RequestText2 = c.user;
            app.RequestText = c.password;
            app.RequestResult = c.answer;
        };
        // The fixture lives through all rows, so the records are emptied before each one.
        requester_.Types.clear();
        requester_.PathBoxAtShow.clear();
        requester_.BoxesCleared = 0;
        pointer_.clear();
        EXPECT_EQ(CheckPathAccess(app_, "\\\\srv\\locked", -1), c.reachable) << c.password;
        EXPECT_EQ(network->Calls.size(), c.connects);
        EXPECT_EQ(network->Calls.front(), "\\\\srv\\locked||");
        EXPECT_EQ(requester_.Types, std::vector<int16_t>{kRequestNetworkLogon});
        EXPECT_EQ(requester_.PathBoxAtShow, std::vector<std::string>{"T:\\saved"});
        EXPECT_EQ(pathBox_, "\\\\srv\\locked");
        ASSERT_FALSE(pointer_.empty());
        EXPECT_FALSE(pointer_.back());
        // The password never stays behind.
        EXPECT_EQ(app_.RequestText, "");
        EXPECT_EQ(requester_.BoxesCleared, 1);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PathAccess, MapAndUnmapNetworkDrive) {
    UseMount();
    // Both strings are also results: the path shrinks to what lies below the share, and the letter
    // receives the drive. Letters are handed out from Z downwards, so the second mapping gets Y.
    std::string path = "\\\\srv\\share\\dir", letter;
    ASSERT_EQ(MapNetworkDrive(app_, path, letter, 0), -1);
    EXPECT_EQ(letter, "Z");
    EXPECT_EQ(path, "dir");
    EXPECT_TRUE(platform::IsDirectory("Z:\\dir"));

    std::string whole = "\\\\srv\\share", letter2;
    ASSERT_EQ(MapNetworkDrive(app_, whole, letter2, 0), -1);
    EXPECT_EQ(letter2, "Y");
    EXPECT_EQ(whole, "");

    // With -1 as the last argument the drive in letter, still Z, is removed; a second removal
    // finds nothing and returns 0.
    EXPECT_EQ(MapNetworkDrive(app_, path, letter, -1), -1);
    EXPECT_FALSE(platform::IsDirectory("Z:\\dir"));
    EXPECT_EQ(MapNetworkDrive(app_, path, letter, -1), 0);  // gone already
    std::string local = "T";
    EXPECT_EQ(MapNetworkDrive(app_, path, local, -1), 0);   // not a network drive

    // A server without a share cannot be mapped, and the letter passed in stays as it was.
    std::string serverOnly = "\\\\srv", letter3 = "keep";
    EXPECT_EQ(MapNetworkDrive(app_, serverOnly, letter3, 0), 0);
    EXPECT_EQ(letter3, "keep");
}

TEST_F(PathAccess, MapNetworkDriveUsesLastFreeLetter) {
    UseMount();
    // Takes A and C to Z, which leaves B as the only free letter.
    std::string spec = "A=/";
    for (char c = 'C'; c <= 'Z'; ++c) spec += std::string(";") + c + "=/";
    platform::SetDriveMap(spec);
    std::string path = "\\\\srv\\share\\dir", letter;
    ASSERT_EQ(MapNetworkDrive(app_, path, letter, 0), -1);
    EXPECT_EQ(letter, "B");

    // Now all 26 letters are taken. The call fails and must leave both path and letter untouched.
    platform::SetDriveMap(spec + ";B=/");
    std::string path2 = "\\\\srv\\share\\dir", letter2 = "none";
    EXPECT_EQ(MapNetworkDrive(app_, path2, letter2, 0), 0);
    EXPECT_EQ(path2, "\\\\srv\\share\\dir");
    EXPECT_EQ(letter2, "none");
}

}  // namespace
}  // namespace zarvik
