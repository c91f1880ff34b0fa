#include "watchers/idle_notice_input.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// Nothing is asked between the notices: input goes on until the compositor
// says the seat is idle, whose notice tells the last input (the set time
// before it); resumed input is reported at once.
TEST(IdleNoticeInput, NoticesTellTheInputAndWhetherItGoesOn) {
    IdleNoticeInput notices(1'000);
    EXPECT_TRUE(notices.inputGoingOn()) << "before any notice the seat counts as in use";
    EXPECT_EQ(notices.idled(2'500), 1'500);
    EXPECT_FALSE(notices.inputGoingOn());
    EXPECT_EQ(notices.resumed(3'400), 3'400);
    EXPECT_TRUE(notices.inputGoingOn());
    EXPECT_EQ(notices.idled(9'000), 8'000);
    EXPECT_FALSE(notices.inputGoingOn());
}

} // namespace
} // namespace vekta
