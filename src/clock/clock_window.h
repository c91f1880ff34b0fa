#pragma once

#include "clock/digit_row.h"
#include "clock/settings_store.h"
#include "clock/shared_state.h"
#include "clock/twips.h"
#include "platform/services.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QTimer;

namespace vekta {

class Form1;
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

    // Window position in twips, as the settings store keeps it.
    double Left() const;
    double Top() const;
    void setLeft(double twips);
    void setTop(double twips);

    std::int16_t DisplayMode = 0;

    QWidget* Picture1 = nullptr;
    std::array<PictureBox*, kSlotCount> PicNum{};
    PictureBox* Picture2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;

    const DigitRowState& digitRow() const { return row_; }
    SettingsStore& settings() { return settings_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyDigitRow();
    void restorePosition();
    TwipsPerPixel factors() const;

    Services services_;
    SharedState& shared_;
    Form1& form1_;
    SettingsStore settings_;
    DigitRowState row_ = initialDigitRow();
    DigitRowState shownRow_{};
    GlyphWidths glyphWidths_{};
    bool shutDown_ = false;
};

} // namespace vekta
