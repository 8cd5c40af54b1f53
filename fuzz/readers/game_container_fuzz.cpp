// libFuzzer target for the game data containers: every layout of the table, by running the
// input under each type text that chooses one (the signatures choose the others).
#include "archives/readers/game_container.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (std::string_view type : zarvik::kGameContainerTypeTexts)
        FuzzArchiveReader(data, size, [type](zarvik::ByteSource& file, const zarvik::MemberSink& sink) {
            zarvik::ListGameContainer(file, type, sink, [] {});
        });
    return 0;
}
