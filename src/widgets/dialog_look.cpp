/*
 * Shared helpers for the dialogs. Design rectangles in twips become pixel geometry through the
 * twips conversions. Palettes get the dialogs' text and background colours, or get the
 * application's colours back. Each dialog makes one classic style and keeps it as its own child. A
 * dialog is placed centred over its owner, inside the work area found at the centre point.
 */
#include "widgets/dialog_look.h"

#include "widgets/dialog_placement.h"
#include "widgets/picture_box.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace vekta::dialog_look {
namespace {

// Turns the owner's frame into a PixelRect so that centredOver can take it in the same form as the
// work area.
PixelRect toPixelRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

// Each of the four values is converted on its own, with the horizontal factor for left and width
// and the vertical factor for top and height.
void placeTwips(QWidget* w, double left, double top, double width, double height,
                const TwipsPerPixel& factor) {
    w->setGeometry(twipsToPixelsX(left, factor), twipsToPixelsY(top, factor),
                   twipsToPixelsX(width, factor), twipsToPixelsY(height, factor));
}

QWidget* titleBarPicture(QWidget* parent, const QPixmap& picture, double left,
                         const TwipsPerPixel& factor) {
    auto* box = new PictureBox(parent);
    // The 450-twip square holds only while no picture is set. setPicture then resizes the box to
    // the picture's own size, or to its minimum size where that is larger.
    placeTwips(box, left, 120, 450, 450, factor);
    // A null pixmap is never handed over, so the box keeps its placed size and shows only black.
    if (!picture.isNull())
        box->setPicture(&picture);
    return box;
}

QFont designFont(const QString& family, double points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont defaultDialogFont(bool bold) {
    return designFont(QStringLiteral("MS Sans Serif"), 8.25, bold);
}

// setColor without a group writes all groups. The disabled text colour is therefore set
// afterwards; in the other order it would be overwritten.
void setColours(QWidget* w, const QColor& text, const QColor& background) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
}

// The same order as in setColours, for a text box's text and field roles.
void setTextBoxColours(QWidget* w, const QColor& text, const QColor& background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    p.setColor(QPalette::Base, background);
    w->setPalette(p);
}

QStyle* classicStyle(QWidget* dialog) {
    // Only direct children are searched. The style made on the first call is found again on later
    // calls, so each dialog has one instance.
    auto* style = dialog->findChild<QStyle*>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        // When the factory cannot make the style, the dialog's current style is returned and
        // nothing is kept, so the next call tries again.
        if (!style)
            return dialog->style();
        // Parented to the dialog, the style is deleted together with it.
        style->setParent(dialog);
    }
    return style;
}

// Copies the application's colours for this widget's class into WindowText and Window for all
// three groups. This undoes colours inherited from a container, while every other role keeps what
// was set on the widget.
void keepStandardColours(QWidget* w) {
    const QPalette standard = QApplication::palette(w);
    QPalette p = w->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Window})
            p.setColor(group, role, standard.color(group, role));
    }
    w->setPalette(p);
}

void makeBorderlessWindow(QWidget* window, const QString& caption, double widthTwips,
                          double heightTwips, const TwipsPerPixel& factor) {
    // No parent and the plain window type: a transient or dialog-type window
    // would lose its task-bar button on most desktops.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setWindowTitle(caption);
    // Closing deletes the window, so anyone holding it needs a guarded pointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(twipsToPixelsX(widthTwips, factor), twipsToPixelsY(heightTwips, factor));
    // Without auto-fill the black Window colour set next would not be painted behind the controls.
    window->setAutoFillBackground(true);
    setColours(window, kTeal, kBlack);
    window->setFont(defaultDialogFont());
}

// With an owner, the owner's frame centre picks the work area and the dialog is centred over that
// frame. Without one, the primary screen's centre picks it and the dialog is centred over the work
// area itself. For example, a primary screen of 0,0,1920,1080 gives the point (960,540).
void centreOverOwner(QWidget* dialog, const QWidget* owner, const ScreenMetrics& screens) {
    const PixelRect primary = screens.primaryScreen();
    const QRect ownerRect = owner ? owner->frameGeometry() : QRect();
    const QPoint centre =
        owner ? ownerRect.center()
              : QPoint(primary.x + primary.width / 2, primary.y + primary.height / 2);
    const PixelRect workArea = screens.workAreaAt(centre.x(), centre.y());
    const PixelPoint p = centredOver(owner ? toPixelRect(ownerRect) : workArea, dialog->width(),
                                     dialog->height(), workArea);
    dialog->move(p.x, p.y);
}

} // namespace vekta::dialog_look
