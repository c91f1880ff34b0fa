#include <algorithm>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QImage emblem() {
    return QPixmap(QStringLiteral(":/pictures/emblem.png")).toImage();
}

bool isSilverWhite(QColor c) {
    const int lo = std::min({c.red(), c.green(), c.blue()});
    const int hi = std::max({c.red(), c.green(), c.blue()});
    return lo >= 190 && hi - lo <= 30;
}

// The standby screen stretches the emblem into a fixed box, so its pixel size
// is part of the layout: any other size distorts it.
TEST(Emblem, IsA317By252PictureOnBlackWithAVioletBlueCentre) {
    const QImage image = emblem();
    ASSERT_EQ(image.size(), QSize(317, 252));

    for (const QPoint corner : {QPoint(0, 0), QPoint(316, 0), QPoint(0, 251), QPoint(316, 251)}) {
        const QColor c = image.pixelColor(corner);
        EXPECT_EQ(c, QColor(Qt::black)) << corner.x() << "," << corner.y();
    }

    const QColor centre = image.pixelColor(158, 126);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_GT(centre.blue(), centre.red() + 40) << qPrintable(centre.name());
    EXPECT_GT(centre.red(), centre.green()) << qPrintable(centre.name());
}

// Walking out from the centre along the middle row, the first run of several
// grey-white pixels (wider than any star) is the ring. It borders the
// violet-blue disc directly, unlike the laurel leaves further out, which
// stand on black.
TEST(Emblem, DiscIsEdgedByASilverWhiteRingOnTheMiddleRow) {
    const QImage image = emblem();
    ASSERT_FALSE(image.isNull());
    const int y = image.height() / 2;
    const int centreX = image.width() / 2;

    int ringX = -1;
    int run = 0;
    for (int x = centreX; x >= 0 && ringX < 0; --x) {
        run = isSilverWhite(image.pixelColor(x, y)) ? run + 1 : 0;
        if (run == 4)
            ringX = x + 3;
    }
    ASSERT_GE(ringX, 0) << "no silver-white ring left of the centre";
    const QColor disc = image.pixelColor(ringX + 2, y);
    EXPECT_TRUE(disc.blue() >= 90 && disc.blue() > disc.red() && disc.red() > disc.green())
        << "inside the ring: " << qPrintable(disc.name());
    const double distance = double(centreX - ringX) / image.width();
    EXPECT_GT(distance, 0.2);
    EXPECT_LT(distance, 0.35);
}

} // namespace
