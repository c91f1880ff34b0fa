#include "tray/tray_chooser.h"

#include "fakes/fake_tray_icon.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vekta {
namespace {

// Bus hosts whose answers the test gives.
class FakeTrayHosts : public TrayHosts {
  public:
    Changed changed;
    int stops = 0;

    void watch(Changed c) override { changed = std::move(c); }
    void stop() override {
        changed = nullptr;
        ++stops;
    }
    void answer(bool busHostThere) {
        if (changed)
            changed(busHostThere);
    }
};

class TrayChooserTest : public ::testing::Test {
  protected:
    test::FakeTrayIcon embedded;
    test::FakeTrayIcon onBus;
    FakeTrayHosts hosts;
    TrayChooser chooser{embedded, onBus, hosts};
    QMenu menu;
    std::vector<TrayEvent> events;

    void add() {
        chooser.add(QIcon(), QStringLiteral("VEKTA-Dezez"), menu,
                    [this](TrayEvent e, QPoint) { events.push_back(e); });
    }
    // Where the icon is now: "none", "embedded", "bus" or "both".
    std::string place() const {
        if (embedded.shown && onBus.shown)
            return "both";
        return embedded.shown ? "embedded" : onBus.shown ? "bus" : "none";
    }
};

// Until the hosts answer the icon is nowhere: in the X tray it would make Qt
// ask the bus again, and wait for the answer.
TEST_F(TrayChooserTest, WaitsForTheFirstAnswerBeforePuttingTheIconAnywhere) {
    add();
    EXPECT_EQ(place(), "none");
    ASSERT_TRUE(hosts.changed);
}

// The icon follows the hosts' answers in every order: a panel that comes
// later, goes, and comes back.
TEST_F(TrayChooserTest, TheIconFollowsTheHostsWithItsTipMenuAndHandler) {
    struct Step {
        bool busHostThere;
        const char* place;
    };
    const std::vector<std::vector<Step>> runs = {
        {{false, "embedded"}, {true, "bus"}, {false, "embedded"}, {true, "bus"}},
        {{true, "bus"}, {false, "embedded"}},
        {{false, "embedded"}, {false, "embedded"}},
    };
    for (const auto& run : runs) {
        chooser.remove();
        add();
        for (const Step& step : run) {
            hosts.answer(step.busHostThere);
            EXPECT_EQ(place(), step.place);
        }
    }
    // Whichever place has it, the icon is the one given to the chooser.
    for (test::FakeTrayIcon* icon : {&embedded, &onBus}) {
        EXPECT_EQ(icon->tip, QStringLiteral("VEKTA-Dezez"));
        EXPECT_EQ(icon->menu, &menu);
        icon->send(TrayEvent::LeftDoubleClick);
    }
    EXPECT_EQ(events.size(), 2u);
}

// A new watcher on the bus (told "on the bus" again) knows no items: the
// item is added anew, which registers it there.
TEST_F(TrayChooserTest, ANewWatcherGetsTheItemAddedAnew) {
    add();
    hosts.answer(true);
    ASSERT_EQ(place(), "bus");
    const int removals = onBus.removals;
    hosts.answer(true);
    EXPECT_EQ(place(), "bus");
    EXPECT_EQ(onBus.removals, removals + 1);
    EXPECT_EQ(embedded.removals, 0) << "the X tray was bothered";
}

// Removed, the icon leaves wherever it is, the watching stops, and a late
// answer puts it nowhere.
TEST_F(TrayChooserTest, RemoveTakesTheIconAwayAndStopsWatching) {
    for (const std::optional<bool> answer :
         {std::optional<bool>(), std::optional(false), std::optional(true)}) {
        add();
        if (answer)
            hosts.answer(*answer);
        auto late = hosts.changed;
        const int stops = hosts.stops;
        chooser.remove();
        EXPECT_EQ(place(), "none");
        EXPECT_EQ(hosts.stops, stops + 1);
        EXPECT_FALSE(hosts.changed);
        late(true);
        EXPECT_EQ(place(), "none") << "an answer after the removal put the icon back";
    }
}

} // namespace
} // namespace vekta
