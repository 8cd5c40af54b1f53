// Cutting data out of a file into the other side's directory: the streams of PDF files made
// here (and one inflated again by zlib where the FlateDecode stream was written compressed),
// and the user data of a CD-XA file of synthesized Form 2 sectors.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/readers/member_listing.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"
#include "selection_fixture.h"
#include "tools/stream_extraction.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using test::ReadHostFile;

// The streams the scan finds in the bytes, as (start, length).
std::vector<std::pair<int64_t, int64_t>> Scan(const std::string& bytes, int32_t minimum = 0) {
    const auto read = [&](int64_t at, char* buffer, size_t n) -> int64_t {
        if (at >= static_cast<int64_t>(bytes.size())) return 0;
        const size_t got = std::min(n, bytes.size() - static_cast<size_t>(at));
        bytes.copy(buffer, got, static_cast<size_t>(at));
        return static_cast<int64_t>(got);
    };
    std::vector<std::pair<int64_t, int64_t>> found;
    for (const PdfStream& s : ScanPdfStreams(read, minimum, [](int32_t, int64_t) { return true; }))
        found.emplace_back(s.Start, s.Length);
    return found;
}

const std::string kHead14 = "%PDF-1.4\n";
const std::string kHead15 = "%PDF-1.5\n";
const std::string kStart = "\rstream\r\n";
const std::string kStreamEnd = "endstream\r";

// The scan of the stream markers, case by case: the header's version chooses the start
// marker; a byte that breaks a partial match is tried again as a new beginning; an empty
// stream ends at its own end marker; "endstream" before LF ends nothing.
TEST(PdfScan, FindsTheStreamsBetweenTheMarkers) {
    const std::string data(1000, 'd');
    const struct {
        const char* Name;
        std::string Bytes;
        int32_t Minimum;
        std::vector<std::pair<int64_t, int64_t>> Streams;
    } cases[] = {
        {"1.4, one stream", kHead14 + "x" + kStart + data + kStreamEnd + "\n", 0, {{19, 1000}}},
        {"1.4 marker in a 1.5 file", kHead15 + "x" + kStart + data + kStreamEnd + "\n", 0, {}},
        {"1.5 marker", kHead15 + "<</L 5>>stream\r\n" + data + kStreamEnd + "\n", 0, {{25, 1000}}},
        {"a stray CR before the marker", kHead14 + "\r" + kStart + data + kStreamEnd + "\n", 0, {{19, 1000}}},
        {"endstream and LF runs on", kHead14 + kStart + "ab" + "endstream\n" + "cd" + kStreamEnd + "\n", 0, {{18, 14}}},
        {"no end at all", kHead14 + kStart + "abc", 0, {{18, 0}}},
        {"an empty stream", kHead14 + kStart + kStreamEnd + "x" + kStart + "abc" + kStreamEnd + "\n", 0,
         {{18, 0}, {38, 3}}},
        {"shorter than the minimum", kHead14 + kStart + std::string(100, 'a') + kStreamEnd + "\n" + kStart +
                                         std::string(800, 'b') + kStreamEnd + "\n",
         500, {{138, 800}}},
        {"a marker at the very end", kHead14 + kStart + "abc" + kStreamEnd, 0, {{18, 0}}},
        {"too short for a header", "%PDF", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Scan(c.Bytes, c.Minimum), c.Streams);
    }
}

// The jobs a command hands to the progress window.
class RecordingFileOps final : public test::NullFileOperations {
public:
    explicit RecordingFileOps(App& app) : test::NullFileOperations(app) {}
    std::vector<std::pair<std::string, std::vector<CopyListEntry>>> Runs;
    OperationOutcome RunOperation(FileOperation operation) override {
        Runs.emplace_back(operation.CopyCommand, operation.RunningCopyList);
        OperationOutcome outcome;
        outcome.Entries = std::move(operation.RunningCopyList);
        return outcome;
    }
};

class StreamCommands : public test::SelectionFixture {};

// Each stream long enough becomes one "Extract" job into the other side, numbered in five
// digits; the status line counts the streams found.
TEST_F(StreamCommands, EachStreamBecomesAnExtractJob) {
    const std::string pdf = kHead14 + kStart + std::string(100, 'a') + kStreamEnd + "\n" + kStart + std::string(800, 'b') +
                            kStreamEnd + "\n" + kStart + std::string(600, 'c') + kStreamEnd + "\n%%EOF\n";
    dir.write("in/doc.pdf", pdf);
    auto& ops = test::Install<RecordingFileOps>(app, app.FileOps);
    std::vector<std::string> status;
    app.Main = std::make_unique<test::StatusLineView>(app, status);
    app.Opt.PdfStreamSize = 500;
    Select("doc.pdf");
    PDFDestream(app);
    ASSERT_EQ(ops.Runs.size(), 2u);
    const struct {
        std::string Target;
        double Size, Start;
    } jobs[] = {{"T:\\out\\doc.pdf_00001", 800, 138}, {"T:\\out\\doc.pdf_00002", 600, 958}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(ops.Runs[k].first, "Extract");
        const std::vector<CopyListEntry>& list = ops.Runs[k].second;
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].Source, "T:\\in\\doc.pdf");
        EXPECT_EQ(list[0].Target, jobs[k].Target);
        EXPECT_EQ(list[0].Size, jobs[k].Size);
        EXPECT_EQ(list[1].Size, jobs[k].Start);
        EXPECT_EQ(pdf.substr(static_cast<size_t>(list[1].Size), static_cast<size_t>(list[0].Size)),
                  std::string(static_cast<size_t>(jobs[k].Size), k == 0 ? 'b' : 'c'));
    }
    std::erase_if(status, [](const std::string& line) { return !line.starts_with("Analysing PDF"); });
    EXPECT_EQ(status, (std::vector<std::string>{"Analysing PDF doc.pdf: Found 1 parts (Pos: 19)",
                                                "Analysing PDF doc.pdf: Found 1 parts (Pos: 139)",
                                                "Analysing PDF doc.pdf: Found 2 parts (Pos: 959)"}));
    EXPECT_FALSE(IsSet(app.Sides[0].DirEntries[0].Selected));
}

// A compressed stream's bounds are exact: zlib inflates what the job would cut out.
TEST_F(StreamCommands, AFlateStreamInflatesFromItsBounds) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "BT /F1 12 Tf 72 " + std::to_string(700 - i) + " Td (line) Tj ET\n";
    uLongf packedSize = compressBound(text.size());
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(text.data()), text.size()),
              Z_OK);
    packed.resize(packedSize);
    const std::string pdf = kHead14 + "4 0 obj\n<< /Length " + std::to_string(packed.size()) +
                            " /Filter /FlateDecode >>" + kStart + packed + "\r\n" + kStreamEnd + "\nendobj\n%%EOF\n";
    dir.write("in/flate.pdf", pdf);
    auto& ops = test::Install<RecordingFileOps>(app, app.FileOps);
    Select("flate.pdf");
    PDFDestream(app);
    ASSERT_EQ(ops.Runs.size(), 1u);
    const std::vector<CopyListEntry>& list = ops.Runs[0].second;
    ASSERT_EQ(list.size(), 2u);
    const std::string cut = pdf.substr(static_cast<size_t>(list[1].Size), static_cast<size_t>(list[0].Size));
    std::string inflated(text.size(), '\0');
    uLongf inflatedSize = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                         reinterpret_cast<const Bytef*>(cut.data()), cut.size()),
              Z_OK);
    EXPECT_EQ(inflated, text);
}

// CD-XA: the sectors after the header and the first 30 come out as their 2324 data bytes;
// a file shorter than that is said to be none, and nothing is written.
TEST_F(StreamCommands, CdxaConvertWritesTheUserDataOfTheSectors) {
    std::string data, sectors;
    for (int s = 0; s < 10; ++s) {
        std::string sector(2352, '\x55');
        sector.replace(0, 12, std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12));
        sector.replace(12, 4, std::string("\x00\x02\x00\x02", 4));
        sector.replace(16, 8, std::string("\x01\x01\x64\x0F\x01\x01\x64\x0F", 8));
        const std::string part(2324, static_cast<char>('A' + s));
        sector.replace(24, 2324, part);
        data += part;
        sectors += sector;
    }
    dir.write("in/AVSEQ01.DAT", "RIFF" + std::string(40 + 30 * 2352, 'h') + sectors);
    dir.write("in/SHORT.DAT", std::string(70603, 'h'));
    Select("AVSEQ01.DAT");
    CDXAConvert(app);
    EXPECT_EQ(ReadHostFile(dir.path() / "out/AVSEQ01.DAT_XA.mpg"), data);
    EXPECT_EQ(app.ArchiveListings[0].SectorSize, 2352);
    Select("SHORT.DAT");
    CDXAConvert(app);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/SHORT.DAT_XA.mpg"));
    EXPECT_EQ(ws.MessageTexts(), (std::vector<std::string>{"SHORT.DAT is too short for a CD-XA file !"}));
}

}  // namespace
}  // namespace zarvik
