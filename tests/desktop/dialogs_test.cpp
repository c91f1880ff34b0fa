// The options dialog and the about box on a real desktop: opened from the
// tray menu, filled in with the keyboard, confirmed, cancelled, refused,
// dragged by their title text, and the options dialog's answer to a settings
// store that cannot be written.

#include "clock_menu.h"
#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <cmath>
#include <set>

namespace vekta::desktop {
namespace {

const QString kOptionsTitle = QStringLiteral("^Optionen$");
const QString kAboutTitle = QString::fromUtf8("^Über VEKTA-Dezez\\.\\.\\.$");
const QString kMessageTitle = QStringLiteral("^VEKTA-Dezez$");

// The title caption of both dialogs, in window pixels; its text
// "Optionen" or "Info" is centred in it.
const QRect kTitle(43, 8, 225, 30);
const QPoint kOnTitleText(155, 22);
constexpr QRgb kTitleBlue = 0x0070DF;
constexpr QRgb kTeal = 0x00C0C0;

// X = 9000, Y = 7500 twips put the clock at 600, 500 px, so that the dialogs
// centred over it have room to be dragged around.
LaunchOptions clockInTheMiddle() {
    LaunchOptions options;
    options.settings = SettingsValues{{QStringLiteral("Position"),
                                       {{QStringLiteral("X"), QStringLiteral("9000")},
                                        {QStringLiteral("Y"), QStringLiteral("7500")}}}};
    return options;
}

bool typeKeys(const QStringList& keys) {
    return xdotool(QStringList{QStringLiteral("key")} + keys).ok();
}

// The four options as stored, missing keys as empty texts.
std::map<QString, QString> storedOptions(ClockProcess& clock) {
    auto section = clock.settings()[QStringLiteral("Optionen")];
    std::map<QString, QString> options;
    for (const char* key : {"Alarm", "Alarmzeit", "SSaver", "SSaverTime"})
        options[QLatin1String(key)] = section[QLatin1String(key)];
    return options;
}

bool isGone(ClockProcess& clock, const QString& title) {
    return waitUntil([&] { return findWindows(clock.pid(), title).empty(); }, 3s);
}

class Dialogs : public DesktopTest {
  protected:
    // Starts the clock in the middle of the screen.
    std::optional<WindowId> startTheClock() {
        auto& clock = startClock(clockInTheMiddle());
        return clock.waitForWindow();
    }

    // Chooses an item of the tray menu and waits for the window it opens, and
    // until that window has the keyboard focus.
    std::optional<WindowId> openFromTray(const QStringList& item, const QString& title) {
        if (!menu::openFromTray(clock().pid())) {
            ADD_FAILURE() << "a right click on the tray icon opened no menu";
            return std::nullopt;
        }
        if (!menu::choose(clock().pid(), item)) {
            ADD_FAILURE() << "the menu did not close";
            return std::nullopt;
        }
        const auto window = findWindow(clock().pid(), title, 5s);
        if (!window) {
            ADD_FAILURE() << "no window titled " << title.toStdString() << " appeared";
            return std::nullopt;
        }
        if (!waitUntil([&] { return focusedWindow() == *window; }, 3s)) {
            ADD_FAILURE() << title.toStdString() << " did not get the keyboard focus";
            return std::nullopt;
        }
        return window;
    }

    // Opens the about box from the tray menu and waits for it. The clock
    // handles its events in order, so by then it has finished everything
    // that came before, such as closing a dialog after its message box.
    void letTheClockCatchUp() { ASSERT_TRUE(openFromTray(menu::kAbout, kAboutTitle)); }

    std::optional<WindowId> openOptions() { return openFromTray(menu::kOptions, kOptionsTitle); }

    // A screenshot once the dialog at `geometry` shows its blue title bar.
    QImage grabWhenShown(const QRect& geometry) {
        const QRect title = kTitle.translated(geometry.topLeft());
        const auto shown = [&](const QImage& shot) {
            return countPixels(shot, title, {kTitleBlue}) > title.width() * title.height() / 2;
        };
        const QImage shot = grabWhen(shown, 5s);
        EXPECT_TRUE(shown(shot)) << "the dialog shows no blue title bar";
        return shot;
    }

    // Drags the window by its title text and expects it to move by the
    // pointer's travel.
    void expectDragByTitleText(WindowId window, QPoint travel) {
        const QPoint start = windowGeometry(window).topLeft();
        const QPoint from = start + kOnTitleText;
        ASSERT_TRUE(dragPointer(from, from + travel).ok());
        const QPoint expected = start + travel;
        EXPECT_TRUE(waitUntil([&] { return windowGeometry(window).topLeft() == expected; }, 3s))
            << "the window stands at " << ::testing::PrintToString(windowGeometry(window).topLeft())
            << ", not at " << ::testing::PrintToString(expected);
    }
};

// alarmCheck has the focus when the dialog opens: space ticks it, Tab goes to the
// hour box and selects its text, so that typing replaces it.
TEST_F(Dialogs, OkStoresTheTypedAlarmAndStandby) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    const QRect geometry = windowGeometry(*dialog);
    EXPECT_EQ(geometry.size(), QSize(312, 214));
    keepScreenshot(grabWhenShown(geometry), QStringLiteral("options"), geometry);

    // alarmCheck, hour, minute, standbyCheck, idleMinutes to its end (10), then Enter.
    ASSERT_TRUE(
        typeKeys({"space", "Tab", "0", "7", "Tab", "4", "5", "Tab", "space", "Tab", "End"}));
    keepScreenshot(grab(), QStringLiteral("options-filled"), geometry);
    ASSERT_TRUE(typeKeys({"Return"}));
    EXPECT_TRUE(isGone(clock(), kOptionsTitle)) << "OK did not close the dialog";
    const std::map<QString, QString> expected{
        {QStringLiteral("Alarm"), QStringLiteral("1")},
        {QStringLiteral("Alarmzeit"), QStringLiteral("07:45:00")},
        {QStringLiteral("SSaver"), QStringLiteral("1")},
        {QStringLiteral("SSaverTime"), QStringLiteral("10")}};
    EXPECT_EQ(storedOptions(clock()), expected);
}

// The message is modal to the dialog alone: the tray icon still opens its
// menu on a right click and the standby screen on a double click.
TEST_F(Dialogs, TheTrayIconAnswersWhileTheMessageIsUp) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(typeKeys({"space", "Tab", "0", "7", "Tab", "6", "0", "Return"}));
    ASSERT_TRUE(findWindow(clock().pid(), kMessageTitle, 5s))
        << "no message box titled VEKTA-Dezez appeared";

    ASSERT_TRUE(menu::openFromTray(clock().pid()))
        << "a right click on the tray icon opened no menu";
    ASSERT_TRUE(xdotool({"key", "Escape"}).ok());
    ASSERT_TRUE(waitUntil([&] { return popupWindows(clock().pid()).empty(); }, 3s));
    // A double click right after a menu closed unused belongs to the menu's
    // busy spell and is dropped; this one comes well after it.
    QThread::msleep(1000);

    const auto icon = findTrayIcon(programWmClass(), 10s);
    ASSERT_TRUE(icon) << "no icon in the tray";
    const QPoint at = icon->geometry.center();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                         "--repeat", "2", "--delay", "80", "1"})
                    .ok());
    EXPECT_TRUE(waitUntil(
        [&] { return !findWindows(clock().pid(), QStringLiteral("^Form5$")).empty(); }, 5s))
        << "a double click on the icon opened no standby screen";
}

// The minute is checked first: 60 brings the message, and nothing is written
// while it is up or after it; the dialog stays open.
TEST_F(Dialogs, MinuteOfSixtyBringsTheMessageAndWritesNothing) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    const SettingsValues before = clock().settings();

    ASSERT_TRUE(typeKeys({"space", "Tab", "0", "7", "Tab", "6", "0", "Return"}));
    const auto message = findWindow(clock().pid(), kMessageTitle, 5s);
    ASSERT_TRUE(message) << "no message box titled VEKTA-Dezez appeared";
    keepScreenshot(grab(), QStringLiteral("options-wrong-time"),
                   windowGeometry(*message).united(windowGeometry(*dialog)));
    EXPECT_EQ(clock().settings(), before);

    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == *message; }, 3s))
        << "the message box did not get the keyboard focus";
    ASSERT_TRUE(typeKeys({"Return"}));
    EXPECT_TRUE(isGone(clock(), kMessageTitle)) << "Enter did not close the message box";
    letTheClockCatchUp();
    EXPECT_EQ(findWindows(clock().pid(), kOptionsTitle).size(), 1u)
        << "the dialog did not stay open";
    EXPECT_EQ(clock().settings(), before);
}

TEST_F(Dialogs, EscapeWritesNothing) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    const SettingsValues before = clock().settings();

    ASSERT_TRUE(typeKeys({"space", "Tab", "0", "7", "Tab", "4", "5", "Escape"}));
    EXPECT_TRUE(isGone(clock(), kOptionsTitle)) << "Esc did not close the dialog";
    EXPECT_EQ(clock().settings(), before);
}

// The second request only raises the open dialog.
TEST_F(Dialogs, AskingTwiceShowsOneDialog) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(openOptions());
    letTheClockCatchUp();
    EXPECT_EQ(findWindows(clock().pid(), kOptionsTitle).size(), 1u);
}

TEST_F(Dialogs, OptionsDialogFollowsItsTitleText) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    expectDragByTitleText(*dialog, {120, -80});
}

// The about box's text cannot be read back here: its screenshot is kept as
// desktop-shots/about.png (see docs/screenshots/) for a person to compare
// with the layout. Checked are its title and size, the blue title bar, teal text on the version
// line's place, and the drag by the title text.
TEST_F(Dialogs, AboutBoxShowsTheVersionAndFollowsItsTitleText) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    const auto about = openFromTray(menu::kAbout, kAboutTitle);
    ASSERT_TRUE(about);
    const QRect geometry = windowGeometry(*about);
    EXPECT_EQ(geometry.size(), QSize(312, 290));
    const QImage shot = grabWhenShown(geometry);
    keepScreenshot(shot, QStringLiteral("about"), geometry);

    // `lblVersion` at 720, 1320 twips, 3885 x 225.
    const QRect version = QRect(48, 88, 259, 15).translated(geometry.topLeft());
    EXPECT_GT(countPixels(shot, version, {kTeal}), 20) << "no teal text where the version stands";

    expectDragByTitleText(*about, {-110, 70});
}

// Tests run as root, where file permissions stop no write: a folder put in
// the settings file's place after the clock has started (it keeps its values
// in memory) makes every write fail.
TEST_F(Dialogs, UnwritableStoreBringsTheSaveFailureMessage) {
    ASSERT_TRUE(startTheClock()) << "no window titled Form2 appeared";
    const QString path = clock().settingsPath();
    // Start-up ends by storing the backup position; the folder comes after.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !clock()
                        .settings()[QStringLiteral("Position")][QStringLiteral("YBackup")]
                        .isEmpty();
        },
        3s))
        << "the clock did not store its backup position at start";
    ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path));

    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(typeKeys({"space", "Tab", "0", "7", "Tab", "4", "5", "Return"}));
    const auto message = findWindow(clock().pid(), kMessageTitle, 5s);
    ASSERT_TRUE(message) << "no message box titled VEKTA-Dezez appeared";
    keepScreenshot(grab(), QStringLiteral("options-save-failed"),
                   windowGeometry(*message).united(windowGeometry(*dialog)));
    EXPECT_EQ(findWindows(clock().pid(), kOptionsTitle).size(), 1u);

    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == *message; }, 3s))
        << "the message box did not get the keyboard focus";
    ASSERT_TRUE(typeKeys({"Return"}));
    EXPECT_TRUE(isGone(clock(), kMessageTitle)) << "Enter did not close the message box";
    letTheClockCatchUp();
    EXPECT_EQ(findWindows(clock().pid(), kOptionsTitle).size(), 1u)
        << "the dialog closed as if the options were saved";
}

// ---- Never under the clock ---------------------------------------------------

// Whether `dialog` stays above `clock` in the window manager's stacking for a
// second.
bool staysAbove(WindowId dialog, WindowId clock) {
    return stackedAbove(dialog, clock) &&
           !waitUntil([&] { return !stackedAbove(dialog, clock); }, 1s);
}

// With the clock always on top, the dialogs open above it and stay there
// when the clock is pressed.
TEST_F(Dialogs, NeverUnderTheClockThatIsAlwaysOnTop) {
    LaunchOptions options = clockInTheMiddle();
    (*options.settings)[QStringLiteral("Optionen")][QStringLiteral("OnTop")] = QStringLiteral("1");
    auto& clockProcess = startClock(options);
    const auto clockWindow = clockProcess.waitForWindow();
    ASSERT_TRUE(clockWindow) << "no window titled Form2 appeared";
    ASSERT_TRUE(waitUntil(
        [&] {
            return windowProperty(*clockWindow, QStringLiteral("_NET_WM_STATE"))
                .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
        },
        3s))
        << "the clock is not on top";

    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(staysAbove(*dialog, *clockWindow)) << "the options dialog is under the clock";
    const auto about = openFromTray(menu::kAbout, kAboutTitle);
    ASSERT_TRUE(about);
    EXPECT_TRUE(staysAbove(*about, *clockWindow)) << "the about box is under the clock";

    const QPoint onPanel = windowGeometry(*clockWindow).topLeft() + QPoint(50, 18);
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QString::number(onPanel.x()),
                 QString::number(onPanel.y()), QStringLiteral("click"), QStringLiteral("1")})
            .ok());
    EXPECT_TRUE(staysAbove(*dialog, *clockWindow))
        << "a click on the clock put it above the dialog";
    EXPECT_TRUE(staysAbove(*about, *clockWindow))
        << "a click on the clock put it above the about box";
}

// The standby screen is a window of the clock: it raises the clock with it.
// Once it has closed, the open dialog is above the clock again.
TEST_F(Dialogs, NeverUnderTheClockAfterTheStandbyScreenClosed) {
    const auto clockWindow = startTheClock();
    ASSERT_TRUE(clockWindow) << "no window titled Form2 appeared";
    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(stackedAbove(*dialog, *clockWindow)) << "the dialog opened under the clock";

    ASSERT_TRUE(doubleClickTrayIcon()) << "no tray icon in trayer's panel";
    ASSERT_TRUE(findWindow(clock().pid(), QStringLiteral("^Form5$"), 5s)) << "no standby screen";
    ASSERT_TRUE(xdotool({"key", "shift"}).ok());
    ASSERT_TRUE(isGone(clock(), QStringLiteral("^Form5$")))
        << "Shift did not close the standby screen";
    EXPECT_TRUE(staysAbove(*dialog, *clockWindow)) << "the clock stands above the dialog";
}

// A second start brings the running clock forward, but not over the open
// options dialog, which keeps the keyboard: Escape still closes it.
TEST_F(Dialogs, ASecondStartLeavesTheOpenDialogAboveAndFocused) {
    const auto clockWindow = startTheClock();
    ASSERT_TRUE(clockWindow) << "no window titled Form2 appeared";
    const auto dialog = openOptions();
    ASSERT_TRUE(dialog);

    LaunchOptions again;
    again.environment << QStringLiteral("XDG_CONFIG_HOME=") + clock().configHome();
    ClockProcess second(again);
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.waitForExit(5s)) << "the second start did not end";
    EXPECT_TRUE(staysAbove(*dialog, *clockWindow)) << "the clock came over the dialog";
    EXPECT_EQ(focusedWindow(), *dialog) << "the dialog lost the keyboard focus";
    ASSERT_TRUE(typeKeys({QStringLiteral("Escape")}));
    EXPECT_TRUE(isGone(clock(), kOptionsTitle)) << "Escape did not close the dialog";
}

// ---- On a scaled screen ---------------------------------------------------

// Qt programs started while this lives scale their windows by dpi / 96 (the
// X resource Xft.dpi); the resources of the X server are put back afterwards.
class ScreenScale {
  public:
    explicit ScreenScale(int dpi) {
        const auto query = runCommand(QStringLiteral("xrdb"), {QStringLiteral("-query")});
        saved_ = query.out;
        ok_ = query.ok() &&
              runShell(QStringLiteral("echo 'Xft.dpi: %1' | xrdb -nocpp -merge").arg(dpi)).ok();
    }
    ~ScreenScale() {
        if (saved_.isEmpty()) {
            runCommand(QStringLiteral("xrdb"), {QStringLiteral("-remove")});
            return;
        }
        QTemporaryFile file;
        if (file.open() && file.write(saved_) == saved_.size() && file.flush())
            runCommand(QStringLiteral("xrdb"),
                       {QStringLiteral("-nocpp"), QStringLiteral("-load"), file.fileName()});
    }
    ScreenScale(const ScreenScale&) = delete;
    ScreenScale& operator=(const ScreenScale&) = delete;
    bool ok() const { return ok_; }

  private:
    QByteArray saved_;
    bool ok_ = false;
};

std::set<QRgb> coloursOf(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & RGB_MASK);
    return colours;
}

struct ScaleCase {
    const char* name;
    int dpi;
    double scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaledDialogs : public Dialogs, public ::testing::WithParamInterface<ScaleCase> {
  protected:
    // Window pixels of the 100 % layout on the scaled screen.
    int scaled(int pixels) const { return int(std::floor(pixels * GetParam().scale + 0.5)); }

    // A screenshot once the dialog at `geometry` shows its blue title bar.
    QImage grabWhenShown(const QRect& geometry) {
        const QRect title =
            QRect(geometry.left() + scaled(kTitle.left()), geometry.top() + scaled(kTitle.top()),
                  scaled(kTitle.width()), scaled(kTitle.height()));
        const auto shown = [&](const QImage& shot) {
            return countPixels(shot, title, {kTitleBlue}) > title.width() * title.height() / 2;
        };
        const QImage shot = grabWhen(shown, 5s);
        EXPECT_TRUE(shown(shot)) << "the dialog shows no blue title bar";
        return shot;
    }

    // Both end caps of the title bar show their pictures grown without
    // smoothing: no colour the picture lacks, and at a whole factor each
    // pixel a block of that many pixels.
    void expectCrispEndCaps(const QImage& shot, const QRect& geometry) {
        const std::pair<int, const char*> caps[] = {{8, "button_normal"}, {272, "end_cap_right"}};
        for (const auto& [left, name] : caps) {
            SCOPED_TRACE(name);
            const QImage original = picture(QLatin1String(name));
            ASSERT_FALSE(original.isNull());
            const QImage drawn = shot.copy(geometry.left() + scaled(left),
                                           geometry.top() + scaled(8), scaled(30), scaled(30));
            const std::set<QRgb> allowed = coloursOf(original);
            std::set<QRgb> foreign;
            for (QRgb c : coloursOf(drawn))
                if (!allowed.count(c))
                    foreign.insert(c);
            EXPECT_TRUE(foreign.empty())
                << foreign.size() << " colours the picture does not have, "
                << coloursOf(drawn).size() << " in all against " << allowed.size();
            if (GetParam().scale == std::floor(GetParam().scale)) {
                const int size = scaled(30);
                EXPECT_TRUE(samePixels(drawn, original.scaled(size, size, Qt::IgnoreAspectRatio,
                                                              Qt::FastTransformation)))
                    << "the end cap is not its picture grown in whole blocks";
            }
        }
    }
};

// Under Xft.dpi the dialogs are drawn at 2x and 1.5x. The end caps of both
// and the about box's rule must look like the pictures grown, not smoothed,
// and the rule white above grey as at 100 %.
TEST_P(ScaledDialogs, EndCapsStayCrispAndTheRuleWhiteAboveGrey) {
    ScreenScale scale(GetParam().dpi);
    ASSERT_TRUE(scale.ok()) << "xrdb failed";
    ASSERT_TRUE(startClock().waitForWindow()) << "no window titled Form2 appeared";

    const auto options = openOptions();
    ASSERT_TRUE(options);
    QRect geometry = windowGeometry(*options);
    EXPECT_EQ(geometry.size(), QSize(scaled(312), scaled(214)));
    QImage shot = grabWhenShown(geometry);
    keepScreenshot(shot, QStringLiteral("options-%1").arg(GetParam().name), geometry);
    expectCrispEndCaps(shot, geometry);
    ASSERT_TRUE(typeKeys({"Escape"}));
    ASSERT_TRUE(isGone(clock(), kOptionsTitle)) << "Esc did not close the dialog";

    const auto about = openFromTray(menu::kAbout, kAboutTitle);
    ASSERT_TRUE(about);
    geometry = windowGeometry(*about);
    EXPECT_EQ(geometry.size(), QSize(scaled(312), scaled(290)));
    shot = grabWhenShown(geometry);
    keepScreenshot(shot, QStringLiteral("about-%1").arg(GetParam().name), geometry);
    expectCrispEndCaps(shot, geometry);

    // The rule 200 px from the top at 100 %: from the top, white rows, then
    // grey ones, and nothing else; at 2x two of each.
    QString rows;
    const int x = geometry.left() + scaled(150);
    for (int y = geometry.top() + scaled(190); y < geometry.top() + scaled(210); ++y) {
        const QRgb c = shot.pixel(x, y) & RGB_MASK;
        if (c != 0)
            rows += c == 0xFFFFFF   ? QLatin1Char('W')
                    : c == 0x808080 ? QLatin1Char('G')
                                    : QLatin1Char('?');
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^W+G+$")).match(rows).hasMatch())
        << "rows of the rule from the top: " << rows.toStdString();
    if (GetParam().scale == 2) {
        EXPECT_EQ(rows, QStringLiteral("WWGG"));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDialogs,
                         ::testing::Values(ScaleCase{"Double", 192, 2.0},
                                           ScaleCase{"OneAndAHalf", 144, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vekta::desktop
