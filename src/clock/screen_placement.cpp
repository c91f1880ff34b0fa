/*
 * Converts between pixel places and the twips the placement rules work in, reading the
 * twips-per-pixel factors afresh on every call so that a changed screen setup is picked up.
 */
#include "clock/screen_placement.h"

namespace vekta {

ScreenLayout ScreenPlacement::layout() const {
    const TwipsPerPixel f = factors();
    const auto toTwips = [&](const PixelRect& r) {
        return TwipsRect{r.x * f.x, r.y * f.y, r.width * f.x, r.height * f.y};
    };
    ScreenLayout layout;
    layout.primary = toTwips(screens_.primaryScreen());
    layout.primaryWidth = layout.primary.width;
    layout.primaryHeight = layout.primary.height;
    for (const PixelRect& r : screens_.screens())
        layout.screens.push_back(toTwips(r));
    return layout;
}

PixelPoint ScreenPlacement::toPixels(const TwipsPoint& p) const {
    const TwipsPerPixel f = factors();
    return {twipsToPixelsX(p.x, f), twipsToPixelsY(p.y, f)};
}

PixelPoint ScreenPlacement::startPlace(const StoredPosition& stored, int width, int height) const {
    const TwipsPerPixel f = factors();
    const ScreenLayout screens = layout();
    // Example: a primary screen 19200 twips wide at 15 twips per pixel and a window 200 pixels
    // wide give a left edge of primary.left + (19200 - 3000) / 2 = primary.left + 8100.
    const TwipsPoint centred{screens.primary.left + (screens.primary.width - width * f.x) / 2,
                             screens.primary.top + (screens.primary.height - height * f.y) / 2};
    return toPixels(startPosition(stored, centred, width * f.x, height * f.y, screens));
}

PixelPoint ScreenPlacement::reachablePlace(PixelPoint at, int width, int height) const {
    const TwipsPerPixel f = factors();
    return toPixels(
        reachablePosition({at.x * f.x, at.y * f.y}, width * f.x, height * f.y, layout()));
}

} // namespace vekta
