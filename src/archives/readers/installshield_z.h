#pragma once
// InstallShield 3 ".Z" archives, known by the companion library's signature check.
#include <string>
#include <string_view>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The companion library takes the file for an InstallShield 3 archive.
bool IsInstallShieldZ(App& app, const std::string& path);

// The directory table and then the file entries of an InstallShield 3 Z archive.
void ListInstallShieldZ(ByteSource& file, const MemberSink& sink);

void ReadInstallShieldZDirectory(App& app, std::string& fileName, const ArchiveFormat& reader,
                                 std::string_view type);

// The descriptor of the format this file reads.
extern const ArchiveFormat kInstallShieldZFormat;

}  // namespace zarvik
