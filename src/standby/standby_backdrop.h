#pragma once

#include <QWindow>

#include <memory>

class QBackingStore;

namespace vekta {

class WindowBackground;

// A borderless black window over one screen, above every other window and
// without a task-bar button. Its black comes from the window system where it
// can give it; only where it cannot does the window draw it, as large as the
// screen. Any key or click on it is reported, and so is a request to close
// it. The standby screen's content is a child window of it.
class StandbyBackdrop : public QWindow {
    Q_OBJECT
  public:
    explicit StandbyBackdrop(WindowBackground& background);
    ~StandbyBackdrop() override;

    // Creates the native window, black from then on.
    void ensureCreated();
    // Shows the window over `area`, in the window manager's full-screen
    // state when `fullScreen`.
    void cover(const QRect& area, bool fullScreen);
    // Hides the window and gives its native window back.
    void uncover();
    bool drawsOwnBlack() const { return ownBlack_ != nullptr; }

  signals:
    // A key, a click, or the window manager's request to close the window.
    void touched();
    // The window is on the screen now, or part of it again.
    void exposed();

  protected:
    void exposeEvent(QExposeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void drawBlack();

    WindowBackground& background_;
    std::unique_ptr<QBackingStore> ownBlack_;
};

} // namespace vekta
