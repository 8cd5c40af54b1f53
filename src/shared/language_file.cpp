// Finding and reading a language file; the parsing is in language.cpp.
#include <cstdint>
#include <string>

#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/language.h"
#include "shared/paths.h"

namespace zarvik {

namespace {

// Language files are a few hundred lines; anything far larger is not one, and reading it
// whole would only cost memory.
constexpr uint64_t kMaxLanguageFileBytes = 16u << 20;

}  // namespace

void LoadLanguageFile(App& app, std::string_view name) {
    const std::string path = ResolvePath(app, name);
    if (!IsSet(FileExists(app, path))) return;
    // An unreadable file reads as an empty first line, which fails the header test.
    LoadLanguageText(app, platform::ReadWholeFile(path, kMaxLanguageFileBytes).value_or(""));
}

void UseLanguageFile(App& app, const std::string& path) {
    LoadLanguageFile(app, path);
    if (app.OperationFailed == kFalse) {
        app.Opt.LanguageFile = path;
        app.Language.LoadedLanguageFile = path;
    }
}

void LoadConfiguredLanguage(App& app) {
    LoadLanguageFile(app, app.Opt.LanguageFile);
    app.Language.LoadedLanguageFile = app.Opt.LanguageFile;
}

}  // namespace zarvik
