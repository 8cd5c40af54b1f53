#include "tools/dms_to_adf.h"

#include <array>
#include <string>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "tools/tool_support.h"

namespace zarvik {

namespace {

constexpr size_t kFileHeader = 56;
constexpr size_t kTrackHeader = 20;
constexpr int32_t kTracksOnADisk = 80;

// Reads as much of `bytes` as the file holds: the count read, -1 on a failure.
int64_t ReadFully(platform::File& file, void* buffer, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        const int64_t got = file.Read(static_cast<char*>(buffer) + done, bytes - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

uint16_t BigEndian16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

struct Conversion {
    std::vector<std::string> Messages;
    bool Failed = false;
    bool ShowList = false;
};

// The tracks of the source after its file header into the new target: the count written.
int32_t ConvertTracks(platform::File& source, platform::File& target, Conversion& c) {
    int32_t expected = 0;
    std::vector<char> data;
    const auto fail = [&c](std::string_view message) {
        if (!message.empty()) c.Messages.emplace_back(message);
        c.Failed = true;
        c.ShowList = true;
    };
    while (!c.Failed) {
        std::array<unsigned char, kTrackHeader> header{};
        const int64_t got = ReadFully(source, header.data(), header.size());
        if (got < 0) fail("");
        if (got != static_cast<int64_t>(header.size())) break;
        if (header[0] != 'T' || header[1] != 'R') {
            fail(": DMS file corrupt: ");
            break;
        }
        // Unsigned, so that a track of 32 KiB or more is read as what it is.
        const uint16_t length = BigEndian16(&header[6]);
        if (length != BigEndian16(&header[8])) {
            fail(": Problem when calculating Track-size. File probably corrupted ! ");
            break;
        }
        data.resize(length);
        const int64_t read = ReadFully(source, data.data(), data.size());
        // A track cut short by the file's end is no track: nothing of it is written.
        if (read != static_cast<int64_t>(length)) {
            fail(read < 0 ? "" : ": DMS file corrupt: ");
            break;
        }
        if (header[2] == 0xFF || header[3] == 0xFF) continue;  // a banner or a text, no disk track
        if (BigEndian16(&header[2]) != expected) {
            fail(": Tracks inside DMS-file out of sync ! Unable to continue ! ");
            break;
        }
        if (target.Write(data.data(), data.size()) != static_cast<int64_t>(data.size())) {
            fail("");
            break;
        }
        ++expected;
    }
    return expected;
}

}  // namespace

void ConvertDMS2ADF(App& app) {
    const int side = app.ActiveSide;
    std::vector<std::string> list;
    bool showList = false;
    for (int32_t i = 0; i <= Active(app).LastEntry; ++i) {
        if (!IsSelectedFile(app, i)) continue;
        const std::string name = Active(app).DirEntries[static_cast<size_t>(i)].Name;
        Conversion c;
        platform::File source;
        if (source.Open(JoinPath(Active(app).CurrentPath, name), platform::File::Mode::Read)) {
            app.Main->SetStatusText(name);
            LetEventsRun(app);
            std::array<char, kFileHeader> header{};
            const int64_t got = ReadFully(source, header.data(), header.size());
            if (got >= 4 && std::string_view(header.data(), 4) == "DMS!") {
                const std::string target = JoinPath(OtherPath(app), name + ".ADF");
                platform::File image;
                if (FileExists(app, target) != 0) {
                    c.Messages.emplace_back(": File exists: ");
                    c.Failed = true;
                } else {
                    // A target that cannot be made holds no track either, and says so.
                    int32_t written = 0;
                    if (image.Open(target, platform::File::Mode::CreateNew)) {
                        written = ConvertTracks(source, image, c);
                    } else {
                        c.Failed = true;
                        c.ShowList = true;
                    }
                    if (written < kTracksOnADisk) {
                        c.Messages.emplace_back(": File is incomplete ! There are tracks missing ! ");
                        c.Failed = true;
                    }
                }
            }
        }
        for (const std::string& m : c.Messages) list.push_back(name + m);
        showList = showList || c.ShowList;
        SetEntrySelected(app, side, i, c.Failed ? kTrue : kFalse);
        MarkSelectionChanged(app);
        if (IsSet(app.UserAbort)) break;
    }
    ReReadOtherWindow(app);
    // The list holds the lines either way; only a problem inside a file shows it.
    app.Main->ShowOutputList(list);
    if (!showList) app.Main->HideOutputList();
}

}  // namespace zarvik
