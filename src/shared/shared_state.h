#pragma once
// The state of the shared services: options, language table, the companion library and
// the dialog channel of the standard requester, plus the flags that every subsystem reads.
// Plain data.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/companion/companion.h"
#include "shared/fileinfo.h"
#include "shared/flag.h"
#include "shared/language.h"
#include "shared/options.h"
#include "shared/requester_api.h"
#include "shared/window_options.h"

namespace zarvik {

struct SharedState {
    // -- flags that cross subsystems
    Flag CommandBusy = kFalse;    // a command runs; nearly every main-window handler returns at once
    Flag TetrisRunning = kFalse;  // the game runs; commands are refused
    Flag UserAbort = kFalse;      // global cancel (Shift+Esc, Cancel answers)
    Flag CancelAll = kFalse;      // the user cancelled: stop the rest of the current command

    Options Opt;                            // every option and the tables the settings file carries
    MainSwitches Switches;                  // the main window's check boxes that the program reads
    // What the main window shows of the options changed: it applies it (window_options.h).
    OptionEvents OptionsApplied;
    LanguageTable Language;                 // the language tables and the language file names
    Flag OperationFailed = kFalse;          // -1 after a load whose file was rejected
    AttribModeSet AttribModes{};            // attribute dialog: keep, set or clear R, H, S, A
    // The companion library; a test may put in one of its own.
    std::shared_ptr<companion::Companion> Companion = std::make_shared<companion::Companion>();
    Requester* StandardRequester = nullptr;   // the standard requester window, once it exists
    // The dialog channel of the standard requester: layout, texts in and out, answer.
    int16_t RequestType = 0;
    std::string RequestText;
    std::string RequestText2;
    int64_t RequestResult = 0;                 // the answer; going in, the position a search found
    RequestedError RequestError;               // the error the caller is handling (error requests)
    int16_t PresetAction = 0;                  // the action the next selection or archive dialog runs on opening
    Flag DialogShown = kFalse;                 // a dialog placed itself; keeps "always in back" off
    std::unique_ptr<Requester> OwnedRequester;  // the requester window made on first use
    // The two check boxes of the command-line request: pause after the command, wait for it.
    int16_t CmdLinePause = 1;
    int16_t CmdLineWait = 0;
};

}  // namespace zarvik
