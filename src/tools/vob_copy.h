#pragma once
// "*!VOBCopy": chosen streams of MPEG-2 program streams (DVD video object files) copied pack
// by pack into the other window, every kept 2048-byte pack whole and unchanged.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarvik {

struct App;

inline constexpr size_t kVobPackSize = 2048;

// "join;video;audio;AC-3 stream", as in "Y;Y;N;81": a flag is off only for "N"; the AC-3
// stream n keeps private-stream substream n - 80 + 128 (80 is 0x80), none below 80.
struct VobOptions {
    bool Join = true;
    bool Video = true;
    bool Audio = false;
    int32_t Ac3 = 0x81;
};
VobOptions ParseVobOptions(std::string_view text);

// Whether a whole pack is kept: a pack start code, and any packet in it of a stream the
// options choose.
bool PackChosen(std::span<const unsigned char, kVobPackSize> pack, const VobOptions& options);

// Appends the chosen packs of the source to the end of the target (made when missing). An
// incomplete pack at the source's end is left out.
void DemuxVob(App& app, const std::string& source, const std::string& target, const VobOptions& options);

// The options from the argument or the request, then every selected file into the other
// window under its own name, or all of them into the first one's when joining.
void VOBCopy(App& app);

}  // namespace zarvik
