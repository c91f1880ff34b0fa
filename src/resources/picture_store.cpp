#include "resources/picture_store.h"

// The pictures are compiled into a static library; a reference from code that
// is surely linked keeps the linker from dropping them.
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
    static const char* const glyphFiles[13] = {nullptr,
                                               ":/pictures/glyph_0.xpm",
                                               ":/pictures/glyph_1.xpm",
                                               ":/pictures/glyph_2.xpm",
                                               ":/pictures/glyph_3.xpm",
                                               ":/pictures/glyph_4.xpm",
                                               ":/pictures/glyph_5.xpm",
                                               ":/pictures/glyph_6.xpm",
                                               ":/pictures/glyph_7.xpm",
                                               ":/pictures/glyph_8.xpm",
                                               ":/pictures/glyph_9.xpm",
                                               ":/pictures/glyph_dot.xpm",
                                               ":/pictures/glyph_colon.xpm"};
    for (int k = 1; k <= 12; ++k)
        glyphs_[k] = QPixmap(QString::fromLatin1(glyphFiles[k]));
    buttons_[0] = QPixmap(QStringLiteral(":/pictures/button_normal.xpm"));
    buttons_[1] = QPixmap(QStringLiteral(":/pictures/button_hover.xpm"));
    buttons_[2] = QPixmap(QStringLiteral(":/pictures/button_pressed.xpm"));
    rightCap_ = QPixmap(QStringLiteral(":/pictures/end_cap_right.xpm"));
    icon_.addPixmap(QPixmap(QStringLiteral(":/pictures/icon_16.xpm")));
    icon_.addPixmap(QPixmap(QStringLiteral(":/pictures/icon_32_256.xpm")));
    icon_.addPixmap(QPixmap(QStringLiteral(":/pictures/icon_large.xpm")));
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

} // namespace vekta
