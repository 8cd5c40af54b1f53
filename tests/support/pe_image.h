#pragma once
// Windows program images made by hand for tests: the headers, one ".rsrc" section and a
// version resource whose "FileVersion" text is given.
#include <cstdint>
#include <string>
#include <vector>

namespace zarvik::test {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v);
void Put32(Bytes& b, size_t at, uint32_t v);

// A version block (VS_VERSIONINFO) with a string table that holds the "FileVersion" text.
Bytes VersionBlock(const std::string& fileVersion);

// A minimal image: headers, one ".rsrc" section whose tree leads to the version block.
Bytes Image(const Bytes& versionBlock, bool pe64 = false, bool withResources = true);

}  // namespace zarvik::test
