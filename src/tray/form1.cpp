/*
 * Builds the tray menu under the hidden Form1, giving every action and separator an object name,
 * and links its items to the clock window's Form2 commands. connectCommands can run only after the
 * constructor, since the actions it connects are made there. The three reading items sit in the
 * "Anzeige" submenu at indices 1 to 3 of mnuTime, each carrying its mode as data. markReading
 * keeps at most one of them checked.
 */
#include "tray/form1.h"

#include "clock/clock_window.h"
#include "resources/images.h"

#include <QMenu>

namespace vekta {

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(Images::instance().programIcon());

    MenuTask = new QMenu(QStringLiteral("TaskMenü"), this);
    MenuTask->setObjectName(QStringLiteral("MenüTask"));

    // Adds a captioned action to the menu given and names it; all three reading items share the
    // name "mnuTime".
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

    mnuInfo = command(MenuTask, "mnuInfo", QStringLiteral("VEKTA-Dezez V1.13"));
    Trenn3 = separator(MenuTask, "Trenn3");
    mnuDisp = MenuTask->addMenu(QStringLiteral("Anzeige"));
    mnuDisp->setObjectName(QStringLiteral("mnuDisp"));
    // Index 0 stays empty so that readings[i] is the caption of mode i, e.g. i = 3 gives
    // "Sternzeit".
    const QString readings[] = {QString(), QStringLiteral("Uhrzeit"), QStringLiteral("Datum"),
                                QStringLiteral("Sternzeit")};
    for (int i = 1; i <= 3; ++i) {
        mnuTime[i] = command(mnuDisp, "mnuTime", readings[i]);
        mnuTime[i]->setCheckable(true);
        // The data holds the mode number, 1 to 3.
        mnuTime[i]->setData(i);
    }
    trenn4 = separator(MenuTask, "trenn4");
    mnuStandby = command(MenuTask, "mnuStandby", QStringLiteral("Standby-Modus"));
    trenn = separator(MenuTask, "trenn");
    mnuOnTop = command(MenuTask, "mnuOnTop", QStringLiteral("Immer im Vordergrund"));
    mnuOnTop->setCheckable(true);
    mnuOptions = command(MenuTask, "mnuOptions", QStringLiteral("Optionen"));
    Trenn1 = separator(MenuTask, "Trenn1");
    mnuEnde = command(MenuTask, "mnuEnde", QStringLiteral("Beenden"));
}

void Form1::markReading(int mode) {
    for (int i = 1; i <= 3; ++i)
        mnuTime[i]->setChecked(false);
    // A mode outside 1..3, such as 0, leaves all three items unchecked.
    if (mode >= 1 && mode <= 3)
        mnuTime[mode]->setChecked(true);
}

} // namespace vekta

namespace vekta {

void Form1::connectCommands(Form2& clock) {
    connect(mnuInfo, &QAction::triggered, &clock, &Form2::mnuInfo_Click);
    // Each item passes its own i, captured by value, so the second item calls mnuTime_Click(2).
    for (int i = 1; i <= 3; ++i)
        connect(mnuTime[i], &QAction::triggered, &clock,
                [&clock, i] { clock.mnuTime_Click(std::int16_t(i)); });
    connect(mnuStandby, &QAction::triggered, &clock, &Form2::mnuStandby_Click);
    // With &clock as the context object, Qt drops this connection when the clock window is
    // destroyed.
    connect(mnuOnTop, &QAction::triggered, &clock, [this, &clock] {
        // The action ticks its own mark on a click; the command decides from
        // the mark as it was before.
        mnuOnTop->setChecked(!mnuOnTop->isChecked());
        clock.mnuOnTop_Click();
    });
    connect(mnuOptions, &QAction::triggered, &clock, &Form2::mnuOptions_Click);
    connect(mnuEnde, &QAction::triggered, &clock, &Form2::mnuEnde_Click);
}

} // namespace vekta
