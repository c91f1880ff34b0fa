/*
 * Checks the pictures PictureStore hands out against layout sizes and colours: glyph(1) to
 * glyph(10) are digits 0 to 9, 11 and 12 the dot and colon, and modeButton(0) to (2) the button's
 * three states. It also checks the right end cap, the icon files and the program icon's sizes.
 * Pictures are first converted to one opaque format so pixels compare directly with fixed colour
 * values. The helpers gather the colours in an area or look for any non-black pixel in a row.
 */
#include "resources/picture_store.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vekta {
namespace {

// Opaque black as RGB32 pixels report it, alpha included, so a lit pixel is any value other than
// this.
constexpr QRgb kBlack = 0xFF000000;

// RGB32 gives every pixel full alpha, so pixel() values compare equal to qRgb constants and images
// compare with == whatever the source format.
QImage opaqueImage(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounds are inclusive because QRect's right() and bottom() are the last pixel inside:
// QRect(15, 0, 15, 30) covers columns 15 to 29 and rows 0 to 29.
QSet<QRgb> coloursIn(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

bool rowHasInk(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != kBlack)
            return true;
    return false;
}

// Every picture box takes the size of its picture, so these sizes decide the
// spacing of the digit row and the size of the button.
TEST(PicturesTest, EachPictureHasTheSizeItsBoxTakes) {
    const PictureStore& images = PictureStore::instance();
    const struct {
        const char* picture;
        const QPixmap& pixmap;
        QSize size;
    } cases[] = {
        {"digit 0", images.glyph(1), {8, 28}},
        {"digit 1", images.glyph(2), {8, 28}},
        {"digit 2", images.glyph(3), {8, 28}},
        {"digit 3", images.glyph(4), {8, 28}},
        {"digit 4", images.glyph(5), {8, 28}},
        {"digit 5", images.glyph(6), {8, 28}},
        {"digit 6 is one row taller", images.glyph(7), {8, 29}},
        {"digit 7", images.glyph(8), {8, 28}},
        {"digit 8", images.glyph(9), {8, 28}},
        {"digit 9", images.glyph(10), {8, 28}},
        {"dot is one column narrower", images.glyph(11), {7, 28}},
        {"colon is one column narrower", images.glyph(12), {7, 28}},
        {"button at rest", images.modeButton(0), {30, 30}},
        {"button under the pointer", images.modeButton(1), {30, 30}},
        {"button pressed", images.modeButton(2), {30, 30}},
        {"right end cap", images.rightEndCap(), {30, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(c.pixmap.size(), c.size);
    }
}

// Glyphs are blue on black: no red anywhere, blue stronger than green in every
// lit pixel, the main blue present. Digits fill the full height, so the row
// has one baseline; and no two glyphs are the same picture.
TEST(PicturesTest, GlyphsAreDistinctBlueOnBlack) {
    const PictureStore& images = PictureStore::instance();
    std::vector<QImage> glyphs;
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(testing::Message() << "imgNum(" << k << ")");
        const QImage image = opaqueImage(images.glyph(k));
        ASSERT_FALSE(image.isNull());
        const QSet<QRgb> colours = coloursIn(image, image.rect());
        // Every glyph must contain this exact blue, whatever other blues it has.
        EXPECT_TRUE(colours.contains(qRgb(0x00, 0x73, 0xDE)));
        for (QRgb colour : colours) {
            EXPECT_EQ(qRed(colour), 0) << QColor(colour).name().toStdString();
            if (colour != kBlack)
                EXPECT_GT(qBlue(colour), qGreen(colour)) << QColor(colour).name().toStdString();
        }
        // Only the digits, glyphs 1 to 10, must reach the top and bottom rows; the dot and colon
        // do not.
        if (k <= 10) {
            EXPECT_TRUE(rowHasInk(image, 0));
            EXPECT_TRUE(rowHasInk(image, image.height() - 1));
        }
        // glyphs[j] came from glyph(j + 1), which is why the message adds one.
        for (std::size_t j = 0; j < glyphs.size(); ++j)
            EXPECT_FALSE(image == glyphs[j]) << "same picture as imgNum(" << j + 1 << ")";
        glyphs.push_back(image);
    }
}

TEST(PicturesTest, SeparatorsAreBlocksInColumnsTwoToFour) {
    const struct {
        const char* glyph;
        int k;
        QList<QRect> blocks;
    } cases[] = {
        {"dot", 11, {QRect(2, 23, 3, 5)}},
        {"colon", 12, {QRect(2, 7, 3, 3), QRect(2, 19, 3, 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyph);
        const QImage image = opaqueImage(PictureStore::instance().glyph(c.k));
        std::vector<std::string> wrongPixels;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                bool inBlock = false;
                for (const QRect& block : c.blocks)
                    inBlock = inBlock || block.contains(x, y);
                // A pixel is wrong when it is lit outside every block or black inside one;
                // collecting them as x,y text lists all wrong pixels in one failure. The dot's
                // block covers columns 2 to 4, rows 23 to 27.
                if ((image.pixel(x, y) != kBlack) != inBlock)
                    wrongPixels.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        }
        EXPECT_EQ(wrongPixels, std::vector<std::string>{});
    }
}

// The flat right half shows exactly the state's fill; the round left half is
// black outside the curve and otherwise the fill or a darker shade of it.
TEST(PicturesTest, ButtonStatesShowTheirFillInsideTheCurve) {
    const struct {
        const char* state;
        int k;
        QSet<QRgb> fill;
    } cases[] = {
        {"at rest: blue checkerboard", 0, {qRgb(0x00, 0x6B, 0xCE), qRgb(0x00, 0x6B, 0xD6)}},
        {"under the pointer: light blue checkerboard",
         1,
         {qRgb(0x00, 0xAD, 0xFF), qRgb(0x00, 0xA5, 0xF7)}},
        {"pressed: plain red", 2, {qRgb(0xFF, 0x00, 0x00)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QImage image = opaqueImage(PictureStore::instance().modeButton(c.k));
        // This is set equality: the right half must show every fill colour and no other, so each
        // checkerboard needs both of its shades.
        EXPECT_EQ(coloursIn(image, QRect(15, 0, 15, 30)), c.fill);
        for (const QPoint corner : {QPoint(0, 0), QPoint(0, 29), QPoint(2, 2), QPoint(2, 27)})
            EXPECT_EQ(image.pixel(corner), kBlack) << corner.x() << "," << corner.y();
        EXPECT_TRUE(c.fill.contains(image.pixel(3, 15))) << "left end of the middle row";
        // A colour counts as a shade when no channel exceeds that of some fill colour; black
        // passes, since all its channels are zero.
        for (QRgb colour : coloursIn(image, image.rect())) {
            bool shade = false;
            for (QRgb f : c.fill)
                shade = shade || (qRed(colour) <= qRed(f) && qGreen(colour) <= qGreen(f) &&
                                  qBlue(colour) <= qBlue(f));
            EXPECT_TRUE(shade) << QColor(colour).name().toStdString();
        }
    }
}

TEST(PicturesTest, RightEndCapMirrorsTheButtonAtRest) {
    const PictureStore& images = PictureStore::instance();
    const QImage button = opaqueImage(images.modeButton(0));
    // mirrored(true, false) flips left to right only.
    EXPECT_TRUE(opaqueImage(images.rightEndCap()) == button.mirrored(true, false));
    // Were the button symmetric, the end cap check above would also pass for an unflipped copy.
    EXPECT_FALSE(button == button.mirrored(true, false)) << "the button must not be symmetric";
}

// Each icon image is transparent outside the button, opaque on it, and keeps
// within its colour budget.
TEST(PicturesTest, IconImagesAreTransparentAroundTheButton) {
    const struct {
        const char* file;
        int size;
        int maxColours;
    } cases[] = {
        {":/pictures/icon_16.xpm", 16, 16},
        {":/pictures/icon_32.xpm", 32, 16},
        {":/pictures/icon_32_256.xpm", 32, 256},
        {":/pictures/icon_large.xpm", 128, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // ARGB32 keeps the transparency that the next checks look at.
        const QImage image =
            QImage(QString::fromLatin1(c.file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(c.size, c.size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(c.size - 1, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(c.size / 2, c.size / 2)), 255);
        // Only fully opaque colours count against the budget, so part-transparent pixels do not.
        QSet<QRgb> opaque;
        for (QRgb colour : coloursIn(image, image.rect()))
            if (qAlpha(colour) == 255)
                opaque.insert(colour);
        EXPECT_LE(opaque.size(), c.maxColours);
    }
    // The program icon must offer at least the 16 and 32 pixel sizes among those it has.
    const QList<QSize> sizes = PictureStore::instance().programIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

} // namespace
} // namespace vekta
