#include "standby/standby_backdrop.h"

#include "standby/window_background.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vekta {

StandbyBackdrop::StandbyBackdrop(WindowBackground& background) : background_(background) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

StandbyBackdrop::~StandbyBackdrop() = default;

void StandbyBackdrop::ensureCreated() {
    if (handle())
        return;
    create();
    if (background_.fillBlack(*this))
        ownBlack_.reset();
    else
        ownBlack_ = std::make_unique<QBackingStore>(this);
}

void StandbyBackdrop::cover(const QRect& area, bool fullScreen) {
    ensureCreated();
    // The place first: set after the full-screen state, it took that state
    // back in sway's eyes.
    setGeometry(area);
    if (fullScreen)
        setWindowStates(windowStates() | Qt::WindowFullScreen);
    setVisible(true);
}

void StandbyBackdrop::uncover() {
    setVisible(false);
    setWindowStates(Qt::WindowNoState);
    ownBlack_.reset();
    destroy();
}

void StandbyBackdrop::exposeEvent(QExposeEvent*) {
    if (!isExposed())
        return;
    if (ownBlack_)
        drawBlack();
    emit exposed();
}

void StandbyBackdrop::drawBlack() {
    const QRect all(QPoint(), size());
    ownBlack_->resize(all.size());
    ownBlack_->beginPaint(all);
    QPainter painter(ownBlack_->paintDevice());
    painter.fillRect(all, Qt::black);
    painter.end();
    ownBlack_->endPaint();
    ownBlack_->flush(all);
}

void StandbyBackdrop::keyPressEvent(QKeyEvent* event) {
    event->accept();
    emit touched();
}

void StandbyBackdrop::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit touched();
}

// A close asked by the window manager is reported like a key; the owner
// closes the screen, and with it this window.
bool StandbyBackdrop::event(QEvent* event) {
    if (event->type() == QEvent::Close) {
        event->ignore();
        emit touched();
        return true;
    }
    return QWindow::event(event);
}

} // namespace vekta
