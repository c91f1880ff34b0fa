#pragma once

#include "about/frm_about.h"
#include "clock/button_hover.h"
#include "clock/digit_row.h"
#include "clock/settings_store.h"
#include "clock/shared_state.h"
#include "clock/twips.h"
#include "clock/window_drag.h"
#include "clock/window_placement.h"
#include "options/form3.h"
#include "standby/c_cursor.h"
#include "watchers/alarm_watcher.h"
#include "watchers/idle_watcher.h"
#include "platform/services.h"
#include "platform/tray_icon.h"
#include "watchers/sound_cues.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QMouseEvent;
class QTimer;

namespace vekta {

class Form1;
class Form5;
class PictureBox;

// The clock window: a borderless black bar with the round mode button at its
// left end and the reading as a row of glyph pictures. It brings the program
// up in Form_Load and takes it down in shutdown().
class Form2 : public QWidget {
    Q_OBJECT
public:
    Form2(const Services& services, SharedState& shared, Form1& form1, QWidget* parent = nullptr);

    // Start-up: restores the reading and the place, draws the row, shows the window.
    void Form_Load();
    // Redraws the digit row for the current DisplayMode.
    void Timer1_Timer();
    // Writes the position, removes the tray icon and ends the program.
    void shutdown();

    // Commands of the tray menu.
    void mnuTime_Click(std::int16_t Index);
    void mnuStandby_Click();
    void mnuOnTop_Click();
    void mnuOptions_Click();
    void mnuInfo_Click();
    void mnuEnde_Click();
    // A click on the round button steps time, date, stardate, time.
    void Picture2_Click();
    // Removes the tray icon.
    void DelIcon();
    // The alarm watcher: rings once per alarm occurrence.
    void Timer2_Timer();
    // The idle watcher: standby after the set idle minutes of a still pointer.
    void Timer3_Timer();
    // The hover timer: puts the button back to rest once the pointer has left.
    void Timer4_Timer();
    // The window rectangle in screen pixels, for the hover test.
    void CalculateWindowPos();

    // The standby screen, also the alarm screen; made on first use.
    Form5& standbyScreen();

    cCursor MouseCursor;

    // Window position in twips, as the settings store keeps it.
    double Left() const;
    double Top() const;
    void setLeft(double twips);
    void setTop(double twips);

    std::int16_t DisplayMode = 0;
    bool TrayBusy = false;

    PictureBox* Picture1 = nullptr;
    std::array<PictureBox*, kSlotCount> PicNum{};
    PictureBox* Picture2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;

    // The options dialog and the about box while they are open.
    Form3* optionsDialog() const { return options_; }
    frmAbout* aboutBox() const { return about_; }

    const DigitRowState& digitRow() const { return row_; }
    const WindowDrag& drag() const { return drag_; }
    const WindowRectPx& windowRect() const { return windowRect_; }
    SettingsStore& settings() { return settings_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyDigitRow();
    void onTrayEvent(TrayEvent event, QPoint globalPos);
    void popUpMenu(QPoint globalPos);
    void dragHandlePressed(QWidget* control, QMouseEvent* event);
    void dragHandleMoved(QWidget* control, QMouseEvent* event);
    void dragHandleReleased(QMouseEvent* event);
    void buttonPressed(QMouseEvent* event);
    void buttonMoved(QMouseEvent* event);
    void buttonReleased(QMouseEvent* event);
    void showButtonLook();
    void markReadingAndStore();
    QPointF twipsIn(QWidget* control, QMouseEvent* event) const;
    void restorePosition();
    ScreenLayout screenLayout() const;
    // Brings the window back onto a screen after the screens changed.
    void keepOnScreen();
    TwipsPerPixel factors() const;

    Services services_;
    SharedState& shared_;
    Form1& form1_;
    SettingsStore settings_;
    SoundCues cues_;
    WindowDrag drag_;
    ButtonHover hover_;
    WindowRectPx windowRect_;
    QPointer<Form3> options_;
    QPointer<frmAbout> about_;
    Form5* standby_ = nullptr;
    AlarmWatcher alarm_;
    IdleWatcher idle_;
    DigitRowState row_ = initialDigitRow();
    DigitRowState shownRow_{};
    std::string shownText_;
    GlyphWidths glyphWidths_{};
    bool shutDown_ = false;
};

} // namespace vekta
