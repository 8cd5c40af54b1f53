#pragma once
// Extracting the selected members of the active side's archive listing before a command
// works on them: by the system's own readers, by the archiver library (libarchive) or by an
// archiver program run from a batch.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// True when the library extracts the type (upper-cased in place): RAR, ZIP, ACE, ARJ and LHA
// when the start-up found a library for them and the options window does not forbid it, CAB
// when there is one.
bool UseArchiverDll(App& app, std::string& type);

// Reports a non-zero result of a library extraction, naming the members (their paths from
// the archive's root) by their places in the archive; "No" keeps quiet until the next
// command, "Cancel" stops the command.
void ReportArchiverError(App& app, int32_t code, const std::vector<std::string>& members = {});
// Names the members below the text, each on a line of its own: a screenful of them, and
// where there are more, the text says so and the output list names every one of them below
// the text's first line.
void AppendNamedMembers(App& app, std::string& text, const std::vector<std::string>& members);
// The next command asks again.
void ForgetArchiverErrorAnswer(App& app);

// The "File exists" question before the file at `destination` is replaced: one of the
// companion's replace answers (kReplaceYes ...).
int ReplaceAnswer(App& app, const std::string& destination);

// A new folder below base for an archiver's output, its owner's alone, so that what the
// program writes is moved into place without following any link; its name in `name`, ""
// when none could be made.
std::string MakeStagingFolder(const std::string& base, std::string& name);

// Extracts the selected rows below base and points the active side's path at the copy of
// the folder it shows; `direct`: base is the destination the user sees, into which "*!Copy"
// extracts without a copy afterwards. False, the side's path kept, when nothing could be
// extracted or the user stopped the command.
bool ExtractSelectedFromArchive(App& app, const std::string& base, bool direct);

// The batch lines that extract the selected rows with the archiver program for the type,
// working in `folder` (the drive and "cd" lines come first); names are marked arguments.
// The members named in `keptOut` (stored names) stay in the archive, where the format's
// program has a switch for it.
std::vector<std::string> ArchiverBatchLines(App& app, const std::string& type, const std::string& folder,
                                            const std::vector<std::string>& keptOut = {});

}  // namespace zarvik
