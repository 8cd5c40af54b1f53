#pragma once
// The operations that write into files where they are instead of copying them: a byte range
// filled with one value, the beginning of one file written over a range of another, files
// grown with zeros to a typed size, and a file of zeros as large as the drive's free space.
namespace zarvik {

struct App;
class FormCopy;

void InternalInflate(App& app);  // "*!Inflate"
void InternalClearHD(App& app);  // "*!ClearHD"

// "FILL": entry 0 the file (`Source`) and the count (`Size`, -1 for the rest of the file),
// entry 1 the offset (`Size`) and the fill value as text (`Target`). The file never grows.
void FillFileRange(FormCopy& window);
// "INSERT": entry 0 the file read (`Source`), the file changed (`Target`) and the count
// (`Size`), entry 1 the offset in the changed file. Nothing is shifted.
void InsertFileData(FormCopy& window);
// "INFLATE": every file of the list grown to the size its `Target` holds as text.
void InflateFiles(FormCopy& window);
// "FILLHD": a new file of zeros in the active directory, as large as the drive's free space.
void FillFreeSpace(FormCopy& window);

// The name of the fill file, a "_" appended for each file of the name that exists.
inline constexpr const char* kFillFileName = "Zarvik_FillHD_File";

}  // namespace zarvik
