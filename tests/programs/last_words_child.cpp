// A program that says its last words as the program does, on a display it takes to be up, and
// waits to be ended. Started again as the box of its words, it writes "box" and its process id
// into the file LAST_WORDS_NOTE names and waits too, so that the test can look at the box
// process and end it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/last_words.h"

int main() {
    using namespace zarvik::platform;
    if (std::getenv(kLastWordsBoxVariable) != nullptr) {
        const char* note = std::getenv("LAST_WORDS_NOTE");
        if (note == nullptr) return 2;
        const std::string text = "box " + std::to_string(::getpid()) + "\n";
        const std::string written = std::string(note) + ".new";
        const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 3;
        ::close(fd);
        if (std::rename(written.c_str(), note) != 0) return 4;
        for (;;) ::pause();
    }
    InstallLastWords();
    SetBoxesShown(true);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) ::pause();
}
