#pragma once

class QWidget;

namespace vekta {

// Keeps a top-level window above all others, or lets it go back among them.
class ZOrder {
  public:
    virtual ~ZOrder() = default;
    virtual void setTopmost(QWidget& window, bool topmost) = 0;
};

} // namespace vekta
