#pragma once

#include <QCheckBox>

namespace vekta {

// A check box whose caption wraps at word boundaries within the box's width,
// with the box and the caption block centred vertically. The whole control is
// clickable, as its caption can take several lines. The dimmed state is set
// by code only: a click on a dimmed box unticks it, and clicks only ever tick
// and untick.
class WrappingCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace vekta
