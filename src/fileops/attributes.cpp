#include "fileops/attributes.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "fileops/anchors.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/row_changes.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/fileinfo.h"
#include "shared/form_placement.h"
#include "shared/option_changes.h"
#include "shared/run_flags.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kTextCancel = 110;
constexpr int kTextAll = 111;
constexpr int kTextFirstMode = 112;  // "Ignore", "Set", "Clear"
constexpr int kTextTipOk = 322;
constexpr int kTextTipCancel = 323;
constexpr int kTextTipAll = 324;
constexpr int kTextNoAttributesOnCd = 16;
constexpr int kTextNotSet = 17;
// The attribute bits the dialog's choices become: R, H, S, A and D.
constexpr int16_t kAttributeBits = 0x3F;

// The label over each button: its index in `LabelAttrib` and its caption.
struct AttributeLabel {
    int Label;
    std::string_view Caption;
};
constexpr AttributeLabel kLabels[4] = {{2, " Read o."}, {0, "  Hidden"}, {1, " System"}, {3, " Archive"}};

// Where the file system keeps no extended attributes, hidden, system and archive cannot be
// set: the user hears so once per command instead of finding the bits unchanged.
void TellNotKept(App& app, CommandAnswers& answers, const std::string& path) {
    if (IsSet(answers.AttributesNotKeptTold)) return;
    answers.AttributesNotKeptTold = kTrue;
    MessageBox(app,
               "The file system of " + path +
                   " keeps no hidden, system or archive attributes; only read-only can change there.",
               ui::mb::Exclamation);
}

}  // namespace

FormAttrib::FormAttrib(App& app, ui::WindowSystem& ws) : ui::Form(ws, "FormAttrib"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 4695, 1560);
    Frame1.Move(60, 0, 4485, 945);
    for (int i = 0; i < 4; ++i) {
        const AttributeLabel& label = kLabels[i];
        ui::Label& caption = LabelAttrib[label.Label];
        ui::CommandButton& button = CommandAttrib[i];
        caption.SetContainer(&Frame1);
        button.SetContainer(&Frame1);
        caption.Move(60 + 1095.0 * i, 180, 1035, 255);
        caption.SetCaption(label.Caption);
        button.Move(60 + 1095.0 * i, 450, 1035, 375);
        // The dialog shows the choices that the last use left.
        button.SetCaption(app.Language.Text(kTextFirstMode + app.AttribModes[static_cast<size_t>(i)]));
        button.Click = [this, i] { Step(i); };
    }
    CommandAttribOK.Move(60, 1035, 1455, 375);
    CommandAttribOK.SetCaption("&Ok");
    CommandAttribCancel.Move(1575, 1035, 1455, 375);
    CommandAttribCancel.SetCaption("&Cancel");
    CommandAttribCancel.SetCancel(true);
    CommandAttribAll.Move(3090, 1035, 1455, 375);
    CommandAttribAll.SetCaption("&All");

    Activate = [this] { Activated(); };
    CommandAttribOK.Click = [this] {
        Answer = RowAnswer::One;
        Hide();
    };
    CommandAttribAll.Click = [this] {
        Answer = RowAnswer::All;
        Hide();
    };
    CommandAttribCancel.Click = [this] {
        Answer = RowAnswer::Cancel;
        Hide();
    };
}

void FormAttrib::Activated() {
    const LanguageTable& text = app_.Language;
    CommandAttribCancel.SetCaption(text.Text(kTextCancel));
    CommandAttribAll.SetCaption(text.Text(kTextAll));
    CommandAttribOK.SetToolTipText(text.Text(kTextTipOk));
    CommandAttribCancel.SetToolTipText(text.Text(kTextTipCancel));
    CommandAttribAll.SetToolTipText(text.Text(kTextTipAll));
}

void FormAttrib::Step(int index) {
    CommandAttrib[index].SetCaption(app_.Language.Text(kTextFirstMode + StepAttribMode(app_, index)));
}

void InternalAttributes(App& app) { InternalAttributes(app, &platform::ChangeFileAttributes); }

void InternalAttributes(App& app, const AttributeSetter& setter) {
    if (FirstSelected(app, 0) < 0) return;
    SetCancelAll(app, kFalse);
    if (RefusedOnCdRom(app, kTextNoAttributesOnCd)) return;
    app.Answers.AttributesNotKeptTold = kFalse;
    std::optional<FormAttrib> dialog;
    const RowChange change{
        .Operation = "Attrib",
        .Ask =
            [&] {
                if (app.Windows == nullptr) return RowAnswer::Cancel;
                if (!dialog) dialog.emplace(app, *app.Windows);
                dialog->Answer = RowAnswer::One;
                ShowFormAt(app, *dialog, 1, kPlaceOnMainWindow);
                return dialog->Answer;
            },
        .Change =
            [&](int32_t row, const std::string& path) {
                const DirEntry& entry = app.Sides[static_cast<size_t>(app.ActiveSide)].DirEntries[static_cast<size_t>(row)];
                const auto bits = static_cast<uint32_t>(AttributeFlags(entry.AttribText(), app.AttribModes) & kAttributeBits);
                const platform::AttributeChange result = setter(path, bits);
                if (result == platform::AttributeChange::Failed) MessageBox(app, app.Language.Text(kTextNotSet));
                if (result == platform::AttributeChange::DosBitsNotKept) TellNotKept(app, app.Answers, path);
            },
        .Give = [&](FileOperation& op) { op.AttribModes = app.AttribModes; },
    };
    ChangeSelectedRows(app, change);
}

void SetAttributes(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.ResetProgress();
    window.SkipDisabled = kTrue;
    const auto wanted = [&](uint32_t shown) {
        // The letters carry no directory bit: a directory's kind is not the dialog's.
        return static_cast<uint32_t>(AttributeFlags(AttributeString(shown), op.AttribModes) & kAttributeBits);
    };
    // What the walk listed below a selected folder is reached from the folder its row lies in,
    // each folder from the one the last entry's way shares with it, and changed through its
    // folder's descriptor, never through a link.
    const Anchors anchors(ListedEntries(op.RunningCopyList, op.RunningCopyListLast));
    platform::EntryBelow::Way way;
    WalkRunningList(window, [&](int32_t index, CopyListEntry& entry) {
        const std::string_view anchor = anchors.Of(index);
        // A link found below the directory has no attributes of its own here, and what it
        // names is not part of the walk.
        if (entry.Found == kFoundLink || (anchor.empty() && platform::IsSymbolicLink(entry.Source.Path()))) return;
        bool notKept = false;
        bool changedKind = false;
        ChangeWithRetries(window, [&] {
            platform::AttributeChange result = platform::AttributeChange::Failed;
            if (anchor.empty()) {
                const std::optional<platform::FindData> found = platform::GetFileInfo(entry.Source.Path());
                if (!found) {
                    errno = ENOENT;
                    return false;
                }
                result = platform::ChangeFileAttributes(entry.Source.Path(), wanted(found->Attributes));
            } else {
                platform::EntryBelow below;
                errno = 0;
                if (below.Open(anchor, entry.Source.Path(), &way)) {
                    result = below.ChangeAttributes(entry.Size == kDirectorySize, wanted);
                }
                // A folder on its way or the entry itself is of another kind now: named, not
                // followed, and not asked about again.
                const int error = errno;
                if (result == platform::AttributeChange::Failed && (error == ELOOP || error == ENOTDIR || error == EISDIR)) {
                    // A link where the list does not say what stood there is passed by, as
                    // one listed as a link.
                    changedKind = error != ELOOP || !AsListed(entry, {.Kind = FoundKind::Link});
                    return true;
                }
                errno = error;
            }
            notKept = result == platform::AttributeChange::DosBitsNotKept;
            return result != platform::AttributeChange::Failed;
        });
        if (changedKind) entry.State = kStateChangedKind;
        if (notKept) TellNotKept(app, op.Answers, entry.Source);
    });
}

}  // namespace zarvik
