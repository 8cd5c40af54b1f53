#pragma once
// The commands that rename entries of the active directory where they are: by a typed name
// or a one-"*" pattern ("*!Rename"), by replacing a text or by the two tidying rules
// ("*!ReplacePattern"), and by folding a file's directories into its name at the drive's
// root ("*!BringToRoot").
#include <string>
#include <string_view>

namespace zarvik {

struct App;

void InternalRename(App& app);                                // "*!Rename"
void InternalReplacePattern(App& app);                        // "*!ReplacePattern"
void InternalBringToRoot(App& app, std::string_view path);    // "*!BringToRoot"

// "#Rule1#": umlauts spelt out, lower case, the first letter after leading numbered "_"
// parts and every letter after a blank upper case, blanks removed.
std::string TidyName(std::string_view name);
// "#Rule2#": umlauts spelt out, "&" as "und", blanks as "_".
std::string PlainName(std::string_view name);

}  // namespace zarvik
