// Streams of MPEG-2 program streams copied pack by pack: the options, the choice of a pack,
// and the command on packs made here and on program streams made by ffmpeg (read back with
// ffprobe) where it is installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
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

std::string BigEndian16(size_t v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

std::string Packet(uint32_t code, const std::string& body) {
    return std::string("\x00\x00\x01", 3) + static_cast<char>(code & 0xFF) + BigEndian16(body.size()) + body;
}

// A private-stream packet: an MPEG-2 packet header (`marker` in its first byte) with the
// flags and a header of `headerLength` bytes, then the substream's number and its data.
std::string Private(unsigned char flags, size_t headerLength, unsigned char substream, char fill,
                    unsigned char marker = 0x81) {
    return Packet(kPrivate, std::string{static_cast<char>(marker), static_cast<char>(flags),
                                        static_cast<char>(headerLength)} +
                                std::string(headerLength, '\xFF') + static_cast<char>(substream) +
                                std::string(200, fill));
}

// A whole pack: its header, the packets, then a padding packet of `fill` up to 2048 bytes,
// so that each pack is known again by its fill.
std::string Pack(const std::vector<std::string>& packets, char fill, bool packStart = true) {
    std::string p = std::string("\x00\x00\x01\xBA", 4) + std::string(9, '\x44') + "\xF8";
    if (!packStart) p[3] = '\xB9';
    for (const std::string& packet : packets) p += packet;
    return p + Packet(0x1BE, std::string(kVobPackSize - p.size() - 6, fill));
}
std::string Pack(uint32_t code, char fill) { return Pack({Packet(code, std::string(100, fill))}, fill); }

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

TEST(VobPacks, APackIsChosenByAnyOfItsPackets) {
    const std::string audio = Packet(kAudio, std::string(100, 'a'));
    const struct {
        const char* Name;
        std::string Pack;
        std::vector<std::string> KeptBy;  // of the options N;Y;N;0, N;N;Y;0, N;N;N;81, N;N;N;80
    } cases[] = {
        {"video", Pack(kVideo, 'v'), {"N;Y;N;0"}},
        {"system header", Pack(kSystem, 's'), {"N;Y;N;0"}},
        {"audio", Pack(kAudio, 'a'), {"N;N;Y;0"}},
        {"substream 0x81 behind flags 0x81", Pack({Private(0x81, 9, 0x81, 'p')}, 'p'), {"N;N;N;81"}},
        {"substream 0x80 behind flags 0x80", Pack({Private(0x80, 5, 0x80, 'p')}, 'p'), {"N;N;N;80"}},
        {"substream 0x81 behind flags 0x80", Pack({Private(0x80, 5, 0x81, 'p')}, 'p'), {"N;N;N;81"}},
        {"substream 0x81 without a timestamp", Pack({Private(0x00, 0, 0x81, 'p')}, 'p'), {"N;N;N;81"}},
        {"substream 0x80 behind a padded header", Pack({Private(0x80, 6, 0x80, 'p')}, 'p'), {"N;N;N;80"}},
        {"substream 0x81 behind two timestamps", Pack({Private(0xC0, 10, 0x81, 'p')}, 'p'), {"N;N;N;81"}},
        {"no MPEG-2 packet header", Pack({Private(0x80, 5, 0x80, 'p', 0x0F)}, 'p'), {}},
        {"a header longer than its packet", Pack({Packet(kPrivate, "\x81\x80\xFF" + std::string(10, '\x80'))}, '\x80'),
         {}},
        {"system header, then audio", Pack({Packet(kSystem, std::string(12, 's')), audio}, 's'),
         {"N;Y;N;0", "N;N;Y;0"}},
        {"video, then substream 0x80 without a timestamp", Pack({Packet(kVideo, "v"), Private(0, 0, 0x80, 'p')}, 'v'),
         {"N;Y;N;0", "N;N;N;80"}},
        {"second video stream", Pack(0x1E1, 'w'), {}},
        {"no pack start", Pack({Packet(kVideo, "v")}, 'v', false), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(c.Pack.size(), kVobPackSize);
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
                  kP81 = Pack({Private(0x81, 9, 0x81, '4')}, '4'), kP80 = Pack({Private(0x80, 5, 0x80, '5')}, '5'),
                  kBad = Pack({Packet(kVideo, "6")}, '6', false);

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

// The packets ffprobe reads of each kind of media stream, "video" and "audio" (not the "data"
// of the navigation packets that some versions of ffmpeg put into the packs of the system
// header).
std::map<std::string, int> Packets(const std::filesystem::path& file) {
    const std::string command = "ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets "
                                "-of csv=p=0 '" + file.string() + "' 2>/dev/null";
    std::map<std::string, int> packets;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p) != nullptr) {
            const std::string line(buffer, strcspn(buffer, "\n"));
            const size_t comma = line.find(',');
            if (comma == std::string::npos || line.starts_with("data")) continue;
            packets[line.substr(0, comma)] += std::atoi(line.c_str() + comma + 1);
        }
        pclose(p);
    }
    return packets;
}

// DVD program streams of MPEG-2 video and MPEG or AC-3 audio made by ffmpeg: the video and the
// audio come out each on its own and whole, as ffprobe reads them back, in whole packs of the
// source in its order.
TEST_F(VobCopy, SeparatesTheStreamsOfAnFfmpegProgramStream) {
    if (!platform::FindProgram("ffmpeg") || !platform::FindProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    for (const auto& [codec, audio] : {std::pair{"mp2", "N;N;Y;0"}, std::pair{"ac3", "N;N;N;80"}}) {
        SCOPED_TRACE(codec);
        const std::filesystem::path vob = dir.path() / "in/movie.vob";
        std::filesystem::remove(vob);
        const std::string make = "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine -t 2 "
                                 "-c:v mpeg2video -c:a " + std::string(codec) + " -f dvd '" + vob.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        const std::map<std::string, int> source = Packets(vob);
        ASSERT_EQ(source.size(), 2u);
        const std::string bytes = ReadHostFile(vob);
        for (const auto& [options, stream] : {std::pair{"N;Y;N;0", "video"}, std::pair{audio, "audio"}}) {
            SCOPED_TRACE(options);
            std::filesystem::remove(dir.path() / "out/movie.vob");
            Select("movie.vob");
            Run(options);
            EXPECT_EQ(Packets(dir.path() / "out/movie.vob"), (std::map<std::string, int>{{stream, source.at(stream)}}));
            const std::string copy = Out("movie.vob");
            ASSERT_EQ(copy.size() % kVobPackSize, 0u);
            size_t from = 0;
            for (size_t at = 0; at < copy.size(); at += kVobPackSize) {
                const size_t found = bytes.find(copy.substr(at, kVobPackSize), from);
                ASSERT_TRUE(found != std::string::npos && found % kVobPackSize == 0) << "pack " << at / kVobPackSize;
                from = found + kVobPackSize;
            }
        }
    }
}

}  // namespace
}  // namespace zarvik
