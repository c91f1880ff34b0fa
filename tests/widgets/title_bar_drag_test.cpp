#include "widgets/title_bar_drag.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// A dialog on a screen, with its handles at their places in the window. The
// system reports the pointer relative to the handle the button went down on,
// and the dialog moves where the drag says.
struct DraggedWindow {
    DragPoint window{1000, 2000};
    TitleBarDrag drag;

    DragPoint onHandle(DragPoint handle, DragPoint screen) const {
        return {screen.x - window.x - handle.x, screen.y - window.y - handle.y};
    }
    void press(unsigned button, DragPoint handle, DragPoint screen) {
        drag.mouseDown(button, onHandle(handle, screen));
    }
    void move(unsigned buttons, DragPoint handle, DragPoint screen) {
        if (const auto to = drag.mouseMove(buttons, onHandle(handle, screen), window))
            window = *to;
    }
};

struct Handle {
    const char* name;
    DragPoint place; // top-left in the window, twips
};

// The three handles of the options dialog in twips: the end caps and the title.
const Handle kHandles[] = {
    {"Picture2", {120, 120}},
    {"Label1", {650, 120}},
    {"Picture1", {4080, 120}},
};

TEST(TitleBarDrag, GrabbedPointStaysUnderThePointerWhicheverHandle) {
    for (const Handle& h : kHandles) {
        DraggedWindow w;
        const DragPoint grabbed{w.window.x + h.place.x + 200, w.window.y + h.place.y + 100};
        w.press(kLeftButton, h.place, grabbed);
        const DragPoint path[] = {{grabbed.x + 15, grabbed.y},
                                  {grabbed.x + 315, grabbed.y - 150},
                                  {grabbed.x - 4500, grabbed.y + 30}};
        for (const DragPoint& p : path) {
            w.move(kLeftButton, h.place, p);
            EXPECT_EQ(w.window, (DragPoint{p.x - h.place.x - 200, p.y - h.place.y - 100}))
                << h.name;
            // The next move from the same screen point is on the grabbed point
            // again and moves nothing.
            w.move(kLeftButton, h.place, p);
            EXPECT_EQ(w.window, (DragPoint{p.x - h.place.x - 200, p.y - h.place.y - 100}))
                << h.name;
        }
    }
}

TEST(TitleBarDrag, OnlyTheLeftButtonAloneDrags) {
    struct ButtonCase {
        const char* rule;
        unsigned pressed;
        unsigned held;
        bool moves;
    };
    const ButtonCase cases[] = {
        {"left press, left held", kLeftButton, kLeftButton, true},
        {"no button held", kLeftButton, 0, false},
        {"right button held", kLeftButton, kRightButton, false},
        {"middle button held", kLeftButton, kMiddleButton, false},
        {"left with right held", kLeftButton, kLeftButton | kRightButton, false},
        {"left with a side button held", kLeftButton, kLeftButton | kOtherButton, false},
    };
    for (const ButtonCase& c : cases) {
        DraggedWindow w;
        const DragPoint handle = kHandles[1].place;
        w.press(c.pressed, handle, {1700, 2200});
        w.move(c.held, handle, {1800, 2250});
        EXPECT_EQ(w.window, (c.moves ? DragPoint{1100, 2050} : DragPoint{1000, 2000})) << c.rule;
    }
}

TEST(TitleBarDrag, OtherButtonsDoNotMoveTheGrabbedPoint) {
    DraggedWindow w;
    const DragPoint handle = kHandles[0].place;
    w.press(kLeftButton, handle, {1200, 2200}); // 80, 80 on the end cap
    w.press(kRightButton, handle, {1400, 2300});
    w.press(kLeftButton | kRightButton, handle, {1400, 2300});
    w.move(kLeftButton, handle, {1250, 2210});
    EXPECT_EQ(w.window, (DragPoint{1050, 2010}));
}

TEST(TitleBarDrag, HandlesShareTheGrabbedPoint) {
    // A press on one handle and moves reported by another: the displacement is
    // taken against the one stored position, as the dialog keeps only one.
    TitleBarDrag drag;
    drag.mouseDown(kLeftButton, {200, 100});
    EXPECT_EQ(drag.mouseMove(kLeftButton, {260, 90}, {1000, 2000}), (DragPoint{1060, 1990}));
}

} // namespace
} // namespace vekta
