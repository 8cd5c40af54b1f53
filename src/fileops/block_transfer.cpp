#include "fileops/block_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "app/app.h"
#include "fileops/form_copy.h"
#include "platform/io_buffer.h"
#include "shared/companion/companion.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestReadError = 34;
constexpr int kCacheClearBlocks = 50;
// About 30 ms of a copy inside the kernel on a fast disk: Skip and Cancel still answer at once.
constexpr int64_t kKernelStep = int64_t{64} << 20;

int BlockSize(const App& app) { return app.Opt.Chunk > 0 ? app.Opt.Chunk : 65536; }

// A source this long is read ahead further (as cp asks for every file): the disk is read in
// longer runs. A short one would only pay for the call.
constexpr double kReadAheadFrom = double(int64_t{1} << 20);

void ReadingThrough(BlockFile& source, double length) {
    if (length >= kReadAheadFrom) source.ReadsThrough();
}

// The frame every loop shares. The pass gets the block (empty for the pass behind a length
// that is a multiple of the block size) and answers whether the loop goes on. `ahead`, when
// given, moves the first bytes in steps of its own and tells where the blocks go on (nullopt:
// the loop ends there).
template <class Pass>
void BlockLoop(FormCopy& window, double length, int block, Pass pass,
               const std::function<std::optional<double>()>& ahead = nullptr) {
    App& app = window.Application();
    window.RedrawFileBar();
    window.CopyFileSizeText = " / " + FormatSizeUnit(length);
    if (length <= 0) return;
    const std::optional<double> from = ahead ? ahead() : 0.0;
    if (!from || IsSet(app.SkipCurrent)) return;
    // A file the steps ahead moved whole needs no buffer: only the pass behind its end is left.
    // One shorter than a block needs room for itself only.
    platform::IoBuffer room(*from < length ? static_cast<size_t>(std::ceil(std::min<double>(block, length - *from))) : 0);
    std::span<uint8_t> buffer(room.Data(), room.Size());
    for (double position = *from; position <= length; position += block) {
        const double left = length - position;
        if (left <= 0) {
            pass(std::span<uint8_t>());
            continue;
        }
        if (left < block) {
            buffer = buffer.first(static_cast<size_t>(left));
            std::ranges::fill(buffer, uint8_t{0});
        }
        window.ShowFileProgress(position, length);
        if (IsSet(app.SkipCurrent)) return;
        if (!pass(std::span<uint8_t>(buffer))) return;
    }
}

// Writes all of the bytes, a partial write followed by the rest: the bytes written, or -1
// when nothing could be written at all.
int64_t WriteAll(BlockFile& file, std::span<const uint8_t> bytes) {
    int64_t w = file.Write(bytes.data(), bytes.size());
    if (w <= 0 || static_cast<size_t>(w) >= bytes.size()) return w;
    int64_t total = w;
    while (w > 0 && static_cast<size_t>(total) < bytes.size()) {
        w = file.Write(bytes.data() + total, bytes.size() - static_cast<size_t>(total));
        if (w > 0) total += w;
    }
    return total;
}

// Passes over the blocks of a copy that lie wholly in a hole of the source, in both files,
// so that the copy has the same holes and takes no more room than the source.
class Holes {
public:
    Holes(BlockFile& source, BlockFile& destination)
        : source_(source), destination_(destination), sparse_(source.HasHoles()) {}

    // True when the block of `bytes` at the source's position was passed over.
    bool Skip(size_t bytes) {
        atEnd_ = false;
        if (!sparse_) return false;
        const int64_t at = source_.Position();
        const int64_t to = destination_.Position();
        const auto b = static_cast<int64_t>(bytes);
        if (at < 0 || to < 0 || source_.DataFrom(at) < at + b) return false;
        if (!destination_.Seek(to + b)) return false;
        if (!source_.Seek(at + b)) {
            destination_.Seek(to);
            return false;
        }
        atEnd_ = true;
        return true;
    }
    // A hole at the end is there once the destination has its length.
    bool Finish() { return !atEnd_ || destination_.SetLength(destination_.Position()); }
    bool Sparse() const { return sparse_; }

private:
    BlockFile& source_;
    BlockFile& destination_;
    bool sparse_;
    bool atEnd_ = false;
};

bool Stopped(FormCopy& window, const App& app) {
    return IsSet(window.Operation().CancelAll) || IsSet(window.UserSkipped) || IsSet(app.SkipCurrent);
}

}  // namespace

std::unique_ptr<BlockFile> OpenPlatformFile(std::string_view path, platform::File::Mode mode) {
    auto file = std::make_unique<PlatformBlockFile>();
    if (!file->Open(path, mode)) return nullptr;
    return file;
}

bool PlatformBlockFile::OpenIn(const FileToOpen& file, platform::File::Mode mode) {
    if (file.Directory == nullptr) return file_.Open(file.Path, mode);
    if (file.Looked != nullptr && mode == platform::File::Mode::Read) {
        return file.Directory->OpenRegular(file.Name, file_, *file.Looked);
    }
    const auto* permissionsOf = dynamic_cast<const PlatformBlockFile*>(file.PermissionsOf);
    return file_.OpenIn(*file.Directory, file.Name, mode, permissionsOf != nullptr ? &permissionsOf->file_ : nullptr);
}

std::unique_ptr<BlockFile> OpenPlatformFileIn(const FileToOpen& file, platform::File::Mode mode) {
    auto opened = std::make_unique<PlatformBlockFile>();
    if (!opened->OpenIn(file, mode)) return nullptr;
    return opened;
}

std::unique_ptr<BlockFile> OpenPlatformFileBelow(platform::EntryBelow& entry) {
    auto file = std::make_unique<PlatformBlockFile>();
    if (!file->OpenBelow(entry)) return nullptr;
    return file;
}

int32_t CopyBlocksDLL(FormCopy& window, double length, BlockFile& source, BlockFile& destination,
                      std::string_view driveRoot) {
    App& app = window.Application();
    int32_t result = 0;
    bool salvaged = false;
    int32_t counter = 0;
    const auto clearCache = [&] {
        if (driveRoot.empty() || counter % kCacheClearBlocks != 0) return;
        platform::SyncFileSystem(driveRoot);
        window.System().DoEvents();
        app.Clock->Sleep(100);
    };
    bool kernelCopy = true;
    ReadingThrough(source, length);
    Holes holes(source, destination);
    const int block = BlockSize(app);
    // The kernel copies a file without holes in large steps: a call per block of the Chunk
    // setting would cost two seeks and a call each 64 KiB. The first step is a block, each
    // next one twice the last, up to 64 MiB, so that the progress of a short file still moves
    // and a long one takes few calls. Between steps the progress shows and Skip and Cancel
    // are looked at, as between blocks. Where the kernel cannot copy (or stops short), the
    // blocks take over from the step's start, read and written, so that a fault meets its
    // questions. A drive whose cache is written out as the copy goes keeps the blocks, and so
    // does a sparse file, whose holes are passed over block by block.
    const auto kernelSteps = [&]() -> std::optional<double> {
        if (!driveRoot.empty() || holes.Sparse()) return 0.0;
        const double longest = static_cast<double>(std::max<int64_t>(1, kKernelStep / block) * block);
        double step = block;
        double position = 0;
        while (position < length) {
            window.ShowFileProgress(position, length);
            if (IsSet(app.SkipCurrent)) return position;
            const auto want = static_cast<int64_t>(std::min(step, length - position));
            const int64_t n = destination.CopyFrom(source, static_cast<size_t>(want));
            if (n == want) {
                position += static_cast<double>(want);
                step = std::min(step * 2, longest);
                continue;
            }
            kernelCopy = false;
            // A short step moved both positions on by what it copied.
            if (n > 0 && (!source.Seek(source.Position() - n) || !destination.Seek(destination.Position() - n))) {
                result = kShortRead;
                return std::nullopt;
            }
            break;
        }
        return position;
    };
    BlockLoop(window, length, block, [&](std::span<uint8_t> buffer) {
        ++counter;
        if (buffer.empty()) return true;
        if (holes.Skip(buffer.size())) return true;
        const auto b = static_cast<int64_t>(buffer.size());
        if (kernelCopy) {
            const int64_t sourceAt = source.Position();
            const int64_t destinationAt = destination.Position();
            if (destination.CopyFrom(source, buffer.size()) == b) {
                clearCache();
                return true;
            }
            // The block is read and written instead, so that a fault meets its questions;
            // the rest of the file goes the same way.
            kernelCopy = false;
            if (!source.Seek(sourceAt) || !destination.Seek(destinationAt)) {
                result = kShortRead;
                return false;
            }
        }
        int64_t n = source.Read(buffer.data(), buffer.size());
        if (n < b) {
            const int32_t cluster = app.Sides[static_cast<size_t>(app.ActiveSide)].ClusterSize;
            const int64_t piece = std::clamp<int64_t>(cluster, 1, b);
            if (n == -1) {
                if (window.IgnoreReadErrors != 1) {
                    ShowRequester(app, kRequestReadError);
                    if (app.RequestResult == kRequestAll) window.IgnoreReadErrors = 1;
                    if (app.RequestResult == kRequestCancel) window.Operation().CancelAll = kTrue;
                    if (app.RequestResult == kRequestNo) app.SkipCurrent = kTrue;
                }
                if (IsSet(window.Operation().CancelAll) || IsSet(app.SkipCurrent)) {
                    result = kShortRead;
                } else {
                    bool lost = false;
                    for (int64_t p = 0; p < b; p += piece) {
                        const int64_t size = std::min(piece, b - p);
                        window.SetCaption("Reading erroneous data:" + NumberText(p));
                        window.System().DoEvents();
                        std::fill_n(buffer.begin() + p, size, kUnreadableFiller);
                        const int64_t got = source.Read(buffer.data() + p, static_cast<size_t>(size));
                        if (got == -1) {
                            source.Seek(source.Position() + piece);
                            lost = true;
                        }
                        if (Stopped(window, app)) {
                            result = kShortRead;
                            break;
                        }
                    }
                    if (Stopped(window, app)) {
                        n = -1;
                    } else {
                        n = b;
                        salvaged = salvaged || lost;
                    }
                }
            } else {
                result = kShortRead;
            }
        }
        int64_t w = -1;
        const bool wrote = n >= 0;
        // A retry writes the block where it was meant to go: the destination's own position,
        // which is the source's only when the two files begin together (not for a piece of a
        // split or an append of a join).
        const int64_t writeAt = destination.Position();
        if (wrote) w = destination.Write(buffer.data(), static_cast<size_t>(n));
        clearCache();
        if (wrote && w == -1 && !window.OpenDestinationPath.empty()) {
            const std::string text = "Fehler beim Schreiben:" + NumberText(w) + " von" + NumberText(b) + " geschrieben";
            if (MessageBox(app, text, ui::mb::RetryCancel) == ui::mb::Retry) {
                platform::SetFileAttributes(window.OpenDestinationPath, platform::kAttrArchive);
                if (destination.Reopen(window.OpenDestinationPath) && destination.Seek(writeAt)) {
                    w = destination.Write(buffer.data(), static_cast<size_t>(n));
                }
            } else {
                result = kShortWrite;
            }
        }
        if (w > 0 && w < n) {
            const int64_t rest = WriteAll(destination, buffer.subspan(static_cast<size_t>(w), static_cast<size_t>(n - w)));
            if (rest > 0) w += rest;
        }
        if (w < b && result == 0) result = kShortWrite;
        return result >= 0;
    }, kernelSteps);
    if (result == 0 && !IsSet(app.SkipCurrent) && !holes.Finish()) result = kShortWrite;
    if (result == 0 && salvaged) return kSalvagedCopy;
    return result;
}

int32_t ReadBlocksDLL(FormCopy& window, double length, BlockFile& source) {
    App& app = window.Application();
    int32_t result = 0;
    BlockLoop(window, length, BlockSize(app), [&](std::span<uint8_t> buffer) {
        if (buffer.empty()) return true;
        if (source.Read(buffer.data(), buffer.size()) < static_cast<int64_t>(buffer.size())) {
            app.SkipCurrent = kTrue;
            result = kShortRead;
            return false;
        }
        return true;
    });
    return result;
}

int32_t FillBlocksDLL(FormCopy& window, double length, BlockFile& destination) {
    return WritePatternBlocksDLL(window, length, destination, 0);
}

int32_t WritePatternBlocksDLL(FormCopy& window, double length, BlockFile& destination, uint8_t fill) {
    int32_t result = 0;
    BlockLoop(window, length, BlockSize(window.Application()), [&](std::span<uint8_t> buffer) {
        if (buffer.empty()) return true;
        // The loop zeroes the buffer when it shortens it for the last block.
        std::ranges::fill(buffer, fill);
        if (WriteAll(destination, buffer) < static_cast<int64_t>(buffer.size())) {
            result = kShortWrite;
            return false;
        }
        return true;
    });
    return result;
}

namespace {

std::optional<RunTimeError> Get(BlockFile& file, std::span<uint8_t> buffer) {
    const int64_t n = file.Read(buffer.data(), buffer.size());
    if (n < 0) return ErrorFromErrno(errno);
    // A source shorter than it was would put zeros in the copy without a word.
    if (static_cast<size_t>(n) < buffer.size()) return RunTimeError{57, "Device I/O error (the file ended early)"};
    return std::nullopt;
}

std::optional<RunTimeError> Put(BlockFile& file, std::span<const uint8_t> buffer) {
    const int64_t w = WriteAll(file, buffer);
    if (w < 0 || static_cast<size_t>(w) < buffer.size()) return ErrorFromErrno(w < 0 ? errno : ENOSPC);
    return std::nullopt;
}

// Gets each block from the source (when given), changes it, and puts it to the destination
// (when given). A failed call ends the loop.
template <class Change>
std::optional<RunTimeError> MoveBlocks(FormCopy& window, double length, int block, BlockFile* source,
                                       BlockFile* destination, Change change, Holes* holes = nullptr) {
    std::optional<RunTimeError> error;
    BlockLoop(window, length, block, [&](std::span<uint8_t> buffer) {
        if (buffer.empty()) return true;
        if (holes != nullptr && holes->Skip(buffer.size())) return true;
        // Without a source the blocks written are zeros: the buffer's room is not set.
        if (source != nullptr) {
            error = Get(*source, buffer);
        } else {
            std::ranges::fill(buffer, uint8_t{0});
        }
        if (!error) error = change(buffer);
        if (!error && destination != nullptr) error = Put(*destination, buffer);
        return !error;
    });
    return error;
}

std::optional<RunTimeError> Unchanged(std::span<uint8_t> /*buffer*/) { return std::nullopt; }

}  // namespace

std::optional<RunTimeError> ReadBlock(BlockFile& file, std::span<uint8_t> buffer) { return Get(file, buffer); }

std::unique_ptr<BlockFile> OpenEntryFile(FormCopy& window, int32_t index, const FileToOpen& path,
                                         platform::File::Mode mode, int32_t state, bool companion) {
    App& app = window.Application();
    for (;;) {
        window.RetryRequested = kFalse;
        errno = 0;
        auto file = window.OpenFile(path, mode);
        if (file != nullptr) return file;
        if (companion) {
            window.HandleRes(-1, index, state, app.SkipCurrent);
            return nullptr;
        }
        const RunTimeError error = ErrorFromErrno(errno != 0 ? errno : EACCES);
        HandleFileError(window, error);
        if (!RepeatFailedStep(window, error)) {
            app.SkipCurrent = kTrue;
            return nullptr;
        }
    }
}

BlockComparison CompareBlocks(FormCopy& window, double length, int block, BlockFile& source,
                              BlockFile& destination, bool companion) {
    App& app = window.Application();
    BlockComparison result;
    platform::IoBuffer room;
    double position = 0;
    BlockLoop(window, length, block, [&](std::span<uint8_t> ours) {
        if (ours.empty()) return true;
        if (room.Data() == nullptr) room = platform::IoBuffer(ours.size());
        const std::span<uint8_t> theirs(room.Data(), ours.size());
        const auto wanted = static_cast<int64_t>(ours.size());
        if (companion) {
            const int32_t failed = source.Read(ours.data(), ours.size()) < wanted                  ? kShortRead
                                   : destination.Read(theirs.data(), theirs.size()) < wanted ? kDestinationUnreadable
                                                                                              : 0;
            if (failed != 0) {
                app.SkipCurrent = kTrue;
                result.Status = failed;
                return false;
            }
        } else {
            result.Error = Get(source, ours);
            if (!result.Error) result.Error = Get(destination, theirs);
            if (result.Error) return false;
        }
        // Only a block that differs is looked at byte by byte, up to its first difference.
        if (std::memcmp(ours.data(), theirs.data(), ours.size()) != 0) {
            const auto differ = std::mismatch(ours.begin(), ours.end(), theirs.begin());
            result.FirstDifference = position + static_cast<double>(differ.first - ours.begin());
            return false;
        }
        position += static_cast<double>(ours.size());
        return true;
    });
    return result;
}

std::optional<RunTimeError> CopyBlocks(FormCopy& window, double length, BlockFile& source, BlockFile& destination) {
    ReadingThrough(source, length);
    Holes holes(source, destination);
    auto error = MoveBlocks(window, length, BlockSize(window.Application()), &source, &destination, Unchanged, &holes);
    if (!error && !IsSet(window.Application().SkipCurrent) && !holes.Finish()) error = ErrorFromErrno(errno);
    return error;
}

std::optional<RunTimeError> ReadWriteBlocks(FormCopy& window, double length, BlockFile* source,
                                            BlockFile* destination) {
    return MoveBlocks(window, length, BlockSize(window.Application()), source, destination, Unchanged);
}

std::optional<RunTimeError> EncodeBlocks(FormCopy& window, double length, BlockFile& source, BlockFile& destination,
                                         std::string_view key) {
    return MoveBlocks(window, length, kEncodeBlockSize, &source, &destination,
                      [key](std::span<uint8_t> buffer) -> std::optional<RunTimeError> {
                          if (companion::DeNCode(buffer, key)) return std::nullopt;
                          return RunTimeError{5, "Invalid procedure call or argument (the encoder failed)"};
                      });
}

int32_t EncodeBlocksDLL(FormCopy& window, double length, BlockFile& source, BlockFile& destination,
                        std::string_view key) {
    int32_t result = 0;
    const auto fail = [&result](int32_t code) {
        if (result == 0) result = code;
    };
    BlockLoop(window, length, kEncodeBlockSize, [&](std::span<uint8_t> buffer) {
        if (buffer.empty()) return true;
        const auto b = static_cast<int64_t>(buffer.size());
        const int64_t n = source.Read(buffer.data(), buffer.size());
        if (n < b) fail(kShortRead);
        // Plain bytes must never stand in an encoded file: without the encoder nothing is
        // written.
        const bool encoded = companion::DeNCode(buffer, key);
        const int64_t w = n >= 0 && encoded ? WriteAll(destination, buffer.first(static_cast<size_t>(n))) : -1;
        if (w < b) fail(kShortWrite);
        // A failed block does not end the loop: the result keeps the first failure.
        return true;
    });
    return result;
}

}  // namespace zarvik
