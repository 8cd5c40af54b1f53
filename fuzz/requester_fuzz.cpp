// libFuzzer target for the requester file reader: any bytes, read as a requester file,
// must neither crash nor run away. Not part of the CMake build; build and run by hand:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//       fuzz/requester_fuzz.cpp src/requesters/requester_model.cpp \
//       src/requesters/requester_keywords.cpp src/requesters/requester_reader.cpp \
//       src/requesters/requester_numbers.cpp src/shared/strings.cpp src/shared/paths.cpp \
//       src/shared/textfile.cpp -o /tmp/requester_fuzz
//   mkdir -p /tmp/req_corpus && cp tests/data/requesters/*.req /tmp/req_corpus/
//   /tmp/requester_fuzz -dict=fuzz/requester.dict -max_total_time=300 -max_len=4096 /tmp/req_corpus
//
// A crashing input found this way becomes a regression case of tests/requesters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "requesters/requester_model.h"
#include "requesters/requester_reader.h"
#include "shared/textfile.h"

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
    // byte asks for the raw bytes.
    std::string text = (size > 0 && data[0] == '!') ? std::string(bytes) : "ZARVIK REQUESTER\n" + std::string(bytes);
    const auto lines = zarvik::DecodeTextLines(text);

    RequesterModel model;
    model.LoadedPath = "C:\\req\\fuzz.req";
    model.ResetForLoad();
    ScalingHooks hooks;
    RequesterPathServices paths;
    paths.TempDir = "C:\\Temp";
    paths.ResolvePath = [](std::string_view p) { return std::string(p); };
    ReadRequesterLines(model, lines, hooks, paths);

    for (int16_t i = 0; i <= model.NumButtons; ++i) {
        const auto& b = model.ButtonElements[static_cast<size_t>(i)];
        CycleItemText(b.Caption, b.Default, true);
        CycleItemText(b.Caption, b.Default, false);
    }
    return 0;
}
