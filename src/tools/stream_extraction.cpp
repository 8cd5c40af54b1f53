/*
 * Cuts parts out of the first selected file by describing each part as a copy job with source,
 * target, length and start position, which RunOperation then carries out. CDXAConvert computes one
 * such range from the file size alone, while PDFDestream first has ScanPdfStreams search the file
 * for marker pairs and then starts one job per range. The scanner reaches the file and the window
 * through its two callbacks, and either of them can end it. Once a row is accepted, both commands
 * close with Done.
 */
#include "tools/stream_extraction.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "tools/tool_support.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr double kCdxaSectorData = 2048;
constexpr double kCdxaSectorSize = 2352;
constexpr double kCdxaStart = kCdxaSkipped + 16;  // past the sync pattern and header of the next sector
constexpr size_t kScanBlock = 65536;

// A stream marker with its table of borders: after a byte that breaks a partial match, the
// longest part matched that is again a beginning of the marker stays matched, so that a
// marker right after a stray first byte is found.
class Marker {
public:
    // borders_[i] is the length of the longest proper beginning of the marker that also ends at
    // byte i. For ">>stream\r\n" borders_[1] is 1 and the rest are 0.
    explicit Marker(std::string_view bytes) : bytes_(bytes), borders_(bytes.size(), 0) {
        for (size_t i = 1, k = 0; i < bytes_.size(); ++i) {
            while (k > 0 && bytes_[i] != bytes_[k]) k = borders_[k - 1];
            if (bytes_[i] == bytes_[k]) ++k;
            borders_[i] = k;
        }
    }
    size_t Size() const { return bytes_.size(); }
    // Takes the count matched so far and returns the new one; `matched` must be below Size(),
    // since bytes_[matched] is read. With ">>" matched, a third ">" falls back from 2 to 1 and
    // comes up to 2 again, so ">>>stream" is still recognised.
    size_t Next(size_t matched, char c) const {
        while (matched > 0 && c != bytes_[matched]) matched = borders_[matched - 1];
        return c == bytes_[matched] ? matched + 1 : 0;
    }

private:
    // A view does not own its text, so the text has to outlive the Marker, as the string literals
    // in ScanPdfStreams do.
    std::string_view bytes_;
    std::vector<size_t> borders_;
};

// The source is handled: its row is unselected and the other side shows the new files.
void Done(App& app, int32_t row) {
    SetEntrySelected(app, app.ActiveSide, row, kFalse);
    MarkSelectionChanged(app);
    ReReadOtherWindow(app);
}

// The remainder keeps the number to five digits, so that it fits the eight characters with its
// terminator; 7 gives "00007".
std::string StreamNumber(int32_t k) {
    std::array<char, 8> digits{};
    std::snprintf(digits.data(), digits.size(), "%05d", k % 100000);
    return digits.data();
}

}  // namespace

std::vector<PdfStream> ScanPdfStreams(const std::function<int64_t(int64_t, char*, size_t)>& read, int32_t minimum,
                                      const std::function<bool(int32_t, int64_t)>& found) {
    // In a file beginning "%PDF-1.5" the minor version digit stands at offset 7, and the scan
    // proper goes on at offset 8.
    char version = 0;
    if (read(7, &version, 1) != 1) return {};
    // From version 1.5 on a stream's dictionary ends right before its keyword.
    const Marker start(version == '5' || version == '6' ? std::string_view(">>stream\r\n", 10)
                                                        : std::string_view("\rstream\r\n", 9));
    const Marker end(std::string_view("endstream\r", 10));
    std::vector<PdfStream> streams;
    int32_t count = 0;
    bool inStream = false;
    size_t matched = 0;
    std::vector<char> buffer(kScanBlock);
    // `at` moves with every byte, so the next read starts where the last block ended. `matched`
    // and `inStream` live across blocks too, so a marker cut by a block border is still found.
    for (int64_t at = 8;;) {
        const int64_t got = read(at, buffer.data(), buffer.size());
        if (got < 0) return {};
        if (got == 0) break;
        for (int64_t i = 0; i < got; ++i, ++at) {
            const Marker& sought = inStream ? end : start;
            // A marker counts once a byte follows it; that byte is a stream's first one.
            if (matched == sought.Size()) {
                matched = 0;
                if (!inStream) {
                    ++count;
                    if (static_cast<size_t>(count) > streams.size()) streams.resize(static_cast<size_t>(count));
                    streams[static_cast<size_t>(count - 1)] = {at, 0};
                    if (!found(count, at + 1)) return {};
                } else {
                    PdfStream& s = streams[static_cast<size_t>(count - 1)];
                    // `at` is the byte after the end marker, so the marker's ten bytes come off: a
                    // stream starting at 100 with its marker at 150 to 159 is closed at 160, and
                    // 160 - 10 - 100 = 50.
                    s.Length = at - static_cast<int64_t>(end.Size()) - s.Start;
                    // The vector keeps its size here: the next start overwrites the entry, and the
                    // resize after the loop drops it if none follows.
                    if (s.Length < minimum) --count;
                }
                inStream = !inStream;
            }
            // The marker is chosen anew because `inStream` may just have turned, and the byte
            // after one marker can already begin the other.
            matched = (inStream ? end : start).Next(matched, buffer[static_cast<size_t>(i)]);
        }
    }
    streams.resize(static_cast<size_t>(count));
    return streams;
}

void CDXAConvert(App& app) {
    const int32_t row = FirstSelected(app, kTrue);
    if (row < 0) return;
    const std::string name = EntryName(app, row);
    const double size = Active(app).DirEntries[static_cast<size_t>(row)].Size;
    // A count below zero would make an empty file that looks like a result.
    if (size < kCdxaSkipped) {
        MessageBox(app, ui::ControlPictures(name) + " is too short for a CD-XA file !");
        return;
    }
    std::vector<CopyListEntry> list(2);
    list[0].Source = JoinPath(Active(app).CurrentPath, name);
    list[0].Target = JoinPath(OtherPath(app), name + "_XA.mpg");
    // Each 2352-byte sector yields 2048 bytes: 100 sectors behind the skipped part give 204800.
    list[0].Size = (size - kCdxaSkipped) / kCdxaSectorSize * kCdxaSectorData;
    list[0].TopLevel = kTrue;
    list[0].WindowIndex = row;
    // The second entry gets no path, just the start position in its Size; PDFDestream passes its
    // start the same way.
    list[1].Size = kCdxaStart;
    SetImageSectorSize(app, app.ActiveSide, static_cast<int32_t>(kCdxaSectorSize));
    app.FileOps->RunOperation({.CopyCommand = "CDXAConvert", .RunningCopyList = std::move(list)});
    Done(app, row);
}

void PDFDestream(App& app) {
    SetBusyPointer(app, true);
    const int32_t row = FirstSelected(app, kTrue);
    if (row < 0) {
        SetBusyPointer(app, false);
        return;
    }
    const std::string name = EntryName(app, row);
    const std::string path = JoinPath(Active(app).CurrentPath, name);
    std::vector<PdfStream> streams;
    platform::File file;
    if (file.Open(path, platform::File::Mode::Read)) {
        // The -1 makes ScanPdfStreams return nothing, so an abort between two blocks starts no
        // jobs from half a list.
        const auto read = [&](int64_t at, char* buffer, size_t bytes) -> int64_t {
            if (IsSet(app.UserAbort) || !file.Seek(at)) return -1;
            return file.Read(buffer, bytes);
        };
        const auto found = [&](int32_t count, int64_t position) {
            app.Main->SetStatusText("Analysing PDF " + name + ": Found" + NumberText(count) + " parts (Pos:" +
                                    FormatThousands(NumberText(position)) + ")");
            LetEventsRun(app);
            return !IsSet(app.UserAbort);
        };
        streams = ScanPdfStreams(read, app.Opt.PdfStreamSize, found);
        file.Close();
    }
    SetBusyPointer(app, false);
    for (size_t k = 0; k < streams.size(); ++k) {
        // A stream whose end marker was not found is still listed with length 0, and a minimum
        // above zero passes it over here. It can only be the last one, so the file numbers get no
        // gap.
        if (streams[k].Length < app.Opt.PdfStreamSize) continue;
        std::vector<CopyListEntry> list(2);
        list[0].Source = path;
        list[0].Target = JoinPath(OtherPath(app), name + "_" + StreamNumber(static_cast<int32_t>(k + 1)));
        list[0].Size = static_cast<double>(streams[k].Length);
        list[0].TopLevel = kTrue;
        list[1].Size = static_cast<double>(streams[k].Start);
        app.FileOps->RunOperation({.CopyCommand = "Extract", .RunningCopyList = std::move(list)});
    }
    Done(app, row);
}

}  // namespace zarvik
