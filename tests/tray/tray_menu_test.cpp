#include "tray/tray_menu.h"

#include <QAction>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

#include <set>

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
    const std::pair<QMenu*, QAction*> items[] = {{tray.readingMenu, tray.readingItems[1]},
                                                 {tray.readingMenu, tray.readingItems[2]},
                                                 {tray.readingMenu, tray.readingItems[3]},
                                                 {tray.menu, tray.onTopItem}};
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

} // namespace
} // namespace vekta
