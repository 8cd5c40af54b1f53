#pragma once
// Process environment, program location and the emulated (read-only) registry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik::platform {

// Windows environment names are case-insensitive: "temp" finds TEMP. "temp" and "tmp"
// fall back to TMPDIR, then "C:\tmp"-style mapping of /tmp; COMSPEC defaults to "/bin/sh".
std::optional<std::string> GetEnv(std::string_view name);
void SetEnv(std::string_view name, std::string_view value);

// With TZ unset, the C library looks at /etc/localtime again (a stat) at every conversion of
// a local time, and the archive library converts each ZIP member's time that way, twice per
// member in a listing and an extraction. Naming that same file in TZ, when TZ is unset,
// spares those calls and keeps the zone. Called first thing at start-up, before any thread.
void SettleTimeZone();

// The program's own directory in Windows form (the directory of the executable).
std::string ProgramDirectory();
void SetProgramDirectory(std::string_view windowsDir);  // tests
std::string GetCurrentDirectory();
bool SetCurrentDirectory(std::string_view windowsDir);

// Registry roots as Windows numbers them.
enum RegistryRoot : uint32_t {
    kHKeyClassesRoot = 0x80000000,
    kHKeyCurrentUser = 0x80000001,
    kHKeyLocalMachine = 0x80000002,
    kHKeyUsers = 0x80000003,
    kHKeyPerformanceData = 0x80000004,
    kHKeyCurrentConfig = 0x80000005,
    kHKeyDynData = 0x80000006,
};
// Reads a value of the emulated registry: a text store ($ZARVIK_REGISTRY, else
// $XDG_CONFIG_HOME/zarvik/registry.txt or ~/.config/zarvik/registry.txt; format in the
// README) plus values the system supplies itself.
std::optional<std::string> RegistryRead(uint32_t root, std::string_view subKey, std::string_view valueName);
void SetRegistryFile(std::string_view hostPath);  // tests

// Processor, memory and swap figures from /proc.
struct MemoryStatus {
    uint64_t TotalPhys = 0, AvailPhys = 0;
    uint64_t TotalPageFile = 0, AvailPageFile = 0;
    uint64_t TotalVirtual = 0, AvailVirtual = 0;
};
MemoryStatus GetMemoryStatus();
// Percent of processor time used since the previous call (0..100); the first call gives 0.
int GetCpuUsage();

}  // namespace zarvik::platform
