#include "options/options_dialog.h"

#include "fakes/fake_screen_metrics.h"
#include "fakes/memory_settings_backend.h"
#include "settings/settings_store.h"
#include "widgets/focus_ring_pixels.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace vekta {
namespace {

// What a screen reader and a keyboard user meet in the options dialog.
class OptionsAccessibilityTest : public ::testing::Test {
  protected:
    test::MemorySettingsBackend backend;
    SettingsStore store{backend};
    test::FakeScreenMetrics screens;
    QPointer<OptionsDialog> dialog;

    void TearDown() override {
        delete dialog;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open() {
        dialog = new OptionsDialog(store, screens, TwipsPerPixel{15, 15});
        dialog->showMessage = [](QWidget*, const QString&, const QString&) {};
        dialog->show();
        ASSERT_TRUE(test::activate(dialog));
    }

    template <class T = QWidget> T* control(const char* name) const {
        T* c = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    static QAccessibleInterface* accessible(QObject* o) {
        return QAccessible::queryAccessibleInterface(o);
    }
};

TEST_F(OptionsAccessibilityTest, TheDialogIsADialogWithANameOfItsOwnAndKeepsItsTitle) {
    open();
    QAccessibleInterface* iface = accessible(dialog);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("VEKTA-Dezez Optionen"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Optionen"));
    // The title bar's end caps are decoration, left out of the tree: every
    // element a screen reader meets has a name.
    for (int i = 0; i < iface->childCount(); ++i)
        EXPECT_FALSE(iface->child(i)->text(QAccessible::Name).isEmpty())
            << "unnamed " << iface->child(i)->object()->objectName().toStdString();
}

TEST_F(OptionsAccessibilityTest, TheTimeBoxesAreNamedAndLabelledByTheLabelsBesideThem) {
    open();
    const std::pair<const char*, const char*> boxes[] = {{"txtAlarmStunden", "Label3"},
                                                         {"txtAlarmMinuten", "Label4"}};
    for (const auto& [boxName, labelName] : boxes) {
        SCOPED_TRACE(boxName);
        auto* label = control<QLabel>(labelName);
        QAccessibleInterface* box = accessible(control(boxName));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(QAccessible::Name), label->text());
        // Labelled by its label (and, as every control in it, by its frame).
        bool byLabel = false;
        for (const auto& [other, relation] : box->relations(QAccessible::Label))
            byLabel = byLabel || other->object() == label;
        EXPECT_TRUE(byLabel);
    }
    EXPECT_EQ(control<QLabel>("Label3")->text(), QStringLiteral("Stunden"));
    EXPECT_EQ(control<QLabel>("Label4")->text(), QStringLiteral("Minuten"));
}

// Alt+S reaches the standby check box with its design caption and after
// the scroll bar has rewritten it (a caption without an "&"), and Alt+M the
// alarm check box throughout.
TEST_F(OptionsAccessibilityTest, AccessKeysStayOnTheirCheckBoxesWhenTheCaptionIsRewritten) {
    open();
    auto* standby = control<QCheckBox>("Check2");
    auto* alarm = control<QCheckBox>("Check1");
    auto* minutes = control<QScrollBar>("HScroll1");
    struct Step {
        int idleMinutes; // 0: leave the design caption
        Qt::Key key;
        QCheckBox* box;
    };
    const Step steps[] = {{0, Qt::Key_S, standby},
                          {0, Qt::Key_M, alarm},
                          {5, Qt::Key_S, standby},
                          {5, Qt::Key_M, alarm},
                          {10, Qt::Key_S, standby}};
    for (const Step& step : steps) {
        if (step.idleMinutes)
            minutes->setValue(step.idleMinutes);
        SCOPED_TRACE(standby->text().toStdString());
        control("Command1")->setFocus();
        const Qt::CheckState before = step.box->checkState();
        QTest::keyClick(dialog, step.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), step.box) << char(step.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return step.box->checkState() != before; }, 2000))
            << "Alt+" << char(step.key) << " did not tick or untick its box";
        const auto* actions = accessible(step.box)->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                  QStringList{QKeySequence(Qt::ALT | step.key).toString(QKeySequence::NativeText)});
    }
    EXPECT_EQ(standby->text(),
              QStringLiteral("Schwarzer Schirm mit Federations- logo nach 10 Minuten."));
}

// Every control that takes the focus shows it with a solid ring around it,
// in a colour that stands out on black; the ring leaves the one that lost it
// (of which a neighbour's ring may still touch one side).
TEST_F(OptionsAccessibilityTest, TheFocusedControlHasAPlainlyVisibleRing) {
    EXPECT_GE(test::contrastRatio(FocusRing::kColour, Qt::black), 7.0);
    open();
    const char* const order[] = {"Check1",   "txtAlarmStunden", "txtAlarmMinuten", "Check2",
                                 "HScroll1", "Command1",        "Command2"};
    // Alarm and standby are on so that the time boxes and the scroll bar
    // take the focus too.
    control<QCheckBox>("Check1")->setCheckState(Qt::Checked);
    control<QCheckBox>("Check2")->setCheckState(Qt::Checked);
    QWidget* previous = nullptr;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        QWidget* c = control(name);
        c->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c);
        EXPECT_GE(test::ringShareAround(c), 0.9);
        if (previous)
            EXPECT_LE(test::ringShareAround(previous), 0.5) << "the ring stayed on the last one";
        previous = c;
    }
}

} // namespace
} // namespace vekta
