#pragma once

#include <cstdint>

// Window geometry is kept in twips (1/1440 inch) and shown in pixels. The
// factor is the screen's twips per pixel: 1440 / logical dpi, 15 at 96 dpi.
namespace vekta {

struct TwipsPerPixel {
    double x = 15.0;
    double y = 15.0;
};

// Twips to whole pixels, halves to the even neighbour.
std::int32_t twipsToPixelsX(double twips, const TwipsPerPixel& f);
std::int32_t twipsToPixelsY(double twips, const TwipsPerPixel& f);

// A rectangle on screen, in twips (floating point, as the window keeps it).
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool intersects(const TwipsRect& other) const {
        return left < other.left + other.width && other.left < left + width &&
               top < other.top + other.height && other.top < top + height;
    }
};

} // namespace vekta
