// libFuzzer target for the reader of InstallShield 3 archives.
#include "archives/readers/installshield_z.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzArchiveReader(data, size, zarvik::ListInstallShieldZ);
}
