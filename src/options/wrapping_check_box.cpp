/*
 * A check box that paints its caption word-wrapped beside the indicator and shrinks the font until
 * the widest word fits. A click anywhere on it toggles it between unchecked and checked only.
 * captionRect gives the text area that both captionFont and paintEvent use. setCaption keeps the
 * access key when the new caption has no '&' of its own.
 */
#include "options/wrapping_check_box.h"

#include <QFontMetrics>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace vekta {
namespace {

// The caption starts close to the box, as the design's narrow check boxes
// expect; the style's wider spacing would push words out of them.
constexpr int kLargestSpacing = 4;

} // namespace

void WrappingCheckBox::setCaption(const QString& caption) {
    // setText sets the shortcut from the new caption's mnemonic, so the old key is saved first; a
    // caption such as standbyCaption's, which has no '&', then keeps it.
    const QKeySequence accessKey = shortcut();
    setText(caption);
    if (QKeySequence::mnemonic(caption).isEmpty())
        setShortcut(accessKey);
}

QRect WrappingCheckBox::captionRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const int spacing = std::min(
        kLargestSpacing, style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this));
    // The text area starts one pixel right of the indicator plus the spacing, and runs to the
    // widget's right edge at full height.
    return QRect(box.right() + 1 + spacing, 0, width() - box.right() - 1 - spacing, height());
}

QFont WrappingCheckBox::captionFont() const {
    QString caption = text();
    caption.remove(QLatin1Char('&'));
    const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto widest = [&words](const QFont& f) {
        const QFontMetrics metrics(f);
        int w = 0;
        for (const QString& word : words)
            w = std::max(w, metrics.horizontalAdvance(word));
        return w;
    };
    QFont f = font();
    const int width = captionRect().width();
    // The font shrinks in 0.25-point steps to no less than three quarters of its size: 8 pt stops
    // at 6 pt even if a word still overflows.
    const qreal smallest = f.pointSizeF() * 0.75;
    while (widest(f) > width && f.pointSizeF() - 0.25 >= smallest)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    return f;
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Centred vertically, because the wrapped caption can be several lines tall.
    box.moveTop((height() - box.height()) / 2);
    indicator.rect = box;
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const QRect textArea = captionRect();
    painter.setFont(captionFont());
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // The underline under the access key is drawn only when the style asks for it.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.drawItemText(textArea, flags, option.palette, isEnabled(), text(),
                         QPalette::WindowText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame follows the drawn text, widened by one pixel on each side and clipped to
        // the widget.
        focus.rect = painter.fontMetrics()
                         .boundingRect(textArea, flags, text())
                         .adjusted(-1, 0, 1, 0)
                         .intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void WrappingCheckBox::nextCheckState() {
    // From PartiallyChecked a click also gives Unchecked, so the user never reaches Dimmed.
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

// Any point in the widget counts as a hit, including the wrapped caption.
bool WrappingCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

} // namespace vekta
