#include "options/options_dialog.h"

#include "options/alarm_time_validation.h"
#include "options/time_key_filter.h"
#include "options/wrapping_check_box.h"
#include "resources/picture_store.h"
#include "settings/settings_store.h"
#include "widgets/accessibility.h"
#include "widgets/dialog_look.h"
#include "widgets/title_bar_drag_filter.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <vector>

namespace vekta {
namespace {

using namespace dialog_look;

const QString kProgramName = QStringLiteral("VEKTA-Dezez");

QString qText(const std::string& s) {
    return QString::fromStdString(s);
}

void setState(QCheckBox* box, CheckState state) {
    switch (state) {
    case CheckState::Unchecked:
        box->setCheckState(Qt::Unchecked);
        break;
    case CheckState::Checked:
        box->setCheckState(Qt::Checked);
        break;
    case CheckState::Dimmed:
        // Only code sets the dimmed state (see WrappingCheckBox::nextCheckState).
        box->setCheckState(Qt::PartiallyChecked);
        break;
    }
}

CheckState stateOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked:
        return CheckState::Unchecked;
    case Qt::PartiallyChecked:
        return CheckState::Dimmed;
    case Qt::Checked:
        break;
    }
    return CheckState::Checked;
}

QLabel* autoSizeLabel(QWidget* parent, const QString& caption, double left, double top,
                      const TwipsPerPixel& factor) {
    auto* label = new QLabel(caption, parent);
    placeTwips(label, left, top, 0, 0, factor);
    label->adjustSize();
    return label;
}

QLineEdit* timeBox(QWidget* parent, const QString& text, double top, const TwipsPerPixel& factor) {
    auto* box = new QLineEdit(text, parent);
    box->setStyle(classicStyle(parent->window()));
    placeTwips(box, 120, top, 375, 285, factor);
    box->setMaxLength(2);
    setTextBoxColours(box, kTeal, kBlack);
    // Text reaches the boxes only by typing, so that the key filter sees every
    // character: no pasting from a context menu, no drops, no input method.
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    return box;
}

QGroupBox* frame(QWidget* parent, const QString& caption, double left, double width,
                 const TwipsPerPixel& factor) {
    auto* box = new QGroupBox(caption, parent);
    box->setStyle(classicStyle(parent->window()));
    placeTwips(box, left, 720, width, 1695, factor);
    box->setAutoFillBackground(true);
    setColours(box, kTeal, kBlack);
    return box;
}

QPushButton* button(QWidget* parent, const QString& caption, double left, double width,
                    const TwipsPerPixel& factor) {
    auto* b = new QPushButton(caption, parent);
    placeTwips(b, left, 2640, width, 375, factor);
    keepStandardColours(b);
    // Enter presses the button that has the focus.
    b->setAutoDefault(true);
    return b;
}

// A key press that types a character into a text box. Keys without a
// character, and those that move the focus, confirm, cancel or delete forwards,
// are not typing.
bool typesCharacter(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return false;
    default:
        return !e->text().isEmpty();
    }
}

bool passesKeyFilter(const QString& typed) {
    const QList<uint> characters = typed.toUcs4();
    for (uint c : characters) {
        if (!passesTimeKeyFilter(char32_t(c)))
            return false;
    }
    return true;
}

} // namespace

OptionsDialog::OptionsDialog(SettingsStore& settings, const ScreenMetrics& screens,
                             const TwipsPerPixel& factor, const QWidget* owner)
    : showMessage([](QWidget* parent, const QString& title, const QString& text) {
          // Modal to the dialog alone: the tray icon and the clock go on
          // answering while the message waits.
          QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
          box.setWindowModality(Qt::WindowModal);
          box.exec();
      }),
      settings_(settings) {
    makeBorderlessWindow(this, QStringLiteral("Optionen"), 4680, 3210, factor);
    makeAccessibleDialog(this, QStringLiteral("VEKTA-Dezez Optionen"));
    createControls(factor);
    setWindowState(Qt::WindowNoState);
    fillControls();
    centreOverOwner(this, owner, screens);
}

void OptionsDialog::createControls(const TwipsPerPixel& factor) {
    const PictureStore& images = PictureStore::instance();
    titleButton_ = titleBarPicture(this, images.modeButton(0), 120, factor);

    titleCaption_ = new QLabel(QStringLiteral("Optionen"), this);
    placeTwips(titleCaption_, 650, 120, 3375, 450, factor);
    titleCaption_->setFont(designFont(QStringLiteral("Trek"), 15.75, true));
    titleCaption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleCaption_->setAutoFillBackground(true);
    setColours(titleCaption_, kBlack, QColor(0xC0, 0xC0, 0xC0));

    titleEndCap_ = titleBarPicture(this, images.rightEndCap(), 4080, factor);
    // The end caps are decoration: the title's text says what the bar is.
    hideFromAccessibleTree(titleButton_);
    hideFromAccessibleTree(titleEndCap_);

    alarmFrame_ = frame(this, QStringLiteral("Alarm"), 720, 1335, factor);
    alarmCheck_ = new WrappingCheckBox(QStringLiteral("Alar&m aktivieren"), alarmFrame_);
    placeTwips(alarmCheck_, 120, 240, 1095, 375, factor);
    alarmTimeLabel_ = autoSizeLabel(alarmFrame_, QStringLiteral("Alarmzeit:"), 120, 720, factor);
    alarmHours_ = timeBox(alarmFrame_, QStringLiteral("12"), 960, factor);
    hoursLabel_ = autoSizeLabel(alarmFrame_, QStringLiteral("Stunden"), 600, 1005, factor);
    alarmMinutes_ = timeBox(alarmFrame_, QStringLiteral("00"), 1320, factor);
    minutesLabel_ = autoSizeLabel(alarmFrame_, QStringLiteral("Minuten"), 600, 1365, factor);

    standbyFrame_ = frame(this, QStringLiteral("Standby"), 2520, 1455, factor);
    // The labels right of the time boxes name them for screen readers.
    hoursLabel_->setBuddy(alarmHours_);
    minutesLabel_->setBuddy(alarmMinutes_);

    standbyCheck_ = new WrappingCheckBox(
        QStringLiteral("&Schwarzer Schirm mit Federations- logo nach"), standbyFrame_);
    placeTwips(standbyCheck_, 120, 240, 1215, 1065, factor);
    idleMinutes_ = new QScrollBar(Qt::Horizontal, standbyFrame_);
    placeTwips(idleMinutes_, 120, 1320, 1215, 255, factor);
    idleMinutes_->setRange(kIdleMinutesMin, kIdleMinutesMax);
    idleMinutes_->setValue(kIdleMinutesMin);
    idleMinutes_->setSingleStep(1);
    idleMinutes_->setPageStep(1);
    // The value, and with it standbyCheck_'s caption, changes when the scroll box is
    // released, not while it is dragged.
    idleMinutes_->setTracking(false);
    idleMinutes_->setFocusPolicy(Qt::StrongFocus);
    keepStandardColours(idleMinutes_);

    // Sunken boxes with a check mark, like the frames and the text boxes.
    for (QCheckBox* box : {alarmCheck_, static_cast<QCheckBox*>(standbyCheck_)})
        box->setStyle(classicStyle(this));

    okButton_ = button(this, QStringLiteral("&OK"), 720, 1335, factor);
    okButton_->setDefault(true);
    cancelButton_ = button(this, QStringLiteral("&Abbrechen"), 2520, 1455, factor);

    const std::pair<QWidget*, const char*> names[] = {
        {titleButton_, "Picture2"},
        {titleCaption_, "Label1"},
        {titleEndCap_, "Picture1"},
        {alarmFrame_, "Frame1"},
        {alarmCheck_, "Check1"},
        {alarmTimeLabel_, "Label2"},
        {alarmHours_, "txtAlarmStunden"},
        {hoursLabel_, "Label3"},
        {alarmMinutes_, "txtAlarmMinuten"},
        {minutesLabel_, "Label4"},
        {standbyFrame_, "Frame2"},
        {standbyCheck_, "Check2"},
        {idleMinutes_, "HScroll1"},
        {okButton_, "Command1"},
        {cancelButton_, "Command2"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    new FocusRing(this);

    QWidget* const focusOrder[] = {alarmCheck_,  alarmHours_, alarmMinutes_, standbyCheck_,
                                   idleMinutes_, okButton_,   cancelButton_};
    for (std::size_t i = 1; i < std::size(focusOrder); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    alarmCheck_->setFocus();

    connect(alarmCheck_, &QCheckBox::stateChanged, this, &OptionsDialog::alarmCheckClicked);
    connect(standbyCheck_, &QCheckBox::stateChanged, this, &OptionsDialog::standbyCheckClicked);
    connect(idleMinutes_, &QScrollBar::valueChanged, this, &OptionsDialog::idleMinutesChanged);
    connect(okButton_, &QPushButton::clicked, this, &OptionsDialog::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &OptionsDialog::cancel);
    alarmHours_->installEventFilter(this);
    alarmMinutes_->installEventFilter(this);
    idleMinutes_->installEventFilter(this);
    titleBarDrag_ = new TitleBarDragFilter(this, {titleEndCap_, titleButton_, titleCaption_});
}

void OptionsDialog::fillControls() {
    const std::string alarmTime = settings_.read(Setting::AlarmTime);
    alarmHours_->setText(qText(hoursFromAlarmTime(alarmTime)));
    alarmMinutes_->setText(qText(minutesFromAlarmTime(alarmTime)));
    if (const auto state = checkStateFromStored(settings_.read(Setting::Alarm)))
        setState(alarmCheck_, *state);
    if (const auto state = checkStateFromStored(settings_.read(Setting::IdleStandby)))
        setState(standbyCheck_, *state);
    // Changing the value runs idleMinutesChanged; a stored 1, the design value,
    // leaves standbyCheck_ with its design caption.
    if (const auto minutes = idleMinutesFromStored(settings_.read(Setting::IdleLimit)))
        idleMinutes_->setValue(*minutes);
    setColours(titleCaption_, kBlack, kTitleBlue);
    alarmCheckClicked();
    standbyCheckClicked();
    filled_ = entered();
}

void OptionsDialog::awaitStoredValues() {
    valuesKnown_ = false;
}

void OptionsDialog::takeStoredValues() {
    if (valuesKnown_)
        return;
    valuesKnown_ = true;
    const OptionsEntry user = entered();
    const OptionsEntry shown = filled_;
    fillControls();
    // A control the user changed keeps what the user put there.
    const bool alarmTimeChanged = user.hours != shown.hours || user.minutes != shown.minutes;
    if (alarmTimeChanged) {
        alarmHours_->setText(qText(user.hours));
        alarmMinutes_->setText(qText(user.minutes));
    }
    if (user.alarm != shown.alarm)
        setState(alarmCheck_, user.alarm);
    if (user.standby != shown.standby)
        setState(standbyCheck_, user.standby);
    if (user.idleMinutes != shown.idleMinutes)
        idleMinutes_->setValue(user.idleMinutes);
    alarmCheckClicked();
    standbyCheckClicked();
}

void OptionsDialog::alarmCheckClicked() {
    const bool on = stateOf(alarmCheck_) != CheckState::Unchecked;
    alarmTimeLabel_->setEnabled(on);
    alarmHours_->setEnabled(on);
    alarmMinutes_->setEnabled(on);
}

void OptionsDialog::standbyCheckClicked() {
    idleMinutes_->setEnabled(stateOf(standbyCheck_) != CheckState::Unchecked);
}

void OptionsDialog::idleMinutesChanged() {
    standbyCheck_->setCaption(qText(standbyCaption(idleMinutes_->value())));
}

OptionsEntry OptionsDialog::entered() const {
    return {stateOf(alarmCheck_), stateOf(standbyCheck_), idleMinutes_->value(),
            alarmHours_->text().toStdString(), alarmMinutes_->text().toStdString()};
}

void OptionsDialog::confirm() {
    const OptionsEntry entry = entered();
    if (const auto wrongBox = invalidTimeBox(entry.hours, entry.minutes)) {
        showMessage(this, kProgramName,
                    QStringLiteral("Sie haben die Alarmzeit nicht korrekt eingegeben."));
        // A disabled box does not take the focus; the dialog stays open anyway.
        (*wrongBox == TimeBox::Minutes ? alarmMinutes_ : alarmHours_)->setFocus();
        return;
    }
    // The values are stored as one change, so that a crash cannot leave the
    // alarm switched on with the old alarm time; before the file has answered,
    // only those the user changed. A failure is reported and the dialog stays
    // open: closing it would tell the user the options were saved.
    const std::vector<SettingWrite> writes = optionsWritesToMake(entry, filled_, valuesKnown_);
    const bool saved = writes.empty() || settings_.write(writes);
    emit optionsEntered(entry, saved);
    if (!saved) {
        showMessage(this, kProgramName,
                    QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."));
        return;
    }
    close();
}

void OptionsDialog::cancel() {
    close();
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    // Keys that no control used: Enter is the OK button's, Esc Abbrechen's.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        okButton_->click();
        return;
    case Qt::Key_Escape:
        cancelButton_->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool timeBox = watched == alarmHours_ || watched == alarmMinutes_;
    if (timeBox && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        // A paste would put characters into the box that the filter never saw.
        if (e->matches(QKeySequence::Paste))
            return true;
        if (typesCharacter(e) && !passesKeyFilter(e->text()))
            return true;
    }
    // A horizontal scroll bar inverts its controls for the mouse wheel, which
    // makes Right lower the minutes; the arrow keys go the way they point.
    if (watched == idleMinutes_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Right || key == Qt::Key_Left) {
            idleMinutes_->triggerAction(key == Qt::Key_Right
                                            ? QAbstractSlider::SliderSingleStepAdd
                                            : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vekta
