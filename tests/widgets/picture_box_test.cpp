#include "widgets/picture_box.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace vekta {
namespace {

// On a screen scaled twice, each picture pixel must become a crisp 2 x 2
// block: no smoothing may blend the glyphs' strokes into their background.
TEST(PictureBox, ScaledScreenShowsEachPixelAsACrispBlock) {
    QImage art(2, 1, QImage::Format_RGB32);
    art.setPixel(0, 0, qRgb(0x00, 0x73, 0xDE));
    art.setPixel(1, 0, qRgb(0, 0, 0));
    const QPixmap picture = QPixmap::fromImage(art);
    PictureBox box;
    box.setPicture(&picture);
    EXPECT_EQ(box.size(), QSize(2, 1));

    QImage shown(4, 2, QImage::Format_RGB32);
    shown.setDevicePixelRatio(2);
    shown.fill(Qt::white);
    box.render(&shown);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(shown.pixel(0, y), qRgb(0x00, 0x73, 0xDE)) << y;
        EXPECT_EQ(shown.pixel(1, y), qRgb(0x00, 0x73, 0xDE)) << y;
        EXPECT_EQ(shown.pixel(2, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(shown.pixel(3, y), qRgb(0, 0, 0)) << y;
    }
}

} // namespace
} // namespace vekta
