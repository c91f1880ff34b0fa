#pragma once

#include <QWidget>

class QPixmap;

namespace vekta {

// A black box that shows one picture at its own size and takes that size,
// or its minimum size where that is larger (black beyond the picture).
// It shows the very pixmap object it is given, so picture() tells which
// picture of the store it shows. Pixel art is drawn without smoothing, so on
// a scaled screen it grows in whole, crisp pixels.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QPixmap* picture);
    const QPixmap* picture() const { return picture_; }

  signals:
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    void mouseEntered();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    const QPixmap* picture_ = nullptr;
};

} // namespace vekta
