#include "tray/check_mark_style.h"

#include <QStyleOptionMenuItem>

namespace vekta {

void CheckMarkStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item && item->checkType != QStyleOptionMenuItem::NotCheckable &&
        !item->checked) {
        // Drawn as an item that cannot be checked; menuHasCheckableItems
        // still keeps the column free, so the text stays aligned.
        QStyleOptionMenuItem unchecked = *item;
        unchecked.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &unchecked, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace vekta
