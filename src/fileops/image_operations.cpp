#include "fileops/image_operations.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/kept_bytes.h"
#include "fileops/operation_results.h"
#include "fileops/raw_sectors.h"
#include "fileops/read_back.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextDestinationExists = 66;
constexpr int16_t kInvalidFileFormat = 321;
constexpr int64_t kClearPiece = 32768;
constexpr int64_t kVolumeIdentifier = 32808;  // in the primary volume descriptor of a plain image
constexpr size_t kFcdNameAt = 12;
constexpr size_t kFcdNameRoom = 128;           // up to the "FCD V1.0" mark
constexpr double kPlainSector = 2048;
constexpr int64_t kRecordSizeAt = 10;            // the size field in a directory record
constexpr std::string_view kNrgWarning =
    "NRG to ISO does not work correctly at this time ! You could use Daemon Tools with the ISO-File and make a "
    "Disc-Copy with Nero !";

using Mode = platform::File::Mode;

CopyListEntry& Item(FileOperation& op, int32_t i) { return op.RunningCopyList[static_cast<size_t>(i)]; }

double FileLength(const std::string& path) {
    const auto found = platform::GetFileInfo(path);
    return found ? static_cast<double>(found->Size) : 0;
}

void PutLittle32(uint8_t* at, uint32_t value) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}
void PutBig32(uint8_t* at, uint32_t value) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * (3 - k)));
}

// A write of the conversions that must take all of its bytes.
std::optional<RunTimeError> WriteWholeBlock(BlockFile& file, std::string_view bytes) {
    errno = 0;
    if (file.Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size())) return std::nullopt;
    return ErrorFromErrno(errno != 0 ? errno : ENOSPC);
}

// The frame of the conversions: one entry, a new file made from an existing one with the
// plain file access. A new file that did not come out whole is not left behind under its name.
class Conversion {
public:
    explicit Conversion(FormCopy& window) : w_(window), app_(window.Application()), op_(window.Operation()) {}

    template <class Body>
    void Run(Body body) {
        w_.ResetProgress();
        w_.CopyIndex = 0;
        CopyListEntry& e = Item(op_, 0);
        std::string target = e.Target;
        if (CheckOverwrite(app_, op_, target, e.Source.Path(), true, &w_) == -1) {
            MessageBox(app_, app_.Language.Text(kTextDestinationExists));
            e.State = kStateSkipped;
            ++op_.ErrorCount;
            return;
        }
        e.Target = target;
        app_.SkipCurrent = kFalse;
        w_.LabelCopy[0].SetCaption(ui::ControlPictures(e.Source.Path()));
        w_.LabelCopy[1].SetCaption(ui::ControlPictures(e.Target.Path()));
        std::unique_ptr<BlockFile> source = OpenEntryFile(w_, 0, e.Source.Path(), Mode::Read, kStateSourceNotOpened, false);
        std::unique_ptr<BlockFile> destination;
        if (source != nullptr) {
            destination = OpenEntryFile(w_, 0, e.Target.Path(), Mode::CreateAlways, kStateTargetNotOpened, false);
        }
        if (source != nullptr && destination != nullptr) {
            if (const auto error = body(*source, *destination, FileLength(e.Source))) {
                HandleFileError(w_, *error);
                app_.SkipCurrent = kTrue;
            }
        }
        Finish(e, destination.get());
    }

    // The entry's end: its state, and a partial new file (`written`, still open) deleted while
    // it is that file; another program's put at its name meanwhile stays, named.
    void Finish(CopyListEntry& e, const BlockFile* written) {
        if (IsSet(op_.CancelAll)) w_.OperationCancelled = kTrue;
        if (IsSet(app_.SkipCurrent) && e.State == 0) e.State = kStateSkipped;
        if (e.State == 0) return;
        ++op_.ErrorCount;
        if (written == nullptr) return;
        const platform::TakenEntry own = written->Written().value_or(platform::TakenEntry{});
        platform::RemovalGuard guard;
        if (platform::RemoveOwnWriting(e.Target.Path(), own, false, guard) == platform::OwnRemoval::NotOwn)
            e.State = static_cast<int16_t>(e.State | kStateNotOwnLeftBit);
    }

    FormCopy& w_;
    App& app_;
    FileOperation& op_;
};

// The volume identifier of a plain image as the FCD header keeps it: up to its first zero
// byte, without blanks.
std::string VolumeName(BlockFile& source) {
    std::array<char, kFcdNameRoom> bytes{};
    if (!source.Seek(kVolumeIdentifier)) return {};
    const int64_t got = source.Read(bytes.data(), bytes.size());
    std::string name;
    for (int64_t i = 0; i < got && bytes[static_cast<size_t>(i)] != '\0'; ++i) {
        if (bytes[static_cast<size_t>(i)] != ' ') name += bytes[static_cast<size_t>(i)];
    }
    return name;
}

std::optional<RunTimeError> CopyFrom(FormCopy& w, BlockFile& source, int64_t from, double length,
                                     BlockFile& destination) {
    if (length <= 0) return std::nullopt;
    if (!source.Seek(from)) return ErrorFromErrno(errno != 0 ? errno : EINVAL);
    return CopyBlocks(w, length, source, destination);
}

}  // namespace

std::string FcdHeader(double imageLength, const std::string& volume) {
    std::string header(static_cast<size_t>(kFcdHeaderBytes), '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(header.data());
    bytes[5] = 0x80;
    // Byte 12 is the length field's fourth byte, unless a volume name begins there.
    PutLittle32(bytes + 9, static_cast<uint32_t>(static_cast<int64_t>(imageLength / 256)));
    header.replace(kFcdNameAt, std::min(volume.size(), kFcdNameRoom), volume.substr(0, kFcdNameRoom));
    header.replace(140, 8, "FCD V1.0");
    return header;
}

void ConvertISOToFCD(FormCopy& window) {
    Conversion(window).Run([&](BlockFile& source, BlockFile& destination, double length) {
        const std::string header = FcdHeader(length, VolumeName(source));
        if (auto error = WriteWholeBlock(destination, header)) return error;
        return CopyFrom(window, source, kSystemAreaBytes, length - kSystemAreaBytes, destination);
    });
}

void ConvertFCDToISO(FormCopy& window) {
    Conversion(window).Run([&](BlockFile& source, BlockFile& destination, double length) {
        // The system area an FCD file leaves out comes back as zeros.
        if (auto error = ReadWriteBlocks(window, kSystemAreaBytes, nullptr, &destination)) return error;
        return CopyFrom(window, source, kFcdHeaderBytes, length - kFcdHeaderBytes, destination);
    });
}

void ConvertNRGImage(FormCopy& window) {
    App& app = window.Application();
    const bool toNrg = EqualsNoCase(window.Operation().CopyCommand, "ISOToNRG");
    if (toNrg) MessageBox(app, kNrgWarning);
    Conversion(window).Run([&](BlockFile& source, BlockFile& destination, double length) -> std::optional<RunTimeError> {
        if (toNrg) {
            // The lead-in, the image, an empty chunk list and the trailer that points at it.
            const double end = kNrgLeadIn + length;
            // The trailer holds the end in 32 bits: a larger image would get a trailer that
            // points into its middle and pass for converted.
            if (end > static_cast<double>(UINT32_MAX)) return ErrorFromErrno(EFBIG);
            if (auto error = ReadWriteBlocks(window, kNrgLeadIn, nullptr, &destination)) return error;
            if (auto error = CopyFrom(window, source, 0, length, destination)) return error;
            if (IsSet(app.SkipCurrent)) return std::nullopt;
            std::array<uint8_t, 16> trailer{'E', 'N', 'D', '!', 0, 0, 0, 0, 'N', 'E', 'R', 'O'};
            PutBig32(trailer.data() + 12, static_cast<uint32_t>(static_cast<int64_t>(end)));
            return WriteWholeBlock(destination, std::string_view(reinterpret_cast<const char*>(trailer.data()), trailer.size()));
        }
        std::array<uint8_t, 4> last{};
        if (length < 4 || !source.Seek(static_cast<int64_t>(length) - 4) || source.Read(last.data(), 4) != 4) {
            return ErrorFromErrno(EIO);
        }
        const double end = static_cast<double>(static_cast<uint32_t>(last[0]) << 24 | static_cast<uint32_t>(last[1]) << 16 |
                                               static_cast<uint32_t>(last[2]) << 8 | last[3]);
        // A trailer that points before the image data or past the file is no NRG file's: an
        // empty or cut image made of it would pass for a converted one.
        if (end <= kNrgLeadIn || end > length) return RunTimeError{kInvalidFileFormat, "Invalid file format"};
        return CopyFrom(window, source, kNrgLeadIn, end - kNrgLeadIn, destination);
    });
}

void ConvertCDXA(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    Conversion frame(window);
    window.ResetProgress();
    window.CopyIndex = 0;
    CopyListEntry& e = Item(op, 0);
    window.LabelCopy[1].SetCaption(ui::ControlPictures(e.Target.Path()));
    window.LabelCopy[0].SetCaption(ui::ControlPictures(e.Source.Path()));
    app.SkipCurrent = kFalse;
    if (platform::GetFileInfo(e.Target.Path())) {
        std::string target = e.Target;
        if (MessageBox(app, ui::ControlPictures(target) + " exists ! Overwrite ?", ui::mb::OKCancel) != ui::mb::OK ||
            KillFile(app, op, target, &window) != kKillDeleted) {
            app.SkipCurrent = kTrue;
        }
    }
    std::unique_ptr<BlockFile> destination;
    if (!IsSet(app.SkipCurrent)) {
        std::unique_ptr<BlockFile> source = OpenEntryFile(window, 0, e.Source.Path(), Mode::Read, kStateSourceNotOpened, false);
        if (source != nullptr) destination = OpenEntryFile(window, 0, e.Target.Path(), Mode::CreateAlways, kStateTargetNotOpened, false);
        if (destination != nullptr) {
            const int32_t sectorSize = op.CopyImageSectorSize > 2048 ? op.CopyImageSectorSize : 2352;
            int32_t status = kShortRead;
            if (source->Seek(static_cast<int64_t>(Item(op, 1).Size))) {
                status = TransferRawSectors(window, e.Size, *source, destination.get(), RawSectorMode::Extract, sectorSize)
                             .Status;
            }
            window.HandleRes(status, 0, status, app.SkipCurrent);
        }
    }
    frame.Finish(e, destination.get());
}

void CopyToISOImageDLL(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.ResetProgress();
    window.CopyIndex = 0;
    CopyListEntry& e = Item(op, 0);
    app.SkipCurrent = kFalse;
    const int active = app.ActiveSide;
    const int other = 1 - active;
    const SideState& side = app.Sides[static_cast<size_t>(active)];
    const ArchiveListing& image = app.ArchiveListings[static_cast<size_t>(other)];
    const int32_t row = e.WindowIndex;
    const int64_t member = op.ImageMember;
    if (row < 0 || row > side.LastEntry || row >= static_cast<int32_t>(side.DirEntries.size()) || member < 0 ||
        member > image.ArchiveLast) {
        e.State = kStateSourceMissing;
        ++op.ErrorCount;
        return;
    }
    const DirEntry& file = side.DirEntries[static_cast<size_t>(row)];
    const ArchiveEntry& target = app.ArchiveEntries[static_cast<size_t>(other)][static_cast<size_t>(member)];
    const std::string sourcePath = JoinPath(side.CurrentPath, file.Name);
    const double length = file.Size;
    window.LabelCopy[0].SetCaption(ui::ControlPictures(sourcePath));
    window.LabelCopy[1].SetCaption(ui::ControlPictures(image.ArchiveFile));

    std::unique_ptr<BlockFile> source = OpenEntryFile(window, 0, sourcePath, Mode::Read, kStateSourceNotOpened, true);
    // A source that has become shorter than its row says would leave the member part new,
    // part old: it is said, and the image is not touched.
    if (source != nullptr && FileLength(sourcePath) < length) {
        MessageBox(app, ui::ControlPictures(sourcePath) + "\r\nis shorter than listed: " + ui::ControlPictures(image.ArchiveFile) +
                            " was not changed");
        source.reset();
        e.State = kStateSourceNotOpened;
    }
    std::unique_ptr<BlockFile> disc;
    if (source != nullptr) disc = OpenEntryFile(window, 0, image.ArchiveFile, Mode::ReadWrite, kStateTargetNotOpened, true);
    const auto offset = static_cast<int64_t>(Int64ToDouble(target.PackedLow, target.PackedHigh));
    const bool raw = op.ImageIsDisc && image.SectorSize > 2048;
    // The member's size stands in each of its directory records (one per tree of the image).
    const bool newSize = op.ImageIsDisc && app.Opt.DoNotSetNewSizeOnCopyToISO == 0;
    std::vector<int64_t> records = op.ImageRecords;
    if (newSize && records.empty())
        records.push_back(static_cast<int64_t>(Int64ToDouble(target.ImageOffsetLow, target.ImageOffsetHigh)));
    // What the write changes is kept first, so that a write that fails or is stopped part-way
    // leaves the member as it was.
    KeptBytes kept;
    bool keptAll = false;
    bool writing = false;
    if (disc != nullptr && !IsSet(app.SkipCurrent)) {
        const auto sectors = static_cast<int64_t>(std::ceil(length / kPlainSector));
        std::vector<FileStretch> changed{{.At = offset, .Length = raw ? sectors * image.SectorSize
                                                                      : static_cast<int64_t>(length)}};
        if (newSize)
            for (const int64_t record : records) changed.push_back({.At = record + kRecordSizeAt, .Length = 8});
        keptAll = kept.Keep(*disc, changed, app.Opt.TempDir);
        writing = disc->Seek(offset);
        if (!writing) window.HandleRes(-1, 0, kStateSourceNotPositioned, app.SkipCurrent);
    }
    if (writing) {
        int32_t result = 0;
        if (!raw) {
            result = CopyBlocksDLL(window, length, *source, *disc, "");
        } else {
            result = TransferRawSectors(window, length, *disc, source.get(), RawSectorMode::Write, image.SectorSize,
                                        op.CopyCommand == "CopyToISO")
                         .Status;
        }
        window.HandleRes(result, 0, result, app.SkipCurrent);
        // The new size in both byte orders; only for data that was written whole.
        if (newSize && !IsSet(app.SkipCurrent)) {
            std::array<uint8_t, 8> field{};
            const auto size = static_cast<uint32_t>(static_cast<int64_t>(length));
            PutLittle32(field.data(), size);
            PutBig32(field.data() + 4, size);
            for (const int64_t record : records) {
                if (!disc->Seek(record + kRecordSizeAt) ||
                    disc->Write(field.data(), field.size()) != static_cast<int64_t>(field.size())) {
                    window.HandleRes(kShortWrite, 0, kShortWrite, app.SkipCurrent);
                    break;
                }
            }
        }
        // After the records too: a record that lies inside the member's own bytes changes them.
        if (!IsSet(app.SkipCurrent) && e.State == 0 &&
            !ReadsBackAs(window, *disc, offset, length, source.get(), op.ImageIsDisc ? image.SectorSize : 2048)) {
            e.State = kStateReadBackDiffers;
        }
    }
    // A write that did not end whole (failed, skipped or cancelled) gives the member its old
    // bytes back, and the entry's line says so; where they cannot be, the member is named as
    // damaged at once.
    if (writing && (IsSet(app.SkipCurrent) || (e.State != 0 && e.State != kStateReadBackDiffers))) {
        const std::string named = ui::ControlPictures(target.Name + " inside " + image.ArchiveFile);
        const std::string ended = ": the write of " + ui::ControlPictures(sourcePath) + " ended part-way, and the member's old bytes ";
        if (!keptAll) {
            MessageBox(app, named + " may be damaged" + ended + "could not be kept to be written back");
        } else if (!kept.PutBack(*disc)) {
            MessageBox(app, named + " is damaged" + ended + "could not be written back: part of it is new, the rest old");
        } else {
            e.Target += " (" + target.Name + " keeps its old bytes)";
            // Filler written for unreadable source bytes went with the rest.
            e.State = static_cast<int16_t>(e.State & ~kStateDefectiveKeptBit);
        }
    }
    if (IsSet(op.CancelAll)) window.OperationCancelled = kTrue;
    if (IsSet(app.SkipCurrent) && e.State == 0) e.State = kStateSkipped;
    if (e.State != 0) ++op.ErrorCount;
    window.ShowTotalProgress(-5);
}

void ClearFilesInISO(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.ResetProgress();
    window.WalksBackwards = true;
    const std::vector<uint8_t> zeros(static_cast<size_t>(kClearPiece), 0);
    for (int32_t i = op.RunningCopyListLast; i >= 0; --i) {
        window.CopyIndex = i;
        CopyListEntry& e = Item(op, i);
        if (IsSet(window.OperationCancelled) || e.Size == -2 || e.State != 0) {
            e.State = e.Size == -2 ? kStateSourceMissing : kStateSkipped;
            ++op.ErrorCount;
            continue;
        }
        app.SkipCurrent = kFalse;
        window.LabelCopy[0].SetCaption(ui::ControlPictures(e.Target.Path()));
        if (e.Size != kDirectorySize) {
            std::unique_ptr<BlockFile> disc =
                OpenEntryFile(window, i, op.CopyImagePath, Mode::ReadWrite, kStateTargetNotOpened, true);
            const int64_t offset = static_cast<int64_t>(NumberValue(e.Source.Path()));
            if (disc != nullptr && offset < 0) {
                MessageBox(app, kEarlierSession);
                app.SkipCurrent = kTrue;
            } else if (disc != nullptr && !disc->Seek(offset)) {
                window.HandleRes(-1, i, kStateSourceNotPositioned, app.SkipCurrent);
            }
            if (disc != nullptr && !IsSet(app.SkipCurrent) && e.Size > 0) {
                if (IsSet(op.CopyImageRaw)) {
                    const int32_t status =
                        TransferRawSectors(window, e.Size, *disc, nullptr, RawSectorMode::Clear, op.CopyImageSectorSize)
                            .Status;
                    window.HandleRes(status, i, status, app.SkipCurrent);
                } else {
                    window.RedrawFileBar();
                    window.CopyFileSizeText = " / " + FormatSizeUnit(e.Size);
                    for (double at = 0; e.Size - at > 0; at += kClearPiece) {
                        const auto piece = static_cast<size_t>(std::min<double>(kClearPiece, e.Size - at));
                        window.ShowFileProgress(at, e.Size);
                        if (IsSet(app.SkipCurrent)) break;
                        if (disc->Write(zeros.data(), piece) != static_cast<int64_t>(piece)) {
                            window.HandleRes(kShortWrite, i, kShortWrite, app.SkipCurrent);
                            break;
                        }
                    }
                }
                if (!IsSet(app.SkipCurrent) && e.State == 0 &&
                    !ReadsBackAs(window, *disc, offset, e.Size, nullptr, IsSet(op.CopyImageRaw) ? op.CopyImageSectorSize : 2048)) {
                    e.State = kStateReadBackDiffers;
                }
            }
        }
        if (IsSet(app.SkipCurrent) && e.State == 0) e.State = kStateSkipped;
        if (e.State != 0) ++op.ErrorCount;
        // The progress lets events run: a Cancel clicked there comes when the entry is
        // settled, and stops only what follows.
        if (e.Size != kDirectorySize) window.ShowTotalProgress(-5);
        if (IsSet(op.CancelAll)) window.OperationCancelled = kTrue;
    }
}

}  // namespace zarvik
