#include "platform/last_words.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

extern char** environ;

namespace zarvik::platform {

namespace {

// What the handlers use is made before they run: a handler of a fatal signal may only call
// what is safe in one, so it copies into these buffers and forks without the fork handlers.
pid_t g_mainPid = -1;
volatile sig_atomic_t g_asked = 0;
volatile sig_atomic_t g_said = 0;
volatile sig_atomic_t g_boxes = 0;
char g_exe[PATH_MAX] = {};
// The program file this process was started from, opened at the start (O_PATH: a file that
// may be run but not read is opened too), and why it could not be.
int g_exeFd = -1;
int g_exeError = 0;
char g_lastMessage[600] = {};
char g_text[1600] = {};
char g_boxVariable[1800] = {};
constexpr size_t kMostVariables = 1000;
char* g_boxEnvironment[kMostVariables + 2] = {};
// A stack of its own for the handler of a fatal signal: a stack overflow leaves none.
alignas(16) char g_handlerStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

size_t AppendText(char* to, size_t at, size_t room, const char* text) {
    while (text != nullptr && *text != '\0' && at + 1 < room) to[at++] = *text++;
    to[at] = '\0';
    return at;
}

void WriteError(const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

pid_t g_box = -1;

// The number of an error as text, without what a signal handler may not call.
size_t AppendNumber(char* to, size_t at, size_t room, int number) {
    char digits[16];
    size_t n = 0;
    unsigned value = number < 0 ? 0U : static_cast<unsigned>(number);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < sizeof digits);
    while (n > 0 && at + 1 < room) to[at++] = digits[--n];
    to[at] = '\0';
    return at;
}

void SayNoBox(const char* why, int error, int to) {
    char line[300];
    size_t at = AppendText(line, 0, sizeof line, "zarvik: no box could be shown: ");
    at = AppendText(line, at, sizeof line, why);
    if (error != 0) {
        at = AppendText(line, at, sizeof line, " (");
        const char* name = ::strerrorname_np(error);
        at = name != nullptr ? AppendText(line, at, sizeof line, name) : AppendNumber(line, at, sizeof line, error);
        at = AppendText(line, at, sizeof line, ")");
    }
    at = AppendText(line, at, sizeof line, "\n");
    while (at > 0) {
        const ssize_t n = ::write(to, line, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::memmove(line, line + n, at - static_cast<size_t>(n));
        at -= static_cast<size_t>(n);
    }
}

// The box: a new run of the program that ends (the file this process was started from, opened
// then: whatever stands at its path now may be another program, or nothing), in a session of
// its own so that the end of this program's process group does not take it. It starts as any
// program does, with no signal blocked, ignored or caught: it is forked from a signal handler,
// whose mask would otherwise stay on it. While one is up, a program that goes on shows no
// other (a handler failing again and again would fill the screen); an end shows its own all
// the same.
pid_t ShowBox(const char* text, bool ends) {
    if (g_boxes == 0 || ::getpid() != g_mainPid) return -1;
    if (g_box > 0 && ::waitpid(g_box, nullptr, WNOHANG) == 0 && !ends) return -1;
    if (g_exeFd < 0) {
        SayNoBox("the program file could not be opened when the program started", g_exeError, STDERR_FILENO);
        return -1;
    }
    size_t at = AppendText(g_boxVariable, 0, sizeof g_boxVariable, kLastWordsBoxVariable);
    at = AppendText(g_boxVariable, at, sizeof g_boxVariable, "=");
    AppendText(g_boxVariable, at, sizeof g_boxVariable, text);
    const size_t nameSize = std::strlen(kLastWordsBoxVariable);
    size_t n = 0;
    for (char** e = environ; e != nullptr && *e != nullptr && n < kMostVariables; ++e)
        if (std::strncmp(*e, kLastWordsBoxVariable, nameSize) != 0 || (*e)[nameSize] != '=') g_boxEnvironment[n++] = *e;
    g_boxEnvironment[n++] = g_boxVariable;
    g_boxEnvironment[n] = nullptr;
    char* argv[] = {g_exe, nullptr};
    const pid_t pid = ::_Fork();
    if (pid == 0) {
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // The program file at 3 and the error output at 4 stay until the start: a failed
        // start is said there.
        const int said = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
        const int program = ::fcntl(g_exeFd, F_DUPFD_CLOEXEC, 10);
        if (program < 0 || ::dup3(program, 3, O_CLOEXEC) < 0) {
            if (said >= 0) SayNoBox("the program that ended could not be started again", errno, said);
            ::_exit(127);
        }
        const int error = said >= 0 && ::dup3(said, 4, O_CLOEXEC) == 4 ? 4 : -1;
        // Nothing else of the program's stays open in the box: a pipe's end held there would
        // keep its reader waiting as long as the box is up.
        ::close_range(5, ~0U, 0);
        const int quiet = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (quiet >= 0) {
            ::dup2(quiet, STDIN_FILENO);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::setsid();
        ::fexecve(3, argv, g_boxEnvironment);
        if (error >= 0) SayNoBox("the program that ended could not be started again", errno, error);
        ::_exit(127);
    }
    if (pid < 0) {
        SayNoBox("no process could be started for it", errno, STDERR_FILENO);
        return -1;
    }
    g_box = pid;
    return pid;
}

// The line and the box, from the text in g_text.
pid_t Say(bool ends) {
    char line[sizeof g_text + 16];
    size_t at = AppendText(line, 0, sizeof line, "zarvik: ");
    at = AppendText(line, at, sizeof line, g_text);
    at = AppendText(line, at, sizeof line, "\n");
    WriteError(line, at);
    return ShowBox(g_text, ends);
}

size_t AddLastMessage(size_t at) {
    if (g_lastMessage[0] == '\0') return at;
    at = AppendText(g_text, at, sizeof g_text, " (the last word of a library: ");
    at = AppendText(g_text, at, sizeof g_text, g_lastMessage);
    return AppendText(g_text, at, sizeof g_text, ")");
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV, an access to memory it does not own";
        case SIGBUS: return "SIGBUS, an access to memory that is not there (a file cut short under a mapping)";
        case SIGFPE: return "SIGFPE, an arithmetic fault";
        case SIGILL: return "SIGILL, an illegal instruction";
        case SIGABRT: return "SIGABRT, an abort";
        case SIGTRAP: return "SIGTRAP, a trap";
        case SIGSYS: return "SIGSYS, a system call refused";
        default: return "a fatal signal";
    }
}

// The signal's name alone ("SIGSEGV" of "SIGSEGV, an access ...").
size_t AppendSignalWord(char* to, size_t at, size_t room, int sig) {
    const char* name = SignalName(sig);
    while (*name != '\0' && *name != ',' && at + 1 < room) to[at++] = *name++;
    to[at] = '\0';
    return at;
}

// "sent by process 4242 (bash)": the sender's name from /proc where it can still be read.
size_t AppendSender(char* to, size_t at, size_t room, pid_t sender) {
    at = AppendText(to, at, room, "sent by process ");
    at = AppendNumber(to, at, room, static_cast<int>(sender));
    char path[48];
    size_t p = AppendText(path, 0, sizeof path, "/proc/");
    p = AppendNumber(path, p, sizeof path, static_cast<int>(sender));
    AppendText(path, p, sizeof path, "/comm");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return at;
    char name[32];
    ssize_t n;
    do n = ::read(fd, name, sizeof name - 1);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return at;
    while (n > 0 && name[n - 1] == '\n') --n;
    name[n] = '\0';
    at = AppendText(to, at, room, " (");
    at = AppendText(to, at, room, name);
    return AppendText(to, at, room, ")");
}

extern "C" void OnFatalSignal(int sig, siginfo_t* info, void*) {
    if (g_said == 0 && ::getpid() == g_mainPid) {
        g_said = 1;
        size_t at = AppendText(g_text, 0, sizeof g_text, "ends on a fatal signal: ");
        // Another process sent it (kill, sigqueue): no fault of the program's own, whatever
        // the signal's name says. A signal the program raised itself (abort) is its own.
        const bool sent = info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE ||
                                              info->si_code == SI_TKILL) &&
                          info->si_pid != g_mainPid;
        if (sent) {
            at = AppendSignalWord(g_text, at, sizeof g_text, sig);
            at = AppendText(g_text, at, sizeof g_text, ", ");
            at = info->si_pid > 0 ? AppendSender(g_text, at, sizeof g_text, info->si_pid)
                                  : AppendText(g_text, at, sizeof g_text, "sent by another process");
        } else {
            at = AppendText(g_text, at, sizeof g_text, SignalName(sig));
        }
        AddLastMessage(at);
        Say(true);
    }
    // The signal's own effect (the end, the core dump) follows, as without the handler.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// A write to a pipe or socket whose reader is gone fails with EPIPE, which its caller reports,
// where the default SIGPIPE ended the program without a word. A caught signal becomes the
// default again in a program this one starts, as it would not when ignored.
extern "C" void OnBrokenPipe(int) {}

void OnExit() {
    if (g_asked != 0 || g_said != 0 || ::getpid() != g_mainPid) return;
    g_said = 1;
    AddLastMessage(AppendText(g_text, 0, sizeof g_text, "ends, though nobody asked it to: a library called exit()"));
    Say(true);
}

[[noreturn]] void OnTerminate() {
    if (g_said == 0 && ::getpid() == g_mainPid) {
        g_said = 1;
        std::string what = "ends: an exception nothing caught";
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                what += std::string(": ") + e.what();
            } catch (...) {
            }
        } else {
            what = "ends: std::terminate was called with no exception";
        }
        AddLastMessage(AppendText(g_text, 0, sizeof g_text, what.c_str()));
        Say(true);
    }
    std::abort();
}

}  // namespace

void InstallLastWords() {
    g_mainPid = ::getpid();
    g_asked = 0;
    g_said = 0;
    const ssize_t n = ::readlink("/proc/self/exe", g_exe, sizeof g_exe - 1);
    g_exe[n > 0 ? static_cast<size_t>(n) : 0] = '\0';
    if (n <= 0) AppendText(g_exe, 0, sizeof g_exe, "zarvik");
    if (g_exeFd < 0) {
        g_exeFd = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
        g_exeError = g_exeFd < 0 ? errno : 0;
    }

    stack_t stack{};
    stack.ss_sp = g_handlerStack;
    stack.ss_size = sizeof g_handlerStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction fatal {};
    fatal.sa_sigaction = OnFatalSignal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_ONSTACK | SA_SIGINFO;
    for (const int sig : kFatalSignals) ::sigaction(sig, &fatal, nullptr);
    struct sigaction pipe {};
    pipe.sa_handler = OnBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &pipe, nullptr);

    std::set_terminate(OnTerminate);
    static bool registered = false;
    if (!registered) registered = std::atexit(OnExit) == 0;
}

void EndsAsAsked() { g_asked = 1; }

void SetBoxesShown(bool shown) { g_boxes = shown ? 1 : 0; }

void NoteLibraryMessage(std::string_view text) {
    const size_t size = std::min(text.size(), sizeof g_lastMessage - 1);
    std::memcpy(g_lastMessage, text.data(), size);
    g_lastMessage[size] = '\0';
}

pid_t SayWhy(std::string_view text) {
    const size_t size = std::min(text.size(), sizeof g_text - 1);
    std::memcpy(g_text, text.data(), size);
    g_text[size] = '\0';
    return Say(false);
}

void SayOnErrorOutput(std::string_view text) {
    std::string line = "zarvik: ";
    line.append(text);
    line += '\n';
    WriteError(line.data(), line.size());
}

void SayWhyItEnds(std::string_view text) {
    g_asked = 1;
    const size_t size = std::min(text.size(), sizeof g_text - 1);
    std::memcpy(g_text, text.data(), size);
    g_text[size] = '\0';
    WriteError("zarvik: ", 8);
    WriteError(g_text, size);
    WriteError("\n", 1);
}

}  // namespace zarvik::platform
