#include "widgets/title_bar_drag_filter.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace vekta {
namespace {

unsigned buttonBits(Qt::MouseButtons buttons) {
    unsigned bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= kLeftButton;
    if (buttons & Qt::RightButton)
        bits |= kRightButton;
    if (buttons & Qt::MiddleButton)
        bits |= kMiddleButton;
    if (buttons & ~(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        bits |= kOtherButton;
    return bits;
}

// The pointer relative to the handle, in the pixels of the window's position.
// It is taken from the global position and the handle's place as Qt knows it
// now, not from the event's local position: the window system may deliver
// moves that were queued before the last move of the window took effect, and
// their local positions would count that move twice.
DragPoint pointerOnHandle(const QWidget* handle, const QMouseEvent* e) {
    const QPointF p = handle->mapFromGlobal(e->globalPosition());
    return {p.x(), p.y()};
}

} // namespace

TitleBarDragFilter::TitleBarDragFilter(QWidget* window, std::initializer_list<QWidget*> handles)
    : QObject(window), window_(window) {
    for (QWidget* handle : handles)
        handle->installEventFilter(this);
}

bool TitleBarDragFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* handle = qobject_cast<QWidget*>(watched);
    if (!handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* e = static_cast<QMouseEvent*>(event);
        drag_.mouseDown(buttonBits(e->button()), pointerOnHandle(handle, e));
        return true;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        const auto to = drag_.mouseMove(buttonBits(e->buttons()), pointerOnHandle(handle, e),
                                        {double(window_->x()), double(window_->y())});
        if (to)
            window_->move(int(std::lround(to->x)), int(std::lround(to->y)));
        return true;
    }
    default:
        return false;
    }
}

} // namespace vekta
