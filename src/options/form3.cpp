#include "options/form3.h"

#include "clock/settings_store.h"
#include "options/alarm_time_validation.h"
#include "options/dialog_look.h"
#include "options/time_key_filter.h"
#include "options/title_bar_drag_filter.h"
#include "options/wrapping_check_box.h"
#include "resources/images.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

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

// A picture box that takes the size of its picture.
QLabel* pictureBox(QWidget* parent, const QPixmap& picture, double left, double top,
                   const TwipsPerPixel& factor) {
    auto* box = new QLabel(parent);
    placeTwips(box, left, top, 450, 450, factor);
    box->setPixmap(picture);
    if (!picture.isNull())
        box->resize(picture.size());
    return box;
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

Form3::Form3(SettingsStore& settings, const ScreenMetrics& screens, const TwipsPerPixel& factor,
             const QWidget* owner)
    : showMessage([](QWidget* parent, const QString& title, const QString& text) {
          QMessageBox::information(parent, title, text);
      }),
      settings_(settings) {
    makeBorderlessWindow(this, QStringLiteral("Optionen"), 4680, 3210, factor);
    createControls(factor);
    Form_Load();
    centreOverOwner(this, owner, screens);
}

void Form3::createControls(const TwipsPerPixel& factor) {
    const Images& images = Images::instance();
    Picture2 = pictureBox(this, images.lcBut(0), 120, 120, factor);

    Label1 = new QLabel(QStringLiteral("Optionen"), this);
    placeTwips(Label1, 650, 120, 3375, 450, factor);
    Label1->setFont(designFont(QStringLiteral("Trek"), 15.75, true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setAutoFillBackground(true);
    setColours(Label1, kBlack, QColor(0xC0, 0xC0, 0xC0));

    Picture1 = pictureBox(this, images.rightEndCap(), 4080, 120, factor);

    Frame1 = frame(this, QStringLiteral("Alarm"), 720, 1335, factor);
    Check1 = new WrappingCheckBox(QStringLiteral("Alar&m aktivieren"), Frame1);
    placeTwips(Check1, 120, 240, 1095, 375, factor);
    Label2 = autoSizeLabel(Frame1, QStringLiteral("Alarmzeit:"), 120, 720, factor);
    txtAlarmStunden = timeBox(Frame1, QStringLiteral("12"), 960, factor);
    Label3 = autoSizeLabel(Frame1, QStringLiteral("Stunden"), 600, 1005, factor);
    txtAlarmMinuten = timeBox(Frame1, QStringLiteral("00"), 1320, factor);
    Label4 = autoSizeLabel(Frame1, QStringLiteral("Minuten"), 600, 1365, factor);

    Frame2 = frame(this, QStringLiteral("Standby"), 2520, 1455, factor);
    Check2 = new WrappingCheckBox(QStringLiteral("&Schwarzer Schirm mit Federations- logo nach"),
                                  Frame2);
    placeTwips(Check2, 120, 240, 1215, 1065, factor);
    HScroll1 = new QScrollBar(Qt::Horizontal, Frame2);
    placeTwips(HScroll1, 120, 1320, 1215, 255, factor);
    HScroll1->setRange(kIdleMinutesMin, kIdleMinutesMax);
    HScroll1->setValue(kIdleMinutesMin);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(1);
    // The value, and with it Check2's caption, changes when the scroll box is
    // released, not while it is dragged.
    HScroll1->setTracking(false);
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    keepStandardColours(HScroll1);

    Command1 = button(this, QStringLiteral("&OK"), 720, 1335, factor);
    Command1->setDefault(true);
    Command2 = button(this, QStringLiteral("&Abbrechen"), 2520, 1455, factor);

    const std::pair<QWidget*, const char*> names[] = {
        {Picture2, "Picture2"},
        {Label1, "Label1"},
        {Picture1, "Picture1"},
        {Frame1, "Frame1"},
        {Check1, "Check1"},
        {Label2, "Label2"},
        {txtAlarmStunden, "txtAlarmStunden"},
        {Label3, "Label3"},
        {txtAlarmMinuten, "txtAlarmMinuten"},
        {Label4, "Label4"},
        {Frame2, "Frame2"},
        {Check2, "Check2"},
        {HScroll1, "HScroll1"},
        {Command1, "Command1"},
        {Command2, "Command2"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    QWidget* const focusOrder[] = {Check1,   txtAlarmStunden, txtAlarmMinuten, Check2,
                                   HScroll1, Command1,        Command2};
    for (std::size_t i = 1; i < std::size(focusOrder); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    Check1->setFocus();

    connect(Check1, &QCheckBox::stateChanged, this, &Form3::Check1_Click);
    connect(Check2, &QCheckBox::stateChanged, this, &Form3::Check2_Click);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form3::HScroll1_Change);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    txtAlarmStunden->installEventFilter(this);
    txtAlarmMinuten->installEventFilter(this);
    HScroll1->installEventFilter(this);
    titleBarDrag_ = new TitleBarDragFilter(this, {Picture1, Picture2, Label1});
}

void Form3::Form_Load() {
    setWindowState(Qt::WindowNoState);
    const std::string alarmTime = settings_.read(Setting::Alarmzeit);
    txtAlarmStunden->setText(qText(hoursFromAlarmTime(alarmTime)));
    txtAlarmMinuten->setText(qText(minutesFromAlarmTime(alarmTime)));
    if (const auto state = checkStateFromStored(settings_.read(Setting::Alarm)))
        setState(Check1, *state);
    if (const auto state = checkStateFromStored(settings_.read(Setting::SSaver)))
        setState(Check2, *state);
    // Changing the value runs HScroll1_Change; a stored 1, the design value,
    // leaves Check2 with its design caption.
    if (const auto minutes = idleMinutesFromStored(settings_.read(Setting::SSaverTime)))
        HScroll1->setValue(*minutes);
    setColours(Label1, kBlack, kTitleBlue);
    Check1_Click();
    Check2_Click();
}

void Form3::Check1_Click() {
    const bool on = stateOf(Check1) != CheckState::Unchecked;
    Label2->setEnabled(on);
    txtAlarmStunden->setEnabled(on);
    txtAlarmMinuten->setEnabled(on);
}

void Form3::Check2_Click() {
    HScroll1->setEnabled(stateOf(Check2) != CheckState::Unchecked);
}

void Form3::HScroll1_Change() {
    Check2->setText(qText(standbyCaption(HScroll1->value())));
}

OptionsEntry Form3::entered() const {
    return {stateOf(Check1), stateOf(Check2), HScroll1->value(),
            txtAlarmStunden->text().toStdString(), txtAlarmMinuten->text().toStdString()};
}

void Form3::Command1_Click() {
    const OptionsEntry entry = entered();
    if (const auto wrongBox = invalidTimeBox(entry.hours, entry.minutes)) {
        showMessage(this, kProgramName,
                    QStringLiteral("Sie haben die Alarmzeit nicht korrekt eingegeben."));
        // A disabled box does not take the focus; the dialog stays open anyway.
        (*wrongBox == TimeBox::Minutes ? txtAlarmMinuten : txtAlarmStunden)->setFocus();
        return;
    }
    // The four values are stored as one change, so that a crash cannot leave
    // the alarm switched on with the old alarm time. A failure is reported and
    // the dialog stays open: closing it would tell the user the options were
    // saved.
    const bool saved = settings_.write(optionsWrites(entry));
    emit optionsEntered(entry, saved);
    if (!saved) {
        showMessage(this, kProgramName,
                    QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."));
        return;
    }
    close();
}

void Form3::Command2_Click() {
    close();
}

void Form3::keyPressEvent(QKeyEvent* event) {
    // Keys that no control used: Enter is the OK button's, Esc Abbrechen's.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Command1->click();
        return;
    case Qt::Key_Escape:
        Command2->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool Form3::eventFilter(QObject* watched, QEvent* event) {
    const bool timeBox = watched == txtAlarmStunden || watched == txtAlarmMinuten;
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
    if (watched == HScroll1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Right || key == Qt::Key_Left) {
            HScroll1->triggerAction(key == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                         : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vekta
