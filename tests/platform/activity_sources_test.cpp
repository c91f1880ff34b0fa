/*
 * Checks that ActivitySources asks every added source to watch, even after one fails. Events from
 * the available sources reach the single listener. In the cases, watch() returns false only when
 * no source is available.
 */
#include "fakes/fake_activity_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vekta {
namespace {

TEST(ActivitySources, EverySourceReportsToTheOneListener) {
    const struct {
        bool first;
        bool second;
        bool watching;
    } cases[] = {
        {true, true, true}, {false, true, true}, {true, false, true}, {false, false, false}};
    for (const auto& c : cases) {
        auto first = std::make_unique<test::FakeActivityService>();
        auto second = std::make_unique<test::FakeActivityService>();
        first->available = c.first;
        second->available = c.second;
        // The references are taken before the unique_ptrs are moved into sources, so the test can
        // still drive and inspect the fakes afterwards.
        test::FakeActivityService& a = *first;
        test::FakeActivityService& b = *second;
        ActivitySources sources;
        sources.add(std::move(first));
        sources.add(std::move(second));

        std::vector<std::int64_t> seen;
        EXPECT_EQ(sources.watch([&](const Activity& act) { seen.push_back(act.atMs); }),
                  c.watching);
        EXPECT_EQ(a.watchCalls + b.watchCalls, 2) << "every source is asked, also after one failed";
        a.send(Activity::Kind::PointerMotion, 10);
        b.send(Activity::Kind::Input, 20);
        std::vector<std::int64_t> expected;
        if (c.first)
            expected.push_back(10);
        if (c.second)
            expected.push_back(20);
        EXPECT_EQ(seen, expected);
    }
}

} // namespace
} // namespace vekta
