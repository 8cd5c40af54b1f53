#pragma once
// The copy operation: each entry of the running list becomes a directory or a copied file,
// with existing targets settled with the user, the bytes moved in blocks, and the source's
// attributes and times carried over; and moving, which deletes only the sources that were
// copied cleanly.
namespace zarvik {

class FormCopy;

// "COPY" and "ENCODE" with plain file access (the option to use no companion library).
void CopyFiles(FormCopy& window);
// "COPY" and "ENCODE" with the 64-bit file access, which offers to append a shorter existing
// target to a copy.
void CopyFilesDLL(FormCopy& window);
// "MOVE": the copy, then the deletion of the sources whose copy ended without a state.
void MoveFiles(FormCopy& window);

}  // namespace zarvik
