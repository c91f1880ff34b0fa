#include "standby/standby_layout.h"

namespace vekta {

StandbyLayout LayOutStandby(float screenWidth, float screenHeight, float emblemWidth,
                            float emblemHeight, float label13Height) {
    StandbyLayout l{};
    l.pictureWidth = screenWidth;
    l.pictureHeight = screenHeight;
    const float w = l.pictureWidth;
    const float h = l.pictureHeight;
    l.emblemTop = h / 7 - emblemHeight / 7;
    l.emblemLeft = w / 2 - emblemWidth / 2;
    l.label13Width = w;
    l.label13Top = l.emblemTop + emblemHeight + 400;
    l.label14Top = l.emblemTop + emblemHeight + label13Height + 400;
    l.label14Width = w;
    return l;
}

} // namespace vekta
