#pragma once
// The children of the test process as the kernel lists them.
#include <vector>

namespace zarvik::test {

// The children of this process that have ended and were not reaped (zombies): those that
// stay for three seconds; empty when none is seen for half a second.
std::vector<int> ZombieChildren();

}  // namespace zarvik::test
