#include "tray/activation_pairing.h"

#include <gtest/gtest.h>

#include <vector>

namespace vekta {
namespace {

struct PairingCase {
    const char* name;
    std::vector<std::int64_t> requests; // times in ms
    std::vector<bool> doubleClicks;     // what each request says
};

// A 400 ms interval throughout.
const PairingCase kCases[] = {
    {"OneClickIsNoDoubleClick", {1000}, {false}},
    {"TwoWithinTheInterval", {1000, 1300}, {false, true}},
    {"ExactlyAtTheInterval", {1000, 1400}, {false, true}},
    {"TooFarApartStartsOver", {1000, 1401, 1600}, {false, false, true}},
    {"ThirdClickStartsANewPair", {1000, 1100, 1200, 1300}, {false, true, false, true}},
    // A clock that goes back (it should not, but) never pairs across the jump.
    {"BackwardsNeverPairs", {1000, 900}, {false, false}},
};

class Pairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(Pairing, SaysDoubleClickOnlyForTheSecondOfTwoCloseRequests) {
    const PairingCase& c = GetParam();
    ActivationPairing pairing(400);
    std::vector<bool> said;
    for (std::int64_t t : c.requests)
        said.push_back(pairing.activate(t));
    EXPECT_EQ(said, c.doubleClicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pairing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vekta
