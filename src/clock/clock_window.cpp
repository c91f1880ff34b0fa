#include "clock/clock_window.h"

#include "clock/window_position.h"
#include "resources/picture_store.h"
#include "widgets/accessibility.h"
#include "widgets/picture_box.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace vekta {
namespace {

// Design sizes in twips.
constexpr double kPanelWidth = 2295;
constexpr double kPanelHeight = 495;
constexpr double kPanelInset = 50;
constexpr double kSlotTop = 10;
constexpr double kButtonSize = 450;

int buttonBits(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

} // namespace

ClockWindow::ClockWindow(ScreenMetrics& screens, WindowPosition& windowPosition, Pointer& pointer,
                         const SteadyClock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      windowPosition_(windowPosition), pointer_(pointer), clock_(clock), placement_(screens) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // For assistive technology the clock is a window of its own name (the
    // title stays "Form2"), and it can take the keyboard focus, where the
    // Menu key or Shift+F10 opens its menu.
    setAccessibleRole(this, QAccessible::Window);
    setAccessibleName(QStringLiteral("VEKTA-Dezez"));
    setFocusPolicy(Qt::StrongFocus);
    buildPanel();

    // The window is the panel plus its margins: 50 twips left and top, 80
    // right, none below.
    const TwipsPerPixel f = placement_.factors();
    resize(twipsToPixelsX(kPanelWidth + 130, f), twipsToPixelsY(kPanelHeight + 50, f));

    hoverTimer_ = new QTimer(this);
    hoverTimer_->setObjectName(QStringLiteral("HoverTimer"));
    hoverTimer_->setInterval(50);
    hoverTimer_->setTimerType(Qt::PreciseTimer);
    connect(hoverTimer_, &QTimer::timeout, this, &ClockWindow::settleModeButton);
}

void ClockWindow::buildPanel() {
    const TwipsPerPixel f = placement_.factors();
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

    panel_ = new PictureBox(this);
    panel_->setObjectName(QStringLiteral("Picture1"));
    panel_->setGeometry(twipsToPixelsX(kPanelInset, f), twipsToPixelsY(kPanelInset, f),
                        twipsToPixelsX(kPanelWidth, f), twipsToPixelsY(kPanelHeight, f));
    panel_->setAccessibleName(QStringLiteral("Anzeige"));
    connect(panel_, &PictureBox::mousePressed, this,
            [this](QMouseEvent* e) { dragHandlePressed(panel_, e); });
    connect(panel_, &PictureBox::mouseMoved, this,
            [this](QMouseEvent* e) { dragHandleMoved(panel_, e); });
    connect(panel_, &PictureBox::mouseReleased, this, &ClockWindow::dragHandleReleased);

    for (int i = 0; i < kSlotCount; ++i) {
        PictureBox* slot = glyphSlots_[i] = new PictureBox(panel_);
        slot->setObjectName(QStringLiteral("PicNum(%1)").arg(i));
        // The panel's name is the reading as one text; the glyphs say no more.
        hideFromAccessibleTree(slot);
        slot->setMinimumHeight(tallestGlyph);
        connect(slot, &PictureBox::mousePressed, this,
                [this, slot](QMouseEvent* e) { dragHandlePressed(slot, e); });
        connect(slot, &PictureBox::mouseMoved, this,
                [this, slot](QMouseEvent* e) { dragHandleMoved(slot, e); });
        connect(slot, &PictureBox::mouseReleased, this, &ClockWindow::dragHandleReleased);
    }
    applyDigitRow();

    modeButton_ = new PictureBox(panel_);
    modeButton_->setObjectName(QStringLiteral("Picture2"));
    modeButton_->setGeometry(0, 0, twipsToPixelsX(kButtonSize, f), twipsToPixelsY(kButtonSize, f));
    modeButton_->setPicture(&images.modeButton(0));
    makeAccessibleButton(modeButton_, QStringLiteral("Anzeige wechseln"),
                         [this] { emit modeButtonClicked(); });
    connect(modeButton_, &PictureBox::mousePressed, this, &ClockWindow::buttonPressed);
    connect(modeButton_, &PictureBox::mouseMoved, this, [this] { buttonMoved(); });
    connect(modeButton_, &PictureBox::mouseReleased, this, &ClockWindow::buttonReleased);
    // Entering counts as a move: a pointer that jumps back onto the very
    // pixel it left sends no move event of its own.
    connect(modeButton_, &PictureBox::mouseEntered, this, [this] { buttonMoved(); });
    // Moves reach every part of the window also without a held button: a
    // move off the button onto the digits, the panel or the margin puts the
    // button back to rest at once, not only once the pointer leaves the window.
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(panel_),
                          static_cast<QWidget*>(modeButton_)})
        part->setMouseTracking(true);
    for (PictureBox* slot : glyphSlots_)
        slot->setMouseTracking(true);
}

// ---- Place ----------------------------------------------------------------

double ClockWindow::leftTwips() const {
    return x() * placement_.factors().x;
}
double ClockWindow::topTwips() const {
    return y() * placement_.factors().y;
}

void ClockWindow::placeAtStart(const StoredPosition& stored) {
    placeAt(placement_.startPlace(stored, width(), height()));
    if (!watchingScreens_) {
        watchingScreens_ = true;
        placement_.watchChanges([this] { keepOnScreen(); });
    }
}

TwipsPoint ClockWindow::place() const {
    const TwipsPerPixel f = placement_.factors();
    return {placedAt_.x * f.x, placedAt_.y * f.y};
}

TwipsPoint ClockWindow::placeToStore() {
    syncPosition();
    return {leftTwips(), topTwips()};
}

// What Qt last heard of the window's place may be a window manager's passing
// report (0,0 while it framed the new window) although the window stands
// where it was put. Before the place is used for a drag or stored, it is
// taken from the window system; moving there moves nothing on screen.
void ClockWindow::syncPosition() {
    const QPoint actual = windowPosition_.actualPosition(*this).value_or(pos());
    placeAt({actual.x(), actual.y()});
}

// Judged from where the program last put the window or last found it after a
// drag, not from what Qt last heard: a window manager that shrinks its screen
// pushes a window beyond the new edge back to a sliver at that edge, and that
// report may come before the screen change itself; the sliver would count as
// on screen.
void ClockWindow::keepOnScreen() {
    placeAt(placement_.reachablePlace(placedAt_, width(), height()));
}

// Qt leaves out a move to where it last heard the window stood, and what it
// heard may be that passing report while the window stands elsewhere. Its
// record is set right first (a move to where the window is, nothing moves
// on screen), so the move to `p` is sent.
void ClockWindow::placeAt(PixelPoint p) {
    placedAt_ = p;
    if (pos() == QPoint(p.x, p.y)) {
        if (const auto actual = windowPosition_.actualPosition(*this); actual && *actual != pos())
            move(*actual);
    }
    move(p.x, p.y);
}

// The window rectangle follows every move and resize, so the hover tests
// always see where the window is.
void ClockWindow::moveEvent(QMoveEvent*) {
    updateWindowRect();
}
void ClockWindow::resizeEvent(QResizeEvent*) {
    updateWindowRect();
}

void ClockWindow::updateWindowRect() {
    const TwipsPerPixel f = placement_.factors();
    windowRect_ =
        vekta::updateWindowRect(leftTwips(), topTwips(), width() * f.x, height() * f.y, f);
}

void ClockWindow::closeEvent(QCloseEvent* event) {
    emit closeRequested();
    event->accept();
}

// ---- Reading --------------------------------------------------------------

void ClockWindow::showReading(int mode, const std::string& text) {
    renderDigitRow(row_, mode, text, float(kPanelWidth), glyphWidths_);
    applyDigitRow();
    if (text != shownText_) {
        shownText_ = text;
        panel_->setAccessibleName(QString::fromStdString(shownText_));
    }
}

// Moves and re-pictures only the slots whose glyph or place changed, so an
// unchanged reading costs no repaint.
void ClockWindow::applyDigitRow() {
    const TwipsPerPixel f = placement_.factors();
    const PictureStore& images = PictureStore::instance();
    for (int i = 0; i < kSlotCount; ++i) {
        if (glyphSlots_[i]->picture() && shownRow_.glyph[i] == row_.glyph[i] &&
            shownRow_.left[i] == row_.left[i])
            continue;
        glyphSlots_[i]->setPicture(&images.glyph(row_.glyph[i]));
        const QPoint place(twipsToPixelsX(row_.left[i], f), twipsToPixelsY(kSlotTop, f));
        if (glyphSlots_[i]->pos() != place)
            glyphSlots_[i]->move(place);
    }
    shownRow_ = row_;
}

// ---- Dragging -------------------------------------------------------------

void ClockWindow::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Below the clock's left end, where a right click on the button would
    // open it.
    emit menuRequested(mapToGlobal(QPoint(0, height())));
}

bool ClockWindow::requestsMenu(QMouseEvent* event) const {
    return event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton);
}

// The pointer in twips relative to a control, computed from the window's own
// idea of its place, so that each move shifts the window by exactly the
// pointer's travel even while earlier moves are still on their way.
QPointF ClockWindow::twipsIn(QWidget* control, QMouseEvent* event) const {
    const TwipsPerPixel f = placement_.factors();
    const QPoint origin = pos() + control->mapTo(this, QPoint(0, 0));
    const QPointF local = event->globalPosition() - QPointF(origin);
    return {local.x() * f.x, local.y() * f.y};
}

void ClockWindow::dragHandlePressed(QWidget* control, QMouseEvent* event) {
    emit pressed();
    syncPosition();
    const QPointF p = twipsIn(control, event);
    drag_.press(buttonBits(event->button()), p.x(), p.y());
    if (event->button() == Qt::LeftButton) {
        dragHandedOver_ = false;
        movedInDrag_ = false;
        // Handed over at the press, the window manager's drag starts where
        // the pointer went down and follows its whole travel.
        if (ownMoves_.ignored())
            handOverDrag();
        else if (const auto at = windowPosition_.actualPosition(*this))
            ownMoves_.dragStarted(at->x(), at->y(), clock_.steadyMs());
    }
}

void ClockWindow::dragHandleMoved(QWidget* control, QMouseEvent* event) {
    hover_.elsewhere();
    showButtonLook();
    const QPointF p = twipsIn(control, event);
    DragMove to{};
    if (!drag_.move(buttonBits(event->buttons()), p.x(), p.y(), leftTwips(), topTwips(), to))
        return;
    if (ownMoves_.ignored()) {
        handOverDrag();
        return;
    }
    const TwipsPerPixel f = placement_.factors();
    placeAt({twipsToPixelsX(to.left, f), twipsToPixelsY(to.top, f)});
    movedInDrag_ = true;
    // Where the window manager carries the moves out, the window follows
    // the pointer's travel exactly; where it ignores them, it moves the
    // window itself.
    const auto at = windowPosition_.actualPosition(*this);
    if (at && ownMoves_.moveRequested(x(), y(), at->x(), at->y(), clock_.steadyMs()))
        handOverDrag();
}

void ClockWindow::handOverDrag() {
    if (dragHandedOver_)
        return;
    dragHandedOver_ = true;
    syncPosition();
    windowPosition_.startSystemMove(*this);
}

void ClockWindow::dragHandleReleased(QMouseEvent* event) {
    hover_.elsewhere();
    showButtonLook();
    endDrag(event);
    if (requestsMenu(event))
        emit menuRequested(event->globalPosition().toPoint());
}

void ClockWindow::endDrag(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !movedInDrag_)
        return;
    movedInDrag_ = false;
    emit dragEnded();
}

void ClockWindow::mousePressEvent(QMouseEvent* event) {
    dragHandlePressed(this, event);
}
void ClockWindow::mouseMoveEvent(QMouseEvent* event) {
    dragHandleMoved(this, event);
}
void ClockWindow::mouseReleaseEvent(QMouseEvent* event) {
    endDrag(event);
    if (requestsMenu(event))
        emit menuRequested(event->globalPosition().toPoint());
}

// ---- The round button -----------------------------------------------------

// The hover timer can only ever put the button back to rest, so it runs only
// while the button shows hover or pressed: at rest the program need not wake
// 20 times a second to find nothing to do.
void ClockWindow::showButtonLook() {
    modeButton_->setPicture(&PictureStore::instance().modeButton(static_cast<int>(hover_.look())));
    const bool atRest = hover_.look() == ButtonLook::Normal;
    if (atRest && hoverTimer_->isActive())
        hoverTimer_->stop();
    else if (!atRest && !hoverTimer_->isActive())
        hoverTimer_->start();
}

void ClockWindow::buttonPressed(QMouseEvent*) {
    emit pressed();
    hover_.buttonPressed();
    showButtonLook();
}

void ClockWindow::buttonReleased(QMouseEvent* event) {
    hover_.buttonReleased();
    showButtonLook();
    const bool overButton = modeButton_->rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && overButton)
        emit modeButtonClicked();
    else if (requestsMenu(event))
        emit menuRequested(event->globalPosition().toPoint());
}

void ClockWindow::buttonMoved() {
    const PixelPoint cursor = PointerControl(pointer_, placement_.screens()).position();
    hover_.moveOverButton(cursor.x, cursor.y, windowRect_);
    showButtonLook();
}

void ClockWindow::settleModeButton() {
    updateWindowRect();
    const PixelPoint cursor = PointerControl(pointer_, placement_.screens()).position();
    hover_.tick(cursor.x, cursor.y, windowRect_);
    showButtonLook();
}

} // namespace vekta
