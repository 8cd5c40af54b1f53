#pragma once
// The companion sorts of listing records. Each sorts entries first..last of the array in
// place. The name order compares the upper-case names, then the exact names (so names
// that differ only in case still have a fixed order); size, date and extension orders fall
// back to that name order on ties. The sorts are stable: records whose keys and names are
// all equal keep their relative order.
#include <cstdint>
#include <span>

#include "dirwindows/dirwindows_state.h"

namespace zarvik::companion {

void CQuickSort(std::span<DirEntry> array, int32_t first, int32_t last);
void CQuickSortSize(std::span<DirEntry> array, int32_t first, int32_t last);
void CQuickSortDate(std::span<DirEntry> array, int32_t first, int32_t last);
void CQuickSortExt(std::span<DirEntry> array, int32_t first, int32_t last);

}  // namespace zarvik::companion
