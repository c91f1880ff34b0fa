#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace vekta {

// Holds the screen saver off through the desktop services on the session
// bus, each where one answers:
// - org.freedesktop.ScreenSaver Inhibit (KDE, GNOME's settings daemon,
//   Xfce and others);
// - org.freedesktop.portal.Inhibit with the idle flag (xdg-desktop-portal,
//   on GNOME backed by its session manager);
// - org.gnome.SessionManager Inhibit with the idle flag.
// Every request is sent without waiting, so that a slow desktop cannot hold
// up the caller.
class SessionBusSaverHolds {
  public:
    // Told, once every request of a take() has its answer, how many hold.
    using Answered = std::function<void(int holding)>;

    explicit SessionBusSaverHolds(Answered answered);
    ~SessionBusSaverHolds();

    // Asks every service; false at once when there is no session bus.
    bool take();
    // Gives back every hold taken. A hold whose answer is still on its way
    // is given back as soon as the answer arrives.
    void giveBack();

  private:
    struct Hold;
    void ask(Hold& hold);
    int holding() const;

    Answered answered_;
    std::vector<std::unique_ptr<Hold>> holds_;
    bool wanted_ = false;
    int waiting_ = 0;
};

} // namespace vekta
