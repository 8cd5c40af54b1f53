#pragma once
// "*!ExtractReplace", the byte-block editor: a block of bytes inside one file, placed by its
// start, length and end and shown in two hexadecimal dumps, is extracted into a second file,
// overwritten from the second file or filled with one byte value. The window only reads the
// file; every change is a job of the progress window, asked for first.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/controls.h"

namespace zarvik {

struct App;
class CommandRegistry;

// Start, length and end of the block in bytes; the end is the position after its last byte.
using BlockPos = std::array<int64_t, 3>;
inline constexpr int kBlockStart = 1;
inline constexpr int kBlockLength = 2;
inline constexpr int kBlockEnd = 3;

// Restores 0 <= start <= end <= fileSize and length = end - start after the position
// `which` (kBlockStart, kBlockLength, kBlockEnd) changed.
void ClampBlock(BlockPos& block, int which, int64_t fileSize);

// Six dump lines of eight cells from `bytes`, the file's bytes from `position` on (fewer at
// its end): `blanks` empty cells first, then one cell per byte.
std::array<std::string, 6> DumpLines(std::string_view bytes, int64_t position, int blanks);

// The argument "start length name": up to two numbers before the name, each optional. The
// numbers end at the first word that is not a number, so a name may hold blanks.
struct ExtractArgument {
    int64_t Start = 0;
    int64_t Length = -1;  // to the end of the file
    std::string Name;
};
ExtractArgument ParseExtractArgument(std::string_view argument);

// The editor's window.
class FormInsEx : public ui::Form {
public:
    // `name`: the file of the active side as the directory window shows it; `dialogDir`:
    // where the choice of the second file starts.
    FormInsEx(App& app, ui::WindowSystem& ws, std::string name, std::string dialogDir);

    ui::ControlArray<ui::OptionButton> OptionRE{*this, "OptionRE", 3};
    ui::ControlArray<ui::TextBox> TextInsEx{*this, "TextInsEx", 6};
    ui::ControlArray<ui::Label> LabelInsEx{*this, "LabelInsEx", 6};
    ui::ControlArray<ui::CommandButton> CommandScroll{*this, "CommandScroll", 7};
    ui::Label LabelMainFile{*this, "LabelMainFile"};
    ui::ControlArray<ui::Label> LabelData{*this, "LabelData", 1};
    ui::LineControl Line1{*this, "Line1"};
    ui::LineControl Line2{*this, "Line2"};
    ui::CommandButton CommandSourceDest{*this, "CommandSourceDest"};
    ui::TextBox TextSourceDest{*this, "TextSourceDest"};
    ui::CheckBox CheckSDLength{*this, "CheckSDLength"};
    ui::TextBox TextSDLength{*this, "TextSDLength"};
    ui::CommandButton CommandInsert{*this, "CommandInsert"};
    ui::CommandButton CommandExtract{*this, "CommandExtract"};
    ui::CommandButton CommandFill{*this, "CommandFill"};
    ui::CommandButton CommandExit{*this, "CommandExit"};

    std::string MainFile;
    double MainFileSize = 0;
    BlockPos Block{};

private:
    void Loaded();
    void Activated();
    void ShowDump(int64_t position, int blanks, int firstLine);
    void ShowBlockValues();
    void Step(int button);
    void BoxEnter(int box);
    void CountEnter();
    void ChooseSecondFile();
    void ReadSecondFileSize();
    void StartBlockJob(const std::string& source, const std::string& target, std::string_view operation);
    void FillClicked();

    App& app_;
    std::string name_;
    std::string dialogDir_;
};

void ExtractReplace(App& app);  // "*!ExtractReplace"

void RegisterByteBlockEditorCommands(CommandRegistry& rows);

}  // namespace zarvik
