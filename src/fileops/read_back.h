#pragma once
// The bytes of a member just written into an archive or image in place, read back from the
// file before the operation calls the member done: a disk that took them otherwise, or a
// later write of the same operation that changed them, is named instead of passed over.
#include <cstdint>

namespace zarvik {

class BlockFile;
class FormCopy;

// Reads `length` bytes of the member at `offset` back from `file` (the user data of its raw
// sectors where `sectorSize` is above 2048) and compares them with `expected` from its
// start, or with zeros where it is nullptr: true when they are the same.
bool ReadsBackAs(FormCopy& window, BlockFile& file, int64_t offset, double length, BlockFile* expected,
                 int32_t sectorSize);

}  // namespace zarvik
