#pragma once
// Windows whose controls sit at fixed positions, made readable in whatever fonts the desktop uses, and
// placed where the operator can see them.

#include "platform/twips.h"

#include <QPoint>
#include <QString>
#include <QWidget>

namespace orvex {

// Names a control and places it at a position given in twips (left, top, width, height); no name leaves
// the control unnamed.
template <typename W> W* placeTwips(W* widget, const char* name, int left, int top, int width, int height) {
    if (name)
        widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

// Grows a window laid out at fixed positions until every caption (label, button, check box and frame
// texts) shows whole in its widget's font: every position and size, and the window's own size, are
// scaled by one factor, so the layout keeps its proportions. Widgets managed by a layout or inside a
// compound widget (a list, a spin box) are left to their owner. Returns the factor (1 when all fits).
double fitCaptions(QWidget* window);

// Moves a top-level window so that its frame's top left corner is at `topLeft`, pulled back inside the
// available area of the screen there as far as the window fits on it.
void placeOnScreen(QWidget* window, QPoint topLeft);

// Pulls a top-level window inside the available area of its screen, leaving it where it is when it is
// on screen already; and keeps its whole frame there from now on when the window manager places the shown
// window and whenever it grows.
void keepOnScreen(QWidget* window);

} // namespace orvex
