#pragma once
// The command fixture with the real runner of batches and programs, an output list that
// keeps its lines, and batches polled every 20 ms.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "command_fixture.h"
#include "commands/batch_files.h"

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
    // A program started without waiting has a few seconds to leave its file.
    static bool AppearsSoon(const std::string& hostPath) {
        for (int i = 0; i < 500 && !std::filesystem::exists(hostPath); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(hostPath);
    }
    // A program's files go when it ends, which may be a moment after the program's wait.
    static bool GoneSoon(const std::string& hostPath) {
        for (int i = 0; i < 500 && std::filesystem::exists(std::filesystem::symlink_status(hostPath)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !std::filesystem::exists(std::filesystem::symlink_status(hostPath));
    }
    // An executable script that appends each of its arguments as a line to `record`.
    std::string RecordingScript(const std::string& name, const std::string& record) const {
        const auto path =
            Tmp.write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + HostOf(record) + "'\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }
};

}  // namespace zarvik::test
