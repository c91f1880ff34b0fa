/*
 * Checks OwnMoveCheck, which watches the move requests of a window drag and decides whether the
 * window manager ignores them. Each case starts a drag at 100,100 at 0 ms, then gives each request
 * the place asked for and the place the window really has; the last return and ignored() must
 * agree. Here five requests away from the start, with the window still at the start after 300 ms,
 * count as ignored. 299 ms, four counting requests, or a window seen to move, even late, do not.
 */
#include "clock/own_move_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace vekta {
namespace {

// One move request of a drag that began at 100,100 at 0 ms.
struct Request {
    // requested is where the drag asked the window to go, actual is where it stands at that
    // moment, and ms counts from the drag's start.
    int requestedX, requestedY, actualX, actualY;
    std::int64_t ms;
};

struct MoveCase {
    const char* name;
    std::vector<Request> requests;
    bool ignored; // after the last request
};

// Five requests over 300 ms with the window where it was say "ignored".
const MoveCase kCases[] = {
    {"WindowFollows",
     {{110, 100, 110, 100, 30},
      {120, 100, 120, 100, 60},
      {130, 100, 130, 100, 90},
      {140, 100, 140, 100, 120},
      {150, 100, 150, 100, 400}},
     false},
    // A window manager that carries the moves out a little later.
    {"WindowFollowsLate",
     {{110, 100, 100, 100, 30},
      {120, 100, 100, 100, 60},
      {130, 100, 110, 100, 90},
      {140, 100, 100, 100, 300},
      {150, 100, 100, 100, 330},
      {160, 100, 100, 100, 360}},
     false},
    {"StaysPutOverTimeAndRequests",
     {{110, 100, 100, 100, 30},
      {120, 100, 100, 100, 60},
      {130, 100, 100, 100, 90},
      {140, 100, 100, 100, 120},
      {150, 100, 100, 100, 300}},
     true},
    {"TooSoonToTell",
     {{110, 100, 100, 100, 30},
      {120, 100, 100, 100, 60},
      {130, 100, 100, 100, 90},
      {140, 100, 100, 100, 120},
      {150, 100, 100, 100, 299}},
     false},
    {"TooFewRequests",
     {{110, 100, 100, 100, 30},
      {120, 100, 100, 100, 60},
      {130, 100, 100, 100, 90},
      {140, 100, 100, 100, 600}},
     false},
    // Asking for the very place the window stands tells nothing.
    {"RequestsForTheStartDoNotCount",
     {{100, 100, 100, 100, 30},
      {100, 100, 100, 100, 60},
      {110, 100, 100, 100, 90},
      {120, 100, 100, 100, 120},
      {130, 100, 100, 100, 150},
      {140, 100, 100, 100, 600}},
     false},
};

class OwnMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(OwnMoves, AreFoundIgnoredOnlyWhenTheWindowStaysPut) {
    const MoveCase& c = GetParam();
    // A fresh check for each case, because a finding carries over to later drags.
    OwnMoveCheck check;
    check.dragStarted(100, 100, 0);
    bool said = false;
    for (const Request& r : c.requests)
        said = check.moveRequested(r.requestedX, r.requestedY, r.actualX, r.actualY, r.ms);
    EXPECT_EQ(said, c.ignored);
    EXPECT_EQ(check.ignored(), c.ignored);
}

// The case names become the test names.
INSTANTIATE_TEST_SUITE_P(Cases, OwnMoves, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnMoveCheck, OnceFoundItHoldsForLaterDragsAndNothingCountsWithoutADrag) {
    OwnMoveCheck check;
    // Before dragStarted, no request counts, even one away from where the window stands.
    EXPECT_FALSE(check.moveRequested(110, 100, 100, 100, 500)) << "no drag has begun";
    check.dragStarted(100, 100, 1000);
    // Five requests, 101 to 105, spread over 500 ms with the window left at 100: enough to find
    // the moves ignored.
    for (int i = 1; i <= 5; ++i)
        check.moveRequested(100 + i, 100, 100, 100, 1000 + 100 * i);
    ASSERT_TRUE(check.ignored());
    check.dragStarted(100, 100, 5000);
    // A new drag does not clear the finding; even a request the window followed returns true.
    EXPECT_TRUE(check.moveRequested(120, 100, 120, 100, 5010));
}

} // namespace
} // namespace vekta
