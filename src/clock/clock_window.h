#pragma once

#include "clock/button_hover.h"
#include "clock/digit_row.h"
#include "clock/own_move_check.h"
#include "clock/screen_placement.h"
#include "clock/window_drag.h"
#include "clock/window_placement.h"
#include "reading/steady_clock.h"
#include "standby/pointer_control.h"

#include <QWidget>

#include <array>
#include <string>

class QKeyEvent;
class QMouseEvent;
class QTimer;

namespace vekta {

class PictureBox;
class WindowPosition;

// The clock window: a borderless black bar with the round mode button at its
// left end and the reading as a row of glyph pictures. It shows the reading
// it is given, shows the button's looks, and lets itself be dragged; what a
// click or a right click means it leaves to whoever listens to its signals.
class ClockWindow : public QWidget {
    Q_OBJECT
  public:
    ClockWindow(ScreenMetrics& screens, WindowPosition& windowPosition, Pointer& pointer,
                const SteadyClock& clock, QWidget* parent = nullptr);

    // Puts the window at the stored place (see ScreenPlacement::startPlace)
    // and keeps it on a screen whenever the screens change.
    void placeAtStart(const StoredPosition& stored);
    // The window's place in twips, as the settings keep it: where the
    // program last put it, and (placeToStore) where the window system has
    // it, for what Qt last heard may be stale.
    // Where the program itself last put the window: what the window system
    // reports may be a window manager's passing report.
    TwipsPoint place() const;
    TwipsPoint placeToStore();
    // Shows `text`, the reading in `mode`, in the glyph slots; only the slots
    // whose glyph or place changed are touched.
    void showReading(int mode, const std::string& text);

  signals:
    // The round button was clicked with the left button.
    void modeButtonClicked();
    // A right click on the window: its menu is wanted at `globalPos`.
    void menuRequested(QPoint globalPos);
    // A button went down on the window; dialogs of the program go back above it.
    void pressed();
    // The window was asked to close.
    void closeRequested();
    // A drag of the program's own moved the window and the button is up.
    void dragEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void buildPanel();
    void applyDigitRow();
    double leftTwips() const;
    double topTwips() const;
    void syncPosition();
    void keepOnScreen();
    void placeAt(PixelPoint p);
    QPointF twipsIn(QWidget* control, QMouseEvent* event) const;
    void dragHandlePressed(QWidget* control, QMouseEvent* event);
    void dragHandleMoved(QWidget* control, QMouseEvent* event);
    void dragHandleReleased(QMouseEvent* event);
    void endDrag(QMouseEvent* event);
    // Hands the drag to the window manager where the program's own moves
    // have no effect.
    void handOverDrag();
    void buttonPressed(QMouseEvent* event);
    void buttonMoved();
    void buttonReleased(QMouseEvent* event);
    void showButtonLook();
    // The hover timer: puts the button back to rest once the pointer has left.
    void settleModeButton();
    void updateWindowRect();
    bool requestsMenu(QMouseEvent* event) const;

    WindowPosition& windowPosition_;
    Pointer& pointer_;
    const SteadyClock& clock_;
    ScreenPlacement placement_;
    PictureBox* panel_ = nullptr;
    std::array<PictureBox*, kSlotCount> glyphSlots_{};
    PictureBox* modeButton_ = nullptr;
    QTimer* hoverTimer_ = nullptr;
    ButtonHover hover_;
    WindowRectPx windowRect_;
    WindowDrag drag_;
    OwnMoveCheck ownMoves_;
    bool dragHandedOver_ = false;
    // The window moved since the left button went down.
    bool movedInDrag_ = false;
    bool watchingScreens_ = false;
    // Where the program itself last put the window (see keepOnScreen()).
    PixelPoint placedAt_{};
    GlyphWidths glyphWidths_{};
    DigitRowState row_ = initialDigitRow();
    DigitRowState shownRow_{};
    std::string shownText_;
};

} // namespace vekta
