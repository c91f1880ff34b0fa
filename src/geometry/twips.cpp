/*
 * Converts twips to whole pixels per axis, dividing by that axis's factor: 300 twips at 15 is 20.
 */
#include "geometry/twips.h"

#include "settings/number_conversion.h"

namespace vekta {

std::int32_t twipsToPixelsX(double twips, const TwipsPerPixel& f) {
    return roundToInt32(twips / f.x);
}

std::int32_t twipsToPixelsY(double twips, const TwipsPerPixel& f) {
    return roundToInt32(twips / f.y);
}

} // namespace vekta
