#pragma once
// Real operations on real files: the progress window with the program's own routines, a
// running list made from (source, target) pairs below S: and D:, and the bytes read back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fileops/form_copy.h"
#include "fileops/start_operation.h"
#include "progress_fixture.h"

namespace zarvik::test {

// Text of a given length that differs from block to block.
inline std::string Pattern(size_t n, char seed = 'a') {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 13) % 26);
    return s;
}

// The bytes of a file; empty for one that is not there.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry below a folder with what it holds: a file's bytes, a link's target, "/" for a
// folder, "|" for a named pipe. Links are not followed.
inline std::map<std::string, std::string> Holding(const std::filesystem::path& top) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> held;
    if (!fs::is_directory(fs::symlink_status(top))) return held;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(top).string();
        if (it->is_symlink()) {
            held[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            held[name] = "/";
        } else if (it->is_fifo()) {
            held[name] = "|";
        } else {
            held[name] = FileText(it->path());
        }
    }
    return held;
}

// Counts the events a command lets run, from its hooks, and runs `At` at the one numbered
// `SwapAt` (from 1; 0 never).
struct EventCounter {
    int Count = 0;
    int SwapAt = 0;
    std::function<void()> At;
    void operator()() {
        if (++Count == SwapAt && At) At();
    }
};

class OperationTest : public ProgressTest {
protected:
    struct Job {
        std::string Source;  // below S:, "" for none
        std::string Target;  // below D:
        double Size = 0;     // -1 for a directory
        int16_t TopLevel = kTrue;
        int16_t Found = 0;   // what the list saw there (kFound...), 0 not known
    };

    static std::vector<CopyListEntry> Entries(const std::vector<Job>& jobs) {
        std::vector<CopyListEntry> entries;
        for (const Job& j : jobs) {
            CopyListEntry e;
            e.Source = "S:\\" + j.Source;
            e.Target = "D:\\" + j.Target;
            e.Size = j.Size;
            e.TopLevel = j.TopLevel;
            e.Found = j.Found;
            entries.push_back(e);
        }
        return entries;
    }
    std::shared_ptr<FileOperation> RunJobs(const std::string& name, const std::vector<Job>& jobs) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = name;
        op->RunningCopyList = Entries(jobs);
        return RunOperation(op);
    }
    // The same handed over as a command's handler does: what comes back to it.
    OperationOutcome RunJobsForOutcome(const std::string& name, const std::vector<Job>& jobs) {
        return RunFileOperation(app, window, NewOperation(app, name, Entries(jobs)));
    }
    // Runs the operation over its entries as the starters hand it over.
    std::shared_ptr<FileOperation> RunOperation(std::shared_ptr<FileOperation> op) {
        op->RunningCopyListLast = static_cast<int32_t>(op->RunningCopyList.size()) - 1;
        op->RunningCopyList.resize(op->RunningCopyList.size() + 5);
        op->CopyTotalBytes = 1;
        app.RunningOperation = op;
        window.Show(op);
        app.RunningOperation.reset();
        app.CopyRunning = kFalse;
        return op;
    }
    static Job File(const std::string& name) { return {name, name, 0, kTrue}; }

    std::vector<int16_t> States(const FileOperation& op) const {
        std::vector<int16_t> states;
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) states.push_back(op.RunningCopyList[static_cast<size_t>(i)].State);
        return states;
    }
    std::string Read(const std::string& relative) const { return FileText(tree.path() / relative); }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(tree.path() / relative));
    }
};

// The commands as the user gives them: real files, the real progress window with the
// program's routines, and the lines the output list is given.
class CommandTest : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        ws.OnModal("FormCopy", [](ui::Form&) {});
        progress = &UseProgressWindow();
        view->On.ShowOutputList = [this](const std::vector<std::string>& lines) { listed = lines; };
    }
    // Files to compare with the other side: equal, different, missing there, and a directory
    // holding an equal and a different one.
    void WriteFilesToCompare() {
        tree.write("src/same", "equal");
        tree.write("dst/same", "equal");
        tree.write("src/other", "mine");
        tree.write("dst/other", "your");
        tree.write("src/alone", "only here");
        tree.mkdir("src/dir");
        tree.mkdir("dst/dir");
        tree.write("src/dir/x", "x");
        tree.write("dst/dir/x", "x");
        tree.write("src/dir/y", "y");
        tree.write("dst/dir/y", "why");
    }
    std::string Read(const std::string& relative) const { return FileText(tree.path() / relative); }
    // The result lines without the statistics line before them, sorted.
    std::vector<std::string> Results() const {
        std::vector<std::string> lines = listed;
        if (!lines.empty()) lines.erase(lines.begin());
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    CopyFormWindow* progress = nullptr;
    std::vector<std::string> listed;
};

}  // namespace zarvik::test
