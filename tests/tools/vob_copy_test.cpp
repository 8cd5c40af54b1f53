// Streams of MPEG-2 program streams copied pack by pack: the options, the choice of a pack,
// and the command on packs made here and on program streams made by ffmpeg (read back with
// ffprobe) where it is installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/process.h"
#include "selection_fixture.h"
#include "shared/form_multi.h"
#include "support/scoped_env.h"
#include "tools/vob_copy.h"

namespace zarvik {
namespace {

using test::ReadHostFile;

constexpr uint32_t kVideo = 0x1E0, kSystem = 0x1BB, kAudio = 0x1C0, kPrivate = 0x1BD;

// A pack whose first packet has the start code, filled with `fill` so that it is known again.
std::string Pack(uint32_t code, char fill, unsigned char flags = 0, unsigned char at28 = 0, unsigned char at32 = 0,
                 bool packStart = true) {
    std::string p(kVobPackSize, fill);
    if (packStart) p.replace(0, 4, std::string("\x00\x00\x01\xBA", 4));
    for (int k = 0; k < 4; ++k) p[14 + static_cast<size_t>(k)] = static_cast<char>((code >> (24 - 8 * k)) & 0xFF);
    p[21] = static_cast<char>(flags);
    p[28] = static_cast<char>(at28);
    p[32] = static_cast<char>(at32);
    return p;
}

bool Chosen(const std::string& pack, const std::string& options) {
    return PackChosen(std::span<const unsigned char, kVobPackSize>(
                          reinterpret_cast<const unsigned char*>(pack.data()), kVobPackSize),
                      ParseVobOptions(options));
}

TEST(VobOptions, ReadsTheFourFieldsByPosition) {
    const struct {
        const char* Text;
        bool Join, Video, Audio;
        int32_t Ac3;
    } cases[] = {
        {"Y;Y;N;81", true, true, false, 0x81}, {"N;N;Y;0", false, false, true, 48},
        {"n;y;n;80", false, true, false, 0x80}, {"x;x;x;79", true, true, true, 0x7F},
        {"", true, true, true, 48},  // nothing is no "N"
        {"N", false, false, false, 48},  // too short to move on: each flag reads the same "N"
        {"Y;Y;N;", true, true, false, 48}, {"Y;Y;N;82abc", true, true, false, 0x82},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const VobOptions o = ParseVobOptions(c.Text);
        EXPECT_EQ(o.Join, c.Join);
        EXPECT_EQ(o.Video, c.Video);
        EXPECT_EQ(o.Audio, c.Audio);
        EXPECT_EQ(o.Ac3, c.Ac3);
    }
}

TEST(VobPacks, APackIsChosenByItsFirstPacket) {
    const struct {
        const char* Name;
        std::string Pack;
        std::vector<std::string> KeptBy;  // of the options N;Y;N;0, N;N;Y;0, N;N;N;81, N;N;N;80
    } cases[] = {
        {"video", Pack(kVideo, 'v'), {"N;Y;N;0"}},
        {"system header", Pack(kSystem, 's'), {"N;Y;N;0"}},
        {"audio", Pack(kAudio, 'a'), {"N;N;Y;0"}},
        {"substream 0x81 behind flags 0x81", Pack(kPrivate, 'p', 0x81, 0, 0x81), {"N;N;N;81"}},
        {"substream 0x80 behind flags 0x80", Pack(kPrivate, 'p', 0x80, 0x80, 0x81), {"N;N;N;80"}},
        {"substream 0x81 behind flags 0x80", Pack(kPrivate, 'p', 0x80, 0x81, 0x80), {"N;N;N;81"}},
        {"other flags", Pack(kPrivate, 'p', 0xC0, 0x81, 0x81), {}},
        {"second video stream", Pack(0x1E1, 'w'), {}},
        {"no pack start", Pack(kVideo, 'v', 0, 0, 0, false), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> kept;
        for (const char* options : {"N;Y;N;0", "N;N;Y;0", "N;N;N;81", "N;N;N;80"})
            if (Chosen(c.Pack, options)) kept.emplace_back(options);
        EXPECT_EQ(kept, c.KeptBy);
    }
}

class VobCopy : public test::SelectionFixture {
protected:
    void Run(const std::string& options) {
        app.CommandArgument = options;
        app.CommandHasArgument = kTrue;
        VOBCopy(app);
    }
    std::string Out(const std::string& name) { return ReadHostFile(dir.path() / "out" / name); }
};

const std::string kV = Pack(kVideo, '1'), kS = Pack(kSystem, '2'), kA = Pack(kAudio, '3'),
                  kP81 = Pack(kPrivate, '4', 0x81, 0, 0x81), kP80 = Pack(kPrivate, '5', 0x80, 0x80, 0),
                  kBad = Pack(kVideo, '6', 0, 0, 0, false);

TEST_F(VobCopy, KeepsTheChosenPacksInSourceOrder) {
    dir.write("in/a.vob", kS + kV + kA + kP81 + kP80 + kBad + kV);
    Select("a.vob");
    Run("Y;Y;N;81");
    EXPECT_EQ(Out("a.vob"), kS + kV + kP81 + kV);
    std::filesystem::remove(dir.path() / "out/a.vob");
    Select("a.vob");
    Run("N;N;Y;0");
    EXPECT_EQ(Out("a.vob"), kA);
}

TEST_F(VobCopy, EachFileOrAllIntoTheFirst) {
    dir.write("in/a.vob", kV + kA);
    dir.write("in/b.vob", kA + kV + kV);
    Select({"a.vob", "b.vob"});
    Run("N;Y;N;80");
    EXPECT_EQ(Out("a.vob"), kV);
    EXPECT_EQ(Out("b.vob"), kV + kV);
    std::filesystem::remove(dir.path() / "out/a.vob");
    std::filesystem::remove(dir.path() / "out/b.vob");
    Select({"a.vob", "b.vob"});
    Run("Y;Y;N;80");
    EXPECT_EQ(Out("a.vob"), kV + kV + kV);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/b.vob"));
}

// An existing target grows by the kept packs; a pack cut short at the source's end is left
// out rather than filled up.
TEST_F(VobCopy, AppendsToATargetAndDropsAnIncompleteLastPack) {
    dir.write("out/a.vob", "before");
    dir.write("in/a.vob", kV + kV.substr(0, 1000));
    Select("a.vob");
    Run("N;Y;N;0");
    EXPECT_EQ(Out("a.vob"), "before" + kV);
}

// With the other window on the same directory the target would be the source itself, which
// would grow while it is read: nothing is copied, and the user is told.
TEST_F(VobCopy, RefusesToAppendASourceToItself) {
    const std::string source = kV + kV;
    dir.write("in/a.vob", source);
    dir.write("in/b.vob", source);
    Select({"a.vob", "b.vob"}, "T:\\in");
    Run("Y;Y;N;81");
    EXPECT_EQ(ReadHostFile(dir.path() / "in/a.vob"), source);
    EXPECT_EQ(ReadHostFile(dir.path() / "in/b.vob"), source);
    EXPECT_EQ(ws.MessageTexts(),
              (std::vector<std::string>{"a.vob: the target is the source file itself, nothing is copied !"}));
}

// Without an argument the options are asked (request 32, preset Y;Y;N;81); Cancel copies
// nothing.
TEST_F(VobCopy, AsksForTheOptionsWithoutAnArgument) {
    dir.write("in/a.vob", kV + kA);
    Select("a.vob");
    app.CommandHasArgument = kFalse;
    std::string preset;
    ws.OnModal("FormMulti", [&](ui::Form& f) {
        auto& form = static_cast<FormMulti&>(f);
        preset = form.TextMulti.Text();
        form.CommandMulti[kButtonCancel].UserClick();
    });
    VOBCopy(app);
    EXPECT_EQ(app.RequestType, 32);
    EXPECT_EQ(preset, "Y;Y;N;81");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/a.vob"));
    Select("a.vob");
    ws.OnModal("FormMulti", [&](ui::Form& f) {
        auto& form = static_cast<FormMulti&>(f);
        form.TextMulti.SetText("N;N;Y;0");
        form.CommandMulti[kButtonOk].UserClick();
    });
    VOBCopy(app);
    EXPECT_EQ(Out("a.vob"), kA);
}

// The kinds of media stream ffprobe finds in a file, "video" and "audio" (not the "data" of the
// navigation packets that some versions of ffmpeg put into the packs of the system header).
std::set<std::string> Streams(const std::filesystem::path& file) {
    const std::string command =
        "ffprobe -v error -show_entries stream=codec_type -of default=nw=1:nk=1 '" + file.string() + "' 2>/dev/null";
    std::set<std::string> kinds;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p) != nullptr) kinds.insert(std::string(buffer, strcspn(buffer, "\n")));
        kinds.erase("data");
        pclose(p);
    }
    return kinds;
}

// A DVD program stream of MPEG-2 video and MPEG audio made by ffmpeg: the video and the
// audio come out each on its own, as ffprobe reads them back.
TEST_F(VobCopy, SeparatesTheStreamsOfAnFfmpegProgramStream) {
    if (!platform::FindProgram("ffmpeg") || !platform::FindProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::filesystem::path vob = dir.path() / "in/movie.vob";
    const std::string make = "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine -t 2 "
                             "-c:v mpeg2video -c:a mp2 -f dvd '" + vob.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(Streams(vob), (std::set<std::string>{"video", "audio"}));
    const std::string source = ReadHostFile(vob);
    for (const auto& [options, streams, code] :
         {std::tuple{"N;Y;N;0", std::set<std::string>{"video"}, kVideo},
          std::tuple{"N;N;Y;0", std::set<std::string>{"audio"}, kAudio}}) {
        SCOPED_TRACE(options);
        std::filesystem::remove(dir.path() / "out/movie.vob");
        Select("movie.vob");
        Run(options);
        const std::string copy = Out("movie.vob");
        EXPECT_EQ(Streams(dir.path() / "out/movie.vob"), streams);
        // Every pack of the copy is a whole pack of the source whose first packet is of the stream.
        ASSERT_EQ(copy.size() % kVobPackSize, 0u);
        ASSERT_FALSE(copy.empty());
        std::string expected;
        for (size_t at = 0; at + kVobPackSize <= source.size(); at += kVobPackSize) {
            const auto* p = reinterpret_cast<const unsigned char*>(source.data() + at);
            const uint32_t first = uint32_t{p[14]} << 24 | uint32_t{p[15]} << 16 | uint32_t{p[16]} << 8 | p[17];
            if (first == code || (code == kVideo && first == kSystem)) expected += source.substr(at, kVobPackSize);
        }
        EXPECT_EQ(copy, expected);
    }
}

}  // namespace
}  // namespace zarvik
