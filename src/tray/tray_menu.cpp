#include "tray/tray_menu.h"

#include "clock/clock_window.h"
#include "resources/picture_store.h"
#include "tray/check_mark_style.h"

#include <QMenu>

namespace vekta {

TrayMenu::TrayMenu(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(PictureStore::instance().programIcon());

    menu = new QMenu(QStringLiteral("TaskMenü"), this);
    menu->setObjectName(QStringLiteral("MenüTask"));

    const auto command = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
        return action;
    };

    aboutItem = command(menu, "mnuInfo", QStringLiteral("VEKTA-Dezez V1.13"));
    aboutSeparator = separator(menu, "Trenn3");
    readingMenu = menu->addMenu(QStringLiteral("Anzeige"));
    readingMenu->setObjectName(QStringLiteral("mnuDisp"));
    const QString readings[] = {QString(), QStringLiteral("Uhrzeit"), QStringLiteral("Datum"),
                                QStringLiteral("Sternzeit")};
    for (int i = 1; i <= 3; ++i) {
        readingItems[i] = command(readingMenu, "mnuTime", readings[i]);
        readingItems[i]->setCheckable(true);
        readingItems[i]->setData(i);
    }
    readingSeparator = separator(menu, "trenn4");
    standbyItem = command(menu, "mnuStandby", QStringLiteral("Standby-Modus"));
    standbySeparator = separator(menu, "trenn");
    onTopItem = command(menu, "mnuOnTop", QStringLiteral("Immer im Vordergrund"));
    onTopItem->setCheckable(true);
    optionsItem = command(menu, "mnuOptions", QStringLiteral("Optionen"));
    exitSeparator = separator(menu, "Trenn1");
    exitItem = command(menu, "mnuEnde", QStringLiteral("Beenden"));

    // Off items show no empty box beside them, only on items a check mark.
    auto* checkMarks = new CheckMarkStyle;
    checkMarks->setParent(this);
    menu->setStyle(checkMarks);
    readingMenu->setStyle(checkMarks);
}

void TrayMenu::markReading(int mode) {
    for (int i = 1; i <= 3; ++i)
        readingItems[i]->setChecked(false);
    if (mode >= 1 && mode <= 3)
        readingItems[mode]->setChecked(true);
}

} // namespace vekta

namespace vekta {

void TrayMenu::connectCommands(ClockWindow& clock) {
    connect(aboutItem, &QAction::triggered, &clock, &ClockWindow::showAbout);
    for (int i = 1; i <= 3; ++i)
        connect(readingItems[i], &QAction::triggered, &clock,
                [&clock, i] { clock.selectReading(std::int16_t(i)); });
    connect(standbyItem, &QAction::triggered, &clock, &ClockWindow::showStandby);
    connect(onTopItem, &QAction::triggered, &clock, [this, &clock] {
        // The action ticks its own mark on a click; the command decides from
        // the mark as it was before.
        onTopItem->setChecked(!onTopItem->isChecked());
        clock.toggleOnTop();
    });
    connect(optionsItem, &QAction::triggered, &clock, &ClockWindow::showOptions);
    connect(exitItem, &QAction::triggered, &clock, &ClockWindow::quit);
}

} // namespace vekta
