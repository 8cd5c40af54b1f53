#pragma once
// Deleting: the confirmation, the question about directories that are not empty, the delete
// operations of the progress window, and the quick delete without a work list.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "fileops/fileops_state.h"

namespace zarvik {

struct App;
class FormCopy;

// Confirms, collects the work list, asks about non-empty directories and runs the operation
// ("Delete", "SecureDeleteI" or "SecureDeleteII").
void StartDeleteOperation(App& app, std::string_view operation);
// The progress window's routine of the delete operations: walks the list backwards, so that
// a directory's contents go before the directory.
void DeleteFiles(FormCopy& window);
// The same walk as the removal of what an operation took: the sources a move copied (its
// second half), the files a comparison found alike or missing on the other side. Each entry
// goes only while it is the one taken, as it was taken (CopyListEntry::Taken); any other is
// left in place and named.
void RemoveTaken(FormCopy& window);
// RemoveTaken for a move: an entry goes only while `copyStands` says that its copy stands at
// its target as the move wrote it; otherwise the source is the only one left, and it stays,
// named with its target.
void RemoveTaken(FormCopy& window, const std::function<bool(int32_t entry)>& copyStands);

void InternalDelete(App& app);            // "*!Delete"
void InternalDeleteSecure(App& app);      // "*!!!DeleteSecure": zeros over every file first
void InternalDeleteSecureFast(App& app);  // "*!!DeleteSecureFast": zeros over the first block
void InternalDeleteQuick(App& app);       // "*!!DeleteQuick": no work list, no window
// Deletes a file or a directory with everything below it; a link goes as a link. What stays
// is added to `stayed` where given, each with the state that says why.
void InternalDeleteQuickSub(App& app, std::string_view path, std::vector<CopyListEntry>* stayed = nullptr);

}  // namespace zarvik
