#pragma once

#include "standby/screen_saver.h"

#include <string>
#include <vector>

namespace vekta::test {

// Records inhibit and release requests; `held` says whether the saver is
// held off now.
class FakeScreenSaver : public ScreenSaver {
  public:
    bool held = false;
    std::vector<std::string> calls; // "inhibit" / "release", in order

    void inhibit() override {
        calls.push_back("inhibit");
        held = true;
    }
    void release() override {
        calls.push_back("release");
        held = false;
    }
};

} // namespace vekta::test
