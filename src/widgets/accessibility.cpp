#include "widgets/accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace vekta {
namespace {

// Dynamic properties that mark the widgets answered here.
const char* const kRole = "vektaAccessibleRole";
const char* const kHidden = "vektaAccessibleHidden";
const char* const kHidesChildren = "vektaAccessibleHidesChildren";

// Holds a button's press action, as a child of the button.
class PressAction : public QObject {
  public:
    PressAction(QWidget* button, std::function<void()> press)
        : QObject(button), press_(std::move(press)) {
        setObjectName(QLatin1String(kName));
    }
    static constexpr const char* kName = "vektaPressAction";
    void run() const { press_(); }

  private:
    std::function<void()> press_;
};

// A widget as Qt describes it, with the role asked for, without the
// children left out of the tree, and with the press action where one is set.
class TunedWidget : public QAccessibleWidget {
  public:
    TunedWidget(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = shownChildren();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressAction())
            names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::pressAction()) {
            if (const PressAction* press = pressAction())
                press->run();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    const PressAction* pressAction() const {
        // PressAction has no meta-object of its own: found by name and type.
        for (QObject* child : widget()->children()) {
            if (child->objectName() == QLatin1String(PressAction::kName))
                if (const auto* press = dynamic_cast<const PressAction*>(child))
                    return press;
        }
        return nullptr;
    }
    // The child widgets Qt itself would list, less the hidden ones.
    QList<QWidget*> shownChildren() const {
        QList<QWidget*> shown;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            auto* w = c ? qobject_cast<QWidget*>(c->object()) : nullptr;
            if (w && !w->property(kHidden).toBool())
                shown.append(w);
        }
        return shown;
    }
};

// Qt asks the newest factory first, for each class of the object from the
// most derived one up, so a marked widget is answered here before Qt's own
// factory would describe it by its class.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRole);
    if (!role.isValid() && !object->property(kHidesChildren).toBool())
        return nullptr;
    return new TunedWidget(static_cast<QWidget*>(object),
                           role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::Client);
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

// Qt keeps the interface it made for a widget for the widget's life, and
// makes one as soon as anything happens to the widget while a screen reader
// listens, maybe before the marks were set: such an interface is dropped, so
// that the next question gets one from the factory above.
void forgetInterfaceMadeBefore(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<TunedWidget*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installFactory();
    widget->setProperty(kRole, int(role));
    forgetInterfaceMadeBefore(widget);
}

void makeAccessibleDialog(QWidget* dialog, const QString& name) {
    setAccessibleRole(dialog, QAccessible::Dialog);
    dialog->setAccessibleName(name);
}

void makeAccessibleButton(QWidget* widget, const QString& name, std::function<void()> press) {
    setAccessibleRole(widget, QAccessible::Button);
    widget->setAccessibleName(name);
    new PressAction(widget, std::move(press));
}

void hideFromAccessibleTree(QWidget* widget) {
    installFactory();
    widget->setProperty(kHidden, true);
    if (QWidget* parent = widget->parentWidget()) {
        parent->setProperty(kHidesChildren, true);
        forgetInterfaceMadeBefore(parent);
    }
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
