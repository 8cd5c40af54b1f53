#pragma once
// The language tables: every text the user sees is looked up here by number. The built-in
// English texts fill them at start-up; a language file replaces or extends single entries.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// Where `ApplyLanguageToControls` puts a text: the main window's control of that name (the
// element of a control array, or -1 for a single control), its tool tip or its caption.
enum class ControlTextProperty { ToolTip, Caption };

struct LanguageTable {
    std::vector<std::string> LanguageText;        // 0..660
    std::vector<std::string> CommandDescription;  // 0..CommandCount + 2; CommandCount: external command
    std::vector<std::string> PlaceholderHelp;     // 0..PlaceholderCount + 2

    // Set by start-up before the tables are filled: internal commands plus one, and the
    // number of brace placeholders with a help line.
    int16_t CommandCount = 136;
    int16_t PlaceholderCount = 36;

    // The configured file is the option `LanguageFile`; this is the one last loaded
    // without failure.
    std::string LoadedLanguageFile;

    // Entry n of a table; the empty text when n lies outside it.
    const std::string& Text(int n) const;
    const std::string& Description(int n) const;
    const std::string& Help(int n) const;
};

// Highest entry of `LanguageText`.
inline constexpr int kLanguageTextLast = 660;

// Re-creates the three tables with the built-in texts and applies them to the main window.
void SetDefaultTexts(App& app);
// The start of the program: no layout pass until the settings file's head is read, no
// language file yet, and the built-in texts in tables of the defined sizes.
void StartWithBuiltInTexts(App& app);

// Loads a language file over the current tables. A missing file changes nothing; a file
// that cannot be read or lacks the header line restores the built-in texts and sets
// `OperationFailed`; a file read to its end clears it.
void LoadLanguageFile(App& app, std::string_view name);

// "*!LoadLanguageFile": a file loaded without failure becomes the configured language file
// and the one last loaded.
void UseLanguageFile(App& app, const std::string& path);
// Loads the configured language file and takes it as the one last loaded, whatever the load
// found.
void LoadConfiguredLanguage(App& app);

// The same for the bytes of a file already read (an absent file is not this function's
// business): used by `LoadLanguageFile` after it has found and read the file.
void LoadLanguageText(App& app, std::string_view bytes);

// Gives an entry the line text, or with the append flag set adds a carriage return and the
// line text to it. In place, so that a file of many appends to one entry loads in linear time.
void AppendLanguageText(std::string& entry, std::string_view lineText, int16_t append);

// Copies the tool tips and the three captions that come from the table into the main window.
void ApplyLanguageToControls(App& app);

// The entry a language-file key selects, as the loader reads it: the number after a leading
// "+" is removed, rounded, or nothing when the key selects no entry.
enum class LanguageTableId { Text, PlaceholderHelp, CommandDescription };
struct LanguageEntryRef {
    LanguageTableId Table;
    int Index;
};
std::optional<LanguageEntryRef> LanguageEntryForKey(const LanguageTable& table, std::string_view key);

// The number a key gives: blanks and tabs skipped, a decimal number (sign, digits,
// fraction, exponent) or "&H" hex / "&O" octal read as far as it goes, 0 when there is none.
double KeyNumber(std::string_view key);

}  // namespace zarvik
