#pragma once

#include "clock/twips.h"
#include "platform/screen_metrics.h"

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
class frmAbout : public QWidget {
    Q_OBJECT

  public:
    frmAbout(const ScreenMetrics& screens, const TwipsPerPixel& factor,
             const QWidget* owner = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void createControls();
    void Form_Load();

    TwipsPerPixel factor_;
    QLabel* Picture2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    TitleBarDragFilter* titleBarDrag_ = nullptr;
};

} // namespace vekta
