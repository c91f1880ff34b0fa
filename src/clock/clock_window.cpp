#include "clock/clock_window.h"

#include "about/about_box.h"
#include "clock/picture_box.h"
#include "clock/window_placement.h"
#include "options/options_dialog.h"
#include "reading/local_clock.h"
#include "standby/pointer.h"
#include "geometry/screen_metrics.h"
#include "app/wall_clock_timer.h"
#include "clock/window_position.h"
#include "app/z_order.h"
#include "reading/display_text.h"
#include "resources/picture_store.h"
#include "settings/number_conversion.h"
#include "standby/standby_screen.h"
#include "tray/tray_menu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace vekta {
namespace {

// Design sizes in twips.
constexpr double kPanelWidth = 2295;
constexpr double kPanelHeight = 495;
constexpr double kPanelInset = 50;
constexpr double kSlotTop = 10;
constexpr double kButtonSize = 450;

// The fewest looks at the pointer while it moves: the idle rules were made
// for a look every 100 ms.
constexpr std::int64_t kMotionLookMs = IdleWatcher::kTickMs;

// How long before the alarm or the idle limit the standby screen is made ready.
constexpr int kPrepareAheadSeconds = 5;

QTimer* makeTimer(QObject* owner, int intervalMs, bool singleShot = false) {
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(singleShot);
    return timer;
}

int buttonBits(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

} // namespace

ClockWindow::ClockWindow(const Services& services, SharedState& shared, TrayMenu& trayMenu,
                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      pointerControl(services.pointer, services.screens), services_(services), shared_(shared),
      trayMenu_(trayMenu), settings_(services.settings),
      cues_(services.sound, services.programFolder) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    const TwipsPerPixel f = factors();
    const PictureStore& images = PictureStore::instance();
    // Every slot is as tall as the tallest glyph (the "6" has one row more),
    // black below a shorter one: a slot then never changes its size while
    // the reading runs, which would make the whole panel's overlap be worked
    // out anew for the next repaint.
    int tallestGlyph = 0;
    for (int k = 1; k <= kGlyphCount; ++k) {
        const QSize size = images.glyph(k).deviceIndependentSize().toSize();
        glyphWidths_[k] = float(size.width() * f.x);
        tallestGlyph = std::max(tallestGlyph, size.height());
    }

    panel = new PictureBox(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setGeometry(twipsToPixelsX(120, f), twipsToPixelsY(120, f),
                       twipsToPixelsX(kPanelWidth, f), twipsToPixelsY(kPanelHeight, f));
    panel->setAccessibleName(QStringLiteral("Anzeige"));
    connect(panel, &PictureBox::mousePressed, this,
            [this](QMouseEvent* e) { dragHandlePressed(panel, e); });
    connect(panel, &PictureBox::mouseMoved, this,
            [this](QMouseEvent* e) { dragHandleMoved(panel, e); });
    connect(panel, &PictureBox::mouseReleased, this, &ClockWindow::dragHandleReleased);

    for (int i = 0; i < kSlotCount; ++i) {
        PictureBox* slot = glyphSlots[i] = new PictureBox(panel);
        slot->setObjectName(QStringLiteral("PicNum(%1)").arg(i));
        slot->setMinimumHeight(tallestGlyph);
        connect(slot, &PictureBox::mousePressed, this,
                [this, slot](QMouseEvent* e) { dragHandlePressed(slot, e); });
        connect(slot, &PictureBox::mouseMoved, this,
                [this, slot](QMouseEvent* e) { dragHandleMoved(slot, e); });
        connect(slot, &PictureBox::mouseReleased, this, &ClockWindow::dragHandleReleased);
    }
    applyDigitRow();

    modeButton = new PictureBox(panel);
    modeButton->setObjectName(QStringLiteral("Picture2"));
    modeButton->setGeometry(0, 0, twipsToPixelsX(kButtonSize, f), twipsToPixelsY(kButtonSize, f));
    modeButton->setPicture(&images.modeButton(0));
    connect(modeButton, &PictureBox::mousePressed, this, &ClockWindow::buttonPressed);
    connect(modeButton, &PictureBox::mouseMoved, this, &ClockWindow::buttonMoved);
    connect(modeButton, &PictureBox::mouseReleased, this, &ClockWindow::buttonReleased);
    // Entering counts as a move: a pointer that jumps back onto the very
    // pixel it left sends no move event of its own.
    connect(modeButton, &PictureBox::mouseEntered, this, [this] { buttonMoved(nullptr); });
    // Moves reach every part of the window also without a held button: a
    // move off the button onto the digits, the panel or the margin puts the
    // button back to rest at once, not only once the pointer leaves the window.
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(panel),
                          static_cast<QWidget*>(modeButton)})
        part->setMouseTracking(true);
    for (PictureBox* slot : glyphSlots)
        slot->setMouseTracking(true);

    resize(twipsToPixelsX(4680, f), twipsToPixelsY(3135, f));

    idleTimer = makeTimer(panel, 0, true);
    motionTimer = makeTimer(panel, 0, true);
    hoverTimer = makeTimer(this, 50);
    sinceStart_.start();
    connect(idleTimer, &QTimer::timeout, this, &ClockWindow::watchIdle);
    connect(motionTimer, &QTimer::timeout, this, [this] { lookAtPointer(lastMotionMs_); });
    connect(hoverTimer, &QTimer::timeout, this, &ClockWindow::settleModeButton);
    services_.secondTimer.onWake([this] { onSecond(); });
}

TwipsPerPixel ClockWindow::factors() const {
    return services_.screens.twipsPerPixel();
}

double ClockWindow::Left() const {
    return x() * factors().x;
}
double ClockWindow::Top() const {
    return y() * factors().y;
}

// What Qt last heard of the window's place may be a window manager's passing
// report (0,0 while it framed the new window) although the window stands
// where it was put. Before the place is used for a drag or stored, it is
// taken from the window system; moving there moves nothing on screen.
void ClockWindow::syncPosition() {
    const auto actual = services_.windowPosition.actualPosition(*this);
    if (actual && *actual != pos())
        move(*actual);
}
void ClockWindow::setLeft(double twips) {
    move(twipsToPixelsX(twips, factors()), y());
}
void ClockWindow::setTop(double twips) {
    move(x(), twipsToPixelsY(twips, factors()));
}

void ClockWindow::start() {
    const TwipsPerPixel f = factors();
    shared_.standbyActive = false;

    // The window is the panel plus its margins: 50 twips left and top, 80
    // right, none below.
    panel->move(twipsToPixelsX(kPanelInset, f), twipsToPixelsY(kPanelInset, f));
    resize(twipsToPixelsX(kPanelWidth + 130, f), twipsToPixelsY(kPanelHeight + 50, f));

    // A stored reading that is not 1, 2 or 3 shows the time; the stored value
    // stays until the user next chooses a reading.
    const auto mode = toInt16(settings_.read(Setting::Function));
    displayMode =
        (mode && *mode >= kModeTime && *mode <= kModeStardate) ? *mode : std::int16_t(kModeTime);

    restorePosition();
    services_.screens.watchChanges([this] { keepOnScreen(); });
    trayMenu_.markReading(displayMode);
    refreshReading();
    setWindowState(Qt::WindowNoState);
    services_.tray.add(trayMenu_.windowIcon(), QStringLiteral("VEKTA-Dezez"), *trayMenu_.menu,
                       [this](TrayEvent e, QPoint pos) { onTrayEvent(e, pos); });
    show();
    settings_.write({{Setting::XBackup, numberText(Left())}, {Setting::YBackup, numberText(Top())}});

    // A value that is not a number counts as on, as a test that cannot be
    // evaluated always has.
    const auto onTop = toDouble(settings_.read(Setting::OnTop));
    if (!onTop || *onTop == 1)
        toggleOnTop();

    // The idle count starts now; input anywhere restarts it. The first
    // second's tick comes from the event loop, at once.
    readIdleOptions();
    services_.activity.watch([this](const Activity& a) { onActivity(a); });
    const PointerSight sight = services_.activity.pointerSight();
    if (idle_.setPointerSight(sight.canHide, sight.inputSeenWhereItHides))
        std::fprintf(stderr, "vekta-dezez: the compositor reports no idle time and XWayland cannot "
                             "see the pointer over Wayland windows; no standby after idle time\n");
    services_.secondTimer.arm(services_.clock.read().wall());
}

ScreenLayout ClockWindow::screenLayout() const {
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

// Judged from where the program last put the window, not from the window
// system: a window manager that shrinks its screen pushes a window beyond the
// new edge back to a sliver at that edge, which would count as on screen.
void ClockWindow::keepOnScreen() {
    const TwipsPerPixel f = factors();
    const TwipsPoint p =
        reachablePosition({Left(), Top()}, width() * f.x, height() * f.y, screenLayout());
    move(twipsToPixelsX(p.x, f), twipsToPixelsY(p.y, f));
}

void ClockWindow::restorePosition() {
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

void ClockWindow::refreshReading() {
    refreshReading(services_.clock.read());
}

void ClockWindow::onSecond() {
    if (shutDown_)
        return;
    const ClockReading now = services_.clock.read();
    const TickPlan plan = secondTick_.onWake(now.wall());
    services_.secondTimer.arm(plan.wakeAt);
    if (!plan.refresh)
        return;
    refreshReading(now);
    readIdleOptions();
    // A pointer warped by another program sends no motion: this look sees it.
    watchIdle();
    // Last: an alarm screen waits here until it is closed.
    checkAlarm(now);
}

void ClockWindow::refreshReading(const ClockReading& reading) {
    const LocalDateTime& now = reading.local;
    const auto text = ReadingText(displayMode, services_.clock, now);
    if (!text)
        return;
    renderDigitRow(row_, displayMode, *text, float(kPanelWidth), glyphWidths_);
    applyDigitRow();
    if (*text != shownText_) {
        shownText_ = *text;
        panel->setAccessibleName(QString::fromStdString(shownText_));
    }
}

// Moves and re-pictures only the slots whose glyph or place changed, so an
// unchanged reading costs no repaint.
void ClockWindow::applyDigitRow() {
    const TwipsPerPixel f = factors();
    const PictureStore& images = PictureStore::instance();
    for (int i = 0; i < kSlotCount; ++i) {
        if (glyphSlots[i]->picture() && shownRow_.glyph[i] == row_.glyph[i] &&
            shownRow_.left[i] == row_.left[i])
            continue;
        glyphSlots[i]->setPicture(&images.glyph(row_.glyph[i]));
        const QPoint place(twipsToPixelsX(row_.left[i], f), twipsToPixelsY(kSlotTop, f));
        if (glyphSlots[i]->pos() != place)
            glyphSlots[i]->move(place);
    }
    shownRow_ = row_;
}

// ---- Commands -------------------------------------------------------------

void ClockWindow::markReadingAndStore() {
    refreshReading();
    settings_.write(Setting::Function, std::to_string(displayMode));
    trayMenu_.markReading(displayMode);
}

void ClockWindow::selectReading(std::int16_t mode) {
    cues_.PlayModeCue();
    displayMode = mode;
    markReadingAndStore();
}

void ClockWindow::stepReading() {
    cues_.PlayModeCue();
    displayMode = std::int16_t(nextDisplayMode(displayMode));
    markReadingAndStore();
}

void ClockWindow::toggleOnTop() {
    // Toggling never moves the window: it stays where the user put it.
    const bool on = !trayMenu_.onTopItem->isChecked();
    trayMenu_.onTopItem->setChecked(on);
    services_.zOrder.setTopmost(*this, on);
    keepDialogsAbove();
    settings_.write(Setting::OnTop, on ? "1" : "0");
}

// A dialog the user opened is never hidden by the clock: it shares the
// clock's on-top state and is raised again whenever the clock may have come
// above it (it was pressed, or the standby screen, a window of the clock,
// closed).
void ClockWindow::keepDialogsAbove(QWidget* front) {
    const bool onTop = trayMenu_.onTopItem->isChecked();
    QWidget* const dialogs[] = {options_, about_};
    for (QWidget* dialog : dialogs) {
        if (dialog && dialog != front) {
            services_.zOrder.setTopmost(*dialog, onTop);
            dialog->raise();
        }
    }
    if (front) {
        services_.zOrder.setTopmost(*front, onTop);
        front->raise();
    }
}

StandbyScreen& ClockWindow::standbyScreen() {
    if (!standby_) {
        standby_ = new StandbyScreen(services_.clock, services_.pointer, services_.screenSaver,
                                     services_.screens, shared_, this);
        connect(standby_, &StandbyScreen::closed, this, [this] { keepDialogsAbove(); });
    }
    return *standby_;
}

void ClockWindow::showStandby() {
    cues_.PlayStandbyCue();
    shared_.standbyActive = true;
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

void ClockWindow::showOptions() {
    showOnce<OptionsDialog>(options_, [this] {
        return new OptionsDialog(settings_, services_.screens, factors(), this);
    });
    keepDialogsAbove(options_);
}

void ClockWindow::showAbout() {
    showOnce<AboutBox>(about_, [this] { return new AboutBox(services_.screens, factors(), this); });
    keepDialogsAbove(about_);
}

void ClockWindow::quit() {
    shutdown();
}

void ClockWindow::removeTrayIcon() {
    services_.tray.remove();
}

void ClockWindow::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    syncPosition();
    settings_.write({{Setting::X, numberText(Left())}, {Setting::Y, numberText(Top())}});
    removeTrayIcon();
    QCoreApplication::exit(0);
}

// The window rectangle follows every move and resize, so the hover tests
// always see where the window is.
void ClockWindow::moveEvent(QMoveEvent*) {
    updateWindowRect();
}
void ClockWindow::resizeEvent(QResizeEvent*) {
    updateWindowRect();
}

void ClockWindow::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
}

// ---- Tray and menu --------------------------------------------------------

void ClockWindow::onTrayEvent(TrayEvent event, QPoint globalPos) {
    // A notification area that shows the menu itself runs its commands
    // outside this guard: a double click while its standby screen is up
    // must not play the cue again.
    if (trayBusy || shutDown_ || (standby_ && standby_->isShownModally()))
        return;
    trayBusy = true;
    if (event == TrayEvent::LeftDoubleClick)
        showStandby();
    else
        trayMenu_.menu->exec(globalPos);
    trayBusy = false;
}

void ClockWindow::popUpMenu(QPoint globalPos) {
    onTrayEvent(TrayEvent::RightButton, globalPos);
}

// ---- Dragging -------------------------------------------------------------

// The pointer in twips relative to a control, computed from the window's own
// idea of its place, so that each move shifts the window by exactly the
// pointer's travel even while earlier moves are still on their way.
QPointF ClockWindow::twipsIn(QWidget* control, QMouseEvent* event) const {
    const TwipsPerPixel f = factors();
    const QPoint origin = pos() + control->mapTo(this, QPoint(0, 0));
    const QPointF local = event->globalPosition() - QPointF(origin);
    return {local.x() * f.x, local.y() * f.y};
}

void ClockWindow::dragHandlePressed(QWidget* control, QMouseEvent* event) {
    keepDialogsAbove();
    syncPosition();
    const QPointF p = twipsIn(control, event);
    drag_.press(buttonBits(event->button()), p.x(), p.y());
    if (event->button() == Qt::LeftButton) {
        dragHandedOver_ = false;
        // Handed over at the press, the window manager's drag starts where
        // the pointer went down and follows its whole travel.
        if (ownMoves_.ignored())
            handOverDrag();
        else if (const auto at = services_.windowPosition.actualPosition(*this))
            ownMoves_.dragStarted(at->x(), at->y(), sinceStart_.elapsed());
    }
}

void ClockWindow::dragHandleMoved(QWidget* control, QMouseEvent* event) {
    hover_.elsewhere();
    showButtonLook();
    const QPointF p = twipsIn(control, event);
    DragMove to{};
    if (drag_.move(buttonBits(event->buttons()), p.x(), p.y(), Left(), Top(), to)) {
        if (ownMoves_.ignored()) {
            handOverDrag();
            return;
        }
        setLeft(to.left);
        setTop(to.top);
        // Where the window manager carries the moves out, the window follows
        // the pointer's travel exactly; where it ignores them, it moves the
        // window itself.
        const auto at = services_.windowPosition.actualPosition(*this);
        if (at && ownMoves_.moveRequested(x(), y(), at->x(), at->y(), sinceStart_.elapsed()))
            handOverDrag();
    }
}

void ClockWindow::handOverDrag() {
    if (dragHandedOver_)
        return;
    dragHandedOver_ = true;
    syncPosition();
    services_.windowPosition.startSystemMove(*this);
}

void ClockWindow::dragHandleReleased(QMouseEvent* event) {
    hover_.elsewhere();
    showButtonLook();
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        popUpMenu(event->globalPosition().toPoint());
}

void ClockWindow::mousePressEvent(QMouseEvent* event) {
    dragHandlePressed(this, event);
}
void ClockWindow::mouseMoveEvent(QMouseEvent* event) {
    dragHandleMoved(this, event);
}
void ClockWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        popUpMenu(event->globalPosition().toPoint());
}

// ---- The round button -----------------------------------------------------

// The hover timer can only ever put the button back to rest, so it runs only
// while the button shows hover or pressed: at rest the program need not wake
// 20 times a second to find nothing to do.
void ClockWindow::showButtonLook() {
    modeButton->setPicture(&PictureStore::instance().modeButton(static_cast<int>(hover_.look())));
    const bool atRest = hover_.look() == ButtonLook::Normal;
    if (atRest && hoverTimer->isActive())
        hoverTimer->stop();
    else if (!atRest && !hoverTimer->isActive())
        hoverTimer->start();
}

void ClockWindow::buttonPressed(QMouseEvent*) {
    keepDialogsAbove();
    hover_.buttonPressed();
    showButtonLook();
}

void ClockWindow::buttonReleased(QMouseEvent* event) {
    hover_.buttonReleased();
    showButtonLook();
    const bool overButton = modeButton->rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && overButton)
        stepReading();
    else if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        popUpMenu(event->globalPosition().toPoint());
}

void ClockWindow::buttonMoved(QMouseEvent*) {
    const PixelPoint cursor = pointerControl.Position();
    hover_.moveOverButton(cursor.x, cursor.y, windowRect_);
    showButtonLook();
}

void ClockWindow::updateWindowRect() {
    const TwipsPerPixel f = factors();
    windowRect_ = vekta::updateWindowRect(Left(), Top(), width() * f.x, height() * f.y, f);
}

void ClockWindow::settleModeButton() {
    // A fresh cursor object on every tick costs nothing: it makes no call.
    pointerControl = PointerControl(services_.pointer, services_.screens);
    updateWindowRect();
    const PixelPoint cursor = pointerControl.Position();
    hover_.tick(cursor.x, cursor.y, windowRect_);
    showButtonLook();
}

// ---- Watchers -------------------------------------------------------------

void ClockWindow::checkAlarm() {
    checkAlarm(services_.clock.read());
}

void ClockWindow::checkAlarm(const ClockReading& now) {
    if (shutDown_)
        return;
    const std::string alarm = settings_.read(Setting::Alarm);
    const std::string alarmTime = settings_.read(Setting::Alarmzeit);
    prepareForAlarm(alarm, alarmTime, now.local);
    const bool screenUp = standby_ && standby_->isShownModally();
    const AlarmDecision decision =
        alarm_.tick({alarm, alarmTime, now.local, now.utcSeconds, shared_.standbyActive,
                     screenUp && !shared_.standbyActive});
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

// The standby screen's first showing would build the window, load fonts and
// connect to the sound server in the moment it is due. A few seconds before
// the alarm or the idle limit that is done instead; at rest, far from both,
// nothing more is held.
void ClockWindow::prepareForAlarm(const std::string& alarm, const std::string& alarmTime,
                                  const LocalDateTime& now) {
    const auto due = SecondsToAlarm(alarm, alarmTime, now);
    if (due && *due <= kPrepareAheadSeconds)
        prepareStandbyScreen();
}

void ClockWindow::prepareStandbyScreen() {
    if (standbyPrepared_)
        return;
    standbyPrepared_ = true;
    standbyScreen().prepare();
    cues_.prepare();
}

void ClockWindow::readIdleOptions() {
    idle_.setOptions(services_.clock.steadyMs(), settings_.read(Setting::SSaver),
                     settings_.read(Setting::SSaverTime));
}

void ClockWindow::watchIdle() {
    lookAtPointer(services_.clock.steadyMs());
}

void ClockWindow::onActivity(const Activity& activity) {
    if (shutDown_)
        return;
    if (activity.kind == Activity::Kind::Input) {
        idle_.inputAt(activity.atMs);
        decideIdle();
        return;
    }
    // Motion: look where the pointer went, right away unless the last look
    // was less than a tick ago; then once more when the tick is over, so the
    // place where a movement ended is always seen.
    lastMotionMs_ = activity.atMs;
    const std::int64_t sinceLook = services_.clock.steadyMs() - lastLookMs_;
    if (sinceLook >= kMotionLookMs)
        lookAtPointer(lastMotionMs_);
    else if (!motionTimer->isActive())
        motionTimer->start(int(kMotionLookMs - sinceLook));
}

void ClockWindow::lookAtPointer(std::int64_t atMs) {
    if (shutDown_)
        return;
    lastLookMs_ = services_.clock.steadyMs();
    // A pointer that cannot be read leaves the idle fields as they were.
    if (const auto p = services_.pointer.position())
        idle_.pointerAt(atMs, p->x, p->y);
    decideIdle();
}

void ClockWindow::decideIdle() {
    const bool due = idle_.standbyDue(services_.clock.steadyMs(), shared_.standbyActive);
    armIdleDeadline();
    if (!due)
        return;
    cues_.PlayStandbyCue();
    shared_.standbyActive = true;
    standbyScreen().showModal();
    armIdleDeadline();
}

// One timer for the moment the idle count reaches its limit, armed anew
// whenever the count restarts or the limit changes; nothing runs while the
// count is only waiting.
void ClockWindow::armIdleDeadline() {
    const std::int64_t now = services_.clock.steadyMs();
    const auto at = idle_.deadlineMs(now);
    if (!at) {
        idleTimer->stop();
        return;
    }
    if (*at - now <= kPrepareAheadSeconds * 1000)
        prepareStandbyScreen();
    // The count mostly waits with its deadline unchanged: the running timer
    // is left alone then.
    if (idleTimer->isActive() && *at == idleDeadlineMs_)
        return;
    idleDeadlineMs_ = *at;
    idleTimer->start(int(std::clamp<std::int64_t>(*at - now, 0, 24LL * 3600 * 1000)));
}

} // namespace vekta
