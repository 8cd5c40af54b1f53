// Calls shared out among a few threads and the caller: each is made once, whatever the count
// and however many rounds follow one another, and the caller goes on only once all returned.
#include "platform/shared_work.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "platform/helper_threads.h"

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

// The pools are sized by the processors the process may run on, not by the machine's: held to
// one or two (as `taskset` holds it), the count follows; the machine's count stays the ceiling.
TEST(SharedWork, UsableCoresFollowTheProcessorsTheThreadMayRunOn) {
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(UsableCores(), static_cast<size_t>(CPU_COUNT(&own)));
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &own)) allowed.push_back(cpu);
    }
    for (size_t held = 1; held <= allowed.size(); ++held) {
        size_t seen = 0;
        bool narrowed = false;
        // A thread of its own, so that the test's other threads keep every processor.
        std::thread([&] {
            cpu_set_t narrow;
            CPU_ZERO(&narrow);
            for (size_t i = 0; i < held; ++i) CPU_SET(allowed[i], &narrow);
            narrowed = ::sched_setaffinity(0, sizeof narrow, &narrow) == 0;
            if (narrowed) seen = UsableCores();
        }).join();
        if (!narrowed) GTEST_SKIP() << "this system lets no thread narrow its processors";
        EXPECT_EQ(seen, held);
    }
}

}  // namespace
}  // namespace zarvik::platform
