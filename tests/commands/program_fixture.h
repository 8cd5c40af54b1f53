#pragma once
// The command fixture with the real runner of batches and programs, an output list that
// keeps its lines, and batches polled every 20 ms.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command_fixture.h"
#include "commands/batch_files.h"
#include "support/child_processes.h"

namespace zarvik::test {

class ProgramFixture : public CommandFixture {
protected:
    std::vector<std::string> ListLines;

    void SetUp() override {
        CommandFixture::SetUp();
        auto& view = static_cast<ScriptedMainView&>(*app.Main).On;
        view.ShowOutputList = [this](const std::vector<std::string>& lines) {
            ListLines = lines;
            Host.ListVisible = true;
        };
        view.OutputListLines = [this] { return ListLines; };
        app.Opt.DOSDelay = 20;
        app.Opt.WINDelay = 20;
        app.Opt.Buttons.resize(3);
    }

    ExternalCommandsProvider& Runner() { return static_cast<ExternalCommandsProvider&>(*app.ExternalCommands); }

    std::string HostOf(const std::string& relative) const { return (Tmp.path() / relative).string(); }
    std::string Program(const std::string& relative) const { return TempPath + "\\" + relative; }

    static std::string Read(const std::string& hostPath) {
        std::ifstream in(hostPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The file a program started without waiting leaves, once it has written it.
    static bool AppearsSoon(const std::string& hostPath) { return WaitForFile(hostPath); }
    // A program's files go when it ends, which may be a moment after the program's wait.
    static bool GoneSoon(const std::string& hostPath) { return WaitForGone(hostPath); }
    // An executable script that appends each of its arguments as a line to `record`.
    std::string RecordingScript(const std::string& name, const std::string& record) const {
        const auto path =
            Tmp.write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + HostOf(record) + "'\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }
};

}  // namespace zarvik::test
