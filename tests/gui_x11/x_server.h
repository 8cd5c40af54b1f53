#pragma once
// The X server of this test program (Xvfb), started by its main() before the QApplication:
// the windows, their focus and the keys pressed on them are the X server's own.
namespace zarvik::test {

// False when no X server could be started (Xvfb missing): the tests that need one skip.
bool OwnXServerRuns();

}  // namespace zarvik::test
