#include "tools/vob_copy.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "tools/tool_support.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestVobOptions = 32;
constexpr int32_t kPacksPerReport = 207;
constexpr uint32_t kPackStart = 0x000001BA;
constexpr uint32_t kVideo = 0x000001E0;
constexpr uint32_t kSystemHeader = 0x000001BB;
constexpr uint32_t kAudio = 0x000001C0;
constexpr uint32_t kPrivateStream1 = 0x000001BD;
constexpr std::string_view kDemuxError =
    "An error occured ! Please note that this function is preliminary and will not have all safety checks !";

uint32_t Code(std::span<const unsigned char, kVobPackSize> pack, size_t at) {
    return uint32_t{pack[at]} << 24 | uint32_t{pack[at + 1]} << 16 | uint32_t{pack[at + 2]} << 8 | pack[at + 3];
}

bool IsYes(std::string_view text) { return text.empty() || (text[0] != 'N' && text[0] != 'n'); }

// Reads up to `bytes`, however the system splits them: the count read, -1 on a failure.
int64_t ReadPack(platform::File& file, unsigned char* buffer) {
    size_t done = 0;
    while (done < kVobPackSize) {
        const int64_t got = file.Read(buffer + done, kVobPackSize - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

// Whether the packet that starts at `at` is of a stream the options choose. A private-stream
// packet names its substream in the first byte behind its header, whose length the header
// gives: behind a timestamp (flags 0x80, 0x81) as behind none.
bool PacketChosen(std::span<const unsigned char, kVobPackSize> pack, size_t at, size_t end, const VobOptions& options) {
    switch (Code(pack, at)) {
        case kVideo:
        case kSystemHeader:
            return options.Video;
        case kAudio:
            return options.Audio;
        case kPrivateStream1: {
            if (options.Ac3 < 0x80 || at + 9 > end || (pack[at + 6] & 0xC0) != 0x80) return false;
            const size_t substream = at + 9 + pack[at + 8];
            return substream < end && pack[substream] == options.Ac3;
        }
        default:
            return false;
    }
}

}  // namespace

VobOptions ParseVobOptions(std::string_view text) {
    VobOptions o;
    const auto next = [&text] {
        if (text.size() > 2) text.remove_prefix(2);
    };
    o.Join = IsYes(text);
    next();
    o.Video = IsYes(text);
    next();
    o.Audio = IsYes(text);
    std::string_view rest;
    if (text.size() > 2) rest = text.substr(2);
    const double n = std::clamp(NumberValue(rest), -1e6, 1e6);
    o.Ac3 = static_cast<int32_t>(std::nearbyint(n - 80 + 128));
    return o;
}

bool PackChosen(std::span<const unsigned char, kVobPackSize> pack, const VobOptions& options) {
    if (Code(pack, 0) != kPackStart) return false;
    // A pack may hold several packets (a system header before audio, a packet and its
    // padding): it is kept when any of them carries a chosen stream.
    constexpr size_t kPacketHeader = 6;
    for (size_t at = 14; at + kPacketHeader <= kVobPackSize;) {
        const uint32_t code = Code(pack, at);
        if (code < kSystemHeader || code > 0x000001FF) break;
        const size_t end = std::min(kVobPackSize, at + kPacketHeader + (size_t{pack[at + 4]} << 8 | pack[at + 5]));
        if (PacketChosen(pack, at, end, options)) return true;
        at = end;
    }
    return false;
}

void DemuxVob(App& app, const std::string& source, const std::string& target, const VobOptions& options) {
    platform::File out;
    if (!out.Open(target, platform::File::Mode::OpenOrCreate) || !out.Seek(out.Size())) {
        MessageBox(app, kDemuxError, ui::mb::OKOnly);
        return;
    }
    platform::File in;
    if (!in.Open(source, platform::File::Mode::Read)) return;
    std::array<unsigned char, kVobPackSize> pack{};
    int64_t read = 0, written = 0;
    for (int32_t packs = 1;; ++packs) {
        if (packs % kPacksPerReport == 0) {
            app.Main->SetStatusText(FileNamePart(target) + " << " + FileNamePart(source) + ": " +
                                    FormatThousands(NumberText(read)) + " Bytes read, " +
                                    FormatThousands(NumberText(written)) + " Bytes written");
            LetEventsRun(app);
        }
        if (IsSet(app.UserAbort)) break;
        const int64_t got = ReadPack(in, pack.data());
        if (got < 0) {
            MessageBox(app, kDemuxError, ui::mb::OKOnly);
            break;
        }
        // A pack cut short at the end is no pack: nothing of it is written.
        if (got < static_cast<int64_t>(kVobPackSize)) break;
        read += got;
        if (!PackChosen(pack, options)) continue;
        if (out.Write(pack.data(), pack.size()) != static_cast<int64_t>(pack.size())) {
            MessageBox(app, kDemuxError, ui::mb::OKOnly);
            break;
        }
        written += static_cast<int64_t>(pack.size());
    }
}

void VOBCopy(App& app) {
    SetBusyPointer(app, true);
    std::string text;
    if (IsSet(app.CommandHasArgument)) {
        text = app.CommandArgument;
    } else {
        const RequestReply reply = AskRequester(app, kRequestVobOptions, "Y;Y;N;81");
        if (reply.Result != kRequestOk) {
            SetBusyPointer(app, false);
            return;
        }
        text = reply.Text;
    }
    const VobOptions options = ParseVobOptions(text);
    std::string target;
    for (int32_t i = 0; i <= Active(app).LastEntry; ++i) {
        if (!IsSelectedFile(app, i)) continue;
        const std::string& name = Active(app).DirEntries[static_cast<size_t>(i)].Name;
        if (target.empty() || !options.Join) target = JoinPath(OtherPath(app), name);
        const std::string source = JoinPath(Active(app).CurrentPath, name);
        // Appending to the file being read would never reach its end.
        if (platform::SameFile(source, target)) {
            MessageBox(app, ui::ControlPictures(name) + ": the target is the source file itself, nothing is copied !", ui::mb::OKOnly);
            // The joined file would be one of the sources.
            if (options.Join) break;
        } else {
            DemuxVob(app, source, target, options);
        }
        if (IsSet(app.UserAbort)) break;
    }
    SetBusyPointer(app, false);
    ReReadCurrentWindow(app);
    ReReadOtherWindow(app);
}

}  // namespace zarvik
