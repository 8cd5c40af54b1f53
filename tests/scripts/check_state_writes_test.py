#!/usr/bin/env python3
"""The state-ownership check on a small program of its own: one file per way of writing (or of
only reading) state, each line the check must name marked `// <- owner`.

The check runs as the test command runs it, from the scripts/ folder beside src/ of the tree it
reads, here a temporary one. Usage: check_state_writes_test.py [script] (default: the
repository's scripts/check_state_writes.py)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "check_state_writes.py"))

HEADERS = {
    "app/app.h": """
#pragma once
#include <memory>
#include <string>
#include "dirwindows/dirwindows_state.h"
#include "fileops/fileops_state.h"
#include "shared/main_view.h"
#include "shared/shared_state.h"
namespace zarvik {
struct App : SharedState, DirWindowsState, FileOpsState {
    std::string CommandLine;
    std::unique_ptr<MainView> Main;
};
}  // namespace zarvik
""",
    "dirwindows/dirwindows_state.h": """
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "dirwindows/path_list.h"
namespace zarvik {
// A listing row keeps what few rows hold behind one pointer, reached through methods.
struct RowExtras {
    std::string SizeText;
    std::string Line;
    std::string ShortName;
    uint64_t TreeMarks = 0;
};
class RowExtrasHolder {
public:
    RowExtrasHolder() = default;
    RowExtrasHolder(const RowExtrasHolder& other) : held_(other.held_ ? std::make_unique<RowExtras>(*other.held_) : nullptr) {}
    RowExtrasHolder& operator=(const RowExtrasHolder& other) {
        held_ = other.held_ ? std::make_unique<RowExtras>(*other.held_) : nullptr;
        return *this;
    }
    const RowExtras* Get() const { return held_.get(); }
    RowExtras& Make() {
        if (!held_) held_ = std::make_unique<RowExtras>();
        return *held_;
    }
private:
    std::unique_ptr<RowExtras> held_;
};
template <bool Changeable>
class RowText {
    using Holder = std::conditional_t<Changeable, RowExtrasHolder, const RowExtrasHolder>;
public:
    RowText(Holder& holder, std::string RowExtras::*text) : holder_(holder), text_(text) {}
    bool empty() const { return holder_.Get() == nullptr || (holder_.Get()->*text_).empty(); }
    std::string& Edit()
        requires Changeable
    {
        return holder_.Make().*text_;
    }
    RowText& operator=(std::string text)
        requires Changeable
    {
        Edit() = std::move(text);
        return *this;
    }
private:
    Holder& holder_;
    std::string RowExtras::*text_;
};
struct DirEntry {
    std::string Name;
    double Size = 0;
    int16_t Selected = 0;
    RowText<true> SizeText() { return {extras_, &RowExtras::SizeText}; }
    RowText<false> SizeText() const { return {extras_, &RowExtras::SizeText}; }
    RowText<true> Line() { return {extras_, &RowExtras::Line}; }
    RowText<false> Line() const { return {extras_, &RowExtras::Line}; }
    uint64_t TreeMarks() const { return extras_.Get() != nullptr ? extras_.Get()->TreeMarks : 0; }
    void SetTreeMarks(uint64_t marks) { extras_.Make().TreeMarks = marks; }
    std::string_view ShortName() const { return extras_.Get() != nullptr ? extras_.Get()->ShortName : ""; }
    void SetShortName(std::string_view name) { extras_.Make().ShortName = name; }
    void ClearShortName() { SetShortName({}); }
    void Rename(std::string_view name) { Name = name; }
private:
    RowExtrasHolder extras_;
};
struct SideState {
    std::string CurrentPath;
    std::vector<DirEntry> DirEntries;
    PathList History;
};
struct DirBuffer {
    std::vector<DirEntry> Entries;
    std::string Path;
};
struct DirWindowsState {
    int16_t ActiveSide = 0;
    std::array<SideState, 2> Sides;
    std::vector<DirEntry> ReadBuffer;
    std::vector<DirBuffer> DirBuffers;
    std::deque<std::string> RecentPaths;
    std::map<std::string, int32_t> VisitCounts;
};
}  // namespace zarvik
""",
    "dirwindows/path_list.h": """
#pragma once
#include <string>
#include <vector>
namespace zarvik {
struct PathList {
    std::vector<std::string> Paths;
    void Add(const std::string& path);
};
}  // namespace zarvik
""",
    "dirwindows/listing.h": """
#pragma once
#include <vector>
#include "dirwindows/dirwindows_state.h"
namespace zarvik {
void ClearListing(std::vector<DirEntry>& rows);
}  // namespace zarvik
""",
    "fileops/fileops_state.h": """
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
namespace zarvik {
struct CopyListEntry {
    std::string Source;
    std::string Target;
};
struct FileOperation {
    std::string CopyCommand;
    int16_t CancelAll = 0;
    int32_t ErrorCount = 0;
};
struct FileOpsState {
    std::string CopyCommand;
    int32_t ErrorCount = 0;
    std::vector<CopyListEntry> CopyList;
    std::shared_ptr<FileOperation> RunningOperation;
};
}  // namespace zarvik
""",
    "shared/shared_state.h": """
#pragma once
#include <cstdint>
#include <string>
namespace zarvik {
struct SharedState {
    int16_t CancelAll = 0;
    std::string RequestText;
};
}  // namespace zarvik
""",
    "shared/main_view.h": """
#pragma once
namespace zarvik {
class MainView {
public:
    virtual ~MainView() = default;
    virtual void RedrawSide(int side) = 0;
};
}  // namespace zarvik
""",
}

PRELUDE = """#include <algorithm>
#include <cstring>
#include <iterator>
#include <ranges>
#include <string>
#include <utility>
#include <vector>
#include "app/app.h"
#include "dirwindows/listing.h"
namespace zarvik {
void Show(const std::string& text);
"""

# (name, folder of the writing file, code). A line the check must name ends in `// <- owner`.
CASES = [
    # ---- writes
    ("pointer_member", "commands", """
void F(App& app) {
    auto* side = &app.Sides[0];
    side->CurrentPath = "x";  // <- dirwindows
}"""),
    ("pointer_whole", "commands", """
void F(App& app) {
    int16_t* active = &app.ActiveSide;
    *active = 1;  // <- dirwindows
}"""),
    ("reference_whole", "commands", """
void F(App& app) {
    int16_t& active = app.ActiveSide;
    active = 1;  // <- dirwindows
}"""),
    ("non_const_reference_parameter", "commands", """
void Grow(std::vector<DirEntry>& rows) { rows.resize(3); }
void Fill(std::vector<DirEntry>& rows) { Grow(rows); }
void F(App& app) {
    Fill(app.ReadBuffer);  // <- dirwindows
}"""),
    ("helper_changes_records_of_what_it_is_handed", "commands", """
void Mark(std::vector<DirEntry>& rows) { rows[0].Selected = -1; }
void F(App& app) {
    std::vector<DirEntry> mine(1);
    Mark(mine);
    Mark(app.ReadBuffer);  // <- dirwindows
}"""),
    ("std_swap", "commands", """
void F(App& app, std::string& path) {
    std::swap(app.Sides[0].CurrentPath, path);  // <- dirwindows
}"""),
    ("std_exchange", "commands", """
int16_t F(App& app) {
    return std::exchange(app.ActiveSide, int16_t{1});  // <- dirwindows
}"""),
    ("std_fill", "commands", """
void F(App& app) {
    std::fill(app.ReadBuffer.begin(), app.ReadBuffer.end(), DirEntry{});  // <- dirwindows
}"""),
    ("std_copy_output", "commands", """
void F(App& app, const std::vector<DirEntry>& rows) {
    std::copy(rows.begin(), rows.end(), app.ReadBuffer.begin());  // <- dirwindows
}"""),
    ("memset", "commands", """
void F(App& app) {
    std::memset(&app.ActiveSide, 0, sizeof app.ActiveSide);  // <- dirwindows
}"""),
    ("std_ranges_sort", "commands", """
void F(App& app) {
    std::ranges::sort(app.ReadBuffer, {}, &DirEntry::Name);  // <- dirwindows
}"""),
    ("std_move_out", "commands", """
std::vector<DirEntry> F(App& app) {
    return std::move(app.ReadBuffer);  // <- dirwindows
}"""),
    ("structured_binding", "commands", """
void F(App& app) {
    auto& [entries, path] = app.DirBuffers[0];
    path = "x";  // <- dirwindows
}"""),
    ("range_for_reference", "commands", """
void F(App& app) {
    for (auto& row : app.ReadBuffer) row.Selected = 0;  // <- dirwindows
    for (auto& side : app.Sides) side.CurrentPath.clear();  // <- dirwindows
}"""),
    ("iterator_from_algorithm", "commands", """
void F(App& app) {
    auto row = std::find_if(app.ReadBuffer.begin(), app.ReadBuffer.end(),
                            [](const DirEntry& e) { return e.Size > 0; });
    row->Selected = -1;  // <- dirwindows
}"""),
    ("append", "commands", """
void F(App& app) {
    app.Sides[0].CurrentPath.append("x");  // <- dirwindows
}"""),
    ("push_front", "commands", """
void F(App& app) {
    app.RecentPaths.push_front("x");  // <- dirwindows
}"""),
    ("replace", "commands", """
void F(App& app) {
    app.Sides[1].CurrentPath.replace(0, 1, "y");  // <- dirwindows
}"""),
    ("map_subscript_inserts", "commands", """
bool F(App& app, const std::string& path) {
    return app.VisitCounts[path] > 0;  // <- dirwindows
}"""),
    ("whole_record_assigned", "commands", """
void F(App& app) {
    app.DirBuffers.back() = DirBuffer{};  // <- dirwindows
}"""),
    ("chain_after_back", "commands", """
void F(App& app) {
    app.Sides[0].DirEntries.back().Name = "x";  // <- dirwindows
}"""),
    ("chain_after_at", "commands", """
void F(App& app, size_t i) {
    app.Sides[0].DirEntries.at(i).Selected = -1;  // <- dirwindows
}"""),
    ("chain_after_accessor", "commands", """
SideState& Active(App& app) { return app.Sides[static_cast<size_t>(app.ActiveSide)]; }
void F(App& app) {
    Active(app).DirEntries.back().Name = "x";  // <- dirwindows
}"""),
    ("function_returning_a_reference", "commands", """
std::string& PathOf(App& app, int side) { return app.Sides[static_cast<size_t>(side)].CurrentPath; }
void F(App& app) {
    PathOf(app, 1) = "x";  // <- dirwindows
}"""),
    ("a_rows_own_methods", "mainwindow", """
void F(App& app) {
    DirEntry& row = app.Sides[0].DirEntries[0];
    row.Name = "x";  // <- dirwindows
    row.Selected = -1;  // <- dirwindows
    row.Rename("y");  // <- dirwindows
    row.SetShortName("Y");  // <- dirwindows
    row.ClearShortName();  // <- dirwindows
    row.SetTreeMarks(3);  // <- dirwindows
    row.SizeText() = "12";  // <- dirwindows
    row.Line().Edit() = "line";  // <- dirwindows
    app.Sides[1].DirEntries.back().Rename("z");  // <- dirwindows
}"""),
    ("field_of_the_running_operation", "shared", """
void F(App& app) {
    app.RunningOperation->CancelAll = -1;  // <- fileops
    app.CancelAll = -1;
}"""),
    # ---- reads, and writes that are no one else's
    ("name_reused_after_a_state_reference", "commands", """
void F(App& app) {
    SideState& s = app.Sides[0];
    Show(s.CurrentPath);
}
void G() {
    std::pair<int, int> s;
    s.first = 1;
}"""),
    ("reference_to_a_local_record_of_a_state_type", "commands", """
void F() {
    std::vector<CopyListEntry> list(1);
    CopyListEntry& first = list[0];
    first.Source = "x";
}"""),
    ("a_variable_called_app_that_is_no_app", "commands", """
struct Launch {
    std::string CommandLine;
};
void F(Launch& app) {
    app.CommandLine = "x";
}"""),
    ("reads", "commands", """
void F(App& app) {
    const size_t side = static_cast<size_t>(app.ActiveSide);
    Show(app.Sides[side].CurrentPath);
    Show(app.Sides[side].DirEntries.back().Name);
    auto first = app.ReadBuffer.begin();
    Show(first->Name);
    for (const DirEntry& row : app.ReadBuffer) Show(row.Name);
    std::vector<DirEntry> rows;
    rows.emplace_back(app.ReadBuffer.front());
    Show(std::ranges::find(app.RecentPaths, "x")->c_str());
}"""),
    ("a_rows_methods_read_or_on_a_row_of_ones_own", "mainwindow", """
void F(App& app) {
    DirEntry& row = app.Sides[0].DirEntries[0];
    Show(std::string(row.ShortName()));
    if (!row.SizeText().empty() && row.TreeMarks() == 0) Show(row.Name);
    const DirEntry& kept = app.Sides[1].DirEntries[0];
    Show(kept.Line().empty() ? "" : "x");
    DirEntry mine;
    mine.Rename("z");
    mine.SizeText() = "1";
    mine.Line().Edit() = "line";
}"""),
    ("the_owner_renames_a_row", "dirwindows", """
void F(App& app) {
    app.Sides[0].DirEntries[0].Rename("y");
    app.Sides[0].DirEntries[0].SizeText() = "1";
}"""),
    ("const_reference", "commands", """
void F(App& app) {
    const SideState& side = app.Sides[0];
    Show(side.CurrentPath);
}"""),
    ("copy_changed", "commands", """
void F(App& app) {
    SideState copy = app.Sides[0];
    copy.CurrentPath = "x";
    Show(copy.CurrentPath);
}"""),
    ("what_a_pointer_in_state_points_at", "commands", """
void F(App& app) {
    app.Main->RedrawSide(0);
}"""),
    ("the_owner_writes", "fileops", """
void F(App& app) {
    app.RunningOperation->CancelAll = -1;
    FileOperation& op = *app.RunningOperation;
    op.ErrorCount++;
    app.CancelAll = -1;  // <- shared
}"""),
    ("the_owners_function", "commands", """
void F(App& app) {
    ClearListing(app.ReadBuffer);
}"""),
    ("helpers_that_do_not_write_themselves", "commands", """
void Empty(std::vector<DirEntry>& rows) { ClearListing(rows); }
size_t Count(std::vector<DirEntry>& rows) { return rows.size(); }
void F(App& app) {
    Empty(app.ReadBuffer);
    Show(std::to_string(Count(app.ReadBuffer)));
}"""),
    ("the_owners_member_function", "commands", """
void F(App& app) {
    app.Sides[0].History.Add("x");
}"""),
]

FINDING = re.compile(r"^src/(?P<file>[^:]+):(?P<line>\d+): writes .*, owned by (?P<owner>\w+)/$")


def make_tree(root: str, script: str) -> None:
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(script, os.path.join(root, "scripts", "check_state_writes.py"))
    open(os.path.join(root, "scripts", "state_writes_allowed.txt"), "w").close()
    files = {path: text.lstrip("\n") for path, text in HEADERS.items()}
    for name, folder, code in CASES:
        files[f"{folder}/{name}.cpp"] = PRELUDE + code.lstrip("\n") + "\n}  // namespace zarvik\n"
    for path, text in files.items():
        full = os.path.join(root, "src", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def expected(root: str, path: str) -> set:
    with open(os.path.join(root, "src", path), encoding="utf-8") as f:
        return {(number, m.group(1)) for number, line in enumerate(f, 1)
                if (m := re.search(r"// <- (\w+)", line))}


def main() -> int:
    script = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else SCRIPT
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, script)
        env = dict(os.environ, ZARVIK_BUILD_DIR=os.path.join(root, "build"),
                   XDG_CACHE_HOME=os.path.join(root, "cache"))
        run = subprocess.run([sys.executable, os.path.join(root, "scripts", "check_state_writes.py")],
                             cwd=root, env=env, capture_output=True, text=True)
        found = {}
        for line in run.stdout.splitlines():
            m = FINDING.match(line)
            if m:
                found.setdefault(m.group("file"), set()).add((int(m.group("line")), m.group("owner")))
        failed = 0
        for name, folder, _ in CASES:
            path = f"{folder}/{name}.cpp"
            want, got = expected(root, path), found.get(path, set())
            if got != want:
                failed += 1
                print(f"FAILED {name}: expected {sorted(want)}, found {sorted(got)}")
        # The tree has writes to name, so the check fails as it should; a case the compiler
        # cannot read tests nothing.
        if failed or run.returncode != 1 or "not read in full" in run.stdout:
            print("--- output of the check:\n" + run.stdout + run.stderr)
            return 1
    print("state-ownership check: every case as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
