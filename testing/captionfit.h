#pragma once
// Whether every caption of a window shows whole: the text of each label, button, check box, radio
// button, frame title and list header, measured in its widget's font against the room the style gives it.

#include <gtest/gtest.h>

class QWidget;

namespace orvex::test {

// Success when no caption of `window` or of any widget in it is cut; otherwise names each cut caption.
// Hidden widgets are checked too: they show the same caption when they appear.
::testing::AssertionResult captionsFit(const QWidget* window);

} // namespace orvex::test
