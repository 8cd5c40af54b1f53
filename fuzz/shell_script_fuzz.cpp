// libFuzzer target for the batch files of external commands: random button lines are
// expanded over random selected names, and the script that would run is checked three ways.
// (1) No byte of a name reaches the script's code: the same lines expanded over harmless
// names of the same shape give the same script but for the values assigned at its top.
// (2) A name never breaks the script: where `sh -n` accepts it with the harmless names, it
// accepts it with the hostile ones. (3) The assignments themselves, run for real in an empty
// directory, give back every value byte for byte and create nothing (no "PWNED" canary).
// The user's own lines are never run: a random line could do anything.
//
// Input: button lines separated by line feeds, then NUL, then names separated by NUL (host
// bytes; the first byte of the input also picks the button's flags).
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/wiring.h"
#include "commands/batch_files.h"
#include "commands/external_command.h"
#include "commands/placeholders.h"
#include "commands/shell_script.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/process.h"
#include "shared/button_def.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "ui/headless.h"

#include "fuzz_folder.h"
#include "fuzz_program.h"
#include "fuzz_reached.h"

namespace {

using namespace zarvik;

// Expands and keeps the list; nothing is run.
class KeepingRunner final : public ExternalCommandsProvider {
public:
    using ExternalCommandsProvider::ExternalCommandsProvider;
    void RunCommandBatch(int16_t, int16_t) override {}
};

// Answers every question of a line ("{a ...}") with a fixed text.
class AnsweringRequester final : public Requester {
public:
    void Show(App& app) override {
        app.RequestText = "answer";
        app.RequestResult = kRequestOk;
    }
    void ClearBoxes() override {}
};

struct Fuzz {
    App* app = nullptr;
    std::string root;  // host directory of drive C:
};

Fuzz& State() {
    static Fuzz fuzz = [] {
        Fuzz f;
        f.root = FuzzFolder();
        ::mkdir((f.root + "/left").c_str(), 0700);
        ::mkdir((f.root + "/right").c_str(), 0700);
        ::mkdir((f.root + "/run").c_str(), 0700);
        platform::SetDriveMap("C=" + f.root);
        f.app = &FuzzProgramState();
        f.app->ExternalCommands = std::make_unique<KeepingRunner>(*f.app);
        f.app->StandardRequester = new AnsweringRequester;
        f.app->Opt.Buttons.resize(2);
        f.app->Opt.TempDir = "C:\\run";
        f.app->Sides[0].CurrentPath = "C:\\left";
        f.app->Sides[1].CurrentPath = "C:\\right";
        return f;
    }();
    return fuzz;
}

// The marked list the interpreter builds for the lines over the names (program form).
std::vector<std::string> Expand(const std::vector<std::string>& lines, const std::vector<std::string>& names,
                                int32_t flags) {
    App& app = *State().app;
    SideState& s = app.Sides[0];
    s.DirEntries.clear();
    for (const std::string& n : names) {
        DirEntry e;
        e.Name = n;
        e.SetShortName(n);
        e.Selected = kTrue;
        e.SizeText() = "1";
        s.DirEntries.push_back(e);
    }
    s.LastEntry = static_cast<int32_t>(names.size()) - 1;
    s.SideEmpty = kFalse;
    ButtonDef& def = app.Opt.Buttons[1][0];
    def = {};
    for (size_t i = 0; i < lines.size() && i < kButtonLines; ++i) def.Lines[i] = lines[i];
    def.Flags = flags;
    def.Command = kExternalCommandCode;
    app.ExecBank = 0;
    app.ListArguments.clear();
    app.UserAbort = 0;
    ExecuteExternalCommand(app, 1);
    return app.ListArguments;
}

// A script cut into its head, the assignments of its values (each value as the single
// quotes give it) and the code after them.
struct Parts {
    std::string Head, Assignments, Code;
    std::vector<std::string> Values;
};

Parts Split(const std::string& script) {
    Parts p;
    const size_t start = script.find("\nzarvik_1=");
    if (start == std::string::npos) {
        p.Code = script;
        return p;
    }
    p.Head = script.substr(0, start + 1);
    size_t at = start + 1;
    while (script.compare(at, 7, "zarvik_") == 0) {
        const size_t equals = script.find('=', at);
        if (equals == std::string::npos || script.compare(equals + 1, 1, "'") != 0) break;
        std::string value;
        size_t i = equals + 2;
        for (; i < script.size(); ++i) {
            if (script[i] != '\'') {
                value += script[i];
            } else if (script.compare(i, 4, "'\\''") == 0) {
                value += '\'';
                i += 3;
            } else {
                break;
            }
        }
        if (i + 1 >= script.size() || script[i + 1] != '\n') std::abort();  // an assignment that does not end
        p.Values.push_back(value);
        at = i + 2;
    }
    p.Assignments = script.substr(start + 1, at - start - 1);
    p.Code = script.substr(at);
    return p;
}

bool ParsesWith(const std::string& script, const std::string& path) {
    std::ofstream(path, std::ios::binary) << script;
    const auto out = platform::RunAndCapture({"/bin/sh", "-c", "/bin/sh -n \"$1\" 2>/dev/null && echo ok", "sh", path});
    return out && *out == "ok\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Do all files, quote names, pause and the 8.3 flag; never recursive, never waiting.
    const int32_t flags = (data[0] & 1 ? kButtonDoAllFiles : 0) | (data[0] & 2 ? kButtonQuoteNames : 0) |
                          (data[0] & 4 ? kButtonPause : 0) | (data[0] & 8 ? kButtonShortNames : 0);
    const size_t end = input.find('\0');
    if (end == std::string::npos) return 0;
    std::vector<std::string> lines;
    for (size_t at = 0; at <= end && lines.size() < 8;) {
        const size_t nl = std::min(input.find('\n', at), end);
        std::string line = input.substr(at, nl - at);
        at = nl + 1;
        // Requester lines open requester files: another reader, with a fuzz target of its own.
        if (line.starts_with("*??*") || StartsWithNoCase(line, "*!REQUESTER")) line.clear();
        lines.push_back(line);
    }
    std::vector<std::string> hostile, harmless;
    std::set<std::string> seen;
    for (size_t at = end + 1; at < input.size() && hostile.size() < 8;) {
        const size_t next = std::min(input.find('\0', at), input.size());
        const std::string host = input.substr(at, next - at);
        at = next + 1;
        if (host.empty() || host == "." || host == ".." || host.find('/') != std::string::npos) continue;
        const std::string shown = platform::HostNameToProgram(host);
        if (!seen.insert(shown).second) continue;
        std::string plain = shown;
        for (char& c : plain)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = 'x';
        hostile.push_back(shown);
        harmless.push_back(plain);
    }
    if (hostile.empty()) return 0;

    const std::string run = State().root + "/run";
    const std::string a = BatchScriptOf(Expand(lines, harmless, flags));
    const std::string b = BatchScriptOf(Expand(lines, hostile, flags));
    const Parts pa = Split(a);
    const Parts pb = Split(b);
    // (1) Harmless names that fold together, or a modifier that finds an extension in one
    // and none in the other, change what is assigned; otherwise the code is the same.
    if (pa.Values.size() == pb.Values.size() && (pa.Head != pb.Head || pa.Code != pb.Code)) std::abort();
    // (2)
    if (ParsesWith(a, run + "/a.sh") && !ParsesWith(b, run + "/b.sh")) std::abort();
    // (3) The shell reads each value as its quotes give it, and runs nothing of it.
    std::string check = "cd '" + run + "' || exit 1\n" + pb.Assignments;
    std::string expected;
    for (size_t i = 0; i < pb.Values.size(); ++i) {
        check += "printf '<%s>' \"$zarvik_" + std::to_string(i + 1) + "\"\n";
        expected += "<" + pb.Values[i] + ">";
    }
    ::unlink((run + "/PWNED").c_str());
    std::ofstream(run + "/values.sh", std::ios::binary) << check;
    const auto printed = platform::RunAndCapture({"/bin/sh", run + "/values.sh"});
    if (!printed || *printed != expected) std::abort();
    struct stat st;
    if (::lstat((run + "/PWNED").c_str(), &st) == 0) std::abort();
    FuzzReached(pb.Values.size());
    return 0;
}
