/*
 * Asks the program's questions in one reusable window whose look for each request type comes from
 * a table row. Show takes type and texts from App, the Activate handler runs SetUp and ApplyLayout
 * to fill the window, and Answer writes the result and texts back to App before HideRequester
 * closes the request. RequesterActive marks a request already set up, so that a further activation
 * changes nothing. Rows with Preset::Keep get back the text their own type had when it last
 * closed. F1 and F2 insert entry names into the lower box.
 */
#include "shared/form_multi.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "shared/form_placement.h"
#include "shared/strings.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// -- The layouts of the request types, as data.

// One piece of a description: a language entry, a fixed text, the caller's `RequestText`,
// the error being handled, the position of a find, or a line break.
enum class Piece : uint8_t { Entry, Literal, Text, Error, Position, Break };
// Entry counts only for Piece::Entry and Literal only for Piece::Literal, where it must point to
// text that outlives the table, as string literals do.
struct DescPiece {
    Piece Kind;
    int Entry = 0;
    const char* Literal = nullptr;
};
constexpr DescPiece E(int entry) { return {Piece::Entry, entry, nullptr}; }
constexpr DescPiece L(const char* text) { return {Piece::Literal, 0, text}; }
constexpr DescPiece kText{Piece::Text};
constexpr DescPiece kErr{Piece::Error};
constexpr DescPiece kPos{Piece::Position};
constexpr DescPiece kBr{Piece::Break};

// What goes into a box first, and where its caret stands then.
enum class Preset : uint8_t { Keep, Empty, Text, Text2, Default };
// Leave and Start act alike in ApplyLayout: both keep what the preset left, which is the start or,
// for an unchanged kept text, the old caret.
enum class Caret : uint8_t { Leave, Start, End, All };
enum class Focus : uint8_t { Lower, Upper, Button };

// Each bit number is the button's index in CommandMulti, so that ApplyLayout can test 1 << index.
enum : uint8_t {
    kOk = 1 << kButtonOk,
    kAll = 1 << kButtonAll,
    kNone = 1 << kButtonNone,
    kCancel = 1 << kButtonCancel,
    kYes = 1 << kButtonYes,
    kNo = 1 << kButtonNo,
};
constexpr uint8_t kOkCancel = kOk | kCancel;
constexpr uint8_t kOkAllCancel = kOk | kAll | kCancel;

// Lower stands for TextMulti and Upper for TextMulti2. The helpers below fill the fields by
// position, so a new or moved field must be carried into all three. EmptyCancels looks at the
// lower box alone.
struct RequestLayout {
    bool Lower;
    bool Upper;
    uint8_t Buttons;
    int CaptionEntry;            // language entry, or -1 for CaptionText
    const char* CaptionText;     // fixed caption
    std::vector<DescPiece> Description;
    Preset LowerPreset;
    Caret LowerCaret;
    Preset UpperPreset;
    Focus FocusOn;
    bool EmptyCancels;
};

// A request that only asks for a decision: no boxes, the focus on the leftmost button.
RequestLayout Decision(uint8_t buttons, int caption, std::vector<DescPiece> description, const char* fixed = nullptr) {
    return {false, false, buttons, caption, fixed, std::move(description), Preset::Keep, Caret::Leave,
            Preset::Keep, Focus::Button, false};
}
// A request with the lower box only.
RequestLayout Lower(uint8_t buttons, int caption, std::vector<DescPiece> description, Preset preset, Caret caret,
                    bool emptyCancels, const char* fixed = nullptr) {
    return {true, false, buttons, caption, fixed, std::move(description), preset, caret,
            Preset::Keep, Focus::Lower, emptyCancels};
}
// A request with both boxes.
RequestLayout Both(int caption, std::vector<DescPiece> description, Preset lower, Caret caret, Preset upper,
                   Focus focus, bool emptyCancels, uint8_t buttons = kOkCancel, const char* fixed = nullptr) {
    return {true, true, buttons, caption, fixed, std::move(description), lower, caret, upper, focus, emptyCancels};
}

const std::vector<DescPiece> kErrorSkipped{kErr, kBr, kText, kBr, E(241)};

const std::array<RequestLayout, kRequestTypeCount>& Layouts() {
    // Type n lies at index n - 1. Built at the first call, with copies of kErrorSkipped, so a call
    // from another file's static initialiser might come too early. A table shorter than
    // kRequestTypeCount would still compile and leave the last types without buttons, so rows and
    // count must change together.
    static const std::array<RequestLayout, kRequestTypeCount> table{
        /* 1 */ Lower(kOkCancel, 239, {E(238)}, Preset::Keep, Caret::All, true),
        /* 2 */ Decision(kOkAllCancel, 242, kErrorSkipped),
        /* 3 */ Decision(kAll | kNone | kCancel | kYes | kNo, 242, {E(243), kText, kBr, E(244)}),
        /* 4 */ Decision(kYes | kNo, 242, {kErr, kBr, E(245)}),
        /* 5 */ Both(247, {E(246)}, Preset::Text, Caret::End, Preset::Text2, Focus::Lower, true),
        /* 6 */ Both(249, {E(248)}, Preset::Text, Caret::Start, Preset::Text, Focus::Lower, true),
        /* 7 */ Decision(kCancel | kYes | kNo, 251, {E(250)}),
        /* 8 */ Lower(kOkCancel, 251, {E(252)}, Preset::Empty, Caret::Start, true),
        /* 9 */ Lower(kOkCancel, 254, {E(253)}, Preset::Text, Caret::All, true),
        /* 10 */ Lower(kOkCancel, 256, {E(255)}, Preset::Empty, Caret::Start, false),
        /* 11 */ Lower(kOkCancel, 257, {kText}, Preset::Default, Caret::All, false),
        /* 12 */ Both(259, {E(258)}, Preset::Text, Caret::End, Preset::Text, Focus::Lower, true, kOkAllCancel),
        /* 13 */ Lower(kOkCancel, 261, {E(260)}, Preset::Keep, Caret::All, true),
        /* 14 */ Decision(kOkAllCancel, 265, {E(262), kText, kBr, E(263), kPos, kBr, E(264)}),
        /* 15 */ Lower(kOkCancel, 267, {E(266)}, Preset::Keep, Caret::Leave, true),
        /* 16 */ Lower(kOkCancel, 269, {E(268), kText}, Preset::Text, Caret::Start, true),
        /* 17 */ Both(271, {E(270)}, Preset::Keep, Caret::Leave, Preset::Keep, Focus::Upper, true),
        /* 18 */ Lower(kOkCancel, 273, {E(272)}, Preset::Text, Caret::Start, false),
        /* 19 */ Decision(kOkAllCancel, 242, kErrorSkipped),
        /* 20 */ Lower(kOkAllCancel, 275, {E(274)}, Preset::Text, Caret::Start, true),
        /* 21 */ Lower(kOkAllCancel | kNo, 276, {E(276), kBr, E(277), kBr, E(244)}, Preset::Text, Caret::Start, true),
        /* 22 */ Decision(kAll | kNone | kCancel | kYes | kNo, 85, {E(85), kText, E(86)}),
        /* 23 */ Decision(kAll | kNone | kYes | kNo, 436, {E(435), kBr, kText, kBr, E(437)}),
        /* 24 */ Decision(kOkAllCancel | kYes, 242, {kErr, kBr, kText, kBr, E(241), kBr, E(440)}),
        /* 25 */ Lower(kOkCancel, 65, {E(64)}, Preset::Text, Caret::All, false),
        /* 26 */ Lower(kOkCancel, 448, {E(447)}, Preset::Keep, Caret::All, false),
        /* 27 */ Decision(kOk | kAll | kNo, 5, {kText}),
        /* 28 */
        Lower(kOkCancel, 247,
              {L("You want to rename a file inside an archive !"), kBr, L("No Wildcards allowed !"), kBr,
               L("Make sure you know what you are doing !"), kBr, L("Name must NOT get longer !")},
              Preset::Text, Caret::End, true),
        /* 29 */ Lower(kOkCancel, 536, {E(537)}, Preset::Text, Caret::All, false),
        /* 30 */ Both(167, {E(166)}, Preset::Text, Caret::End, Preset::Text2, Focus::Upper, false),
        /* 31 */ Lower(kOkAllCancel, 496, {E(495)}, Preset::Keep, Caret::All, false),
        /* 32 */
        Lower(kOkCancel, -1,
              {L("Please enter options: JoinFiles;Video;Audio;AC3Stream (for example Y;Y;N;80 or N;Y;Y;81). "
                 "Files will be created in destination directory and should not be present !")},
              Preset::Text, Caret::Start, true, "VOBCopy options"),
        /* 33 */
        Both(-1, {L("Enter user and password")}, Preset::Empty, Caret::Start, Preset::Empty, Focus::Upper, false,
             kOkCancel, "User/Password"),
        // A read error: the caption of the other error requests rather than whatever the
        // previous request left.
        /* 34 */
        Decision(kAll | kCancel | kYes | kNo, 242, {L("Error occured during reading of file !"), kBr, L("Ignore error ?")}),
        /* 35 */ Lower(kOkCancel, -1, {L("Inflate")}, Preset::Keep, Caret::All, true, "Inflate"),
        /* 36 */ Decision(kYes | kNo, -1, {kText, kBr, L("Retry ?")}, "Error"),
    };
    return table;
}

// These two types get more in ApplyLayout than their row says: 26 shows the check boxes, 11 splits
// its text at "*!". They must follow their rows if the table is renumbered.
constexpr int16_t kRequestCommandLine = 26;
constexpr int16_t kRequestPrompt = 11;
constexpr const char* kMaskChar = "*";

}  // namespace

FormMulti::FormMulti(App& app, ui::WindowSystem& ws) : Form(ws, "FormMulti"), app_(app) {
    const ui::Font font{"MS Sans Serif", 9.75, true};
    SetFont(font);
    SetCaption("MultiPurposeForm");
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    // Tall enough that the caption bar leaves room for the buttons below the entry frame.
    Move(0, 0, 8010, 4110);

    // Must come before the larger box font and the smaller button font below, which it would
    // otherwise overwrite.
    for (ui::Control* c : Controls()) c->SetFont(font);
    Frame2.Move(120, 0, 7815, 1970);
    LabelMultiDescr.SetContainer(&Frame2);
    LabelMultiDescr.Move(120, 120, 7575, 1695);
    LabelMultiDescr.SetWordWrap(true);
    Frame1.Move(120, 1920, 7815, 1215);
    ui::Font boxFont = font;
    boxFont.Size = 12;
    for (ui::TextBox* box : {&TextMulti2, &TextMulti}) {
        box->SetContainer(&Frame1);
        box->SetFont(boxFont);
    }
    TextMulti2.Move(120, 200, 7575, 420);
    TextMulti.Move(120, 700, 7575, 420);
    for (ui::CheckBox* check : {&CheckMultiPause, &CheckMultiWait}) {
        check->SetContainer(&Frame2);
        check->SetVisible(false);
    }
    CheckMultiPause.Move(360, 1560, 1575, 255);
    CheckMultiWait.Move(2280, 1560, 1455, 255);
    ui::Font buttonFont = font;
    buttonFont.Size = 8.25;
    for (int i = 0; i < 6; ++i) {
        ui::CommandButton& b = CommandMulti[i];
        b.SetFont(buttonFont);
        b.Move(0, 3240, 1215, 375);
        b.SetVisible(false);
        b.SetTabIndex(4 + i);
    }
    // Fixed here, since SetUp gives captions only to the other five buttons.
    CommandMulti[kButtonOk].SetCaption("&OK");
    CommandMulti[kButtonCancel].SetCancel(true);
    TextMulti2.SetTabIndex(0);
    TextMulti.SetTabIndex(1);
    CheckMultiPause.SetTabIndex(2);
    CheckMultiWait.SetTabIndex(3);

    Activate = [this] { SetUp(); };
    CommandMulti.Click = [this](int index) { Answer(index); };
    TextMulti.KeyDown = [this](int& keyCode, int shift) { TextMultiKeyDown(keyCode, shift); };
    // Enter in the lower box answers OK; every layout with that box has an OK button.
    TextMulti.KeyPress = [this](int& key) {
        if (key != 13) return;
        key = 0;
        Answer(kButtonOk);
    };
    // With two boxes Enter leads from the upper to the lower one, where the next Enter answers.
    TextMulti2.KeyPress = [this](int& key) {
        if (key != 13) return;
        key = 0;
        if (TextMulti.Visible()) TextMulti.SetFocus();
    };
    // Closed by the system rather than by a button: the window stays, the answer is 0.
    QueryUnload = [this](int& cancel, ui::UnloadMode mode) {
        if (mode != ui::UnloadMode::FormControlMenu) return;
        cancel = 1;
        // Goes through HideRequester so that kept texts are saved here too; RequestResult still
        // holds the 0 from Show.
        HideRequester();
    };
    Unload = [this] { RequesterActive = 0; };
}

void FormMulti::Show(App& app) {
    (void)app;  // always the App this window was made for
    if (Visible()) {
        // Asked again while a request is open (from a timer): that question gets no answer.
        app_.RequestResult = 0;
        return;
    }
    // Saved before the reset, because a caller may pass a position in RequestResult, which
    // Piece::Position then shows.
    entryResult_ = app_.RequestResult;
    app_.RequestResult = 0;  // what a window closed without a button answers
    // Remembered because App's RequestType can be changed by a second request while this one is
    // open, and HideRequester and the check below must use the type that was shown.
    shownType_ = app_.RequestType;
    RequesterActive = 0;
    ShowFormAt(app_, *this, 1, kPlaceOnMainWindow);
    // A password is used once by its caller and never shown again by a later request.
    if (shownType_ == kRequestNetworkLogon) ClearBoxes();
}

void FormMulti::ClearBoxes() {
    TextMulti.SetText("");
    TextMulti2.SetText("");
}

void FormMulti::SetRequesterLayout(bool lower, bool upper, bool ok, bool all, bool none, bool cancel, bool yes,
                                   bool no) {
    TextMulti.SetVisible(lower);
    TextMulti2.SetVisible(upper);
    // The order must be that of the kButton indexes, since i picks both the flag here and the
    // button.
    const std::array<bool, 6> shown{ok, all, none, cancel, yes, no};
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        CommandMulti[i].SetVisible(shown[static_cast<size_t>(i)]);
        n += shown[static_cast<size_t>(i)] ? 1 : 0;
    }
    // n buttons are centred on n evenly spaced points: two on a width of 7800 get 2600 and 5200.
    // With none shown the divisor is 1.
    const double spacing = ScaleWidth() / (n + 1);
    int k = 0;
    for (int i = 0; i < 6; ++i) {
        if (!shown[static_cast<size_t>(i)]) continue;
        ui::CommandButton& b = CommandMulti[i];
        ++k;
        b.SetLeft(spacing * k - b.Width() / 2);
    }
}

void FormMulti::HideRequester() {
    if (shownType_ >= 1 && shownType_ <= kRequestTypeCount) {
        const RequestLayout& row = Layouts()[static_cast<size_t>(shownType_ - 1)];
        auto& kept = keptTexts_[static_cast<size_t>(shownType_ - 1)];
        // Stored for each way of closing, Cancel included. Only Preset::Keep rows read these texts
        // back, so the others need no copy.
        if (row.Lower && row.LowerPreset == Preset::Keep) kept[0] = TextMulti.Text();
        if (row.Upper && row.UpperPreset == Preset::Keep) kept[1] = TextMulti2.Text();
    }
    Hide();
    RequesterActive = 0;
}

void FormMulti::SetUp() {
    // The window can be activated again while a request is open; setting it up twice would
    // overwrite what was typed.
    if (RequesterActive != 0) return;
    RequesterActive = -1;
    const LanguageTable& lang = app_.Language;
    CheckMultiWait.SetCaption(lang.Text(449));
    CheckMultiPause.SetCaption(lang.Text(450));
    CheckMultiWait.SetVisible(false);
    CheckMultiPause.SetVisible(false);
    for (int i = kButtonAll; i <= kButtonNo; ++i) CommandMulti[i].SetCaption(lang.Text(232 + i));
    EmptyMeansCancel = 0;
    const int16_t type = app_.RequestType;
    if (type >= 1 && type <= kRequestTypeCount) ApplyLayout(type);
    if (!TextMulti.Visible()) {
        // Runs backwards so that the last SetFocus falls on the leftmost visible button; with Yes
        // and No shown that is Yes.
        for (int i = kButtonNo; i >= kButtonOk; --i)
            if (CommandMulti[i].Visible()) CommandMulti[i].SetFocus();
    }
}

void FormMulti::ApplyLayout(int16_t type) {
    const RequestLayout& row = Layouts()[static_cast<size_t>(type - 1)];
    const LanguageTable& lang = app_.Language;
    auto has = [&](int button) { return (row.Buttons & (1 << button)) != 0; };
    SetRequesterLayout(row.Lower, row.Upper, has(kButtonOk), has(kButtonAll), has(kButtonNone), has(kButtonCancel),
                       has(kButtonYes), has(kButtonNo));

    // The prompt of an external command carries its default after "*!".
    std::string defaultText;
    // Done before the description is built, so that the default does not show in it: "Name?*!test"
    // leaves "Name?" as the text and "test" for the box. Without the mark the box starts empty.
    if (type == kRequestPrompt) {
        const size_t mark = app_.RequestText.find("*!");
        if (mark != std::string::npos) {
            defaultText = app_.RequestText.substr(mark + 2);
            app_.RequestText.resize(mark);
        }
    }

    std::string description;
    for (const DescPiece& p : row.Description) {
        switch (p.Kind) {
            case Piece::Entry: description += lang.Text(p.Entry); break;
            case Piece::Literal: description += p.Literal; break;
            case Piece::Text: description += app_.RequestText; break;
            case Piece::Error:
                description += lang.Text(240) + NumberText(app_.RequestError.Number) + ": " +
                               app_.RequestError.Description;
                break;
            case Piece::Position:
                description += NumberText(entryResult_) + " ($" + ToHex(entryResult_) + ")";
                break;
            case Piece::Break: description += '\r'; break;
        }
    }
    LabelMultiDescr.SetCaption(description);
    // A row with entry -1 must have a CaptionText, since a string cannot be made from a null
    // pointer.
    SetCaption(row.CaptionEntry >= 0 ? lang.Text(row.CaptionEntry) : std::string(row.CaptionText));

    const auto& kept = keptTexts_[static_cast<size_t>(type - 1)];
    auto preset = [&](ui::TextBox& box, Preset p, const std::string& last) {
        switch (p) {
            case Preset::Keep:
                // Unchanged since this request was last answered: the caret stays too.
                if (box.Text() == last) return;
                // The box serves all request types, so another one may have left its text here.
                box.SetText(last);
                break;
            case Preset::Empty: box.SetText(""); break;
            case Preset::Text: box.SetText(app_.RequestText); break;
            case Preset::Text2: box.SetText(app_.RequestText2); break;
            case Preset::Default: box.SetText(defaultText); break;
        }
        box.SetSelStart(0);
    };
    if (row.Lower) preset(TextMulti, row.LowerPreset, kept[0]);
    if (row.Upper) preset(TextMulti2, row.UpperPreset, kept[1]);
    // Carets count characters, so the byte length would be too large for text outside ASCII: "é"
    // is one character in two bytes.
    const int length = ui::CodePointCount(TextMulti.Text());
    switch (row.LowerCaret) {
        case Caret::Leave:
        case Caret::Start: break;
        case Caret::End: TextMulti.SetSelStart(length); break;
        case Caret::All:
            TextMulti.SetSelStart(0);
            TextMulti.SetSelLength(length);
            break;
    }
    // Set for each type, as the box is shared and would otherwise go on masking later requests.
    TextMulti.SetPasswordChar(type == kRequestNetworkLogon ? kMaskChar : "");
    EmptyMeansCancel = row.EmptyCancels ? -1 : 0;

    if (type == kRequestCommandLine) {
        CheckMultiPause.SetValue(app_.CmdLinePause != 0 ? 1 : 0);
        CheckMultiWait.SetValue(app_.CmdLineWait != 0 ? 1 : 0);
        CheckMultiPause.SetVisible(true);
        CheckMultiWait.SetVisible(true);
    }
    // Focus::Button needs nothing here: SetUp gives the focus to a button when the lower box is
    // hidden.
    if (row.FocusOn == Focus::Lower) TextMulti.SetFocus();
    if (row.FocusOn == Focus::Upper) TextMulti2.SetFocus();
}

void FormMulti::Answer(int index) {
    // Results start at 1, so that 0 stays free for a request closed without a button.
    app_.RequestResult = index + 1;
    if (index == kButtonOk) {
        app_.CmdLinePause = static_cast<int16_t>(CheckMultiPause.Value() != 0 ? 1 : 0);
        app_.CmdLineWait = static_cast<int16_t>(CheckMultiWait.Value() != 0 ? 1 : 0);
        // RequestText and RequestText2 bring the question in and take the answer out, so the
        // caller's texts are replaced.
        app_.RequestText = TextMulti.Text();
        app_.RequestText2 = TextMulti2.Text();
        if (app_.RequestText.empty() && EmptyMeansCancel != 0) app_.RequestResult = kRequestCancel;
    } else if (index == kButtonAll) {
        app_.RequestText = TextMulti.Text();
    }
    HideRequester();
}

void FormMulti::TextMultiKeyDown(int& keyCode, int shift) {
    if (keyCode == ui::vk::F1 || keyCode == ui::vk::F(2)) {
        // F1 takes names from the active side, F2 from the other; sides are 0 and 1, so 1 -
        // ActiveSide is the opposite.
        InsertName(keyCode == ui::vk::F1 ? app_.ActiveSide : 1 - app_.ActiveSide, shift);
    } else if (keyCode >= 32 || keyCode == ui::vk::Back) {
        // Typing or an arrow key fixes the inserted name, and the next F1 inserts at the caret.
        // Codes below 32, such as Shift, change nothing, so Shift+F1 can follow F1. The cycle's
        // place is kept, so the next name comes then.
        InsertBase.clear();
        InsertActive = 0;
    }
}

void FormMulti::InsertName(int side, int shift) {
    if (side != CycleSide) CycleActive = 0;
    if (InsertActive == 0) {
        // Each press rebuilds the text from this base, so a new name replaces the one before: from
        // "ab" with the caret at 1, "x" gives "axb" and then "y" gives "ayb".
        InsertBase = TextMulti.Text();
        InsertPos = TextMulti.SelStart();
        InsertActive = -1;
    }
    int32_t position = CycleActive != 0 ? CycleIndex : -1;
    // -1 is true: without Shift only selected entries are asked for.
    const int16_t selectedOnly = (shift & ui::kShiftMask) != 0 ? 0 : -1;
    CycleIndex = app_.Dirs->NextSelected(position, selectedOnly, side);
    if (CycleIndex >= 0) {
        const std::string name = app_.Dirs->EntryName(side, CycleIndex);
        // InsertPos counts characters; the conversion to bytes keeps the cut from splitting a
        // UTF-8 character.
        const size_t cut = ui::ByteOffsetOf(InsertBase, InsertPos);
        TextMulti.SetText(InsertBase.substr(0, cut) + name + InsertBase.substr(cut));
        TextMulti.SetSelStart(InsertPos + ui::CodePointCount(name));
        CycleActive = -1;
    }
    CycleSide = static_cast<int16_t>(side);
}

// Makes the window at first use and then returns the same one, so the kept texts last as long as
// App owns it.
FormMulti& RequesterWindow(App& app) {
    if (!app.OwnedRequester && app.Windows == nullptr)
        throw std::logic_error("the standard requester needs a window system");
    if (!app.OwnedRequester) app.OwnedRequester = std::make_unique<FormMulti>(app, *app.Windows);
    auto& window = static_cast<FormMulti&>(*app.OwnedRequester);
    // A requester already put in place stays; the window returned is App's own either way.
    if (!app.StandardRequester) app.StandardRequester = &window;
    return window;
}

}  // namespace zarvik
