#pragma once

#include "app/z_order.h"

namespace vekta {

// Qt's stays-on-top flag on the native window; with a window manager the
// window then carries _NET_WM_STATE_ABOVE. Setting it on the QWindow keeps
// the native window and its place, with no flicker.
class QtZOrder : public ZOrder {
  public:
    void setTopmost(QWidget& window, bool topmost) override;
};

} // namespace vekta
