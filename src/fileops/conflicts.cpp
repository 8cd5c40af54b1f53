#include "fileops/conflicts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/form_copy.h"
#include "platform/filesystem.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestError = 2;
constexpr int16_t kRequestDiskNotReady = 4;
constexpr int16_t kRequestOverwrite = 21;
constexpr int16_t kRequestErrorRetry = 24;

bool SamePath(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

std::string Shortened(FormCopy* window, std::string_view path) {
    return window != nullptr ? window->ShortenPathForRequester(path) : std::string(path);
}

}  // namespace

RunTimeError ErrorFromErrno(int error) {
    const std::string host = std::strerror(error);
    switch (error) {
        case EINVAL:
        case EBADF: return {5, "Invalid procedure call or argument (" + host + ")"};
        case ENOENT: return {53, "File not found"};
        case EBUSY:
        case ETXTBSY: return {55, "File already open (" + host + ")"};
        case EIO: return {57, "Device I/O error"};
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return {61, "Disk full (" + host + ")"};
        case ENXIO:
        case ENODEV: return {68, "Device unavailable"};
        case EACCES:
        case EPERM:
        case EROFS: return {70, "Permission denied (" + host + ")"};
        case ENOMEDIUM: return {71, "Disk not ready"};
        case ENOTDIR: return {76, "Path not found"};
        default: return {75, "Path/File access error (" + host + ")"};
    }
}

FileOperation CommandContext(const App& app) {
    FileOperation context;
    context.CancelAll = app.CancelAll;
    context.Answers = app.Answers;
    context.BatchMode = app.BatchMode;
    return context;
}

void KeepAnswers(App& app, const FileOperation& context) {
    SetCancelAll(app, context.CancelAll);
    app.Answers = context.Answers;
}

void KeepAnswers(App& app, const OperationOutcome& outcome) {
    SetCancelAll(app, outcome.Cancelled ? kTrue : kFalse);
    app.Answers = outcome.Answers;
}

void ForgetCommandAnswers(App& app, bool keepDeleteConfirmation) {
    app.ClustersNeeded = {0, 0};
    const Flag confirmed = app.Answers.DeleteConfirmed;
    app.Answers = {};
    if (keepDeleteConfirmation) app.Answers.DeleteConfirmed = confirmed;
    app.ListBasePath.clear();
}

void ForgetOverwriteAll(App& app) { app.Answers.OverwriteAll = kFalse; }

namespace {

// A directory (not a link to one) stands at `path`.
bool IsRealDirectory(std::string_view path) {
    return !path.empty() && platform::IsDirectory(path) && !platform::IsSymbolicLink(path);
}

std::optional<KillFacts> LookAt(const platform::EntryBelow& entry) {
    const auto facts = entry.Look();
    if (!facts) return std::nullopt;
    return KillFacts{facts->Link, facts->ReadOnly, static_cast<double>(facts->Size)};
}

// The read-only question of a removal: true where the user keeps the file. A link is not
// asked about, nor a member of an archive's listing.
bool KeptAsReadOnly(App& app, FileOperation& context, const KillFacts& facts, std::string_view path, FormCopy* window) {
    if (facts.Link || !facts.ReadOnly || context.CopyDirType[0] == 1) return false;
    if (IsSet(context.Answers.SkipAllReadOnly)) return true;
    if (IsSet(context.Answers.DeleteAllReadOnly) || app.Opt.AlwaysIgnoreReadOnly == 1) return false;
    const int32_t answer = AskRequester(app, kRequestReadOnly, Shortened(window, ui::ControlPictures(std::string(path)))).Result;
    if (answer == kRequestAll) context.Answers.DeleteAllReadOnly = kTrue;
    if (answer == kRequestNone) context.Answers.SkipAllReadOnly = kTrue;
    // Only Yes and All give the file up; any other answer keeps it.
    return answer != kRequestYes && answer != kRequestAll;
}

// The existing target is given up: removed (KillFile), or, for a caller that puts the new
// entry in its place by one rename (`replacing`), only asked about as its removal asks, and
// kKillDeleted where it may go.
int16_t GiveUp(App& app, FileOperation& context, std::string& target, FormCopy* window, bool* replacing) {
    if (replacing == nullptr) return KillFile(app, context, target, window);
    platform::EntryBelow entry;
    const std::optional<KillFacts> facts = entry.Open(ParentPath(target), target) ? LookAt(entry) : std::nullopt;
    if (!facts) return kKillNotFound;
    if (KeptAsReadOnly(app, context, *facts, target, window)) return kKillKeptReadOnly;
    *replacing = true;
    return kKillDeleted;
}

// A directory is to take the place of a file: the question the copy asks, whatever was
// answered to earlier overwrites. Only a file given up lets the directory go on.
int16_t DirectoryOntoFile(App& app, FileOperation& context, std::string& target, FormCopy* window, bool* replacing) {
    const int answer = MessageBox(app, app.Language.Text(34), ui::mb::YesNoCancel | ui::mb::Critical, app.Language.Text(8));
    if (answer == ui::mb::Cancel) context.CancelAll = kTrue;
    if (answer != ui::mb::Yes) return -1;
    return GiveUp(app, context, target, window, replacing) == kKillDeleted ? 0 : -1;
}

}  // namespace

int16_t CheckOverwrite(App& app, FileOperation& context, std::string& target, std::string_view source,
                       bool skipSelf, FormCopy* window, TargetLookup lookup, bool* replacing) {
    const bool asWritten = lookup == TargetLookup::AsWritten;
    const auto look = [asWritten](std::string_view path) {
        return asWritten ? platform::GetFileInfoAsWritten(path) : platform::GetFileInfo(path);
    };
    // As written, two spellings are two places: a target is the source itself only by its
    // very path, or as the host finds one file under both.
    const auto samePath = [asWritten](std::string_view a, std::string_view b) { return asWritten ? a == b : SamePath(a, b); };
    for (;;) {
        const auto found = look(target);
        if (!found) return 0;
        if (!samePath(target, source) && (found->Attributes & platform::kAttrDirectory) == 0) {
            if (IsRealDirectory(source)) {
                return DirectoryOntoFile(app, context, target, window, replacing);
            }
            // Another name of the source itself: replacing it would take the source's name
            // away with it, as a copy onto itself would truncate it.
            if (!source.empty() && platform::SameFile(target, source)) {
                if (MessageBox(app, app.Language.Text(33), ui::mb::YesNo | ui::mb::Critical, app.Language.Text(8)) ==
                    ui::mb::Yes) {
                    context.CancelAll = kTrue;
                }
                return -1;
            }
        }
        int32_t answer = kRequestOk;
        bool changed = false;
        if (!IsSet(context.Answers.OverwriteAll)) {
            const RequestReply reply = AskRequester(app, kRequestOverwrite, target);
            answer = reply.Result;
            if (answer == kRequestOk || answer == kRequestAll) {
                changed = !samePath(reply.Text, target);
                target = reply.Text;
            }
        }
        if (answer == kRequestAll) {
            context.Answers.OverwriteAll = kTrue;
            answer = kRequestOk;
        }
        if (answer == kRequestCancel) context.CancelAll = kTrue;
        if (changed) continue;
        if (answer != kRequestOk) return -1;

        const auto existing = look(target);
        if (!existing) return 0;
        const bool same = samePath(target, source);
        if ((existing->Attributes & platform::kAttrDirectory) != 0 && (!same || skipSelf)) {
            MessageBox(app, app.Language.Text(500), ui::mb::OKOnly);
            return -1;
        }
        if (same) return skipSelf ? -1 : 0;
        // A read-only file the user keeps is not written over either, which root's write
        // would do. A deletion that failed has been reported, and the write is tried.
        return GiveUp(app, context, target, window, replacing) == kKillKeptReadOnly ? -1 : 0;
    }
}

namespace {

constexpr size_t kSecureBlock = 32768;

// A file call failed: the window's handler decides, or outside an operation the user is told
// and the file skipped.
void FileCallFailed(App& app, FormCopy* window, std::string_view path, const RunTimeError& error) {
    if (window != nullptr) {
        HandleFileError(*window, error);
        return;
    }
    app.SkipCurrent = kTrue;
    MessageBox(app, app.Language.Text(240) + NumberText(error.Number) + ": " + error.Description + "\r" +
                        ui::ControlPictures(std::string(path)));
}

// Zeros over the file, all of it or only its first block. The file is opened from its folder,
// never through a link; a read-only one the user agreed to delete is opened with its owner's
// write permission given for the open alone, where the open needs it.
void OverwriteWithZeros(App& app, std::string_view path, platform::EntryBelow& entry, double length, bool readOnly,
                        bool firstBlockOnly, FormCopy* window) {
    std::unique_ptr<BlockFile> file;
    const auto open = [&] {
        file = window != nullptr ? window->OpenFileBelow(entry) : OpenPlatformFileBelow(entry);
        return file != nullptr;
    };
    if (!open() && readOnly && errno == EACCES) entry.OwnerWritesWhile(open);
    if (file == nullptr) {
        FileCallFailed(app, window, path, ErrorFromErrno(errno));
        return;
    }
    if (length <= 0) return;
    const std::vector<uint8_t> zeros(kSecureBlock, 0);
    if (window != nullptr) window->CopyFileSizeText = " / " + FormatSizeUnit(length);
    for (double position = 0; position < length; position += kSecureBlock) {
        const size_t bytes = static_cast<size_t>(std::min<double>(kSecureBlock, length - position));
        if (window != nullptr) window->ShowFileProgress(position, length);
        if (IsSet(app.SkipCurrent)) return;
        if (file->Write(zeros.data(), bytes) != static_cast<int64_t>(bytes)) {
            FileCallFailed(app, window, path, ErrorFromErrno(errno));
            return;
        }
        if (firstBlockOnly) return;
    }
}

// A file that keeps another name (a hard link) holds what that name holds: its data stays
// reachable there whatever is written, so zeros over it would only destroy the other name's.
bool HasOtherNames(const platform::EntryBelow& entry) {
    const auto facts = entry.Look();
    return facts && facts->Names > 1;
}

}  // namespace

int16_t KillFile(App& app, FileOperation& context, std::string& path, FormCopy* window, std::string_view below,
                 platform::EntryBelow::Way* way, const KillFacts* found, const platform::TakenEntry* taken,
                 platform::RemovalGuard* guard) {
    // A file below no anchor is reached from its own folder, found as its path finds it: the
    // look and the unlink both go through that folder's descriptor, not along the path again.
    const std::string folder = below.empty() ? ParentPath(path) : std::string();
    const std::string_view base = below.empty() ? std::string_view(folder) : below;
    for (;;) {
        if (window != nullptr) window->RetryRequested = kFalse;
        platform::EntryBelow entry;
        // The way down is no longer there as it was (gone, or a link now): nothing of the
        // selection is left to delete.
        if (!entry.Open(base, path, below.empty() ? nullptr : way)) return kKillNotFound;
        // A link goes as a link: what it names is neither asked about, changed nor overwritten.
        const bool known = found != nullptr;
        const std::optional<KillFacts> facts = known ? *found : LookAt(entry);
        if (!facts) return kKillNotFound;
        if (KeptAsReadOnly(app, context, *facts, path, window)) return kKillKeptReadOnly;
        // What may go goes as it is: the unlink asks nothing of the file's own mode, so none is
        // changed, and a file that stays (a further name, a removal that fails) keeps its own.
        errno = 0;
        if (taken != nullptr && guard != nullptr) {
            // The look and the unlink come together, so that nothing put in its place or
            // changed meanwhile goes.
            bool failed = false;
            const platform::RemovalGuard::Verdict verdict = entry.UnlinkAsTaken(*taken, *guard, failed);
            if (verdict == platform::RemovalGuard::Verdict::Stands) return kKillDeleted;
            if (verdict == platform::RemovalGuard::Verdict::Gone) return kKillNotFound;
            if (!failed) return kKillChanged;
        } else {
            const bool secure = context.CopyCommand == "SecureDeleteI";
            if (!facts->Link && (secure || context.CopyCommand == "SecureDeleteII")) {
                if (!HasOtherNames(entry))
                    OverwriteWithZeros(app, path, entry, facts->Size, facts->ReadOnly, !secure, window);
                else if (std::ranges::find(context.KeptByOtherNames, path) == context.KeptByOtherNames.end())
                    context.KeptByOtherNames.push_back(path);
            }
            errno = 0;
            if (entry.Unlink()) return kKillDeleted;
            // Gone since the walk, as a look would have found.
            if (known && errno == ENOENT) return kKillNotFound;
        }
        // A retry looks at the file afresh.
        found = nullptr;
        const RunTimeError error = ErrorFromErrno(errno != 0 ? errno : EACCES);
        FileCallFailed(app, window, path, error);
        if (window == nullptr || !IsSet(window->RetryRequested)) return kKillFailed;
    }
}

void HandleFileError(FormCopy& window, const RunTimeError& error) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.CopyLastError = error.Number;
    const RequestedError asked{error.Number, error.Description};
    const CopyListEntry& entry = op.RunningCopyList[static_cast<size_t>(window.CopyIndex)];

    if (error.Number == 57 && window.IgnoreReadErrors == 0) {
        const int32_t answer =
            AskAboutError(app, kRequestError, asked, window.ShortenPathForRequester(ui::ControlPictures(entry.Source.Path()))).Result;
        if (answer == kRequestAll) window.IgnoreReadErrors = 1;
        if (answer == kRequestCancel) op.CancelAll = kTrue;
        app.SkipCurrent = kTrue;
        return;
    }
    if (IsSet(window.IgnoreFurtherErrors) || IsSet(app.SkipCurrent)) {
        app.SkipCurrent = kTrue;
        return;
    }
    switch (error.Number) {
        case 5:
        case 53:
        case 55:
        case 61:
        case 68:
        case 76: {
            const int32_t answer =
                AskAboutError(app, kRequestError, asked, window.ShortenPathForRequester(ui::ControlPictures(entry.Target.Path()))).Result;
            if (answer == kRequestAll) window.IgnoreFurtherErrors = kTrue;
            if (answer == kRequestCancel) op.CancelAll = kTrue;
            app.SkipCurrent = kTrue;
            return;
        }
        case 70:
        case 75: {
            const std::string& path = op.CopyCommand == "Delete" ? entry.Source : entry.Target;
            const int32_t answer =
                AskAboutError(app, kRequestErrorRetry, asked, window.ShortenPathForRequester(ui::ControlPictures(path))).Result;
            if (answer == kRequestAll) window.IgnoreFurtherErrors = kTrue;
            if (answer == kRequestCancel) op.CancelAll = kTrue;
            if (answer == kRequestYes) {
                window.RetryRequested = kTrue;
            } else {
                app.SkipCurrent = kTrue;
            }
            return;
        }
        case 71:
            if (AskAboutError(app, kRequestDiskNotReady, asked).Result == kRequestNo) {
                app.SkipCurrent = kTrue;
                op.CancelAll = kTrue;
            }
            return;
        case 57: app.SkipCurrent = kTrue; return;
        default: {
            const LanguageTable& text = app.Language;
            MessageBox(app,
                       text.Text(186) + NumberText(error.Number) + " : " + error.Description + text.Text(187) +
                           text.Text(188),
                       ui::mb::OKOnly, text.Text(186));
            app.SkipCurrent = kTrue;
            op.CancelAll = kTrue;
        }
    }
}

bool RepeatFailedStep(FormCopy& window, const RunTimeError& error) {
    if (IsSet(window.RetryRequested)) return true;
    return error.Number == 71 && !IsSet(window.Operation().CancelAll) && !IsSet(window.Application().SkipCurrent);
}

std::string MakeValidDosName(App& app, std::string_view name) {
    std::string result(name);
    for (std::string_view device : {"AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}) {
        const std::string upper = UpperCase(result);
        if (upper == device || (upper.starts_with(device) && upper.size() > device.size() && upper[device.size()] == '.'))
            result = "_" + result;
    }
    for (char& c : result) {
        if (std::strchr("\"?*<>|", c) != nullptr && c != '\0') c = '#';
    }
    if (result != name) {
        MessageBox(app, ui::ControlPictures(std::string(name)) + " contained special chars !\rName will be " + ui::ControlPictures(result),
                   ui::mb::OKOnly);
    }
    return result;
}

}  // namespace zarvik
