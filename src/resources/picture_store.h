#pragma once

#include <QIcon>
#include <QPixmap>

namespace vekta {

// The picture store: the digit glyphs glyph(1..12), the round button in its
// three states modeButton(0..2), the right end cap of the dialog title bars, the
// standby emblem and the program icon. Loaded once from the compiled-in
// resources and shared by reference: a picture box shows the very pixmap
// object it is given, so identity tells which picture a box shows.
class PictureStore {
  public:
    static PictureStore& instance();

    // k = 1..12: digit k - 1 for k <= 10, "." for 11, ":" for 12.
    const QPixmap& glyph(int k) const;
    // 0 at rest, 1 under the pointer, 2 pressed.
    const QPixmap& modeButton(int k) const;
    const QPixmap& rightEndCap() const;
    const QIcon& programIcon() const;
    // The standby emblem, decoded anew on each call: it is needed only while
    // the standby screen is up, so it is not kept.
    QPixmap standbyEmblem() const;

  private:
    PictureStore();
    QPixmap glyphs_[13];
    QPixmap buttons_[3];
    QPixmap rightCap_;
    QIcon icon_;
};

} // namespace vekta
