#pragma once
// The progress window's operations over one member of a container read by offset: "EXTRACT"
// copies its byte range out, "CLEARINWAD" overwrites it with zeros where it lies. The running
// list holds two entries: 0 the container (`Source`), the destination (`Target`) and the
// length (`Size`); 1 the data offset in the container (`Size`).
namespace zarvik {

class FormCopy;

// `ExtractFromContainer` without and with the companion's 64-bit files.
void ExtractFromContainer(FormCopy& window);
void ExtractFromContainerDLL(FormCopy& window);
// `ExtractFromContainer` with the clear flag.
void ClearInContainer(FormCopy& window);

}  // namespace zarvik
