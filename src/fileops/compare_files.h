#pragma once
// Comparing and finding: the selected files of the active side checked against the files of
// the same relative names on the other side, byte for byte ("Compare") or only for being
// there with the same size ("Find"), and two named files compared with each other. The
// entries that differ stay selected and are offered with their reasons in the output list.
#include <functional>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
class FormCopy;
struct FileOperation;

// Result states of comparing and finding (texts in the operation results).
inline constexpr int16_t kStateSizesDiffer = 3;
inline constexpr int16_t kStateContentsDiffer = 4;
inline constexpr int16_t kStateNothingToCompareTo = 5;
inline constexpr int16_t kStateSameDataOtherSize = 10;
// The entry of a two-file compare until the operation has started.
inline constexpr int16_t kStateTwoFiles = 77;

void InternalCompare(App& app);      // "*!Compare": the selection, or two named files
void InternalFindMissing(App& app);  // "*!FindMissing"
// Collects the selection and runs the operation ("Compare", "Find", "Search" ...) over it,
// then shows the entries that did not come out equal and leaves exactly their rows selected.
// `give` hands the operation what the command asked for besides the selection.
void StartCompareOperation(App& app, std::string_view operation,
                           const std::function<void(FileOperation& op)>& give = {});
// "*!Compare" with the argument "first*!*second": the first named on the active side, the
// second on the other; says so when both are the same.
void CompareTwoFiles(App& app);

// The operations "COMPARE", "FIND" and "ISOCOMPARE": with plain file access, and through the
// companion library's 64-bit files (which reads blocks a thousand times as large between two
// files of one drive letter).
void CompareFiles(FormCopy& window);
void CompareFilesDLL(FormCopy& window);

// The result texts: "    1000 <-> 2000" for sizes that differ, " 0x1A ( 26)" for the first
// byte that differs.
std::string SizeDifferenceText(double source, double destination);
std::string DifferenceOffsetText(double offset);

}  // namespace zarvik
