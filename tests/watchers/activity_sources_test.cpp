/*
 * Checks how ActivitySources merges several activity services into one listener and how
 * CompositorActivity wraps a compositor idle source. Fakes are handed over as unique_ptrs while
 * the test keeps plain references, so it can set flags and send events after the move; the sources
 * object owns them for the rest of each loop pass.
 */
#include "fakes/fake_activity_service.h"
#include "watchers/compositor_activity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vekta {
namespace {

// Per the table, watch returns true when at least one source answers and false only when none
// does.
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
        test::FakeActivityService& a = *first;
        test::FakeActivityService& b = *second;
        ActivitySources sources;
        sources.add(std::move(first));
        sources.add(std::move(second));

        std::vector<std::int64_t> seen;
        EXPECT_EQ(sources.watch([&](const Activity& act) { seen.push_back(act.atMs); }),
                  c.watching);
        EXPECT_EQ(a.watchCalls + b.watchCalls, 2) << "every source is asked, also after one failed";
        // Each fake sends one event, and only a source whose watch answered passes it on, so seen
        // holds 10, 20, both or neither.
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

// The true given to add marks the compositor source; inputSeenWhereItHides is expected only when
// the pointer can hide and that marked source answers, while canHide just mirrors
// setPointerCanHide.
TEST(ActivitySources, TellWhetherASourceThatAnswersSeesInputWhereThePointerHides) {
    const struct {
        bool canHide;
        bool compositorAnswers;
        PointerSight sight;
    } cases[] = {
        {false, false, {false, false}},
        {true, false, {true, false}}, // XWayland, and no compositor source answers
        {true, true, {true, true}},
    };
    for (const auto& c : cases) {
        auto x11 = std::make_unique<test::FakeActivityService>();
        auto compositor = std::make_unique<test::FakeActivityService>();
        compositor->available = c.compositorAnswers;
        ActivitySources sources;
        sources.setPointerCanHide(c.canHide);
        sources.add(std::move(x11));
        sources.add(std::move(compositor), true);
        // Watch must succeed even when the compositor does not answer, so this rests on the
        // unmarked x11 fake answering by default.
        EXPECT_TRUE(sources.watch([](const Activity&) {}));
        const PointerSight sight = sources.pointerSight();
        EXPECT_EQ(sight.canHide, c.sight.canHide);
        EXPECT_EQ(sight.inputSeenWhereItHides, c.sight.inputSeenWhereItHides)
            << "only a source that sees all input and answers counts";
    }
}

// A compositor source as the wrappers see it: the time of each input.
struct FakeIdleSource {
    // answers is what watch returns and goingOn what inputGoingOn reports; listener keeps the
    // callback so the test can fire an input time by hand.
    bool answers = true;
    bool goingOn = false;
    std::function<void(std::int64_t)> listener;
    bool inputGoingOn() const { return goingOn; }
    bool watch(std::function<void(std::int64_t)> l) {
        listener = std::move(l);
        return answers;
    }
};

TEST(ActivitySources, InputGoesOnWhileAnySourceSaysSo) {
    // -1 sets neither fake going on, 0 the first and 1 the second, so the expectation goingOn >= 0
    // means any one source is enough.
    for (const int goingOn : {-1, 0, 1}) {
        auto first = std::make_unique<test::FakeActivityService>();
        auto second = std::make_unique<test::FakeActivityService>();
        first->goingOn = goingOn == 0;
        second->goingOn = goingOn == 1;
        ActivitySources sources;
        sources.add(std::move(first));
        sources.add(std::move(second), true);
        EXPECT_EQ(sources.inputGoingOn(), goingOn >= 0) << goingOn;
    }
    CompositorActivity<FakeIdleSource> compositor;
    EXPECT_FALSE(compositor.inputGoingOn());
    compositor.source().goingOn = true;
    EXPECT_TRUE(compositor.inputGoingOn()) << "the source's word is passed on";
}

TEST(CompositorActivity, ReportsEachInputOfItsSourceAsInputAtItsTime) {
    for (const bool answers : {true, false}) {
        CompositorActivity<FakeIdleSource> activity;
        activity.source().answers = answers;
        std::vector<Activity> seen;
        EXPECT_EQ(activity.watch([&](const Activity& a) { seen.push_back(a); }), answers);
        // The listener is stored and fired even when the source did not answer, so one Activity is
        // expected in both passes; watch's result only mirrors answers.
        activity.source().listener(1'234);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, Activity::Kind::Input) << "no position: it restarts like a key";
        EXPECT_EQ(seen[0].atMs, 1'234);
    }
}

} // namespace
} // namespace vekta
