#pragma once
// Images of Xbox game discs (the media format whose volume descriptor begins with
// "MICROSOFT*XBOX*MEDIA", at sector 32 of the image): the whole tree of directory tables at
// once, each member under its full path with "/" between folders.
#include <cstdint>
#include <optional>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The root directory table that the volume descriptor names.
struct XboxRoot {
    uint32_t Sector = 0;  // 2048-byte sectors from the first byte of the file
    uint32_t Size = 0;    // bytes
};

// The root table of an image that carries the Xbox signature; nullopt for any other file.
std::optional<XboxRoot> ProbeXboxImage(ByteSource& file);

// The members of the table and, depth first, of every folder below it: a folder's entry,
// then its members, then the rest of its table. Each table is the binary tree of its
// entries, walked in name order. False when a table lies outside the file or is cut short,
// when a table is reached a second time or nested deeper than any disc needs (a damaged
// image that would loop), or when the sink stops the walk; what was listed stays.
bool ListXboxTables(ByteSource& file, const XboxRoot& root, const MemberSink& sink);

// The whole image into the active side as an "XBX" listing when it carries the signature;
// false (nothing changed) when it does not.
bool ReadXboxImage(App& app, ByteSource& file);

// The descriptor of the format this file reads.
extern const ArchiveFormat kXboxFormat;

}  // namespace zarvik
