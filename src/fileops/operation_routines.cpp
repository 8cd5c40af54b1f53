#include "fileops/operation_routines.h"

#include "fileops/attributes.h"
#include "fileops/copy_files.h"
#include "fileops/delete_files.h"
#include "fileops/form_copy.h"
#include "fileops/touch_files.h"

namespace zarvik {

void SetOperationRoutines(OperationRoutines& routines) {
    routines.Set("Copy", &CopyFiles, &CopyFilesDLL);
    routines.Set("Move", &MoveFiles);
    routines.Set("Delete", &DeleteFiles);
    routines.Set("SecureDeleteI", &DeleteFiles);
    routines.Set("SecureDeleteII", &DeleteFiles);
    routines.Set("Encode", &CopyFiles, &CopyFilesDLL);
    routines.Set("Attrib", &SetAttributes);
    routines.Set("Touch", &TouchFiles);
    routines.Set("ReadOnly", &ReadFiles);
}

}  // namespace zarvik
