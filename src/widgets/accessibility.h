#pragma once

#include <QAccessible>
#include <QColor>
#include <QFocusFrame>
#include <QString>

#include <functional>

class QWidget;

// What the windows tell assistive technology beyond what Qt finds out by
// itself, and how the dialogs show the keyboard focus. The dialogs are plain
// frameless windows (a dialog-type window would lose its task-bar button)
// and the clock is made of picture boxes, so without help a screen reader
// meets unnamed fillers; and the styles' dotted focus rectangle is drawn in
// a shade of the background, which on black is next to invisible.
namespace vekta {

// Gives `widget` the accessible role `role` in place of the one Qt would
// give its class.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Gives a dialog window the accessible role of a dialog and a name of its
// own. The window title stays as it is.
void makeAccessibleDialog(QWidget* dialog, const QString& name);

// Makes `widget` a button named `name` whose press action runs `press`.
void makeAccessibleButton(QWidget* widget, const QString& name, std::function<void()> press);

// Leaves `widget` (and what it holds) out of the accessible tree: its parent
// no longer counts it among its children. For parts of a picture whose
// meaning the parent already carries as a whole.
void hideFromAccessibleTree(QWidget* widget);

// A ring around whichever control of a dialog has the keyboard focus, solid
// and in a colour that stands out on the black dialogs and on the grey
// buttons. Being a focus frame it takes no clicks and stays out of the
// accessible tree.
class FocusRing : public QFocusFrame {
  public:
    static inline const QColor kColour{0xFF, 0xFF, 0x00};

    // Follows the focus among `dialog`'s controls from now on.
    explicit FocusRing(QWidget* dialog);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vekta
