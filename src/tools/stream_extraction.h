#pragma once
// Data cut out of the first selected file into the other side's directory through jobs of the
// progress window: the user data of a raw CD-XA file ("*!CDXAConvert") and the streams of a
// PDF file ("*!PDFDestream"). The source stays as it is.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarvik {

struct App;

// "*!CDXAConvert": the sectors after the file's RIFF header and first 30 sectors into
// <name>_XA.mpg; a file shorter than that is said to be no CD-XA file.
void CDXAConvert(App& app);
// "*!PDFDestream": every stream of at least `PdfStreamSize` bytes into <name>_00001 ...
void PDFDestream(App& app);

// Where the CD-XA data begin: the 44-byte RIFF header and 30 sectors of 2352 bytes.
inline constexpr int64_t kCdxaSkipped = 44 + 30 * 2352;

// One stream of a PDF file: its first byte and its length (0 while no end was found).
struct PdfStream {
    int64_t Start = 0;
    int64_t Length = 0;
};

// The streams between the stream markers, as "*!PDFDestream" finds them: `read` fills the
// buffer from the position given and returns the bytes read (0 at the end, -1 on a failure);
// `found` is told each start found (the count and the 1-based position) and returns false to
// stop. A stream shorter than `minimum` gives its entry to the next one. Nothing when the scan
// was stopped or a read failed.
std::vector<PdfStream> ScanPdfStreams(const std::function<int64_t(int64_t, char*, size_t)>& read, int32_t minimum,
                                      const std::function<bool(int32_t, int64_t)>& found);

}  // namespace zarvik
