// The clock window as it appears on screen: where the glyphs of each reading
// land, where the window is placed, and what start and shutdown store.

#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#ifndef VEKTA_X11_PROBE
#error "VEKTA_X11_PROBE must name the x11-probe tool (tests/desktop/tools)"
#endif

namespace vekta::desktop {
namespace {

// Monday, 29 November 2010, 15:21:33: the time, date and stardate rows read
// 15:21:33, 29.11.2010 and 01129.1521. The wall clock runs on from there, so
// only the seconds may move before a screenshot; the minute holds for 27 s.
const QString kFakeStart = QStringLiteral("2010-11-29 15:21:33");

constexpr QRgb kGlyphBlue = 0x0073DE;

// Twips to screen pixels at 96 dpi: 15 twips to the pixel, halves to even.
int px(int twips) {
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

// The clock window's layout, in twips.
constexpr int kWindowWidth = 2425;
constexpr int kWindowHeight = 545;
constexpr int kPanelOffset = 50;     // the panel inside the window, left and top
constexpr int kButtonSize = 450;     // the round button at 0,0 in the panel
constexpr int kGlyphTop = 10;        // top of the glyph slots in the panel
constexpr int kDigitWidth = 120;     // 8 px
constexpr int kSeparatorWidth = 105; // 7 px, "." and ":"
constexpr int kDigitRows = 29;       // the "6" is one row taller than the other digits
constexpr int kSeparatorRows = 28;

struct Face {
    const char* name;
    int mode;              // "Function"/"Function"
    const char* text;      // the reading at kFakeStart
    std::vector<int> left; // worked left edge of each slot in the panel, twips
    int stableSlots;       // leading slots that cannot change within a few seconds
};

const std::array<Face, 3> kFaces{{
    {"Time", 1, "15:21:33", {1155, 1305, 1455, 1590, 1740, 1890, 2025, 2175}, 6},
    {"Date", 2, "29.11.2010", {945, 1075, 1205, 1330, 1465, 1600, 1725, 1875, 2025, 2175}, 10},
    {"Stardate", 3, "01129.1521", {901, 1050, 1185, 1330, 1480, 1620, 1725, 1875, 2025, 2175}, 10},
}};

void PrintTo(const Face& face, std::ostream* os) {
    *os << face.name << " " << face.text;
}

bool isSeparator(char c) {
    return c == '.' || c == ':';
}

// Screen rectangle of glyph slot i for a window whose top-left is `origin`.
QRect slotRect(QPoint origin, const Face& face, int i) {
    const bool separator = isSeparator(face.text[i]);
    return QRect(origin.x() + px(kPanelOffset) + px(face.left[i]),
                 origin.y() + px(kPanelOffset) + px(kGlyphTop),
                 px(separator ? kSeparatorWidth : kDigitWidth),
                 separator ? kSeparatorRows : kDigitRows);
}

// The blues the glyph set uses inside its strokes: #0073DE and its neighbours
// #006BD6, #006BCE, #0063C6, #0073E7.
bool isStrokeBlue(QRgb c) {
    return qRed(c) == 0 && qGreen(c) >= 0x63 && qGreen(c) <= 0x73 && qBlue(c) >= 0xC6 &&
           qBlue(c) <= 0xE7;
}

bool isBlack(QRgb c) {
    return (c & 0xFFFFFF) == 0;
}

std::string describe(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString();
}

// Everything the face must show, checked against a screenshot of a window at
// `origin`: each digit slot holds glyph blue, the separators hold exactly
// their fixed blocks, every slot that cannot have moved on shows the picture
// of its character, and nothing but the button and the glyphs is drawn.
// Gaps narrower than a pixel (under 15 twips) may fall either way when
// rounded, so their columns count as part of the glyph row.
void expectFace(const QImage& shot, QPoint origin, const Face& face) {
    const int count = static_cast<int>(face.left.size());
    std::vector<QRect> allowed;
    allowed.emplace_back(origin.x() + px(kPanelOffset), origin.y() + px(kPanelOffset),
                         px(kButtonSize), px(kButtonSize));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(::testing::Message()
                     << face.name << " slot " << i << " '" << face.text[i] << "'");
        const QRect slot = slotRect(origin, face, i);
        allowed.push_back(slot);
        if (i + 1 < count) {
            const int glyphWidth = isSeparator(face.text[i]) ? kSeparatorWidth : kDigitWidth;
            const int gap = face.left[i + 1] - face.left[i] - glyphWidth;
            const QRect next = slotRect(origin, face, i + 1);
            if (gap < 15 && next.left() > slot.right() + 1)
                allowed.emplace_back(QPoint(slot.right() + 1, slot.top()),
                                     QPoint(next.left() - 1, slot.bottom()));
        }

        if (face.text[i] == '.' || face.text[i] == ':') {
            // "." is one 3 x 5 block at columns 2-4, rows 23-27; ":" two 3 x 3
            // blocks at columns 2-4, rows 7-9 and 19-21; the rest is black.
            const std::vector<QRect> blocks =
                face.text[i] == '.' ? std::vector<QRect>{QRect(2, 23, 3, 5)}
                                    : std::vector<QRect>{QRect(2, 7, 3, 3), QRect(2, 19, 3, 3)};
            int wrong = 0;
            std::ostringstream where;
            for (int y = 0; y < slot.height(); ++y)
                for (int x = 0; x < slot.width(); ++x) {
                    const QRgb c = shot.pixel(slot.left() + x, slot.top() + y);
                    bool inBlock = false;
                    for (const QRect& b : blocks)
                        inBlock = inBlock || b.contains(x, y);
                    if ((inBlock ? isStrokeBlue(c) : isBlack(c)) || wrong++ >= 8)
                        continue;
                    where << " " << x << "," << y << "=" << describe(c)
                          << (inBlock ? "(block)" : "");
                }
            EXPECT_EQ(wrong, 0) << "pixels of the slot that break its fixed picture "
                                   "(slot coordinates):"
                                << where.str();
        } else {
            int blue = 0;
            for (int y = slot.top(); y <= slot.bottom(); ++y)
                for (int x = slot.left(); x <= slot.right(); ++x)
                    blue += (shot.pixel(x, y) & 0xFFFFFF) == kGlyphBlue;
            EXPECT_GE(blue, 10) << "too little glyph blue #0073DE in the slot's columns";
        }
    }

    // Each slot that cannot have moved on shows exactly the picture of its
    // character; this also catches a digit mapped to its neighbour's glyph.
    for (int i = 0; i < face.stableSlots; ++i) {
        const QImage glyph = glyphPicture(face.text[i]);
        ASSERT_FALSE(glyph.isNull()) << "no glyph picture for '" << face.text[i] << "'";
        EXPECT_TRUE(
            samePixels(shot.copy(QRect(slotRect(origin, face, i).topLeft(), glyph.size())), glyph))
            << face.name << ": slot " << i << " does not show the glyph of '" << face.text[i]
            << "'";
    }

    // Outside the button and the glyph row the window is black: no glyph
    // left of slot 0, in a gap of a pixel or more, or right of the last slot.
    const QRect window(origin, QSize(px(kWindowWidth), px(kWindowHeight)));
    int stray = 0;
    std::ostringstream where;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (isBlack(c))
                continue;
            bool inside = false;
            for (const QRect& r : allowed)
                inside = inside || r.contains(x, y);
            if (!inside && stray++ < 8)
                where << " " << (x - origin.x()) << "," << (y - origin.y()) << "=" << describe(c);
        }
    EXPECT_EQ(stray, 0) << face.name
                        << ": pixels drawn outside the button and the glyph slots "
                           "(window coordinates):"
                        << where.str();
}

LaunchOptions launch(std::optional<SettingsValues> settings, std::optional<QString> fakeTime) {
    LaunchOptions options;
    options.settings = std::move(settings);
    options.fakeTime = std::move(fakeTime);
    return options;
}

SettingsValues placedAt(int xTwips, int yTwips, int mode) {
    return {{QStringLiteral("Function"), {{QStringLiteral("Function"), QString::number(mode)}}},
            {QStringLiteral("Position"),
             {{QStringLiteral("X"), QString::number(xTwips)},
              {QStringLiteral("Y"), QString::number(yTwips)}}}};
}

class ClockFace : public DesktopTest, public ::testing::WithParamInterface<Face> {};

// X = 1500, Y = 750 twips put the window at 100, 50 px.
TEST_P(ClockFace, ShowsTheReadingInTheWorkedSlots) {
    const Face& face = GetParam();
    auto& clock = startClock(launch(placedAt(1500, 750, face.mode), kFakeStart));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";

    const QRect geometry = windowGeometry(*window);
    EXPECT_EQ(geometry, QRect(100, 50, px(kWindowWidth), px(kWindowHeight)));
    const QImage shot = grabWhenPainted(geometry);
    ASSERT_FALSE(shot.isNull());
    expectFace(shot, geometry.topLeft(), face);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClockFace, ::testing::ValuesIn(kFaces),
                         [](const auto& info) { return std::string(info.param.name); });

// The glyph picture of the digit that `frame` shows at `at`, or -1.
int digitShown(const QImage& frame, QPoint at) {
    for (int d = 0; d <= 9; ++d) {
        const QImage glyph = glyphPicture(char('0' + d));
        if (samePixels(frame.copy(QRect(at, glyph.size())), glyph))
            return d;
    }
    return -1;
}

// On the real wall clock, the seconds of the time reading are watched from
// outside for five seconds: every new reading must appear within the second
// it names, and soon after its start. The bound is loose (a busy test
// machine); the benchmarks measure the lag to the millisecond. A reading
// redrawn on a free-running timer stands up to most of a second behind.
TEST_F(DesktopTest, EachSecondOfTheTimeShowsWithinTheSecondItNames) {
    auto& clock = startClock(launch(placedAt(1500, 750, 1), std::nullopt));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const QRect geometry = windowGeometry(*window);
    ASSERT_FALSE(grabWhenPainted(geometry).isNull());

    const Face& face = kFaces[0];
    const QRect tens = slotRect(geometry.topLeft(), face, 6);
    const QRect units = slotRect(geometry.topLeft(), face, 7);
    const QRect seconds = tens.united(units);
    QTemporaryDir frames;
    ASSERT_TRUE(runCommand(QStringLiteral(VEKTA_X11_PROBE),
                           {QStringLiteral("frames"), frames.path(), QString::number(seconds.x()),
                            QString::number(seconds.y()), QString::number(seconds.width()),
                            QString::number(seconds.height()), QStringLiteral("5")},
                           15s)
                    .ok())
        << "the probe could not watch the screen";

    QStringList names = QDir(frames.path()).entryList({QStringLiteral("*.ppm")}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    ASSERT_GE(names.size(), 5) << "fewer than four new readings in five seconds";
    constexpr qint64 kLooseBoundMs = 400;
    int previous = -1;
    // The first picture is the one already up when the watch began.
    for (int i = 0; i < names.size(); ++i) {
        const qint64 atMs = names[i].chopped(4).toLongLong();
        const QImage frame(frames.filePath(names[i]));
        const int shown = digitShown(frame, tens.topLeft() - seconds.topLeft()) * 10 +
                          digitShown(frame, units.topLeft() - seconds.topLeft());
        ASSERT_GE(shown, 0) << "no digits at " << atMs;
        if (i > 0) {
            // The zone moves whole minutes, so the seconds are those of UTC.
            EXPECT_EQ(shown, atMs / 1000 % 60)
                << "the reading at " << atMs << " ms names another second";
            EXPECT_LT(atMs % 1000, kLooseBoundMs) << "second " << shown << " came late";
            EXPECT_EQ(shown, (previous + 1) % 60) << "a second skipped or shown twice";
        }
        previous = shown;
    }
}

// The window's place survives a run: it opens where X/Y say, start-up keeps
// that place as the backup, and SIGTERM stores it again.
TEST_F(DesktopTest, WindowOpensAtTheStoredPlaceAndStoresItAtShutdown) {
    auto& clock = startClock(launch(placedAt(4500, 3000, 2), std::nullopt));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    EXPECT_EQ(windowGeometry(*window).topLeft(), QPoint(300, 200));

    ASSERT_TRUE(clock.terminate()) << "the program did not end within 5 s of SIGTERM";
    auto position = clock.settings()[QStringLiteral("Position")];
    EXPECT_EQ(position[QStringLiteral("X")], QStringLiteral("4500"));
    EXPECT_EQ(position[QStringLiteral("Y")], QStringLiteral("3000"));
    EXPECT_EQ(position[QStringLiteral("XBackup")], QStringLiteral("4500"));
    EXPECT_EQ(position[QStringLiteral("YBackup")], QStringLiteral("3000"));
}

// With no settings file the clock shows the time at 0, 0; start-up writes
// only the backup position and shutdown only adds X and Y.
TEST_F(DesktopTest, FirstStartShowsTheTimeAtTheOriginAndStoresOnlyThePosition) {
    auto& clock = startClock(launch(std::nullopt, kFakeStart));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    const QRect geometry = windowGeometry(*window);
    EXPECT_EQ(geometry.topLeft(), QPoint(0, 0));
    const QImage shot = grabWhenPainted(geometry);
    ASSERT_FALSE(shot.isNull());
    expectFace(shot, geometry.topLeft(), kFaces[0]);

    const SettingsValues afterStart{{QStringLiteral("Position"),
                                     {{QStringLiteral("XBackup"), QStringLiteral("0")},
                                      {QStringLiteral("YBackup"), QStringLiteral("0")}}}};
    SettingsValues stored = clock.settings();
    QElapsedTimer waited;
    waited.start();
    while (stored != afterStart && waited.elapsed() < 5000) {
        QThread::msleep(100);
        stored = clock.settings();
    }
    EXPECT_EQ(stored, afterStart) << "after start-up the settings file holds something else";

    ASSERT_TRUE(clock.terminate()) << "the program did not end within 5 s of SIGTERM";
    const SettingsValues afterShutdown{{QStringLiteral("Position"),
                                        {{QStringLiteral("X"), QStringLiteral("0")},
                                         {QStringLiteral("Y"), QStringLiteral("0")},
                                         {QStringLiteral("XBackup"), QStringLiteral("0")},
                                         {QStringLiteral("YBackup"), QStringLiteral("0")}}}};
    EXPECT_EQ(clock.settings(), afterShutdown);
}

// The row is drawn before the window is shown: from the first painted frame
// on, the window reads 01129.1521, never the design row 00000.0000. In the
// real row slot 0 is "0" and slot 1 is "1", so the two must differ; and the
// places the design row would take left of slot 0 must stay black. Every
// frame grabbed in the first second after mapping is checked.
TEST_F(DesktopTest, FirstFramesShowTheRealReading) {
    const Face& stardate = kFaces[2];
    auto& clock = startClock(launch(placedAt(1500, 750, 3), kFakeStart));
    const auto window = clock.waitForWindow();
    ASSERT_TRUE(window) << "no window titled Form2 appeared";
    QElapsedTimer sinceMapped;
    sinceMapped.start();

    const QRect area(100, 50, px(kWindowWidth), px(kWindowHeight));
    int frames = 0;
    while (sinceMapped.elapsed() < 1000) {
        const QImage shot = grab();
        if (shot.isNull() || !areaLacks(shot, area, kRootWhite))
            continue; // not painted yet
        ++frames;
        SCOPED_TRACE(::testing::Message() << "frame " << frames << " at " << sinceMapped.elapsed()
                                          << " ms after mapping");
        EXPECT_FALSE(samePixels(shot.copy(slotRect(area.topLeft(), stardate, 0)),
                                shot.copy(slotRect(area.topLeft(), stardate, 1))))
            << "slots 0 and 1 show the same glyph";
        expectFace(shot, area.topLeft(), stardate);
        if (HasFailure())
            break;
    }
    EXPECT_GT(frames, 0) << "the window did not paint itself within a second of mapping";
}

} // namespace
} // namespace vekta::desktop
