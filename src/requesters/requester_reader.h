#pragma once
// Reads the statements of a requester file into a RequesterModel. What the statements do
// to the dialog itself (its title, size, drawing, pictures, the controls of completed
// elements) is left to the control through RequesterBuildHooks.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "requesters/requester_model.h"

namespace zarvik {
struct App;
}

namespace zarvik::requesters {

// The control's side of the statements, called in file order. Every hook does nothing
// unless the control overrides it.
class RequesterBuildHooks {
public:
    virtual ~RequesterBuildHooks() = default;
    virtual void SetTitle(const std::string& /*title*/) {}
    // SIZE: sizes the host and sets model.ScaleX / ScaleY and PrevWidth / PrevHeight.
    virtual void ApplySize(RequesterModel& /*model*/, int16_t /*width*/, int16_t /*height*/) {}
    virtual void SetBackColor(int32_t /*colour*/) {}
    virtual void SetForeColor(int32_t /*colour*/) {}
    // A LINE or RECTANGLE just added to the Geometry elements, to be drawn at once.
    virtual void DrawGeometry(const RequesterElement& /*element*/) {}
    // PICTURE with a non-empty name: looked up, and BGPicturePath set when found.
    virtual void ShowBackgroundPicture(RequesterModel& /*model*/, const std::string& /*name*/) {}
    // Before every line of a COMBOBOX block: the combo box `index` exists, and its list is
    // emptied when `clearList` is set.
    virtual void PrepareCombo(int16_t /*index*/, bool /*clearList*/) {}
    virtual void AddComboItem(int16_t /*index*/, const std::string& /*item*/) {}
    // END of a block: element `index` of its type is complete and is shown; the count has
    // not grown yet.
    virtual void BuildElement(ElementType /*type*/, int16_t /*index*/) {}
};

// Paths the reader needs: placeholder expansion and the state-file folder.
struct RequesterPathServices {
    std::function<std::string(std::string_view)> ResolvePath;
    // Creates the directory with every missing parent; the result is not used.
    std::function<void(std::string_view)> MakeSureDirectoryExists;
    std::string TempDir;
};

enum class RequesterReadStatus {
    Ok,
    HeaderRefused,     // the first line is not "ZARVIK REQUESTER" (or there is none)
    NumberOutOfRange,  // a number does not fit its field; reading stopped at that line
    TooManyElements,   // an element count passed 32767; reading stopped at that line
    Unreadable,        // the file could not be read, or is too large for a requester
};

struct RequesterReadResult {
    RequesterReadStatus Status = RequesterReadStatus::Ok;
    int LineNumber = 0;  // 1-based line of the failure; 0 when there is none
    std::string Line;    // that line as read (the first line for HeaderRefused)
};

inline constexpr std::string_view kRequesterHeader = "ZARVIK REQUESTER";
inline constexpr std::string_view kRequesterEndLine = "END ZARVIK REQUESTER";
inline constexpr std::string_view kStateFolder = "000Zarvik";

// Reads the lines of a requester file (the header first) into the model, which the
// caller has prepared with ResetForLoad. A failure leaves what was read before it.
RequesterReadResult ReadRequesterLines(RequesterModel& model, std::span<const std::string> lines,
                                       RequesterBuildHooks& hooks, const RequesterPathServices& paths);

// The message for a refused first line: the path, a CR, then "Error (", the error number,
// ") reading requester : " and the first line.
std::string HeaderErrorMessage(std::string_view path, int errorNumber, std::string_view firstLine);

// The lines of a requester file: UTF-8 when valid, else Windows-1252; CR LF, CR or LF
// ends a line. nullopt when the file cannot be read or is larger than kMaxRequesterFileSize.
std::optional<std::vector<std::string>> ReadRequesterFileLines(std::string_view path);
inline constexpr uint64_t kMaxRequesterFileSize = 16u * 1024u * 1024u;

// Creates every missing directory of a path up to its last "\" (so "C:\a\b\" makes b, and
// "C:\a\b\name" does not make "name"). False when one of them cannot be made.
bool MakeSureDirectoryPathExists(std::string_view path);

// The path services of a load in the running program: its placeholder expansion, its
// temporary directory, and folders made through the platform layer.
RequesterPathServices StandardRequesterPaths(App& app);

// ---- Line routines, shared with the run-time events and the editor ------------------

// The line without its leading blanks (U+0020 only).
std::string_view StripLeadingBlanks(std::string_view line);
// The text after the first n characters; empty when the line is not longer than n.
std::string_view ValueAfter(std::string_view line, size_t n);
// The text after the first blank; the whole line when it holds none.
std::string_view ValueAfterBlank(std::string_view line);
// Takes the next number off a "," list (rounded to 16 bits) and leaves the rest of the list
// after that comma; nullopt when it does not fit 16 bits.
std::optional<int16_t> NextNumber(std::string_view& list);

}  // namespace zarvik::requesters
