// libFuzzer target for the requester file reader: any bytes, read as a requester file,
// must neither crash nor run away. Built and run by scripts/fuzz.sh; a crashing input found
// this way becomes a regression case of tests/requesters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "requesters/requester_model.h"
#include "requesters/requester_reader.h"
#include "shared/textfile.h"
#include "fuzz_reached.h"

namespace {

using namespace zarvik::requesters;

class ScalingHooks : public RequesterBuildHooks {
public:
    void ApplySize(RequesterModel& model, int16_t w, int16_t h) override {
        // As an embedded requester does: the requester's pixels stretched over a cell.
        model.ScaleX = w == 0 ? 15.0f : 3000.0f / w;
        model.ScaleY = h == 0 ? 15.0f : 1500.0f / h;
    }
    void AddComboItem(int16_t, const std::string& item) override { items_ += item.size(); }

private:
    size_t items_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Most inputs should get past the header, so put it in front unless the input's first
    // byte asks for the raw bytes after it.
    const std::string text =
        (size > 0 && data[0] == '!') ? std::string(bytes.substr(1)) : "ZARVIK REQUESTER\n" + std::string(bytes);
    const auto lines = zarvik::DecodeTextLines(text);

    RequesterModel model;
    model.LoadedPath = "C:\\req\\fuzz.req";
    model.ResetForLoad();
    ScalingHooks hooks;
    RequesterPathServices paths;
    paths.TempDir = "C:\\Temp";
    paths.ResolvePath = [](std::string_view p) { return std::string(p); };
    ReadRequesterLines(model, lines, hooks, paths);
    // The elements the reader completed: the slot each type keeps for its next element is
    // there before any line is read.
    for (int t = 1; t <= kElementTypeCount; ++t)
        FuzzReached(static_cast<size_t>(std::max<int16_t>(0, model.Count(static_cast<ElementType>(t)))));

    for (int16_t i = 0; i <= model.NumButtons; ++i) {
        const auto& b = model.ButtonElements[static_cast<size_t>(i)];
        CycleItemText(b.Caption, b.Default, true);
        CycleItemText(b.Caption, b.Default, false);
    }
    return 0;
}
