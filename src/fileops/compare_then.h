#pragma once
// Comparing, then acting on what the compare found within the same run of the progress
// window: deleting the selected files that have an equal copy in the other directory,
// copying the ones that differ or are missing there, or deleting those that are missing.
#include <cstdint>
#include <string_view>

namespace zarvik {

struct App;
class FormCopy;

// Result states of the second step (texts in the operation results).
inline constexpr int16_t kStateCopied = 9;
inline constexpr int16_t kStateDeleted = 11;

void InternalCompareDelete(App& app);  // "*!!CompareDelete", the argument standing in for the other directory
void InternalCompareCopy(App& app);    // "*!!CompareCopy", likewise
void InternalDeleteMissing(App& app);  // "*!DeleteMissing"

// The operations "COMPAREDELETE", "COMPARECOPY" and "FINDMISSINGDELETE".
void CompareAndDelete(FormCopy& window);
void CompareAndCopy(FormCopy& window);
void DeleteMissingFiles(FormCopy& window);

// The two paths name one directory: the same text ignoring case, or one directory reached
// by two names (a link, two drive letters on one host directory, "dir\.").
bool SameDirectory(std::string_view a, std::string_view b);

}  // namespace zarvik
