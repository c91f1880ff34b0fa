#pragma once

#include <QProxyStyle>

namespace vekta {

// The tray menu's look on top of the application's style: a checkable item
// shows its check mark when it is on and nothing at all when it is off, where
// styles such as Fusion draw an empty box. The text keeps its place either way.
class CheckMarkStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace vekta
