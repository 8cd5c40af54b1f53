// What the user does to a built requester: its buttons, check boxes, text boxes and the
// shortcuts the main window offers it.
#include <cmath>
#include <limits>

#include "app/app.h"
#include "requesters/requester_control.h"
#include "requesters/requester_numbers.h"
#include "shared/common_dialogs.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik::requesters {

namespace {

// Only the element's type is converted, so `type` has to be passed in upper case: "Cycle" in the
// file equals "CYCLE" here.
bool IsType(const RequesterElement& e, std::string_view type) { return UpperCase(e.Type) == type; }

// The program's placeholder for the one command line a button's requester answers.
constexpr int16_t kExternalCommandCode = 255;

}  // namespace

// Index 0 is handled before the model is consulted: it withdraws the request and hides the window,
// and its FUNCTION is not expanded. Other indices act by type, and a button that is neither CYCLE
// nor COMMAND only clears the previous result.
void ControlRequester::CommandClick(int i) {
    app_.RequesterResult.clear();
    app_.RequesterHasFocus = 0;
    if (i == 0) {
        ClearRequestText(app_);
        if (window_ != nullptr) window_->Hide();
        return;
    }
    if (i < 0 || i >= Model.NumButtons) return;
    RequesterElement& e = Model.ButtonElements[static_cast<size_t>(i)];
    if (IsType(e, "CYCLE")) {
        // `Default` holds the position in the cycle as decimal text. With items 0 to 2, a click at
        // "2" gives "3", which has no item, so the position wraps to "0" and the first item
        // becomes the caption.
        e.Default = DecimalText(NumberValue(e.Default) + 1);
        if (CycleItemText(e.Caption, e.Default, true).empty()) e.Default = "0";
        Command(i).SetCaption(CycleItemText(e.Caption, e.Default, true));
        LoadSaveState(false);
        return;
    }
    if (!IsType(e, "COMMAND")) return;
    // Values typed into a box with MIN or MAX count as clamped, also when the box still
    // has the focus (a shortcut pressed the button).
    for (int t = 0; t < Model.NumTexts; ++t) ClampText(t);
    // Comes after the clamping because the expansion reads the text boxes as they stand now.
    HandOver(Expand(e.Function));
}

// The answer goes to the host. A FUNCTION with a section that never ends gives no answer at
// all: its half-expanded text would run with the section's condition ignored.
void ControlRequester::HandOver(const FunctionExpansion& expansion) {
    app_.RequesterResult = expansion.Answer;
    LoadSaveState(false);
    const bool complete = expansion.MissingEndMarker.empty();
    if (!complete) {
        app_.RequesterResult.clear();
        app_.Windows->MsgBox("An Error occured !\r" + expansion.MissingEndMarker + " not found !", ui::mb::OKOnly);
    }
    // A hosted requester closes in either case, with an empty request text after a missing end
    // marker. Without a host the window is left alone, and the command runs only for a complete
    // answer.
    if (IsSet(Model.FormHosted)) {
        SetRequestText(app_, app_.RequesterResult);
        if (window_ != nullptr) window_->Hide();
    } else if (complete) {
        RunHostCommand();
    }
}

// The host button's first line (left layer) names this requester; the command-line
// interpreter takes `RequesterResult` in its place.
void ControlRequester::RunHostCommand() {
    App& app = app_;
    // The command may switch sides while it runs, so the side is remembered here and put back
    // afterwards.
    const int16_t side = app.ActiveSide;
    busy_ = true;
    app.Commands->ExecuteCommandInLayer(kExternalCommandCode, Model.HostIndex, 0);
    busy_ = false;
    app.ActiveSide = side;
}

// Names are looked up in the live controls during the expansion, so the answer reflects what the
// user sees at that moment.
FunctionExpansion ControlRequester::Expand(std::string_view function) const {
    return ExpandFunction(function, [this](std::string_view name) { return GetControlValue(name); });
}

// A name is a kind letter in upper case followed by the element's ID, not its index: "T3" is the
// text of the text box whose ID is 3. An unknown kind, an unusable number or an ID without an
// element gives an empty string.
std::string ControlRequester::GetControlValue(std::string_view name) const {
    if (name.empty()) return {};
    const char kind = name.front();
    const auto number = RoundToInt16(NumberValue(name.substr(1)));
    // IDs start at 1 for this lookup; an element left at ID 0 can't be named in a FUNCTION.
    if (!number || *number <= 0) return {};
    // The search runs to the end instead of stopping at a hit, so among elements sharing an ID the
    // last one answers. -1 means there is none.
    auto lastWithId = [&](const std::vector<RequesterElement>& elements, int16_t count) {
        int found = -1;
        for (int i = 0; i < count && static_cast<size_t>(i) < elements.size(); ++i)
            if (elements[static_cast<size_t>(i)].ID == *number) found = i;
        return found;
    };
    const RequesterModel& m = Model;
    switch (kind) {
        case 'C': {
            const ui::CheckBox* c = Item(check_, lastWithId(m.CheckElements, m.NumChecks));
            return c == nullptr ? std::string() : std::to_string(c->Value());
        }
        case 'B': {
            const int i = lastWithId(m.ButtonElements, m.NumButtons);
            if (i < 0) return {};
            const RequesterElement& e = m.ButtonElements[static_cast<size_t>(i)];
            if (!IsType(e, "CYCLE")) return e.Caption;
            const std::string item = CycleItemText(e.Caption, e.Default, false);
            // The item arrives with one leading character that isn't part of the value. The empty
            // case is split off first because `substr(1)` throws on an empty string.
            return item.empty() ? item : item.substr(1);
        }
        case 'T': {
            const ui::TextBox* t = Item(text_, lastWithId(m.TextElements, m.NumTexts));
            return t == nullptr ? std::string() : t->Text();
        }
        case 'L': {
            const ui::ComboBox* c = Item(combo_, lastWithId(m.ComboElements, m.NumCombos));
            return c == nullptr ? std::string() : c->Text();
        }
        case 'V': {
            // A variable has no control on the form; its value is the `Caption` field, which the
            // VALUE keyword fills.
            const int i = lastWithId(m.VariableElements, m.NumVariables);
            return i < 0 ? std::string() : m.VariableElements[static_cast<size_t>(i)].Caption;
        }
        default: return {};
    }
}

// Setting a box clears the boxes its EXCLUDE list names; clearing or greying it leaves the others
// alone.
void ControlRequester::CheckClick(int i) {
    app_.RequesterHasFocus = 0;
    if (IsSet(Model.Loading)) return;
    const ui::CheckBox* clicked = Item(check_, i);
    if (clicked == nullptr || i >= Model.NumChecks) return;
    // Clearing another box below can raise its own click, which the test of `Loading` above then
    // ignores. The state is therefore handled once, after all boxes have settled.
    Model.Loading = -1;
    std::string_view list = Model.CheckElements[static_cast<size_t>(i)].Picture;
    if (!list.empty() && clicked->Value() == 1) {
        // A 0, a word, or the end of the list ends it.
        for (auto id = NextNumber(list); id && *id != 0; id = NextNumber(list)) {
            // A negative number is skipped without ending the list: 2, -1, 3, 0, 4 clears the
            // boxes with ID 2 and 3 and never gets to 4.
            if (*id < 0) continue;
            for (int k = 0; k < Model.NumChecks; ++k) {
                ui::CheckBox* box = Item(check_, k);
                if (box != nullptr && box->Value() == 1 && Model.CheckElements[static_cast<size_t>(k)].ID == *id)
                    box->SetValue(0);
            }
        }
    }
    Model.Loading = 0;
    LoadSaveState(false);
}

// F1 inserts the name of the next selected entry of the active side at the caret, F2 that of the
// other side. Pressing again replaces the inserted name, because each insertion starts from the
// text and caret kept at the first press.
void ControlRequester::TextKeyDown(int i, int keyCode, int shift) {
    app_.RequesterHasFocus = -1;
    ui::TextBox* box = Item(text_, i);
    if (box == nullptr) return;
    if (keyCode == ui::vk::F1 || keyCode == ui::vk::F(2)) {
        const int side = keyCode == ui::vk::F1 ? app_.ActiveSide : 1 - app_.ActiveSide;
        const int16_t selectedOnly = (shift & (kShiftMask | kCtrlMask | kAltMask)) == kShiftMask ? 0 : -1;
        // Another box or side starts the search from the beginning, at -1, instead of after the
        // last entry found.
        if (i != CompletionBox || side != CompletionSide) CompletionFound = false;
        if (!CompletionActive) {
            CompletionText = box->Text();
            CompletionCaret = box->SelStart();
        }
        CompletionActive = true;
        int32_t position = CompletionFound ? CompletionEntry : -1;
        CompletionEntry = app_.Dirs->NextSelected(position, selectedOnly, side);
        if (CompletionEntry >= 0) {
            const std::string name = app_.Dirs->EntryName(side, CompletionEntry);
            // The caret counts characters while the string is cut by bytes, hence the conversion.
            // With "ab" and the caret at 1, "x.txt" gives "ax.txtb" and caret 6; a following "y"
            // gives "ayb" and caret 2.
            const size_t at = ui::ByteOffsetOf(CompletionText, CompletionCaret);
            box->SetText(CompletionText.substr(0, at) + name + CompletionText.substr(at));
            box->SetSelStart(CompletionCaret + ui::CodePointCount(name));
            CompletionFound = true;
        }
        CompletionSide = side;
        CompletionBox = i;
    } else if (keyCode >= ui::vk::Space || keyCode == ui::vk::Back) {
        // Typing ends the sequence, so the next F1 or F2 takes the text afresh. Shift, Ctrl and
        // Tab have codes below Space and keep it going. The function keys lie above Space, which
        // is why they are tested first.
        CompletionText.clear();
        CompletionActive = false;
    }
}

void ControlRequester::TextDblClick(int i) {
    ui::TextBox* box = Item(text_, i);
    if (box == nullptr) return;
    int32_t flags = kFileMustExist;
    int16_t save = 0;
    const std::string chosen =
        ShowFileDialog(app_, app_.MainForm, "Select file", app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath,
                       box->Text(), "All Files (*.*)|*.*", "", flags, save);
    // No choice leaves the box as it was.
    if (chosen.empty()) return;
    box->SetText(chosen);
    box->SetSelStart(ui::CodePointCount(chosen));
}

// Rounds the typed number and forces it into the element's range. With MIN 1 and MAX 10, "12.7"
// becomes 13 and then 10. With MIN 0 and MAX 10, "-4" becomes 0.
void ControlRequester::ClampText(int i) {
    ui::TextBox* box = Item(text_, i);
    if (box == nullptr || i >= Model.NumTexts) return;
    const RequesterElement& e = Model.TextElements[static_cast<size_t>(i)];
    // Both limits at 0 mean a free text box, whose content must not be turned into a number.
    if (e.Min == 0 && e.Max == 0) return;
    double value = std::nearbyint(NumberValue(box->Text()));
    // Has to precede the comparisons: `std::max` would hand a NaN through, and it can't be
    // converted to an integer.
    if (std::isnan(value)) value = 0;
    value = std::max(value, static_cast<double>(e.Min));
    // Without a MAX only the MIN bounds the number.
    if (e.Max != 0) value = std::min(value, static_cast<double>(e.Max));
    // Without a MAX a huge number could exceed what the cast below can hold.
    value = std::min(value, static_cast<double>(std::numeric_limits<int32_t>::max()));
    const int caret = box->SelStart();
    box->SetText(std::to_string(static_cast<int32_t>(value)));
    box->SetSelStart(caret);
}

// `keyText` must be upper case and without spaces, as the shortcuts are brought to that form:
// "Ctrl + f" matches "CTRL+F". Buttons come first, then check boxes, text boxes and lists, and the
// first match takes the key. True tells the caller that the key is used up.
bool ControlRequester::CheckForShortcut(std::string_view keyText) {
    if (!IsSet(Model.Valid)) return false;
    // An element without a shortcut never matches, not even a key that has no name.
    auto matches = [keyText](const RequesterElement& e) {
        const std::string shortcut = UpperCase(RemoveSpaces(e.Shortcut));
        return !shortcut.empty() && shortcut == keyText;
    };
    for (int i = 0; i < Model.NumButtons; ++i) {
        if (!matches(Model.ButtonElements[static_cast<size_t>(i)])) continue;
        // Same path as a mouse click, so a shortcut on button 0 cancels the requester.
        CommandClick(i);
        return true;
    }
    for (int i = 0; i < Model.NumChecks; ++i) {
        ui::CheckBox* box = Item(check_, i);
        if (box == nullptr || !matches(Model.CheckElements[static_cast<size_t>(i)])) continue;
        // A greyed box counts as set: the shortcut clears it.
        box->SetValue(box->Value() == 0 ? 1 : 0);
        return true;
    }
    for (int i = 0; i < Model.NumTexts; ++i) {
        ui::TextBox* box = Item(text_, i);
        if (box == nullptr || !matches(Model.TextElements[static_cast<size_t>(i)])) continue;
        box->SetFocus();
        return true;
    }
    for (int i = 0; i < Model.NumCombos; ++i) {
        ui::ComboBox* box = Item(combo_, i);
        if (box == nullptr || !matches(Model.ComboElements[static_cast<size_t>(i)])) continue;
        // Text boxes and lists only receive the focus; their values stay as they are.
        box->SetFocus();
        return true;
    }
    return false;
}

}  // namespace zarvik::requesters
