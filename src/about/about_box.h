#pragma once

#include "geometry/screen_metrics.h"
#include "geometry/twips.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vekta {

class TitleBarDragFilter;

// The about box: the program's name, a description, the version line and a
// closing note. A borderless top-level window with its own task-bar button,
// dragged by its title bar; constructing it is its load. "&OK" and the window's
// close command close it, and closing deletes it; the caller keeps a QPointer
// and raises the open box instead of making a second one.
class AboutBox : public QWidget {
    Q_OBJECT

  public:
    AboutBox(const ScreenMetrics& screens, const TwipsPerPixel& factor,
             const QWidget* owner = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void createControls();
    void fillControls();

    TwipsPerPixel factor_;
    QWidget* titleButton_ = nullptr;
    QLabel* titleCaption_ = nullptr;
    QWidget* titleEndCap_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* disclaimer_ = nullptr;
    QPushButton* okButton_ = nullptr;
    TitleBarDragFilter* titleBarDrag_ = nullptr;
};

} // namespace vekta
