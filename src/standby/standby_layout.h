#pragma once

namespace vekta {

// A control's box in twips as the design lays it out.
struct DesignBox {
    float left;
    float top;
    float width;
    float height;
};

// The standby screen as it is created, before its load fits it to the screen.
namespace standby_design {
inline constexpr float kClientWidth = 12510;
inline constexpr float kClientHeight = 10020;
inline constexpr DesignBox kCanvas{0, 0, 12135, 7935};
inline constexpr DesignBox kEmblem{3120, 990, 5535, 4260};
inline constexpr DesignBox kUpperLine{60, 5280, 12045, 720};
inline constexpr DesignBox kStardateLine{0, 6000, 12045, 720};
} // namespace standby_design

// Where the load puts the controls on a screen of the given size, in twips.
// Single precision, as the window keeps its geometry, with no rounding.
struct StandbyLayout {
    float pictureWidth; // canvas covers the whole window
    float pictureHeight;
    float emblemLeft; // emblem keeps its design size
    float emblemTop;
    float upperLineWidth;
    float upperLineTop;
    float stardateLineWidth;
    float stardateLineTop;
};

// The emblem is centred across the width, one seventh of the height it
// leaves free goes above it, and the two text lines follow 400 twips below.
StandbyLayout layOutStandby(float screenWidth, float screenHeight,
                            float emblemWidth = standby_design::kEmblem.width,
                            float emblemHeight = standby_design::kEmblem.height,
                            float upperLineHeight = standby_design::kUpperLine.height);

} // namespace vekta
