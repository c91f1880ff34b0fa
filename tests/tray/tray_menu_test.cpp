#include "tray/tray_menu.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vekta {
namespace {

// The menu item as drawn, with its mark on or off.
QImage itemPicture(QMenu& menu, QAction* item, bool on) {
    item->setChecked(on);
    menu.resize(menu.sizeHint());
    return menu.grab().toImage().copy(menu.actionGeometry(item));
}

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect differingArea(const QImage& a, const QImage& b) {
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

std::set<QRgb> coloursIn(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// The four items with a mark: on they show a check mark; off, the place of
// the mark and a few pixels around it show only the menu's background, no
// empty box. The mark sits left of the text, which stays in place.
TEST(TrayMenu, ItemsShowACheckMarkWhenOnAndNothingWhenOff) {
    TrayMenu tray;
    QMenu* readingMenu = tray.menu().findChild<QMenu*>(QStringLiteral("mnuDisp"));
    ASSERT_NE(readingMenu, nullptr);
    const auto readingItems = readingMenu->findChildren<QAction*>(QStringLiteral("mnuTime"));
    ASSERT_EQ(readingItems.size(), 3);
    std::vector<std::pair<QMenu*, QAction*>> items;
    for (QAction* item : readingItems)
        items.emplace_back(readingMenu, item);
    items.emplace_back(&tray.menu(), tray.menu().findChild<QAction*>(QStringLiteral("mnuOnTop")));
    for (const auto& [menu, item] : items) {
        SCOPED_TRACE(item->text().toStdString());
        const QImage on = itemPicture(*menu, item, true);
        const QImage off = itemPicture(*menu, item, false);
        const QRect mark = differingArea(on, off);
        ASSERT_FALSE(mark.isEmpty()) << "no check mark when on";
        EXPECT_LT(mark.right(), on.width() / 4) << "the text moved with the mark";
        const QRect around = mark.adjusted(-3, -3, 3, 3).intersected(off.rect());
        EXPECT_EQ(coloursIn(off, around).size(), 1u)
            << "something is drawn in the mark's place when off";
    }
}

// Each item sends its command and nothing else; "Immer im Vordergrund"
// keeps its mark as it was until the command sets it.
TEST(TrayMenu, EachItemSendsItsCommand) {
    TrayMenu tray;
    QSignalSpy about(&tray, &TrayMenu::aboutChosen), reading(&tray, &TrayMenu::readingChosen),
        standby(&tray, &TrayMenu::standbyChosen), onTop(&tray, &TrayMenu::onTopChosen),
        options(&tray, &TrayMenu::optionsChosen), quit(&tray, &TrayMenu::quitChosen);
    QSignalSpy* const spies[] = {&about, &reading, &standby, &onTop, &options, &quit};
    const struct {
        const char* item;
        QSignalSpy* sent;
    } cases[] = {{"mnuInfo", &about},  {"mnuTime", &reading},    {"mnuStandby", &standby},
                 {"mnuOnTop", &onTop}, {"mnuOptions", &options}, {"mnuEnde", &quit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = tray.menu().findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        for (QSignalSpy* spy : spies)
            EXPECT_EQ(spy->count(), spy == c.sent ? 1 : 0);
        c.sent->clear();
    }
    for (QAction* item : tray.menu().findChildren<QAction*>(QStringLiteral("mnuTime"))) {
        item->trigger();
        EXPECT_EQ(reading.takeLast().at(0).toInt(), item->data().toInt());
    }
    EXPECT_FALSE(tray.menu().findChild<QAction*>(QStringLiteral("mnuOnTop"))->isChecked());
}

} // namespace
} // namespace vekta
