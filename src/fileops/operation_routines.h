#pragma once
// The one place where the operations of the progress window get their routines.
namespace zarvik {

class OperationRoutines;

void SetOperationRoutines(OperationRoutines& routines);

}  // namespace zarvik
