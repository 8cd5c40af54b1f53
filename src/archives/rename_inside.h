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

// The new name cut or padded by the rule against the old one.
std::u32string FittedName(std::u32string_view oldName, std::u32string newName, const StoredNameRule& rule);

// The bytes a name is written as: the ANSI code page's, or with `wide` each character as
// big-endian UTF-16; "~" as "/" where the rule says so; never more than `room` bytes.
std::string StoredNameBytes(std::u32string_view name, const StoredNameRule& rule, bool wide, size_t room);

// `RenameInsideArchive`: every selected row of the active side, each asked for its new name.
void RenameInsideArchive(App& app);

}  // namespace zarvik
