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
inline constexpr DesignBox kPicture4{0, 0, 12135, 7935};
inline constexpr DesignBox kImage5{3120, 990, 5535, 4260};
inline constexpr DesignBox kLabel13{60, 5280, 12045, 720};
inline constexpr DesignBox kLabel14{0, 6000, 12045, 720};
} // namespace standby_design

// Where the load puts the controls on a screen of the given size, in twips.
// Single precision, as the window keeps its geometry, with no rounding.
struct StandbyLayout {
    float pictureWidth; // Picture4 covers the whole window
    float pictureHeight;
    float emblemLeft; // Image5 keeps its design size
    float emblemTop;
    float label13Width;
    float label13Top;
    float label14Width;
    float label14Top;
};

// The emblem is centred across the width, one seventh of the height it
// leaves free goes above it, and the two text lines follow 400 twips below.
StandbyLayout LayOutStandby(float screenWidth, float screenHeight,
                            float emblemWidth = standby_design::kImage5.width,
                            float emblemHeight = standby_design::kImage5.height,
                            float label13Height = standby_design::kLabel13.height);

} // namespace vekta
