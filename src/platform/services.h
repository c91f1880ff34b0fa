#pragma once

namespace vekta {

class SettingsBackend;
class LocalClock;
class ScreenMetrics;
class SoundPlayer;

// The operating-system services the windows use, handed to them by
// constructor so that tests can put fakes in their place.
struct Services {
    SettingsBackend& settings;
    LocalClock& clock;
    ScreenMetrics& screens;
    SoundPlayer& sound;
};

} // namespace vekta
