/*
 * Ties the name of each operation to the function or the two functions that carry it out, by one
 * Set call per name on the table passed in. A null first pointer marks an entry that gives only
 * the second function. Several names share a function, so a change to one of these routines can
 * reach more than one operation.
 */
#include "fileops/operation_routines.h"

#include "fileops/attributes.h"
#include "fileops/compare_files.h"
#include "fileops/compare_then.h"
#include "fileops/container_extract.h"
#include "fileops/copy_files.h"
#include "fileops/delete_files.h"
#include "fileops/fill_files.h"
#include "fileops/form_copy.h"
#include "fileops/image_operations.h"
#include "fileops/search_files.h"
#include "fileops/speed_test.h"
#include "fileops/split_join.h"
#include "fileops/touch_files.h"

namespace zarvik {

void SetOperationRoutines(OperationRoutines& routines) {
    routines.Set("Copy", &CopyFiles, &CopyFilesDLL);
    routines.Set("Move", &MoveFiles);
    routines.Set("Delete", &DeleteFiles);
    // Both secure deletes get the plain delete's routine. Nothing registered here tells the three
    // apart, so DeleteFiles has to learn from elsewhere which one it is running.
    routines.Set("SecureDeleteI", &DeleteFiles);
    routines.Set("SecureDeleteII", &DeleteFiles);
    routines.Set("Compare", &CompareFiles, &CompareFilesDLL);
    routines.Set("Find", &CompareFiles, &CompareFilesDLL);
    // The image variants reuse the second routine of Copy and Compare and pass null as the first.
    routines.Set("ISOCopy", nullptr, &CopyFilesDLL);
    routines.Set("ISOCompare", nullptr, &CompareFilesDLL);
    routines.Set("Search", &SearchInFiles, &SearchInFilesDLL);
    routines.Set("Encode", &CopyFiles, &CopyFilesDLL);
    routines.Set("Attrib", &SetAttributes);
    routines.Set("Touch", &TouchFiles);
    routines.Set("ReadOnly", &ReadFiles);
    routines.Set("Extract", &ExtractFromContainer, &ExtractFromContainerDLL);
    routines.Set("ClearInWAD", &ClearInContainer);
    routines.Set("CopyToISO", nullptr, &CopyToISOImageDLL);
    routines.Set("ClearInISO", &ClearFilesInISO);
    routines.Set("ISOToFCD", &ConvertISOToFCD);
    routines.Set("FCDToISO", &ConvertFCDToISO);
    // One routine serves both directions, as with ConvertCDXA below for its single name; the two
    // ISO and FCD conversions above have one routine each.
    routines.Set("NRGToISO", &ConvertNRGImage);
    routines.Set("ISOToNRG", &ConvertNRGImage);
    routines.Set("CDXAConvert", &ConvertCDXA);
    routines.Set("Fill", &FillFileRange);
    routines.Set("Insert", &InsertFileData);
    routines.Set("Inflate", &InflateFiles);
    routines.Set("FillHD", &FillFreeSpace);
    routines.Set("SpeedTest", &RunSpeedTest);
    routines.Set("Split", &SplitFile, &SplitFileDLL);
    routines.Set("Join", &JoinFiles, &JoinFilesDLL);
    routines.Set("CompareDelete", &CompareAndDelete);
    routines.Set("CompareCopy", &CompareAndCopy);
    routines.Set("FindMissingDelete", &DeleteMissingFiles);
}

}  // namespace zarvik
