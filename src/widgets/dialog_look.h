#pragma once

#include "geometry/screen_metrics.h"
#include "geometry/twips.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPixmap;
class QStyle;
class QWidget;

// The look the options dialog and the about box share: black windows with teal
// text, a blue title bar, geometry given in twips.
namespace vekta::dialog_look {

inline const QColor kBlack{0x00, 0x00, 0x00};
inline const QColor kTeal{0x00, 0xC0, 0xC0};
inline const QColor kTitleBlue{0x00, 0x70, 0xDF};
// Text of disabled controls, which keep their black background.
inline const QColor kDisabledText{0x80, 0x80, 0x80};

// Places a control at a design rectangle given in twips.
void placeTwips(QWidget* w, double left, double top, double width, double height,
                const TwipsPerPixel& factor);

// A title-bar picture (an end cap) at a design place in twips, taking the
// picture's size. Drawn like the clock's glyphs: without smoothing, so on a
// scaled screen each pixel grows into a crisp block.
QWidget* titleBarPicture(QWidget* parent, const QPixmap& picture, double left,
                         const TwipsPerPixel& factor);

// The font asked for by name; where the family is not installed the platform's
// font substitution picks another. 8.25 pt is the design's default dialog font.
QFont designFont(const QString& family, double points, bool bold);
QFont defaultDialogFont(bool bold = false);

// Caption colour on a background colour, for a control and what it holds.
// Disabled captions turn grey on the same background.
void setColours(QWidget* w, const QColor& text, const QColor& background);

// The colours of a text box's own text and field.
void setTextBoxColours(QWidget* w, const QColor& text, const QColor& background);

// The classic look for frames and text boxes, one instance per dialog: the
// frame's caption sits on its etched border, where the design's control
// positions expect it, and borders are drawn in the light and dark shades
// rather than in shades of the black background, so they stay visible.
QStyle* classicStyle(QWidget* dialog);

// Push buttons and scroll bars keep the platform's standard look: the colours a
// container sets for its labels must not reach them.
void keepStandardColours(QWidget* w);

// A frameless top-level window with its own task-bar button, sized in twips.
void makeBorderlessWindow(QWidget* window, const QString& caption, double widthTwips,
                          double heightTwips, const TwipsPerPixel& factor);

// Puts a dialog centred over its owner, inside the work area of the owner's
// screen. Without an owner the dialog is centred on the primary screen.
void centreOverOwner(QWidget* dialog, const QWidget* owner, const ScreenMetrics& screens);

} // namespace vekta::dialog_look
