#include "resources/picture_store.h"

#include <QImageReader>

// The pictures of the clock window and the icon, as the arrays their XPM
// files are: decoded straight from them, where loading them by name would
// first make Qt look through every image format plugin it has, before the
// clock's first frame.
#include "pictures/button_hover.xpm"
#include "pictures/button_normal.xpm"
#include "pictures/button_pressed.xpm"
#include "pictures/end_cap_right.xpm"
#include "pictures/glyph_0.xpm"
#include "pictures/glyph_1.xpm"
#include "pictures/glyph_2.xpm"
#include "pictures/glyph_3.xpm"
#include "pictures/glyph_4.xpm"
#include "pictures/glyph_5.xpm"
#include "pictures/glyph_6.xpm"
#include "pictures/glyph_7.xpm"
#include "pictures/glyph_8.xpm"
#include "pictures/glyph_9.xpm"
#include "pictures/glyph_colon.xpm"
#include "pictures/glyph_dot.xpm"
#include "pictures/icon_16.xpm"
#include "pictures/icon_32_256.xpm"
#include "pictures/icon_large.xpm"

// The other pictures (the standby emblem) are compiled into a static
// library; a reference from code that is surely linked keeps the linker from
// dropping them.
static void initPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace vekta {

PictureStore& PictureStore::instance() {
    static PictureStore images;
    return images;
}

PictureStore::PictureStore() {
    initPictureResources();
    static const char* const* const glyphPictures[13] = {
        nullptr, glyph_0, glyph_1, glyph_2, glyph_3,   glyph_4,    glyph_5,
        glyph_6, glyph_7, glyph_8, glyph_9, glyph_dot, glyph_colon};
    for (int k = 1; k <= 12; ++k)
        glyphs_[k] = QPixmap(glyphPictures[k]);
    buttons_[0] = QPixmap(button_normal);
    buttons_[1] = QPixmap(button_hover);
    buttons_[2] = QPixmap(button_pressed);
    rightCap_ = QPixmap(end_cap_right);
    icon_.addPixmap(QPixmap(icon_16));
    icon_.addPixmap(QPixmap(icon_32_256));
    icon_.addPixmap(QPixmap(icon_large));
}

const QPixmap& PictureStore::glyph(int k) const {
    return glyphs_[k >= 1 && k <= 12 ? k : 1];
}

const QPixmap& PictureStore::modeButton(int k) const {
    return buttons_[k >= 0 && k <= 2 ? k : 0];
}

const QPixmap& PictureStore::rightEndCap() const {
    return rightCap_;
}

const QIcon& PictureStore::programIcon() const {
    return icon_;
}

QPixmap PictureStore::standbyEmblem() const {
    // Told the format and kept from guessing it, the reader uses Qt's own PNG
    // decoder; guessing loads every image-format plugin on the system first.
    QImageReader reader(QStringLiteral(":/pictures/emblem.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace vekta
