#include "clock/clock_window.h"

#include "clock/display_text.h"
#include "clock/number_conversion.h"
#include "clock/picture_box.h"
#include "clock/window_placement.h"
#include "platform/local_clock.h"
#include "platform/screen_metrics.h"
#include "resources/images.h"
#include "tray/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

namespace vekta {
namespace {

// Design sizes in twips.
constexpr double kPanelWidth = 2295;
constexpr double kPanelHeight = 495;
constexpr double kPanelInset = 50;
constexpr double kSlotTop = 10;
constexpr double kButtonSize = 450;

QTimer* makeTimer(QObject* owner, int intervalMs) {
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

Form2::Form2(const Services& services, SharedState& shared, Form1& form1, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), services_(services),
      shared_(shared), form1_(form1), settings_(services.settings) {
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

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPalette(black);
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsToPixelsX(120, f), twipsToPixelsY(120, f),
                          twipsToPixelsX(kPanelWidth, f), twipsToPixelsY(kPanelHeight, f));
    Picture1->setAccessibleName(QStringLiteral("Anzeige"));

    for (int i = 0; i < kSlotCount; ++i) {
        PicNum[i] = new PictureBox(Picture1);
        PicNum[i]->setObjectName(QStringLiteral("PicNum(%1)").arg(i));
    }
    applyDigitRow();

    Picture2 = new PictureBox(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(0, 0, twipsToPixelsX(kButtonSize, f), twipsToPixelsY(kButtonSize, f));
    Picture2->setPicture(&images.lcBut(0));

    resize(twipsToPixelsX(4680, f), twipsToPixelsY(3135, f));

    Timer1 = makeTimer(this, 800);
    Timer2 = makeTimer(Picture1, 200);
    Timer3 = makeTimer(Picture1, 100);
    Timer4 = makeTimer(this, 50);
    connect(Timer1, &QTimer::timeout, this, &Form2::Timer1_Timer);
    Timer1->start();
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
    DisplayMode = (mode && *mode >= kModeTime && *mode <= kModeStardate) ? *mode : kModeTime;

    restorePosition();
    form1_.markReading(DisplayMode);
    Timer1_Timer();
    setWindowState(Qt::WindowNoState);
    show();
    settings_.write(Setting::XBackup, numberText(Left()));
    settings_.write(Setting::YBackup, numberText(Top()));
}

void Form2::restorePosition() {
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
    Picture1->setAccessibleName(QString::fromStdString(*text));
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

void Form2::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    settings_.write(Setting::X, numberText(Left()));
    settings_.write(Setting::Y, numberText(Top()));
    QCoreApplication::exit(0);
}

void Form2::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
}

} // namespace vekta
