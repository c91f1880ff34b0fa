#pragma once

#include "geometry/screen_metrics.h"
#include "geometry/twips.h"
#include "options/options_values.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vekta {

class SettingsStore;
class TitleBarDragFilter;
class WrappingCheckBox;

// The options dialog: alarm on or off and its time, standby after idle minutes.
// A borderless top-level window with its own task-bar button, dragged by its
// title bar. Constructing it is its load: the controls are filled from the
// settings store. OK with a valid time writes the four options and closes it,
// Abbrechen and the window's close command close it without writing. Closing
// deletes it; the caller keeps a QPointer and raises the open dialog instead of
// making a second one, which keeps what the user has typed.
class OptionsDialog : public QWidget {
    Q_OBJECT

  public:
    // Shows an information message box over the dialog and waits for it.
    using MessageHook =
        std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    OptionsDialog(SettingsStore& settings, const ScreenMetrics& screens,
                  const TwipsPerPixel& factor, const QWidget* owner = nullptr);

    // The message box call; tests replace it so that nothing blocks.
    MessageHook showMessage;

    // The settings file has not answered yet: the controls show the defaults,
    // and OK writes only the options the user changed from them.
    void awaitStoredValues();
    // The settings file answered: the controls the user has not changed take
    // the stored values, and OK writes all four options again.
    void takeStoredValues();

  signals:
    // OK accepted the alarm time and tried to write the four options; saved is
    // false when the store could not keep at least one of them. The running
    // program can go on with the entered values either way.
    void optionsEntered(const vekta::OptionsEntry& entry, bool saved);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls(const TwipsPerPixel& factor);
    void fillControls();
    void alarmCheckClicked();
    void standbyCheckClicked();
    void idleMinutesChanged();
    void confirm();
    void cancel();
    OptionsEntry entered() const;

    SettingsStore& settings_;
    // What the controls were filled with from the store.
    OptionsEntry filled_;
    bool valuesKnown_ = true;

    QWidget* titleButton_ = nullptr;
    QLabel* titleCaption_ = nullptr;
    QWidget* titleEndCap_ = nullptr;
    QGroupBox* alarmFrame_ = nullptr;
    QCheckBox* alarmCheck_ = nullptr;
    QLabel* alarmTimeLabel_ = nullptr;
    QLineEdit* alarmHours_ = nullptr;
    QLabel* hoursLabel_ = nullptr;
    QLineEdit* alarmMinutes_ = nullptr;
    QLabel* minutesLabel_ = nullptr;
    QGroupBox* standbyFrame_ = nullptr;
    WrappingCheckBox* standbyCheck_ = nullptr;
    QScrollBar* idleMinutes_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    TitleBarDragFilter* titleBarDrag_ = nullptr;
};

} // namespace vekta
