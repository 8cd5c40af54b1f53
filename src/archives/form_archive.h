#pragma once
// The archive requester: tests, lists, extracts and adds to archives selected in the active
// window by writing the archiver programs' command lines into a batch.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archives/archiver_lines.h"
#include "shared/batch_end.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

// One selected row of the active window: its name, and "DIR" or its extension (after type
// resolution, the archive type it runs with).
struct ArchiveJob {
    std::string Source;
    std::string Target;
};

// What an add handed to its packer, for the caller that reads the archive back.
struct ArchiveAdd {
    std::string SourceDir;  // the folder the jobs are rows of
    std::vector<ArchiveJob> Jobs;
    bool Deep = false;      // a folder goes in with everything below it
    std::string Packer;     // the program's name, for what is said of its end
    BatchEnd End;           // how the packer's batch ended, where it was followed to its end
};

class FormArchive : public ui::Form {
public:
    FormArchive(App& app, ui::WindowSystem& ws);

    ui::ControlArray<ui::CheckBox> CheckArchive{*this, "CheckArchive", 9};
    ui::TextBox TextVolumeSize{*this, "TextVolumeSize"};
    ui::TextBox TextAH{*this, "TextAH"};
    ui::CheckBox CheckKey{*this, "CheckKey"};
    ui::CheckBox CheckWait{*this, "CheckWait"};
    ui::CheckBox CheckForce{*this, "CheckForce"};
    ui::CheckBox CheckAuto{*this, "CheckAuto"};
    ui::CommandButton CommandAHExtract{*this, "CommandAHExtract"};
    ui::CommandButton CommandAHTest{*this, "CommandAHTest"};
    ui::CommandButton CommandAHView{*this, "CommandAHView"};
    ui::CommandButton CommandAHDiz{*this, "CommandAHDiz"};
    ui::CommandButton CommandAHAdd{*this, "CommandAHAdd"};
    ui::ComboBox ComboArchiver{*this, "ComboArchiver"};
    ui::CommandButton CommandAHCancel{*this, "CommandAHCancel"};

    std::vector<ArchiveJob> Jobs;
    // Set by the copy into an archive shown on the other side: Activate adds at once.
    bool ArchiveAddMode = false;
    // Set when an add has run its packer; whoever reads the outcome clears it first.
    std::optional<ArchiveAdd> LastAdd;

    // Test (0), View (1) or Extract (2) of every job.
    void RunArchiveAction(int16_t action);
    // Settles the archive type of job `index` in its Target; may tick "Multiple Volumes".
    void ResolveArchiveType(size_t index);
    // Adds the jobs to an archive (the Add button, add mode and the preset action).
    void AddToArchive();
    // Extracts and shows the first job's file_id.diz.
    void ViewDescription();
    // Colours the boxes that mean something for the archiver chosen in the list.
    void MarkArchiveOptions(const std::array<bool, 8>& meaningful);
    // The boxes, the volume size and the free options text as the switch builders read them.
    ArchiveOptionBoxes Boxes() const;
    // The archiver chosen in the list ("ARJ" ... "7Z").
    std::string ChosenArchiver() const;

private:
    void Loaded();
    void Activated();
    void ArchiverChosen();
    // A new batch with "echo off"; "" when none could be made.
    std::string StartBatch(std::vector<std::string>& lines);
    // `followed`: the batch is awaited to its end, which is returned.
    BatchEnd RunBatch(const std::string& batch, std::vector<std::string>& lines, bool hasWork, int16_t style,
                      bool followed = false);
    App& app_;
    bool loading_ = false;
    bool adding_ = false;
};

// The requester for the active window's selection (made on first use, kept afterwards);
// the answer is left in `RequestText`.
void InvokeArchiveRequester(App& app, FormArchive& form, bool addMode);

}  // namespace zarvik
