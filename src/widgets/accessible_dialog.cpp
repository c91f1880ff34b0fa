#include "widgets/accessible_dialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace vekta {
namespace {

// Marks the windows that are dialogs to assistive technology.
const char* const kDialogRole = "vektaAccessibleDialog";

// Qt asks the newest factory first, for each class of the object from the
// most derived one up, so a marked window is answered here before Qt's own
// factory would make it a plain client area.
QAccessibleInterface* dialogFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(kDialogRole).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

} // namespace

void makeAccessibleDialog(QWidget* dialog, const QString& name) {
    static const bool installed = [] {
        QAccessible::installFactory(dialogFactory);
        return true;
    }();
    (void)installed;
    dialog->setProperty(kDialogRole, true);
    dialog->setAccessibleName(name);
}

FocusRing::FocusRing(QWidget* dialog) : QFocusFrame(dialog) {
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this, dialog](QWidget*, QWidget* now) {
                         const bool inside = now && now != dialog && dialog->isAncestorOf(now);
                         setWidget(inside ? now : nullptr);
                     });
}

void FocusRing::paintEvent(QPaintEvent*) {
    // The frame's margins around the control are its whole area: the ring
    // fills them, whatever their width.
    QPainter painter(this);
    const QWidget* target = widget();
    if (!target)
        return;
    const QRect control(target->mapTo(parentWidget(), QPoint(0, 0)) - pos(), target->size());
    QRegion ring(rect());
    ring -= control;
    for (const QRect& r : ring)
        painter.fillRect(r, kColour);
}

} // namespace vekta
