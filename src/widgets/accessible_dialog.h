#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QString>

class QWidget;

// What the options dialog and the about box tell assistive technology, and
// how they show the keyboard focus. Both are plain frameless windows (a
// dialog-type window would lose its task-bar button), so without help a
// screen reader meets them as unnamed fillers; and the styles' dotted focus
// rectangle is drawn in a shade of the background, which on black is
// next to invisible.
namespace vekta {

// Gives a dialog window the accessible role of a dialog and a name of its
// own. The window title stays as it is.
void makeAccessibleDialog(QWidget* dialog, const QString& name);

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
