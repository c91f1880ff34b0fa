#include "watchers/idle_notice_input.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// Input is reported at every tick until the compositor says the seat is
// idle, then nothing until it resumes, which is reported at once.
TEST(IdleNoticeInput, TicksCountAsInputExceptWhileTheSeatIsIdle) {
    IdleNoticeInput notices;
    EXPECT_EQ(notices.tick(1'000), 1'000) << "before any notice the seat counts as in use";
    notices.idled();
    EXPECT_EQ(notices.tick(2'000), std::nullopt);
    EXPECT_EQ(notices.tick(3'000), std::nullopt);
    EXPECT_EQ(notices.resumed(3'400), 3'400);
    EXPECT_EQ(notices.tick(4'000), 4'000);
}

} // namespace
} // namespace vekta
