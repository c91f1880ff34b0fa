/*
 * Computes, in twips, where the standby screen's emblem and text lines go for a given screen size.
 */
#include "standby/standby_layout.h"

namespace vekta {

StandbyLayout layOutStandby(float screenWidth, float screenHeight, float emblemWidth,
                            float emblemHeight, float upperLineHeight) {
    StandbyLayout l{};
    l.pictureWidth = screenWidth;
    l.pictureHeight = screenHeight;
    const float w = l.pictureWidth;
    const float h = l.pictureHeight;
    // A screen 10000 twips high with a 4260-twip emblem puts the emblem's top at (10000 − 4260) /
    // 7 = 820.
    l.emblemTop = h / 7 - emblemHeight / 7;
    l.emblemLeft = w / 2 - emblemWidth / 2;
    l.upperLineWidth = w;
    l.upperLineTop = l.emblemTop + emblemHeight + 400;
    // The stardate line starts one upper-line height below the upper line.
    l.stardateLineTop = l.emblemTop + emblemHeight + upperLineHeight + 400;
    l.stardateLineWidth = w;
    return l;
}

} // namespace vekta
