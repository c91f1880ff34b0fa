#include "options/wrapping_check_box.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

namespace vekta {
namespace {

int widestWord(const QFont& font, QString caption) {
    caption.remove(QLatin1Char('&'));
    int widest = 0;
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(word));
    return widest;
}

struct CaptionCase {
    const char* caption;
    int width; // px, as the dialog places the box
    bool keepsItsFont;
};

// Where the system's font is wider than the one the design asks for (here a
// DejaVu Sans standing in for a narrow 8.25 pt dialog font), the longest word
// of a caption must still fit its line instead of being cut at the edge; a
// caption whose words fit keeps the font as it is.
TEST(WrappingCheckBox, EveryWordOfTheCaptionFitsItsLine) {
    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPointSizeF(8.25);
    const CaptionCase cases[] = {
        {"&Schwarzer Schirm mit Federations- logo nach", 81, false},
        {"Schwarzer Schirm mit Federations- logo nach 10 Minuten.", 81, false},
        {"Alar&m aktivieren", 73, true},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.caption);
        WrappingCheckBox box(QString::fromUtf8(c.caption));
        box.setFont(wide);
        box.resize(c.width, 71);
        const QFont drawn = box.captionFont();
        EXPECT_LE(widestWord(drawn, box.text()), box.captionRect().width());
        if (c.keepsItsFont) {
            EXPECT_EQ(drawn.pointSizeF(), 8.25);
        } else {
            ASSERT_GT(widestWord(wide, box.text()), box.captionRect().width())
                << "this font fits anyway; the case shows nothing";
            EXPECT_LT(drawn.pointSizeF(), 8.25);
            EXPECT_GE(drawn.pointSizeF(), 8.25 * 0.75) << "made smaller than needed";
        }
        EXPECT_EQ(drawn.family(), wide.family());
    }
}

} // namespace
} // namespace vekta
