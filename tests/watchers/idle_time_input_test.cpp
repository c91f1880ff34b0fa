#include "watchers/idle_time_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace vekta {
namespace {

struct Sample {
    std::int64_t nowMs, idleMs;
    std::optional<std::int64_t> input; // what the sample reveals
};

struct IdleTimeCase {
    const char* name;
    std::vector<Sample> samples;
};

const IdleTimeCase kCases[] = {
    {"FirstSampleTellsTheLastInput", {{10'000, 4'000, 6'000}}},
    // A still session: the idle time grows with the clock, give or take the
    // time a sample takes.
    {"StillSessionRevealsNothingNew",
     {{10'000, 4'000, 6'000}, {11'000, 4'970, {}}, {12'000, 6'060, {}}}},
    {"InputBetweenSamples", {{10'000, 4'000, 6'000}, {11'000, 300, 10'700}, {12'000, 1'300, {}}}},
    {"ContinuousInput", {{10'000, 0, 10'000}, {11'000, 20, 10'980}, {12'000, 0, 12'000}}},
    {"NegativeIdleTimeIsNoSample", {{10'000, -5, {}}, {11'000, 1'000, 10'000}}},
};

class IdleTime : public ::testing::TestWithParam<IdleTimeCase> {};

TEST_P(IdleTime, RevealsEachInputOnce) {
    IdleTimeInput input;
    for (const Sample& s : GetParam().samples)
        EXPECT_EQ(input.sample(s.nowMs, s.idleMs), s.input) << "sample at " << s.nowMs;
}

INSTANTIATE_TEST_SUITE_P(Cases, IdleTime, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vekta
