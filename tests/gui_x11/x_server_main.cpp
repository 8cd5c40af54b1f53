// The main() of the tests that press real keys: an X server of their own (Xvfb, at a display
// number it chooses itself), so that no display of the machine plays a part; it ends with the
// test program, also when the program is killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gui_x11/x_server.h"
#include "support/hermetic_environment.h"

namespace zarvik::test {

namespace {

class XServer {
public:
    XServer() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // Xvfb writes its display number once it takes connections; a server that could not
        // start closes the pipe without a word.
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

bool& Runs() {
    static bool runs = false;
    return runs;
}

}  // namespace

bool OwnXServerRuns() { return Runs(); }

}  // namespace zarvik::test

int main(int argc, char** argv) {
    zarvik::test::MakeEnvironmentHermetic();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    std::optional<zarvik::test::XServer> server;
    if (!listing) server.emplace();
    if (server && !server->Display().empty()) {
        ::setenv("DISPLAY", server->Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        zarvik::test::Runs() = true;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
