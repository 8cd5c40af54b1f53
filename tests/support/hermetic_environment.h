#pragma once
// What a test process finds around it is its own, whatever the machine has installed or set:
// a temporary folder and a home of its own, no desktop and no display, no terminal, an opener
// that opens nothing, and one time zone (UTC), umask (022) and locale (C.UTF-8). A test that
// needs another sets its own.
namespace zarvik::test {

// Sets the process's environment so; the tests' main() calls it before anything else. A run
// that means to try batches in a terminal names it in ZARVIK_TEST_TERMINAL.
void MakeEnvironmentHermetic();

}  // namespace zarvik::test
