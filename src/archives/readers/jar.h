#pragma once
// JAR archives, listed by the JAR archiver's technical listing.
#include <string>
#include <string_view>
#include <vector>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The members of a JAR technical listing ("File=", "  Size=", "  Attributes=" lines).
std::vector<ListedMember> ParseJarListing(std::string_view text);

void ReadJarDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptor of the format this file reads.
extern const ArchiveFormat kJarFormat;

}  // namespace zarvik
