/*
 * Copies a block of bytes out of a file or into it, or fills it with one value, from a window or
 * straight from a command argument. Block holds the start, length and end; a change from a step
 * button or number box goes through ClampBlock and then ShowBlockValues, which redraws the boxes
 * and the two dumps around the block's borders. Activated has to run before that, since it sets
 * MainFile, its size and Block. FileOps carries out the jobs, after a question in the window and
 * without one for an argument.
 */
#include "tools/byte_block_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/command_row.h"
#include "shared/common_dialogs.h"
#include "shared/form_placement.h"
#include "shared/paths.h"
#include "shared/ports/main_view.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

// Rows of the language table. The option captions and tips are read as the first row plus 0, 1 or
// 2, so each set must stay together in the order start, length, end.
constexpr int kTextTitle = 225;
constexpr int kTextFirstOption = 226;  // start, length, end
constexpr int kTextInsert = 229;
constexpr int kTextExtract = 230;
constexpr int kTextCancel = 231;
constexpr int kTextSourceDest = 232;
constexpr int kTipFirstOption = 383;
constexpr int kTipSourceDest = 386;
constexpr int kTipCount = 387;
constexpr int kTipInsert = 388;
constexpr int kTipExtract = 389;
constexpr int kTipCancel = 390;
constexpr int kTextRequest = 5;
constexpr int kTextCopy = 47;
constexpr int kTextBytesTo = 48;
constexpr int kTextSelectFile = 49;

constexpr int kCellsPerLine = 8;
constexpr int kDumpLines = 6;
// 48 bytes; the six lines match the six labels a dump fills and the fixed array DumpLines returns.
constexpr int kDumpBytes = kCellsPerLine * kDumpLines;
// The steps of the buttons `CommandScroll` 0 to 6; element 3 is not shown.
constexpr std::array<int64_t, 7> kSteps = {-32, -8, -1, 0, 1, 8, 32};
// The largest position the boxes take, as a 64-bit count with four decimal places holds it.
constexpr double kLargestPosition = 922337203685477.0;
constexpr int kLeftButton = 1;

// The value of the leading hexadecimal digits; 0 when there are none.
int64_t HexValue(std::string_view text) {
    text = TrimBlanks(text);
    uint64_t value = 0;
    // Reading stops at the first character that is no hexadecimal digit, so "1Fz" is 31. With no
    // digits, or with more than 64 bits hold, value keeps its 0.
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX));
}

// A word that is a number as a whole: decimal digits with an optional sign, or "&H" or "&O"
// and their digits.
std::optional<int64_t> WholeNumber(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '&' && (word[1] == 'H' || word[1] == 'h')) base = 16;
    if (word.size() > 2 && word[0] == '&' && (word[1] == 'O' || word[1] == 'o')) base = 8;
    if (base != 10) word.remove_prefix(2);
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    if (base == 10 && word.starts_with('+')) word.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // A word with something left over, such as "12ab", or one out of range is no number.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::string DumpAddress(int64_t position) {
    std::string hex = ToHex(static_cast<uint64_t>(position));
    // Pads to eight digits; positions from 4 GB on keep their longer form.
    if (hex.size() < 8) hex.insert(0, 8 - hex.size(), '0');
    return hex + ":  ";
}

}  // namespace

// Restores 0 <= start <= end <= fileSize and length = end - start after the entry `which` (1
// start, 2 length, 3 end) was changed. The other two entries must still hold their earlier values,
// since the start case tells the direction of the move from them.
void ClampBlock(BlockPos& block, int which, int64_t fileSize) {
    int64_t& start = block[0];
    int64_t& length = block[1];
    int64_t& end = block[2];
    int64_t& changed = block[static_cast<size_t>(which - 1)];
    changed = std::max<int64_t>(changed, 0);
    switch (which) {
        case kBlockStart:
            if (start > fileSize) {
                start = end = fileSize;
                length = 0;
            } else if (start > end) {
                // Moved past the old end: the block becomes empty at the new start.
                end = start;
                ClampBlock(block, kBlockEnd, fileSize);
            } else if (start + length > end) {
                // Moving the start right by less than the length keeps the length.
                end = start + length;
                // In a file of 100 with start 10, length 20 and end 30, a start of 15 moves the
                // end to 35. A start of 5 takes the last branch instead, and the length grows to
                // 25.
                if (end > fileSize) {
                    end = fileSize;
                    length = end - start;
                }
            } else {
                // Moving it left keeps the end.
                length = end - start;
            }
            break;
        case kBlockLength:
            if (length > fileSize) {
                // Longer than the file: the block becomes the whole file, whatever the start was.
                start = 0;
                end = length = fileSize;
            } else {
                end = start + length;
                // Cuts an end that lies past the file: start 10 and length 95 in a file of 100
                // give end 100 and length 90.
                ClampBlock(block, kBlockEnd, fileSize);
            }
            break;
        default:
            if (end > fileSize) {
                end = fileSize;
                length = end - start;
            } else if (end < start) {
                // The start is not pushed back; an end moved below it stops there.
                end = start;
                length = 0;
            } else {
                length = end - start;
            }
    }
}

// `position` is the file offset of bytes[0], and `blanks` the number of empty cells ahead of it,
// needed when the dump would begin before the file does. Cells past the end of `bytes` are blank
// too, so the columns keep their width.
std::array<std::string, 6> DumpLines(std::string_view bytes, int64_t position, int blanks) {
    std::array<std::string, 6> lines;
    for (int n = 0; n < kDumpLines; ++n) {
        const int first = kCellsPerLine * n;
        std::string cells;
        std::string characters;
        for (int c = first; c < first + kCellsPerLine; ++c) {
            const int64_t at = c - blanks;
            if (at < 0 || at >= static_cast<int64_t>(bytes.size())) {
                cells += "   ";
                characters += ' ';
                continue;
            }
            const auto byte = static_cast<uint8_t>(bytes[static_cast<size_t>(at)]);
            cells += (byte < 16 ? "0" : "") + ToHex(byte) + " ";
            // Control characters would upset the line, and a byte from 0x80 on must become UTF-8
            // before it can go into a caption.
            characters += byte < 32 ? std::string(".") : Windows1252ToUtf8(std::string(1, static_cast<char>(byte)));
        }
        // With position 0 and blanks 11 the third line has first = 16 and shows address 0 - 11 +
        // 16 = 5; the two lines above it begin ahead of the file and show zeros.
        const std::string address = first < blanks ? "00000000:  " : DumpAddress(position - blanks + first);
        lines[static_cast<size_t>(n)] = address + cells + "   " + " " + characters;
    }
    return lines;
}

// Takes up to two leading numbers, each followed by a blank, and leaves the rest as the name: "100
// 50 my file.bin" gives 100, 50 and "my file.bin". With one number only Start is set. The last
// word belongs to the name even if it is all digits.
ExtractArgument ParseExtractArgument(std::string_view argument) {
    ExtractArgument result;
    int numbers = 0;
    std::string_view rest = argument;
    while (numbers < 2) {
        const size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) break;
        const std::string_view word = rest.substr(0, blank);
        if (word.empty()) {
            // Extra blanks are skipped while a number may still come; after the second number the
            // loop has ended, and a further blank stays in the name.
            rest.remove_prefix(1);
            continue;
        }
        const std::optional<int64_t> value = WholeNumber(word);
        if (!value) break;
        (numbers == 0 ? result.Start : result.Length) = *value;
        ++numbers;
        rest.remove_prefix(blank + 1);
    }
    result.Name = std::string(rest);
    return result;
}

// Lays out the controls and connects their events. The file is not looked at before Activated, so
// its name is only stored here.
FormInsEx::FormInsEx(App& app, ui::WindowSystem& ws, std::string name, std::string dialogDir)
    : ui::Form(ws, "FormInsEx"), app_(app), name_(std::move(name)), dialogDir_(std::move(dialogDir)) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 7620, 6060);
    LabelMainFile.Move(120, 120, 7260, 255);
    LabelMainFile.SetUseMnemonic(false);
    // Row i has its decimal box at index 2i and its hexadecimal box at 2i + 1; BoxEnter and
    // ShowBlockValues count on this pairing.
    for (int i = 0; i < 3; ++i) {
        const double top = 480 + 360.0 * i;
        OptionRE[i].Move(120, top, 1215, 285);
        LabelInsEx[2 * i].Move(1440, top + 30, 375, 255);
        LabelInsEx[2 * i].SetCaption("Dez");
        TextInsEx[2 * i].Move(1860, top, 2055, 285);
        LabelInsEx[2 * i + 1].Move(4080, top + 30, 375, 255);
        LabelInsEx[2 * i + 1].SetCaption("Hex");
        TextInsEx[2 * i + 1].Move(4500, top, 1335, 285);
        TextInsEx[2 * i + 1].SetMaxLength(8);
    }
    for (int i = 0; i < 6; ++i) {
        TextInsEx[i].SetAlignment(ui::Alignment::Right);
        TextInsEx[i].SetText("0");
    }
    static constexpr std::array<std::string_view, 7> kStepCaptions = {"<<<", "<<", "<", "", ">", ">>", ">>>"};
    for (int i = 0; i < 7; ++i) {
        // Backwards in the upper row, forwards in the lower one.
        CommandScroll[i].Move(6000 + 460.0 * (i < 3 ? i : i - 4), i < 3 ? 480 : 840, 420, 315);
        CommandScroll[i].SetCaption(kStepCaptions[static_cast<size_t>(i)]);
    }
    // Element 3 belongs to neither row. Leaving its index empty, rather than closing the gap,
    // keeps the buttons in step with kSteps.
    CommandScroll.Unload(3);
    ui::Font dumpFont;
    dumpFont.Name = "Courier New";
    dumpFont.Size = 8.25;
    // One line's height, so that no line covers the separators in the gaps.
    LabelData[0].Move(120, 1620, 7260, 165);
    LabelData[0].SetFont(dumpFont);
    LabelData[0].SetUseMnemonic(false);
    // Line1 at 1965 runs between the second label, which ends at 1950, and the third, which begins
    // at 1980; Line2 at 3735 runs between the tenth and the eleventh. They mark the block's start
    // and end, and must move together with the gaps set in Loaded.
    Line1.SetX1(120);
    Line1.SetX2(7380);
    Line1.SetY1(1620 + 330 + 15);
    Line1.SetY2(1620 + 330 + 15);
    Line2.SetX1(120);
    Line2.SetX2(7380);
    Line2.SetY1(1620 + 1650 + 480 - 15);
    Line2.SetY2(1620 + 1650 + 480 - 15);
    CommandSourceDest.Move(120, 4680, 1575, 375);
    TextSourceDest.Move(1800, 4725, 5580, 285);
    TextSourceDest.SetLocked(true);
    CheckSDLength.Move(120, 5220, 255, 285);
    TextSDLength.Move(420, 5220, 1275, 285);
    TextSDLength.SetAlignment(ui::Alignment::Right);
    TextSDLength.SetText("0");
    CommandInsert.Move(1800, 5175, 1275, 375);
    CommandExtract.Move(3180, 5175, 1275, 375);
    CommandFill.Move(4560, 5175, 1275, 375);
    CommandFill.SetCaption("Fill");
    CommandFill.SetCancel(true);
    CommandExit.Move(5940, 5175, 1440, 375);

    Load = [this] { Loaded(); };
    Activate = [this] { Activated(); };
    CommandScroll.MouseDown = [this](int index, int button, int, double, double) {
        if (button == kLeftButton) Step(index);
    };
    // A typed number takes effect on Enter: the jobs read Block, not these boxes.
    TextInsEx.KeyPress = [this](int index, int& key) {
        if (key != ui::kEnterKey) return;
        key = 0;
        BoxEnter(index);
    };
    TextSDLength.KeyPress = [this](int& key) {
        if (key != ui::kEnterKey) return;
        key = 0;
        CountEnter();
    };
    CommandSourceDest.Click = [this] { ChooseSecondFile(); };
    // The jobs differ in direction: the second file is the source for Insert and the target for
    // Extract.
    CommandInsert.Click = [this] { StartBlockJob(app_.SourceDestFile, MainFile, "Insert"); };
    CommandExtract.Click = [this] { StartBlockJob(MainFile, app_.SourceDestFile, "Extract"); };
    CommandFill.Click = [this] { FillClicked(); };
    CommandExit.Click = [this] { Hide(); };
}

void FormInsEx::Loaded() {
    // Gaps after the address line pair of the start dump and between the two dumps.
    const double top = LabelData[0].Top();
    for (int k = 1; k < 12; ++k) {
        LabelData.Load(k);
        // Labels 0 to 5 are the start dump, 6 to 11 the end dump. The steps at 2 and 10 leave room
        // for the separators, after the 16 bytes before the start and the 32 bytes before the end.
        const double gap = k == 1 ? 0 : k <= 5 ? 30 : k <= 9 ? 450 : 510;
        LabelData[k].Move(LabelData[0].Left(), top + 165.0 * k + gap);
        LabelData[k].SetVisible(true);
    }
}

// Sets the texts from the language table and begins with the whole file as the block; each run
// discards an earlier choice of block. The path comes from the active side's directory at this
// moment.
void FormInsEx::Activated() {
    const LanguageTable& text = app_.Language;
    SetCaption(text.Text(kTextTitle));
    for (int i = 0; i < 3; ++i) {
        OptionRE[i].SetCaption(text.Text(kTextFirstOption + i));
        OptionRE[i].SetToolTipText(text.Text(kTipFirstOption + i));
    }
    CommandSourceDest.SetCaption(text.Text(kTextSourceDest));
    CommandSourceDest.SetToolTipText(text.Text(kTipSourceDest));
    CheckSDLength.SetToolTipText(text.Text(kTipCount));
    CommandInsert.SetCaption(text.Text(kTextInsert));
    CommandInsert.SetToolTipText(text.Text(kTipInsert));
    CommandExtract.SetCaption(text.Text(kTextExtract));
    CommandExtract.SetToolTipText(text.Text(kTipExtract));
    CommandExit.SetCaption(text.Text(kTextCancel));
    CommandExit.SetToolTipText(text.Text(kTipCancel));

    LabelMainFile.SetCaption(ui::ControlPictures(name_));
    MainFile = JoinPath(Side(app_, app_.ActiveSide).CurrentPath, name_);
    const std::optional<platform::FindData> found = platform::GetFileInfo(MainFile);
    // Without a file of that name there are no bytes to show, so the window goes away before the
    // size and block are set.
    if (!found || (found->Attributes & platform::kAttrDirectory) != 0) {
        Hide();
        return;
    }
    MainFileSize = static_cast<double>(found->Size);
    const auto size = static_cast<int64_t>(found->Size);
    // Length and end are both the size, because the end is the position after the block's last
    // byte.
    Block = {0, size, size};
    OptionRE[0].SetValue(true);
    ShowBlockValues();
    // The window is made anew for each use, so the second file chosen last time is shown here.
    TextSourceDest.SetText(app_.SourceDestFile);
    if (!app_.SourceDestFile.empty()) ReadSecondFileSize();
}

// Reads at most 48 - blanks bytes from `position` and fills six labels from `firstLine` on. If the
// file cannot be opened, sought or read, the cells stay empty beside their addresses, with no
// message.
void FormInsEx::ShowDump(int64_t position, int blanks, int firstLine) {
    std::string bytes;
    // Zero or less at or past the end of the file, in which case the file is not opened.
    const int64_t wanted = std::min<int64_t>(kDumpBytes - blanks, static_cast<int64_t>(MainFileSize) - position);
    platform::File file;
    if (wanted > 0 && file.Open(MainFile, platform::File::Mode::Read) && file.Seek(position)) {
        bytes.resize(static_cast<size_t>(wanted));
        const int64_t got = file.Read(bytes.data(), bytes.size());
        bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    }
    const std::array<std::string, 6> lines = DumpLines(bytes, position, blanks);
    for (int n = 0; n < kDumpLines; ++n) LabelData[firstLine + n].SetCaption(lines[static_cast<size_t>(n)]);
}

void FormInsEx::ShowBlockValues() {
    for (int i = 0; i < 3; ++i) {
        TextInsEx[2 * i].SetText(std::to_string(Block[static_cast<size_t>(i)]));
        TextInsEx[2 * i + 1].SetText(ToHex(static_cast<uint64_t>(Block[static_cast<size_t>(i)])));
    }
    // The 16 bytes before the start and 32 from it; the 32 before the end and 16 from it.
    const int64_t start = Block[0] - 16;
    // Near the beginning the offset would be negative: a block start of 5 gives -11, so the dump
    // reads from 0 with 11 blanks, and byte 5 still falls in the first cell of the third line,
    // just below the separator.
    ShowDump(std::max<int64_t>(start, 0), start < 0 ? static_cast<int>(-start) : 0, 0);
    const int64_t end = Block[2] - 32;
    ShowDump(std::max<int64_t>(end, 0), end < 0 ? static_cast<int>(-end) : 0, 6);
}

void FormInsEx::Step(int button) {
    for (int i = 0; i < 3; ++i) {
        if (!OptionRE[i].Value()) continue;
        // The sum may leave the valid range, as a length of 20 does with 20 - 32 = -12; ClampBlock
        // brings it back, here to 0.
        Block[static_cast<size_t>(i)] += kSteps[static_cast<size_t>(button)];
        ClampBlock(Block, i + 1, static_cast<int64_t>(MainFileSize));
        ShowBlockValues();
        return;
    }
}

// A hexadecimal entry is first written to its decimal neighbour, then both kinds go the same way:
// "1F" in box 3 puts 31 into box 2, and which becomes 2, the length.
void FormInsEx::BoxEnter(int box) {
    if (box % 2 == 1) {
        const int64_t value = HexValue(TextInsEx[box].Text().substr(0, 10));
        --box;
        TextInsEx[box].SetText(NumberText(value));
    }
    std::string text = TextInsEx[box].Text();
    // A minus sign is dropped rather than refused: "-50" counts as 50.
    if (text.starts_with('-')) {
        text.erase(0, 1);
        TextInsEx[box].SetText(text);
    }
    const double number = std::trunc(NumberValue(text));
    int64_t value = 0;
    // Tested before the cast, since converting a double that int64_t cannot hold is undefined
    // behaviour.
    if (std::abs(number) <= kLargestPosition) {
        value = static_cast<int64_t>(number);
    } else {
        TextInsEx[box].SetText("0");
    }
    const int which = box / 2 + 1;
    if (value == Block[static_cast<size_t>(which - 1)]) return;
    Block[static_cast<size_t>(which - 1)] = value;
    ClampBlock(Block, which, static_cast<int64_t>(MainFileSize));
    // The step buttons act on the chosen option, so they now carry on from the value just typed.
    OptionRE[which - 1].SetValue(true);
    ShowBlockValues();
}

// Drops sign and fraction and caps the count at the second file's size: with 1000 bytes there,
// 5000 becomes 1000.
void FormInsEx::CountEnter() {
    const double typed = std::trunc(std::abs(NumberValue(TextSDLength.Text())));
    app_.SourceDestCount = std::min(typed, static_cast<double>(app_.SourceDestSize));
    TextSDLength.SetText(NumberText(app_.SourceDestCount));
}

// A file that is not found, such as a target still to be written, counts as 0 bytes. The count
// starts at the full size and replaces one typed before.
void FormInsEx::ReadSecondFileSize() {
    const std::optional<platform::FindData> found = platform::GetFileInfo(app_.SourceDestFile);
    app_.SourceDestSize = found ? static_cast<int64_t>(found->Size) : 0;
    app_.SourceDestCount = static_cast<double>(app_.SourceDestSize);
    TextSDLength.SetText(std::to_string(app_.SourceDestSize));
}

void FormInsEx::ChooseSecondFile() {
    int32_t flags = 0;
    int16_t save = 0;
    const std::string chosen = ShowFileDialog(app_, this, app_.Language.Text(kTextSelectFile), dialogDir_, "",
                                              "All Files (*.*)|*.*", "", flags, save);
    // An empty result keeps the earlier file, whose size is then read again below.
    if (!chosen.empty()) app_.SourceDestFile = chosen;
    TextSourceDest.SetText(app_.SourceDestFile);
    if (!app_.SourceDestFile.empty()) ReadSecondFileSize();
}

void FormInsEx::StartBlockJob(const std::string& source, const std::string& target, std::string_view operation) {
    if (app_.SourceDestFile.empty()) return;
    // Writing the block into its own file would destroy the bytes it is read from.
    if (EqualsNoCase(app_.SourceDestFile, MainFile)) {
        MessageBox(app_, ui::ControlPictures(MainFile) + " holds the block itself: choose another Source/Dest file.", ui::mb::Exclamation);
        return;
    }
    // Insert can take no more than the second file holds; the check box puts the typed count in
    // place of both limits; last, the count may not reach past the main file's end. With 1000
    // bytes, start 900, length 50 and a second file of 30, Insert takes 30, while a typed 500
    // comes down to 100.
    int64_t count = Block[1];
    if (operation == "Insert") count = std::min(count, app_.SourceDestSize);
    if (CheckSDLength.Value() == 1) count = static_cast<int64_t>(app_.SourceDestCount);
    count = std::min(count, static_cast<int64_t>(MainFileSize) - Block[0]);
    const LanguageTable& text = app_.Language;
    const std::string question = text.Text(kTextCopy) + FormatThousands(std::to_string(count)) +
                                 text.Text(kTextBytesTo) + "\r" + target + " ?";
    if (MessageBox(app_, question, ui::mb::YesNo | ui::mb::Question, text.Text(kTextRequest)) != ui::mb::Yes) return;
    // Block[0] is a position in the main file for both operations, whether that file is source or
    // target.
    app_.FileOps->RunOperation({.CopyCommand = std::string(operation),
                                .RunningCopyList = JobList(source, target, static_cast<double>(count),
                                                           static_cast<double>(Block[0]))});
    // The written file's row shows its new size and time without a Re-Read by hand.
    CheckAndReRead(app_, target);
    Hide();
}

// The count box doubles as the fill value. Its text is read as it stands, without waiting for
// Enter, and an empty box means 0.
void FormInsEx::FillClicked() {
    std::string value = TextSDLength.Text();
    if (value.empty()) value = "0";
    // The rounded number serves the range test alone; the question and the job are given the text.
    const double byte = std::nearbyint(NumberValue(value));
    if (byte < 0 || byte > 255) {
        MessageBox(app_, "The fill value " + value + " is no byte: type a number from 0 to 255.", ui::mb::Exclamation);
        return;
    }
    // Fill goes by the block's length; the check box and the second file's count play no part.
    const int64_t count = std::min(Block[1], static_cast<int64_t>(MainFileSize) - Block[0]);
    if (MessageBox(app_, "Fill from Start to End with " + value, ui::mb::YesNo | ui::mb::Question, "") != ui::mb::Yes) {
        return;
    }
    app_.FileOps->RunOperation(
        {.CopyCommand = "Fill",
         .RunningCopyList = JobList(MainFile, "", static_cast<double>(count), static_cast<double>(Block[0]), value)});
    CheckAndReRead(app_, MainFile);
    Hide();
}

namespace {

// Starts the job without a window or a question: "100 50 data.bin" asks for 50 bytes from position
// 100 of that file on the active side, to go to "data.bin_Part" in the other side's directory.
void ExtractByArgument(App& app) {
    const ExtractArgument argument = ParseExtractArgument(app.CommandArgument);
    std::string file = argument.Name;
    // A network prefix or a drive root marks a full path; any other name is taken from the active
    // side's directory.
    if (!file.starts_with("\\\\") && file.find(":\\") == std::string::npos) {
        file = JoinPath(Side(app, app.ActiveSide).CurrentPath, file);
    }
    const std::string target = JoinPath(Side(app, 1 - app.ActiveSide).CurrentPath, FileNamePart(file) + "_Part");
    const auto length = static_cast<double>(argument.Length);
    app.FileOps->RunOperation(
        {.CopyCommand = "Extract",
         .RunningCopyList = JobList(file, target, length, static_cast<double>(argument.Start))});
    const int32_t row = FirstSelected(app, 1);
    if (row >= 0) SetEntrySelected(app, app.ActiveSide, row, 0);
    ReReadOtherWindow(app);
}

}  // namespace

// With an argument the job runs at once; otherwise the window opens for the first selected entry.
// With no selection or no window system, only the other side is read again.
void ExtractReplace(App& app) {
    if (IsSet(app.CommandHasArgument)) {
        ExtractByArgument(app);
        return;
    }
    const int32_t row = FirstSelected(app, 1);
    if (row >= 0 && app.Windows != nullptr) {
        // The second file is chosen from the other side's directory, where an extracted block
        // usually goes.
        FormInsEx form(app, *app.Windows, EntryName(app, row), Side(app, 1 - app.ActiveSide).CurrentPath);
        // The form is a local object and is destroyed when this block ends, so nothing may hold on
        // to it after the call.
        ShowFormAt(app, form, 1, kPlaceOnMainWindow);
    }
    ReReadOtherWindow(app);
}

namespace {

void RunExtractReplace(App& app, int16_t /*index*/) { ExtractReplace(app); }

}  // namespace

void RegisterByteBlockEditorCommands(CommandRegistry& rows) {
    // The guard matters because the window joins the entry's name to the side's path and opens the
    // result as an ordinary file.
    static constexpr std::array kRows = {
        CommandRow{.Code = 54,
                   .Name = "*!ExtractReplace",
                   .Guard = CommandGuard::NotInArchive,
                   .Provider = CommandProvider::Tools,
                   .Handler = RunExtractReplace},
    };
    rows.Register(kRows);
}

}  // namespace zarvik
