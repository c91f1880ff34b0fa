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

    // Rewrites the caption. A caption without an access key keeps the one
    // the box had, so Alt and its letter still reach the box after the
    // caption has changed.
    void setCaption(const QString& caption);

    // Where the caption is drawn: right of the box, the control's height.
    QRect captionRect() const;
    // The font the caption is drawn in: the control's own, made smaller
    // where a word of the caption would not fit the width even on a line of
    // its own. Where the system puts a wider font in place of the one asked
    // for, a long word would otherwise be cut at the edge.
    QFont captionFont() const;

  protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace vekta
