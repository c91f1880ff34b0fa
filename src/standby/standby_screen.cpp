#include "standby/standby_screen.h"

#include "geometry/screen_metrics.h"
#include "geometry/twips.h"
#include "reading/display_text.h"
#include "reading/local_clock.h"
#include "resources/picture_store.h"
#include "standby/pointer.h"
#include "standby/screen_saver.h"
#include "standby/standby_layout.h"
#include "standby/window_background.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

namespace vekta {
namespace {

const QColor kDesignTextColour(0xFF, 0x80, 0x00);
const QColor kTextColour(165, 165, 222);
const QString kTitleLine = QStringLiteral("United Federation of Planets");

void setColours(QWidget* w, const QColor& text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QFont namedFont(const QString& family, double pointSize, bool bold) {
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace

StandbyScreen::StandbyScreen(const LocalClock& clock, Pointer& pointer, ScreenSaver& screenSaver,
                             const ScreenMetrics& screens, WindowBackground& background,
                             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), clock_(clock), pointer_(pointer),
      screenSaver_(screenSaver), screens_(screens), background_(background), backdrop_(background),
      canvas_(new QWidget(this)), emblem_(new QLabel(canvas_)), upperLine_(new QLabel(canvas_)),
      stardateLine_(new QLabel(canvas_)) {
    setObjectName(QStringLiteral("Form5"));
    backdrop_.setTitle(QStringLiteral("Form5"));
    backdrop_.setModality(Qt::ApplicationModal);
    connect(&backdrop_, &StandbyBackdrop::touched, this, [this] { closeScreen(); });
    // A window manager maps the screen some time after it is shown, and a
    // grab of a window not yet on screen fails: the keys are taken again
    // once it is there.
    connect(&backdrop_, &StandbyBackdrop::exposed, this, [this] {
        if (loop_)
            takeKeyboard();
    });
    setColours(this, kDesignTextColour);

    canvas_->setObjectName(QStringLiteral("Picture4"));
    emblem_->setObjectName(QStringLiteral("Image5"));
    upperLine_->setObjectName(QStringLiteral("Label13"));
    stardateLine_->setObjectName(QStringLiteral("Label14"));

    emblem_->setScaledContents(true);

    upperLine_->setFont(namedFont(QStringLiteral("Federation"), 26.25, true));
    stardateLine_->setFont(namedFont(QStringLiteral("Trek TNG Monitors"), 24, false));
    for (QLabel* label : {upperLine_, stardateLine_}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
    }

    // Every key and click on the screen closes it, whichever control gets it.
    for (QWidget* control :
         {canvas_, static_cast<QWidget*>(emblem_), static_cast<QWidget*>(upperLine_),
          static_cast<QWidget*>(stardateLine_)})
        control->installEventFilter(this);

    applyDesign();
}

StandbyScreen::~StandbyScreen() {
    if (loaded_)
        unload();
    if (loop_)
        loop_->quit();
    // The band's native window belongs to the backdrop, which goes first.
    destroy();
}

QRect StandbyScreen::toPixels(float left, float top, float width, float height) const {
    const TwipsPerPixel f = screens_.twipsPerPixel();
    return QRect(twipsToPixelsX(left, f), twipsToPixelsY(top, f), twipsToPixelsX(width, f),
                 twipsToPixelsY(height, f));
}

void StandbyScreen::applyDesign() {
    using namespace standby_design;
    const TwipsPerPixel f = screens_.twipsPerPixel();
    resize(twipsToPixelsX(kClientWidth, f), twipsToPixelsY(kClientHeight, f));
    setColours(canvas_, Qt::black);
    setColours(emblem_, Qt::black);
    canvas_->setGeometry(toPixels(kCanvas.left, kCanvas.top, kCanvas.width, kCanvas.height));
    emblem_->setGeometry(toPixels(kEmblem.left, kEmblem.top, kEmblem.width, kEmblem.height));
    upperLine_->setGeometry(
        toPixels(kUpperLine.left, kUpperLine.top, kUpperLine.width, kUpperLine.height));
    stardateLine_->setGeometry(
        toPixels(kStardateLine.left, kStardateLine.top, kStardateLine.width, kStardateLine.height));
    bandOrigin_ = QPoint();
    upperLine_->setText(kTitleLine);
    stardateLine_->setText(QStringLiteral("s"));
    setColours(upperLine_, kDesignTextColour);
    setColours(stardateLine_, kDesignTextColour);
    stardateLine_->setVisible(true);
}

void StandbyScreen::prepare() {
    ensureWindows();
    takeEmblem();
    // Drawing each control once off screen loads its font, lays out its text
    // and scales the emblem; what they keep is small.
    for (QWidget* control : {static_cast<QWidget*>(emblem_), static_cast<QWidget*>(upperLine_),
                             static_cast<QWidget*>(stardateLine_)})
        control->grab();
}

void StandbyScreen::load() {
    if (loaded_)
        return;
    loaded_ = true;

    screenSaver_.inhibit();
    hidePointer();
    takeEmblem();
    setColours(upperLine_, kTextColour);
    setColours(stardateLine_, kTextColour);
    if (standbyUse_)
        upperLine_->setText(kTitleLine);
    refreshStardate();

    ensureWindows();
    const PixelRect screen = screens_.primaryScreen();
    const TwipsPerPixel f = screens_.twipsPerPixel();
    const auto width = static_cast<float>(screen.width * f.x);
    const auto height = static_cast<float>(screen.height * f.y);
    const StandbyLayout l = layOutStandby(width, height);
    using namespace standby_design;
    // The band runs across the screen from the emblem's top to the lines'
    // foot; the backdrop's black is everything else.
    const QRect emblem = toPixels(l.emblemLeft, l.emblemTop, kEmblem.width, kEmblem.height);
    bandOrigin_ = QPoint(0, emblem.top());
    setGeometry(QRect(bandOrigin_, QSize(screen.width, emblem.height())));
    place(emblem_, emblem);
    place(upperLine_, toPixels(0, l.upperLineTop, l.upperLineWidth, kUpperLine.height));
    place(stardateLine_, toPixels(0, l.stardateLineTop, l.stardateLineWidth, kStardateLine.height));
    fitBand();
}

void StandbyScreen::ensureWindows() {
    backdrop_.ensureCreated();
    winId();
    if (windowHandle()->parent() != &backdrop_)
        windowHandle()->setParent(&backdrop_);
}

void StandbyScreen::place(QWidget* control, const QRect& onScreen) {
    control->setGeometry(onScreen.translated(-bandOrigin_));
}

void StandbyScreen::fitBand() {
    int bottom = 0;
    for (const QWidget* control :
         {static_cast<QWidget*>(emblem_), static_cast<QWidget*>(upperLine_),
          static_cast<QWidget*>(stardateLine_)})
        if (!control->isHidden())
            bottom = std::max(bottom, control->geometry().bottom() + 1);
    setGeometry(QRect(bandOrigin_, QSize(width(), bottom)));
    canvas_->setGeometry(rect());
}

void StandbyScreen::unload() {
    if (!loaded_)
        return;
    loaded_ = false;
    releaseKeyboard();
    uncoverOtherScreens();
    hide();
    backdrop_.hide();

    showPointer();
    screenSaver_.release();
    standbyUse_ = false;

    // The next showing starts from the design again.
    applyDesign();
    // The emblem and its copy at the screen's scale take about 0.8 MiB.
    emblem_->clear();

    // A hidden window keeps its backing store for good: the native windows
    // go once the event that closed them is done, and the next showing makes
    // them anew.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (loaded_)
                return;
            destroy();
            backdrop_.uncover();
        },
        Qt::QueuedConnection);
}

void StandbyScreen::takeEmblem() {
    if (emblem_->pixmap().isNull())
        emblem_->setPixmap(PictureStore::instance().standbyEmblem());
}

void StandbyScreen::onSecond() {
    if (loaded_)
        refreshStardate();
}

void StandbyScreen::refreshStardate() {
    const QString text = QString::fromStdString("Stardate " + stardateString(clock_.now()));
    QLabel& line = *stardateLine_;
    if (text == line.text())
        return;
    // The line is as wide as the screen and its text a fraction of that:
    // only where the old text and the new one stand is drawn again.
    const QFontMetrics metrics(line.font());
    const auto textArea = [&] {
        return metrics.boundingRect(line.contentsRect(), int(line.alignment()), line.text());
    };
    const QRect before = textArea();
    const bool updates = line.updatesEnabled();
    line.setAttribute(Qt::WA_UpdatesDisabled, true);
    line.setText(text);
    line.setAttribute(Qt::WA_UpdatesDisabled, !updates);
    line.update(before.united(textArea()));
}

void StandbyScreen::showAlarmMessage(std::string_view message) {
    load();
    stardateLine_->setVisible(false);
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    upperLine_->setText(text);
    // Auto-size: the label grows to its text, keeping its top and staying
    // centred on the screen.
    const QSize grown = upperLine_->sizeHint();
    const int width = std::max(grown.width(), canvas_->width());
    upperLine_->setGeometry((canvas_->width() - width) / 2, upperLine_->y(), width, grown.height());
    fitBand();
}

bool StandbyScreen::showStandby() {
    standbyUse_ = true;
    return showModal();
}

bool StandbyScreen::showModal() {
    if (loop_)
        return false;
    load();
    // The whole primary screen; a window manager's maximised state is not
    // relied on, as without one it leaves the window at a default size. Full
    // screen also in the window manager's eyes (_NET_WM_STATE_FULLSCREEN):
    // panels that keep above ordinary windows, and the bars of Wayland
    // compositors, give way only to that.
    const PixelRect screen = screens_.primaryScreen();
    if (const QWidget* owner = parentWidget())
        backdrop_.setTransientParent(owner->window()->windowHandle());
    backdrop_.cover(QRect(screen.x, screen.y, screen.width, screen.height), true);
    show();
    coverOtherScreens();
    takeKeyboard();

    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    return true;
}

void StandbyScreen::takeKeyboard() {
    backdrop_.requestActivate();
    grabKeyboard();
}

void StandbyScreen::closeScreen() {
    unload();
    if (loop_)
        loop_->quit();
    // Not from the destructor, whose owner may be half destroyed already.
    emit closed();
}

void StandbyScreen::coverOtherScreens() {
    const PixelRect primary = screens_.primaryScreen();
    for (const PixelRect& screen : screens_.screens()) {
        if (screen == primary)
            continue;
        // A window of the backdrop, so the screen's modality leaves its
        // clicks through.
        auto* cover = new StandbyBackdrop(background_);
        cover->setTitle(backdrop_.title());
        cover->setTransientParent(&backdrop_);
        cover->setCursor(Qt::BlankCursor);
        connect(cover, &StandbyBackdrop::touched, this, [this] { closeScreen(); });
        cover->cover(QRect(screen.x, screen.y, screen.width, screen.height), false);
        otherScreens_.push_back(cover);
    }
}

void StandbyScreen::uncoverOtherScreens() {
    for (StandbyBackdrop* cover : otherScreens_) {
        cover->hide();
        cover->deleteLater();
    }
    otherScreens_.clear();
}

void StandbyScreen::hidePointer() {
    while (pointer_.showCursor(false) >= 0) {
    }
}

void StandbyScreen::showPointer() {
    while (pointer_.showCursor(true) < 0) {
    }
}

void StandbyScreen::keyPressEvent(QKeyEvent* event) {
    event->accept();
    closeScreen();
}

void StandbyScreen::mousePressEvent(QMouseEvent* event) {
    event->accept();
    closeScreen();
}

void StandbyScreen::closeEvent(QCloseEvent* event) {
    closeScreen();
    event->accept();
}

bool StandbyScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        closeScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vekta
