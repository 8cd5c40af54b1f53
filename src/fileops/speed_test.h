#pragma once
// "*!SpeedTest": how fast the active window's drive writes and reads, measured with a test
// file written five times and read five times in the active directory, then deleted.
namespace zarvik {

struct App;
class FormCopy;

// The free bytes the test asks for, whatever it writes.
inline constexpr double kSpeedTestFreeBytes = 50000000;
inline constexpr const char* kSpeedTestFileName = "Zarvik_SpeedCheck_File";

void InternalSpeedTest(App& app);  // "*!SpeedTest"
// The progress window's routine of "SPEEDTEST": the passes and the report of both rates.
void RunSpeedTest(FormCopy& window);

}  // namespace zarvik
