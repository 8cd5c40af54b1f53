#include "mainwindow/self_replace.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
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
    const auto temp = platform::ToHostPath(app.Opt.TempDir);
    if (!newDir || !oldDir || !temp) return;
    job.NewDir = *newDir;
    job.ProgramDir = *oldDir;

    std::string script;
    for (int n = 0;; ++n) {
        script = HostJoin(*temp, "ZRV" + std::to_string(n) + ".bat");
        std::error_code ec;
        if (!std::filesystem::exists(script, ec)) break;
    }
    // A script that could not be written whole must not run: the program stays as it is.
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << SelfReplaceScript(job);
        out.close();
        if (!out) {
            const int err = errno;
            MessageBox(app, JoinPath(app.Opt.TempDir, script.substr(script.rfind('/') + 1)) + "\r" + std::strerror(err),
                       ui::mb::Critical);
            std::error_code ec;
            std::filesystem::remove(script, ec);
            return;
        }
    }
    if (!platform::StartDetached({"/bin/sh", script})) return;

    QuitWithoutAsking(app.Opt);
    if (app.MainWindow != nullptr) app.MainWindow->UnloadForm(ui::UnloadMode::FormControlMenu);
}

}  // namespace zarvik
