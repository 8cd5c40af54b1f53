#pragma once
// Ends the test program with a message when a call that must return promptly does not:
// a reader that blocks on a pipe or loops for ever then fails its test instead of hanging
// the whole run. The limit is generous; it measures nothing.
#include <csignal>
#include <unistd.h>

#include "support/child_processes.h"

namespace zarvik::test {

class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 60) {
        struct sigaction sa {};
        sa.sa_handler = [](int) {
            static constexpr char kText[] = "\nHangGuard: the call under test did not return\n";
            (void)!::write(2, kText, sizeof kText - 1);
            KillProcessGroups();  // what the test started goes with it
            ::_exit(3);
        };
        ::sigaction(SIGALRM, &sa, &old_);
        ::alarm(seconds);
    }
    ~HangGuard() {
        ::alarm(0);
        ::sigaction(SIGALRM, &old_, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    struct sigaction old_ {};
};

}  // namespace zarvik::test
