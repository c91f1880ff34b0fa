/*
 * Builds the tray menu under the hidden TrayMenu widget and turns each item's triggered signal
 * into one of its own signals. The reading items emit readingChosen with their mode. Callers keep
 * the check marks in step through markReading and markOnTop. One CheckMarkStyle, owned by the
 * widget, draws both the menu and its reading submenu.
 */
#include "tray/tray_menu.h"

#include "resources/picture_store.h"
#include "tray/check_mark_style.h"

#include <QMenu>

namespace vekta {

TrayMenu::TrayMenu(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(PictureStore::instance().programIcon());

    menu_ = new QMenu(QStringLiteral("TaskMenü"), this);
    menu_->setObjectName(QStringLiteral("MenüTask"));

    const auto command = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };

    QAction* about = command(menu_, "mnuInfo", QStringLiteral("VEKTA-Dezez V1.13"));
    separator(menu_, "Trenn3");
    QMenu* readingMenu = menu_->addMenu(QStringLiteral("Anzeige"));
    readingMenu->setObjectName(QStringLiteral("mnuDisp"));
    // The empty entry at index 0 lines the captions up with modes 1 to 3.
    const QString readings[] = {QString(), QStringLiteral("Uhrzeit"), QStringLiteral("Datum"),
                                QStringLiteral("Sternzeit")};
    for (int i = 1; i <= 3; ++i) {
        readingItems_[i] = command(readingMenu, "mnuTime", readings[i]);
        readingItems_[i]->setCheckable(true);
        readingItems_[i]->setData(i);
        // i is captured by value, so the "Sternzeit" item emits readingChosen(3).
        connect(readingItems_[i], &QAction::triggered, this, [this, i] { emit readingChosen(i); });
    }
    separator(menu_, "trenn4");
    QAction* standby = command(menu_, "mnuStandby", QStringLiteral("Standby-Modus"));
    separator(menu_, "trenn");
    onTopItem_ = command(menu_, "mnuOnTop", QStringLiteral("Immer im Vordergrund"));
    onTopItem_->setCheckable(true);
    QAction* options = command(menu_, "mnuOptions", QStringLiteral("Optionen"));
    separator(menu_, "Trenn1");
    QAction* exit = command(menu_, "mnuEnde", QStringLiteral("Beenden"));

    connect(about, &QAction::triggered, this, &TrayMenu::aboutChosen);
    connect(standby, &QAction::triggered, this, &TrayMenu::standbyChosen);
    connect(onTopItem_, &QAction::triggered, this, [this] {
        // The action ticks its own mark on a click; the mark is put back,
        // and the command that follows sets it.
        onTopItem_->setChecked(!onTopItem_->isChecked());
        emit onTopChosen();
    });
    connect(options, &QAction::triggered, this, &TrayMenu::optionsChosen);
    connect(exit, &QAction::triggered, this, &TrayMenu::quitChosen);

    // Off items show no empty box beside them, only on items a check mark.
    auto* checkMarks = new CheckMarkStyle;
    // QWidget::setStyle does not take ownership of the style, so it is parented here and lives as
    // long as the menus that use it.
    checkMarks->setParent(this);
    menu_->setStyle(checkMarks);
    // A style set on a widget does not reach its child widgets, so the submenu is given the style
    // too.
    readingMenu->setStyle(checkMarks);
}

void TrayMenu::markReading(int mode) {
    for (int i = 1; i <= 3; ++i)
        readingItems_[i]->setChecked(false);
    // A mode of 0, or any mode above 3, leaves every item off.
    if (mode >= 1 && mode <= 3)
        readingItems_[mode]->setChecked(true);
}

void TrayMenu::markOnTop(bool on) {
    // setChecked emits toggled, not triggered, so no onTopChosen follows.
    onTopItem_->setChecked(on);
}

} // namespace vekta
