#pragma once

#include "widgets/accessibility.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vekta::test {

// Makes `window` the active window, as the desktop would on a click, so
// that focus changes and access keys reach it.
inline bool activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The share of the pixels right around `control` (the line one pixel
// outside its edges, within the window) that show the focus ring's colour,
// in a fresh picture of its window.
inline double ringShareAround(QWidget* control) {
    QWidget* window = control->window();
    const QImage shot = window->grab().toImage();
    const QRect r =
        QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-1, -1, 1, 1);
    int all = 0;
    int ring = 0;
    const auto count = [&](int x, int y) {
        if (!shot.rect().contains(x, y))
            return;
        ++all;
        if (QColor(shot.pixel(x, y)) == FocusRing::kColour)
            ++ring;
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        count(x, r.top());
        count(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        count(r.left(), y);
        count(r.right(), y);
    }
    return all ? double(ring) / all : 0.0;
}

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
inline double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace vekta::test
