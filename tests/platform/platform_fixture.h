#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/filesystem.h"
#include "support/temp_dir.h"

namespace zarvik::test {

// A temporary directory mapped as drive T: (C: stays the host root).
class MappedTempDir : public ::testing::Test {
protected:
    void SetUp() override { platform::SetDriveMap("C=/;T=" + dir.str()); }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetNetworkMountDir("");
    }
    // Program path of a name below the temporary directory.
    static std::string T(const std::string& rel) { return "T:\\" + rel; }

    TempDir dir;
};

}  // namespace zarvik::test
