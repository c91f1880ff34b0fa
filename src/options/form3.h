#pragma once

#include "clock/twips.h"
#include "platform/screen_metrics.h"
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

// The options dialog: alarm on or off and its time, standby after idle minutes.
// A borderless top-level window with its own task-bar button, dragged by its
// title bar. Constructing it is its load: the controls are filled from the
// settings store. OK with a valid time writes the four options and closes it,
// Abbrechen and the window's close command close it without writing. Closing
// deletes it; the caller keeps a QPointer and raises the open dialog instead of
// making a second one, which keeps what the user has typed.
class Form3 : public QWidget {
    Q_OBJECT

  public:
    // Shows an information message box over the dialog and waits for it.
    using MessageHook =
        std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    Form3(SettingsStore& settings, const ScreenMetrics& screens, const TwipsPerPixel& factor,
          const QWidget* owner = nullptr);

    // The message box call; tests replace it so that nothing blocks.
    MessageHook showMessage;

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
    void Form_Load();
    void Check1_Click();
    void Check2_Click();
    void HScroll1_Change();
    void Command1_Click();
    void Command2_Click();
    OptionsEntry entered() const;

    SettingsStore& settings_;

    QLabel* Picture2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Picture1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtAlarmStunden = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtAlarmMinuten = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    TitleBarDragFilter* titleBarDrag_ = nullptr;
};

} // namespace vekta
