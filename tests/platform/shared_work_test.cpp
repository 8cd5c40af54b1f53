// Calls shared out among a few threads and the caller: each is made once, whatever the count
// and however many rounds follow one another, and the caller goes on only once all returned.
#include "platform/shared_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace zarvik::platform {
namespace {

TEST(SharedWork, EachCallIsMadeOnceAndAllHaveReturnedWhenTheCallerGoesOn) {
    for (const size_t helpers : {size_t{0}, size_t{3}}) {
        SharedWork work(helpers);
        // Counts around the share each thread takes at a time, and rounds in quick succession:
        // a helper that missed a round, or took one twice, shows as a count other than one.
        for (const size_t count : {size_t{0}, size_t{1}, size_t{16}, size_t{17}, size_t{33}, size_t{1000}}) {
            for (int round = 0; round < 40; ++round) {
                SCOPED_TRACE(testing::Message() << helpers << " helpers, " << count << " calls, round " << round);
                const auto calls = std::make_unique<std::atomic<int>[]>(count);
                std::vector<int> filled(count, 0);
                work.Run(count, [&](size_t i) {
                    calls[i].fetch_add(1, std::memory_order_relaxed);
                    filled[i] = static_cast<int>(i) + 1;
                });
                for (size_t i = 0; i < count; ++i) {
                    ASSERT_EQ(calls[i].load(), 1) << i;
                    ASSERT_EQ(filled[i], static_cast<int>(i) + 1) << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zarvik::platform
