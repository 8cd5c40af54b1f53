#include <cstdio>

#include "shared/version.h"

int main() {
    std::printf("%.*s: the main window is not built yet.\n", static_cast<int>(zarvik::VersionCaption.size()),
                zarvik::VersionCaption.data());
    return 0;
}
