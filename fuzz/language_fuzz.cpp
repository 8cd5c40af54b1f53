// libFuzzer target for the language file reader: any bytes after the header line must
// neither crash nor run away, and leave every table at least at its built-in size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "shared/language.h"

#include "fuzz_program.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    static App* const app = &FuzzProgramState();
    static const size_t texts = app->Language.LanguageText.size();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = (size > 0 && data[0] == '!') ? std::string(bytes.substr(1))
                                                          : "ZARVIK LANGUAGE FILE\r\n" + std::string(bytes);
    const std::vector<std::string> before = app->Language.LanguageText;
    LoadLanguageText(*app, file);
    if (app->Language.LanguageText.size() < texts) std::abort();
    for (size_t i = 0; i < app->Language.LanguageText.size(); ++i)
        if (i >= before.size() || app->Language.LanguageText[i] != before[i]) FuzzReached();
    for (int i = -2; i < 700; i += 7) (void)app->Language.Text(i);
    // Entries only grow with appends: start each input from the built-in texts.
    SetDefaultTexts(*app);
    return 0;
}
