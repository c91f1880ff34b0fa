#pragma once

#include "app/z_order.h"

#include <vector>

namespace vekta::test {

// Records every topmost switch.
class FakeZOrder : public ZOrder {
  public:
    std::vector<bool> calls;
    void setTopmost(QWidget&, bool topmost) override { calls.push_back(topmost); }
};

} // namespace vekta::test
