/*
 * A frameless, always-on-top, application-modal standby window: a black canvas with an emblem, a
 * title line and a stardate line. It is built at its design size in twips. Form_Load fits it to
 * the primary screen, hides the pointer, inhibits the screen saver and starts a one-second
 * stardate timer, and Form_Unload undoes each of these and goes back to the design. showModal runs
 * a nested event loop until a key or click on the window or any of its controls calls closeScreen,
 * which unloads and quits that loop. loaded_ keeps load and unload from running twice in a row.
 */
#include "standby/form5.h"

#include "clock/display_text.h"
#include "clock/shared_state.h"
#include "clock/twips.h"
#include "platform/local_clock.h"
#include "platform/pointer.h"
#include "platform/screen_metrics.h"
#include "platform/screen_saver.h"
#include "resources/images.h"
#include "standby/standby_layout.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QTimer>

#include <algorithm>

namespace vekta {
namespace {

// The colour the text has at design size; Form_Load switches both lines to kTextColour and
// applyDesign sets this one again.
const QColor kDesignTextColour(0xFF, 0x80, 0x00);
const QColor kTextColour(165, 165, 222);
const QString kTitleLine = QStringLiteral("United Federation of Planets");

// Black background and the given text colour; without auto-fill the palette's black would not be
// painted behind the widget.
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

Form5::Form5(const LocalClock& clock, Pointer& pointer, ScreenSaver& screenSaver,
             const ScreenMetrics& screens, SharedState& shared, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), clock_(clock),
      pointer_(pointer), screenSaver_(screenSaver), screens_(screens), shared_(shared),
      Picture4(new QWidget(this)), Image5(new QLabel(Picture4)), Label13(new QLabel(Picture4)),
      Label14(new QLabel(Picture4)), Timer4(new QTimer(this)) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Form5"));
    setWindowModality(Qt::ApplicationModal);
    setColours(this, kDesignTextColour);

    Picture4->setObjectName(QStringLiteral("Picture4"));
    Image5->setObjectName(QStringLiteral("Image5"));
    Label13->setObjectName(QStringLiteral("Label13"));
    Label14->setObjectName(QStringLiteral("Label14"));
    Timer4->setObjectName(QStringLiteral("Timer4"));

    Images::instance(); // makes sure the compiled-in pictures are registered
    Image5->setPixmap(QPixmap(QStringLiteral(":/pictures/emblem.png")));
    Image5->setScaledContents(true);

    Label13->setFont(namedFont(QStringLiteral("Federation"), 26.25, true));
    Label14->setFont(namedFont(QStringLiteral("Trek TNG Monitors"), 24, false));
    for (QLabel* label : {Label13, Label14}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
    }

    // Every key and click on the screen closes it, whichever control gets it.
    for (QWidget* control : {Picture4, static_cast<QWidget*>(Image5),
                             static_cast<QWidget*>(Label13), static_cast<QWidget*>(Label14)})
        control->installEventFilter(this);

    // One tick per second; the timer runs only between Form_Load and Form_Unload.
    Timer4->setInterval(1000);
    connect(Timer4, &QTimer::timeout, this, &Form5::Timer4_Timer);

    applyDesign();
}

// Unloading first gives back the pointer and the screen saver; quitting the loop lets a showModal
// that is still waiting return.
Form5::~Form5() {
    if (loaded_)
        Form_Unload();
    if (loop_)
        loop_->quit();
}

// Converts a box in twips to a pixel rectangle, each coordinate and size on its own axis's factor.
QRect Form5::toPixels(float left, float top, float width, float height) const {
    const TwipsPerPixel f = screens_.twipsPerPixel();
    return QRect(twipsToPixelsX(left, f), twipsToPixelsY(top, f), twipsToPixelsX(width, f),
                 twipsToPixelsY(height, f));
}

// Puts every control back at its design size, text and colours; runs from the constructor and
// after each unload.
void Form5::applyDesign() {
    using namespace standby_design;
    const TwipsPerPixel f = screens_.twipsPerPixel();
    resize(twipsToPixelsX(kClientWidth, f), twipsToPixelsY(kClientHeight, f));
    setColours(Picture4, Qt::black);
    setColours(Image5, Qt::black);
    Picture4->setGeometry(
        toPixels(kPicture4.left, kPicture4.top, kPicture4.width, kPicture4.height));
    Image5->setGeometry(toPixels(kImage5.left, kImage5.top, kImage5.width, kImage5.height));
    Label13->setGeometry(toPixels(kLabel13.left, kLabel13.top, kLabel13.width, kLabel13.height));
    Label14->setGeometry(toPixels(kLabel14.left, kLabel14.top, kLabel14.width, kLabel14.height));
    Label13->setText(kTitleLine);
    Label14->setText(QStringLiteral("s"));
    setColours(Label13, kDesignTextColour);
    setColours(Label14, kDesignTextColour);
    Label14->setVisible(true);
}

void Form5::Form_Load() {
    // A second load while loaded does nothing, so showAlarmMessage followed by showModal loads
    // only once.
    if (loaded_)
        return;
    loaded_ = true;

    screenSaver_.inhibit();
    HideMouse();
    setColours(Label13, kTextColour);
    setColours(Label14, kTextColour);
    if (shared_.StandbyActive)
        Label13->setText(kTitleLine);
    // Fills the stardate line at once instead of leaving it empty until the first tick.
    Timer4_Timer();

    // The whole primary screen; a window manager's maximised state is not
    // relied on, as without one it leaves the window at a default size.
    const PixelRect screen = screens_.primaryScreen();
    setGeometry(screen.x, screen.y, screen.width, screen.height);
    Picture4->setGeometry(0, 0, screen.width, screen.height);

    const TwipsPerPixel f = screens_.twipsPerPixel();
    // The screen's size back in twips, the unit the layout works in; 1920 pixels at 15 twips per
    // pixel gives 28800.
    const auto width = static_cast<float>(screen.width * f.x);
    const auto height = static_cast<float>(screen.height * f.y);
    const StandbyLayout l = LayOutStandby(width, height);
    using namespace standby_design;
    // The emblem and both lines keep their design heights; only positions and the line widths come
    // from the layout.
    Image5->setGeometry(toPixels(l.emblemLeft, l.emblemTop, kImage5.width, kImage5.height));
    Label13->setGeometry(toPixels(0, l.label13Top, l.label13Width, kLabel13.height));
    Label14->setGeometry(toPixels(0, l.label14Top, l.label14Width, kLabel14.height));

    Timer4->start();
}

void Form5::Form_Unload() {
    // Only the first of several closes restores anything, whether it comes from a key, a close
    // event or the destructor.
    if (!loaded_)
        return;
    loaded_ = false;
    Timer4->stop();
    // Gives up the keyboard that showModal grabbed.
    releaseKeyboard();
    hide();

    ShowMouse();
    screenSaver_.release();
    shared_.StandbyActive = false;

    // The next showing starts from the design again.
    applyDesign();
}

void Form5::Timer4_Timer() {
    // "Stardate " followed by the clock's current stardate text.
    Label14->setText(QString::fromStdString("Stardate " + StardateString(clock_.now())));
}

void Form5::showAlarmMessage(std::string_view message) {
    Form_Load();
    Label14->setVisible(false);
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // Each CR becomes a line break, so "Alarm\r\nNow" shows as "Alarm", an empty line, then "Now".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Label13->setText(text);
    // Auto-size: the label grows to its text, keeping its top and staying
    // centred on the screen.
    const QSize grown = Label13->sizeHint();
    // Never narrower than the canvas: a 400-pixel text on a 1920-pixel canvas keeps width 1920 at
    // x 0, while a 2400-pixel one gets x -240 and overhangs both sides equally.
    const int width = std::max(grown.width(), Picture4->width());
    Label13->setGeometry((Picture4->width() - width) / 2, Label13->y(), width, grown.height());
}

bool Form5::showModal() {
    // While a loop already runs, a second showing is refused with false; otherwise this returns
    // true once the screen has closed.
    if (loop_)
        return false;
    Form_Load();
    show();
    activateWindow();
    grabKeyboard();

    QEventLoop loop;
    loop_ = &loop;
    // Blocks here until closeScreen quits the loop.
    loop.exec();
    loop_ = nullptr;
    return true;
}

void Form5::closeScreen() {
    Form_Unload();
    if (loop_)
        loop_->quit();
}

void Form5::HideMouse() {
    // Lowers the display count until it is negative, so the pointer hides however many times it
    // was shown before.
    while (pointer_.showCursor(false) >= 0) {
    }
}

void Form5::ShowMouse() {
    // Raises the count until it is 0 or more, so the pointer shows again whatever the count was.
    while (pointer_.showCursor(true) < 0) {
    }
}

void Form5::keyPressEvent(QKeyEvent* event) {
    event->accept();
    closeScreen();
}

void Form5::mousePressEvent(QMouseEvent* event) {
    event->accept();
    closeScreen();
}

void Form5::closeEvent(QCloseEvent* event) {
    closeScreen();
    event->accept();
}

// The key or click is consumed after closing (true), so the control itself never handles it; every
// other event goes on as usual.
bool Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        closeScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vekta
