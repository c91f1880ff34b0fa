/*
 * Shows one borrowed pixmap on black and passes its mouse events on as signals. setPicture stores
 * only the pointer and paintEvent reads the pixmap on each paint, so the pixmap has to live as
 * long as the box shows it.
 */
#include "widgets/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace vekta {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QPixmap* picture) {
    // The same pointer again returns at once, with no resize and no repaint.
    if (picture == picture_)
        return;
    picture_ = picture;
    // A null picture leaves the size as it was and only clears the picture.
    if (picture_) {
        const QSize size = picture_->deviceIndependentSize().toSize().expandedTo(minimumSize());
        if (size != this->size())
            resize(size);
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The attribute set in the constructor means no background is erased first. The whole box is
    // filled so that the area beyond the picture stays black.
    painter.fillRect(rect(), Qt::black);
    if (picture_)
        painter.drawPixmap(QRect(QPoint(0, 0), picture_->deviceIndependentSize().toSize()),
                           *picture_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
}
void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event);
}
void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event);
}
void PictureBox::enterEvent(QEnterEvent*) {
    emit mouseEntered();
}

} // namespace vekta
