#include "platform/qt/qt_z_order.h"

#include <QWidget>
#include <QWindow>

namespace vekta {

void QtZOrder::setTopmost(QWidget& window, bool topmost) {
    window.winId(); // makes sure the native window exists
    if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, topmost);
}

} // namespace vekta
