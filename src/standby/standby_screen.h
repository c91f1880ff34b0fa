#pragma once

#include "standby/standby_backdrop.h"

#include <QWidget>

#include <string_view>
#include <vector>

class QEventLoop;
class QLabel;

namespace vekta {

class LocalClock;
class Pointer;
class ScreenMetrics;
class ScreenSaver;
class WindowBackground;

// The standby screen: black over the whole primary screen, with the emblem,
// "United Federation of Planets" and a stardate line refreshed every second;
// every other screen gets a plain black window of its own while it is shown.
// It also serves as the alarm screen, with the wake-up message in place of
// the two lines. While it is loaded the pointer is hidden and the screen
// saver held off; any key or click closes it.
//
// Callers always show it modally with showModal(), which returns once the
// screen has closed; the other timers of the program keep running meanwhile.
//
// The black over the screen is a window of its own that the window system
// fills (StandbyBackdrop); this widget is the band across it that holds the
// emblem and the lines, a child window of it, and all the program draws.
class StandbyScreen : public QWidget {
    Q_OBJECT
  public:
    StandbyScreen(const LocalClock& clock, Pointer& pointer, ScreenSaver& screenSaver,
                  const ScreenMetrics& screens, WindowBackground& background,
                  QWidget* parent = nullptr);
    ~StandbyScreen() override;

    // Shows the screen, loading it first if needed, and returns when it has
    // closed: true then. A call while the screen is already shown does
    // nothing and returns false at once.
    bool showModal();
    bool isShownModally() const { return loop_ != nullptr; }
    // The standby use: shows the screen with its two lines (see showModal).
    // While the screen is already up, as the alarm screen too, it only
    // counts as in standby use from now on.
    bool showStandby();
    // The screen is up in standby use, not as the alarm screen.
    bool inStandbyUse() const { return standbyUse_; }
    // The black window over the primary screen, with this band inside it.
    const QWindow& backdrop() const { return backdrop_; }

    // Does ahead of need what the first showing would otherwise do on the
    // spot: the window itself, the fonts and the emblem drawn at its size.
    // The screen stays hidden and unloaded.
    void prepare();

    // The alarm use: hides the stardate line and puts the message, lines
    // separated by CR, into the upper line, which grows to the text and stays
    // centred. Loads the screen first when it is not loaded; does not show it.
    void showAlarmMessage(std::string_view message);

    // The second tick while the screen is loaded: the stardate line follows
    // the clock. Its text changes far less often than every second and is
    // set only when it does.
    void onSecond();

    // Lower and raise the pointer's display count until it is below 0, or
    // until it is 0 or more. Each makes at least one call.
    void hidePointer();
    void showPointer();

  signals:
    // The screen has closed and given the pointer and the screen saver back.
    void closed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void load();
    void unload();
    void refreshStardate();
    void applyDesign();
    void closeScreen();
    // Every key to the screen, by focus and by a keyboard grab.
    void takeKeyboard();
    // Plain black windows over every screen but the primary one, closed with
    // the standby screen by the same keys and clicks.
    void coverOtherScreens();
    // The band's native window inside the backdrop's.
    void ensureWindows();
    // Places a control given in screen pixels within the band, and the band
    // around every control shown.
    void place(QWidget* control, const QRect& onScreen);
    void fitBand();
    void uncoverOtherScreens();
    // The emblem is held only while the screen is prepared or up.
    void takeEmblem();
    QRect toPixels(float left, float top, float width, float height) const;

    const LocalClock& clock_;
    Pointer& pointer_;
    ScreenSaver& screenSaver_;
    const ScreenMetrics& screens_;
    WindowBackground& background_;

    StandbyBackdrop backdrop_;
    // Where the band's top-left corner stands on the screen.
    QPoint bandOrigin_;
    QWidget* canvas_;
    QLabel* emblem_;
    QLabel* upperLine_;
    QLabel* stardateLine_;

    std::vector<StandbyBackdrop*> otherScreens_;

    bool loaded_ = false;
    bool standbyUse_ = false;
    QEventLoop* loop_ = nullptr;
};

} // namespace vekta
