#include "clock/clock_window.h"

#include "clock/display_text.h"
#include "clock/number_conversion.h"
#include "clock/picture_box.h"
#include "clock/window_placement.h"
#include "about/frm_about.h"
#include "options/form3.h"
#include "standby/form5.h"
#include "platform/local_clock.h"
#include "platform/screen_metrics.h"
#include "platform/z_order.h"
#include "resources/images.h"
#include "tray/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace vekta {
namespace {

// Design sizes in twips.
constexpr double kPanelWidth = 2295;
constexpr double kPanelHeight = 495;
constexpr double kPanelInset = 50;
constexpr double kSlotTop = 10;
constexpr double kButtonSize = 450;

// Precise timers started together stay on one 50 ms grid: the 100, 200 and
// 800 ms ticks fall on the same wake-ups as the 50 ms one instead of each
// waking the program on its own.
QTimer* makeTimer(QObject* owner, int intervalMs) {
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

int buttonBits(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

} // namespace

Form2::Form2(const Services& services, SharedState& shared, Form1& form1, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      MouseCursor(services.pointer, services.screens), services_(services), shared_(shared),
      form1_(form1),
      settings_(services.settings), cues_(services.sound, services.programFolder) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    const TwipsPerPixel f = factors();
    const Images& images = Images::instance();
    for (int k = 1; k <= kGlyphCount; ++k)
        glyphWidths_[k] = float(images.imgNum(k).deviceIndependentSize().width() * f.x);

    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsToPixelsX(120, f), twipsToPixelsY(120, f),
                          twipsToPixelsX(kPanelWidth, f), twipsToPixelsY(kPanelHeight, f));
    Picture1->setAccessibleName(QStringLiteral("Anzeige"));
    connect(Picture1, &PictureBox::mousePressed, this,
            [this](QMouseEvent* e) { dragHandlePressed(Picture1, e); });
    connect(Picture1, &PictureBox::mouseMoved, this,
            [this](QMouseEvent* e) { dragHandleMoved(Picture1, e); });
    connect(Picture1, &PictureBox::mouseReleased, this, &Form2::dragHandleReleased);

    for (int i = 0; i < kSlotCount; ++i) {
        PictureBox* slot = PicNum[i] = new PictureBox(Picture1);
        slot->setObjectName(QStringLiteral("PicNum(%1)").arg(i));
        connect(slot, &PictureBox::mousePressed, this,
                [this, slot](QMouseEvent* e) { dragHandlePressed(slot, e); });
        connect(slot, &PictureBox::mouseMoved, this,
                [this, slot](QMouseEvent* e) { dragHandleMoved(slot, e); });
        connect(slot, &PictureBox::mouseReleased, this, &Form2::dragHandleReleased);
    }
    applyDigitRow();

    Picture2 = new PictureBox(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(0, 0, twipsToPixelsX(kButtonSize, f), twipsToPixelsY(kButtonSize, f));
    Picture2->setPicture(&images.lcBut(0));
    connect(Picture2, &PictureBox::mousePressed, this, &Form2::buttonPressed);
    connect(Picture2, &PictureBox::mouseMoved, this, &Form2::buttonMoved);
    connect(Picture2, &PictureBox::mouseReleased, this, &Form2::buttonReleased);
    // Entering counts as a move: a pointer that jumps back onto the very
    // pixel it left sends no move event of its own.
    connect(Picture2, &PictureBox::mouseEntered, this, [this] { buttonMoved(nullptr); });
    // Move events over the button come also without a held button.
    Picture2->setMouseTracking(true);

    resize(twipsToPixelsX(4680, f), twipsToPixelsY(3135, f));

    Timer1 = makeTimer(this, 800);
    Timer2 = makeTimer(Picture1, 200);
    Timer3 = makeTimer(Picture1, 100);
    Timer4 = makeTimer(this, 50);
    connect(Timer1, &QTimer::timeout, this, &Form2::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form2::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &Form2::Timer3_Timer);
    connect(Timer4, &QTimer::timeout, this, &Form2::Timer4_Timer);
    for (QTimer* timer : {Timer1, Timer2, Timer3})
        timer->start();
}

TwipsPerPixel Form2::factors() const { return services_.screens.twipsPerPixel(); }

double Form2::Left() const { return x() * factors().x; }
double Form2::Top() const { return y() * factors().y; }
void Form2::setLeft(double twips) { move(twipsToPixelsX(twips, factors()), y()); }
void Form2::setTop(double twips) { move(x(), twipsToPixelsY(twips, factors())); }

void Form2::Form_Load() {
    const TwipsPerPixel f = factors();
    shared_.StandbyActive = false;

    // The window is the panel plus its margins: 50 twips left and top, 80
    // right, none below.
    Picture1->move(twipsToPixelsX(kPanelInset, f), twipsToPixelsY(kPanelInset, f));
    resize(twipsToPixelsX(kPanelWidth + 130, f), twipsToPixelsY(kPanelHeight + 50, f));

    // A stored reading that is not 1, 2 or 3 shows the time; the stored value
    // stays until the user next chooses a reading.
    const auto mode = toInt16(settings_.read(Setting::Function));
    DisplayMode = (mode && *mode >= kModeTime && *mode <= kModeStardate) ? *mode : std::int16_t(kModeTime);

    restorePosition();
    services_.screens.watchChanges([this] { keepOnScreen(); });
    form1_.markReading(DisplayMode);
    Timer1_Timer();
    setWindowState(Qt::WindowNoState);
    services_.tray.add(form1_.windowIcon(), QStringLiteral("VEKTA-Dezez"),
                       [this](TrayEvent e, QPoint pos) { onTrayEvent(e, pos); });
    show();
    settings_.write({{Setting::XBackup, numberText(Left())}, {Setting::YBackup, numberText(Top())}});

    // A value that is not a number counts as on, as a test that cannot be
    // evaluated always has.
    const auto onTop = toDouble(settings_.read(Setting::OnTop));
    if (!onTop || *onTop == 1)
        mnuOnTop_Click();
}

ScreenLayout Form2::screenLayout() const {
    const TwipsPerPixel f = factors();
    const auto toTwips = [&](const PixelRect& r) {
        return TwipsRect{r.x * f.x, r.y * f.y, r.width * f.x, r.height * f.y};
    };
    ScreenLayout layout;
    layout.primary = toTwips(services_.screens.primaryScreen());
    layout.primaryWidth = layout.primary.width;
    layout.primaryHeight = layout.primary.height;
    for (const PixelRect& r : services_.screens.screens())
        layout.screens.push_back(toTwips(r));
    return layout;
}

void Form2::keepOnScreen() {
    const TwipsPerPixel f = factors();
    const TwipsPoint p =
        reachablePosition({Left(), Top()}, width() * f.x, height() * f.y, screenLayout());
    move(twipsToPixelsX(p.x, f), twipsToPixelsY(p.y, f));
}

void Form2::restorePosition() {
    const TwipsPerPixel f = factors();
    const ScreenLayout layout = screenLayout();

    StoredPosition stored{toSingle(settings_.read(Setting::X)), toSingle(settings_.read(Setting::Y)),
                          toSingle(settings_.read(Setting::XBackup)),
                          toSingle(settings_.read(Setting::YBackup))};
    // Where the window stands when no stored place is taken: centred on the
    // primary screen.
    const TwipsPoint start{layout.primary.left + (layout.primary.width - width() * f.x) / 2,
                           layout.primary.top + (layout.primary.height - height() * f.y) / 2};
    const TwipsPoint p = startPosition(stored, start, width() * f.x, height() * f.y, layout);
    move(twipsToPixelsX(p.x, f), twipsToPixelsY(p.y, f));
}

void Form2::Timer1_Timer() {
    const LocalDateTime now = services_.clock.now();
    const auto text = ReadingText(DisplayMode, services_.clock, now);
    if (!text)
        return;
    renderDigitRow(row_, DisplayMode, *text, float(kPanelWidth), glyphWidths_);
    applyDigitRow();
    if (*text != shownText_) {
        shownText_ = *text;
        Picture1->setAccessibleName(QString::fromStdString(shownText_));
    }
}

// Moves and re-pictures only the slots whose glyph or place changed, so an
// unchanged reading costs no repaint.
void Form2::applyDigitRow() {
    const TwipsPerPixel f = factors();
    const Images& images = Images::instance();
    for (int i = 0; i < kSlotCount; ++i) {
        if (PicNum[i]->picture() && shownRow_.glyph[i] == row_.glyph[i] &&
            shownRow_.left[i] == row_.left[i])
            continue;
        PicNum[i]->setPicture(&images.imgNum(row_.glyph[i]));
        PicNum[i]->move(twipsToPixelsX(row_.left[i], f), twipsToPixelsY(kSlotTop, f));
    }
    shownRow_ = row_;
}

// ---- Commands -------------------------------------------------------------

void Form2::markReadingAndStore() {
    Timer1_Timer();
    settings_.write(Setting::Function, std::to_string(DisplayMode));
    form1_.markReading(DisplayMode);
}

void Form2::mnuTime_Click(std::int16_t Index) {
    cues_.PlayModeCue();
    DisplayMode = Index;
    markReadingAndStore();
}

void Form2::Picture2_Click() {
    cues_.PlayModeCue();
    DisplayMode = std::int16_t(nextDisplayMode(DisplayMode));
    markReadingAndStore();
}

void Form2::mnuOnTop_Click() {
    // Toggling never moves the window: it stays where the user put it.
    const bool on = !form1_.mnuOnTop->isChecked();
    form1_.mnuOnTop->setChecked(on);
    services_.zOrder.setTopmost(*this, on);
    settings_.write(Setting::OnTop, on ? "1" : "0");
}

Form5& Form2::standbyScreen() {
    if (!standby_)
        standby_ = new Form5(services_.clock, services_.pointer, services_.screenSaver,
                             services_.screens, shared_, this);
    return *standby_;
}

void Form2::mnuStandby_Click() {
    cues_.PlayStandbyCue();
    shared_.StandbyActive = true;
    // While the screen is already up this shows nothing a second time.
    standbyScreen().showModal();
}

// Both dialogs exist once: asking again brings the open one to the front,
// with what the user has typed so far. They delete themselves when closed.
template <typename Dialog>
static void showOnce(QPointer<Dialog>& dialog, const std::function<Dialog*()>& create) {
    if (!dialog)
        dialog = create();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Form2::mnuOptions_Click() {
    showOnce<Form3>(options_, [this] { return new Form3(settings_, services_.screens, factors(), this); });
}

void Form2::mnuInfo_Click() {
    showOnce<frmAbout>(about_, [this] { return new frmAbout(services_.screens, factors(), this); });
}

void Form2::mnuEnde_Click() { shutdown(); }

void Form2::DelIcon() { services_.tray.remove(); }

void Form2::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    settings_.write({{Setting::X, numberText(Left())}, {Setting::Y, numberText(Top())}});
    DelIcon();
    QCoreApplication::exit(0);
}

// The window rectangle follows every move and resize, so the hover tests
// always see where the window is.
void Form2::moveEvent(QMoveEvent*) { CalculateWindowPos(); }
void Form2::resizeEvent(QResizeEvent*) { CalculateWindowPos(); }

void Form2::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
}

// ---- Tray and menu --------------------------------------------------------

void Form2::onTrayEvent(TrayEvent event, QPoint globalPos) {
    if (TrayBusy || shutDown_)
        return;
    TrayBusy = true;
    if (event == TrayEvent::LeftDoubleClick)
        mnuStandby_Click();
    else
        form1_.MenuTask->exec(globalPos);
    TrayBusy = false;
}

void Form2::popUpMenu(QPoint globalPos) { onTrayEvent(TrayEvent::RightButton, globalPos); }

// ---- Dragging -------------------------------------------------------------

// The pointer in twips relative to a control, computed from the window's own
// idea of its place, so that each move shifts the window by exactly the
// pointer's travel even while earlier moves are still on their way.
QPointF Form2::twipsIn(QWidget* control, QMouseEvent* event) const {
    const TwipsPerPixel f = factors();
    const QPoint origin = pos() + control->mapTo(this, QPoint(0, 0));
    const QPointF local = event->globalPosition() - QPointF(origin);
    return {local.x() * f.x, local.y() * f.y};
}

void Form2::dragHandlePressed(QWidget* control, QMouseEvent* event) {
    const QPointF p = twipsIn(control, event);
    drag_.press(buttonBits(event->button()), p.x(), p.y());
}

void Form2::dragHandleMoved(QWidget* control, QMouseEvent* event) {
    hover_.elsewhere();
    showButtonLook();
    const QPointF p = twipsIn(control, event);
    DragMove to{};
    if (drag_.move(buttonBits(event->buttons()), p.x(), p.y(), Left(), Top(), to)) {
        setLeft(to.left);
        setTop(to.top);
    }
}

void Form2::dragHandleReleased(QMouseEvent* event) {
    hover_.elsewhere();
    showButtonLook();
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        popUpMenu(event->globalPosition().toPoint());
}

void Form2::mousePressEvent(QMouseEvent* event) { dragHandlePressed(this, event); }
void Form2::mouseMoveEvent(QMouseEvent* event) { dragHandleMoved(this, event); }
void Form2::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        popUpMenu(event->globalPosition().toPoint());
}

// ---- The round button -----------------------------------------------------

// The hover timer can only ever put the button back to rest, so it runs only
// while the button shows hover or pressed: at rest the program need not wake
// 20 times a second to find nothing to do.
void Form2::showButtonLook() {
    Picture2->setPicture(&Images::instance().lcBut(static_cast<int>(hover_.look())));
    const bool atRest = hover_.look() == ButtonLook::Normal;
    if (atRest && Timer4->isActive())
        Timer4->stop();
    else if (!atRest && !Timer4->isActive())
        Timer4->start();
}

void Form2::buttonPressed(QMouseEvent*) {
    hover_.buttonPressed();
    showButtonLook();
}

void Form2::buttonReleased(QMouseEvent* event) {
    hover_.buttonReleased();
    showButtonLook();
    const bool overButton = Picture2->rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && overButton)
        Picture2_Click();
    else if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        popUpMenu(event->globalPosition().toPoint());
}

void Form2::buttonMoved(QMouseEvent*) {
    const PixelPoint cursor = MouseCursor.Position();
    hover_.moveOverButton(cursor.x, cursor.y, windowRect_);
    showButtonLook();
}

void Form2::CalculateWindowPos() {
    const TwipsPerPixel f = factors();
    windowRect_ = vekta::CalculateWindowPos(Left(), Top(), width() * f.x, height() * f.y, f);
}

void Form2::Timer4_Timer() {
    // A fresh cursor object on every tick costs nothing: it makes no call.
    MouseCursor = cCursor(services_.pointer, services_.screens);
    CalculateWindowPos();
    const PixelPoint cursor = MouseCursor.Position();
    hover_.tick(cursor.x, cursor.y, windowRect_);
    showButtonLook();
}

// ---- Watchers -------------------------------------------------------------

void Form2::Timer2_Timer() {
    if (shutDown_)
        return;
    const ClockReading now = services_.clock.read();
    const std::string alarm = settings_.read(Setting::Alarm);
    const std::string alarmTime = settings_.read(Setting::Alarmzeit);
    const bool screenUp = standby_ && standby_->isShownModally();
    const AlarmDecision decision = alarm_.tick({alarm, alarmTime, now.local, now.utcSeconds,
                                                shared_.StandbyActive,
                                                screenUp && !shared_.StandbyActive});
    switch (decision.action) {
    case AlarmAction::None:
        break;
    case AlarmAction::OpenAlarmScreen:
        standbyScreen().showAlarmMessage(decision.message);
        cues_.PlayAlarmCue();
        standbyScreen().showModal();
        break;
    case AlarmAction::ChangeLines:
        cues_.PlayAlarmCue();
        standbyScreen().showAlarmMessage(decision.message);
        break;
    }
}

void Form2::Timer3_Timer() {
    if (shutDown_)
        return;
    const std::string ssaver = settings_.read(Setting::SSaver);
    const std::string ssaverTime = settings_.read(Setting::SSaverTime);
    const PixelPoint cursor = MouseCursor.Position();
    if (!idle_.tick({ssaver, ssaverTime, cursor.x, cursor.y, shared_.StandbyActive}))
        return;
    cues_.PlayStandbyCue();
    shared_.StandbyActive = true;
    standbyScreen().showModal();
}

} // namespace vekta
