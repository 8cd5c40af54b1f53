#pragma once
// "*!Rename" in an archive or image listing: the new name written over the old one where the
// listing reader found it, in place; the archive keeps its length and every other byte.
#include <cstddef>
#include <string>
#include <string_view>

#include "archives/readers/registry.h"

namespace zarvik {

struct App;

// How a listing type stores a name written in place.
StoredNameRule NameRuleFor(std::string_view archiveType);

// The bytes a new name is written into: the old name's, or the whole field where the rule
// has one (its rest cleared).
size_t NameRoom(std::u32string_view oldName, const StoredNameRule& rule, bool wide);

// The new name cut or padded by the rule against the old one.
std::u32string FittedName(std::u32string_view oldName, std::u32string newName, const StoredNameRule& rule);

// The bytes a name is written as: the ANSI code page's, UTF-8 where the rule says so, or with
// `wide` each character as big-endian UTF-16; "~" as "/" where the rule says so; never more
// than `room` bytes, and a UTF-8 or wide name padded with NULs up to it.
std::string StoredNameBytes(std::u32string_view name, const StoredNameRule& rule, bool wide, size_t room);

// `RenameInsideArchive`: every selected row of the active side, each asked for its new name.
void RenameInsideArchive(App& app);

}  // namespace zarvik
