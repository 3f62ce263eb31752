// The boxes the operator sees: shown (not run) on the test platform and measured.

#include "platform/qtmessageboxes.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace orvex;

namespace {

// Each Shown keeps the box that makeMessageBox built, shown without exec so the test never blocks.
// It also keeps the text label, found by the object name QMessageBox gives it, and the line count
// measured from that label.
struct Shown {
    std::unique_ptr<QMessageBox> box;
    QLabel* label = nullptr;
    int lines = 0; // the lines the label's height holds
};

// The line count is the height the label needs at its present width, divided by the font's line
// spacing. With a spacing of 17 and a needed height of 34, this gives 2. Integer division drops
// any leftover margin, and if no label is found, lines stays 0.
Shown show(const MessageBoxRequest& request) {
    Shown s{makeMessageBox(request, nullptr)};
    s.box->show();
    // Handling the pending events lets the shown box lay itself out, so the label's width is its
    // final width before it is measured.
    QCoreApplication::processEvents();
    s.label = s.box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (s.label)
        s.lines = s.label->heightForWidth(s.label->width()) / s.label->fontMetrics().lineSpacing();
    return s;
}

// PlainText keeps the path's characters from being read as markup. The label must be at least as
// wide as the full text's advance, so the one-line result is not a clipped line. The box must
// still fit in the screen's available width.
TEST(MessageBox, APathIsNotBrokenWhereTheScreenHasRoomForIt) {
    const std::string path = "/tmp/orvex-source/some folder/deeper/and deeper/20260314 093000_report.pdf";
    Shown s = show({"The file could not be moved into the folder " + path, "Pellmark Folvance"});
    ASSERT_NE(s.label, nullptr);
    EXPECT_EQ(s.box->textFormat(), Qt::PlainText);
    EXPECT_EQ(s.lines, 1);
    EXPECT_GE(s.label->width(), s.label->fontMetrics().horizontalAdvance(s.box->text()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(s.box->width(), screen.width());

    // Text with its own line ends keeps them, and only them.
    Shown two = show({"Folder:\n" + path, "Pellmark Folvance"});
    EXPECT_EQ(two.lines, 2);
}

TEST(MessageBox, TooWideForTheScreenBreaksButStaysOnIt) {
    // The path is 603 characters with no spaces, which is far wider than a screen. The label must
    // therefore wrap it onto more than one line while the box stays within the available width.
    const std::string path = "/" + std::string(300, 'x') + "/" + std::string(300, 'y');
    Shown s = show({path, "Pellmark Folvance"});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GT(s.lines, 1);
    EXPECT_LE(s.box->width(), screen.width());
}

// The box must be wider than its title, drawn bold, plus 100 pixels. This holds both for a short
// text with the default buttons and for a Yes/No question. In the question, Answer::Yes must
// become the box's default button.
TEST(MessageBox, WideEnoughForItsTitle) {
    // "View Current Password" shows a short password under the program's title.
    Shown s = show({"abc", "Pellmark Folvance"});
    QFont bold = s.box->font();
    bold.setBold(true);
    EXPECT_GT(s.box->width(), QFontMetrics(bold).horizontalAdvance(s.box->windowTitle()) + 100);
    Shown question = show({"Sure?", "Active Password", Buttons::YesNo, Answer::Yes});
    EXPECT_GT(question.box->width(), QFontMetrics(bold).horizontalAdvance(question.box->windowTitle()) + 100);
    EXPECT_EQ(static_cast<QAbstractButton*>(question.box->defaultButton()), question.box->button(QMessageBox::Yes));
}

} // namespace
