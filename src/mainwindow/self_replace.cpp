#include "mainwindow/self_replace.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/last_words.h"
#include "platform/program_file.h"
#include "platform/process.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr const char* kCompanionFile = "zarvik.dll";
// How many script names are tried before the program gives up.
constexpr int kMaxScriptNames = 1000;

std::string HostJoin(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string WithoutTrailingBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

std::string SelfReplaceScript(const SelfReplaceJob& job) {
    std::vector<std::string> names = {job.ExeName};
    if (job.WithCompanion) names.emplace_back(kCompanionFile);
    std::string s = "#!/bin/sh\nset -e\n";
    // However the run ends, no half copy stays beside the program and the script goes too;
    // after a replacement the ".new" names are gone already.
    s += "cleanup() { rm -f --";
    for (const std::string& n : names) s += " " + platform::ShellQuote(HostJoin(job.ProgramDir, n + ".new"));
    s += " \"$0\"; }\ntrap cleanup EXIT\n";
    s += "while kill -0 " + std::to_string(job.WaitForPid) + " 2>/dev/null; do sleep 1; done\n";
    s += "cd " + platform::ShellQuote(job.ProgramDir) + "\n";
    for (const std::string& n : names)
        s += "cp " + platform::ShellQuote(HostJoin(job.NewDir, n)) + " " + platform::ShellQuote(n + ".new") + "\n";
    for (const std::string& n : names) s += "mv -f " + platform::ShellQuote(n + ".new") + " " + platform::ShellQuote(n) + "\n";
    return s;
}

void CopyMainExe(App& app) {
    const std::string active = app.Sides[static_cast<size_t>(app.ActiveSide)].CurrentPath;
    const std::string programDir = platform::ProgramDirectory();
    const std::string exe = platform::ExecutableName();
    if (active.starts_with("\\\\") || programDir.starts_with("\\\\")) return;
    if (UpperCase(WithoutTrailingBackslash(app.ExternalCommands->ShortPath(active))) ==
        UpperCase(WithoutTrailingBackslash(app.ExternalCommands->ShortPath(programDir))))
        return;
    if (!IsSet(FileExists(app, JoinPath(active, exe)))) return;

    if (MessageBox(app, app.Language.Text(462), ui::mb::YesNo) != ui::mb::Yes) return;
    SelfReplaceJob job;
    job.ExeName = exe;
    job.WithCompanion = IsSet(FileExists(app, JoinPath(active, kCompanionFile))) &&
                        MessageBox(app, app.Language.Text(465), ui::mb::YesNo) == ui::mb::Yes;
    job.WaitForPid = platform::CurrentProcessId();
    const auto newDir = platform::ToHostPath(active);
    const auto oldDir = platform::ToHostPath(programDir);
    if (!newDir || !oldDir) return;
    job.NewDir = *newDir;
    job.ProgramDir = *oldDir;

    // The script is a new file of the program's own: a name that is taken, also by a link
    // planted there, is passed over rather than written through.
    std::string script;
    platform::File out;
    for (int n = 0; !out.IsOpen() && n < kMaxScriptNames; ++n) {
        script = JoinPath(app.Opt.TempDir, "ZRV" + std::to_string(n) + ".bat");
        if (out.Open(script, platform::File::Mode::CreateNew, platform::File::Links::Refuse)) break;
        if (!platform::IsSymbolicLink(script) && !platform::GetFileInfo(script)) break;
    }
    // A script that could not be written whole must not run: the program stays as it is.
    const std::string text = SelfReplaceScript(job);
    const bool written =
        out.IsOpen() && out.Write(text.data(), text.size()) == static_cast<int64_t>(text.size());
    const int err = errno;
    const bool created = out.IsOpen();
    out.Close();
    const auto hostScript = platform::ToHostPath(script);
    if (!written || !hostScript) {
        MessageBox(app, script + "\r" + std::strerror(err), ui::mb::Critical);
        if (created) platform::DeleteFile(script);
        return;
    }
    if (!platform::StartDetached({"/bin/sh", *hostScript})) return;

    platform::SayWhyItEnds("ends to replace its program file: " + *hostScript + " puts the one in " + job.NewDir +
                           " in its place and starts it");
    QuitWithoutAsking(app.Opt);
    if (app.MainWindow != nullptr) app.MainWindow->UnloadForm(ui::UnloadMode::FormControlMenu);
}

}  // namespace zarvik
