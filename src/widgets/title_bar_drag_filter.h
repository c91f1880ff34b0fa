#pragma once

#include "widgets/title_bar_drag.h"

#include <QObject>

#include <initializer_list>

class QWidget;

namespace vekta {

// Feeds the mouse-down and mouse-move events of a dialog's title-bar handles
// to one TitleBarDrag and moves the dialog where it says.
class TitleBarDragFilter : public QObject {
  public:
    TitleBarDragFilter(QWidget* window, std::initializer_list<QWidget*> handles);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    TitleBarDrag drag_;
};

} // namespace vekta
