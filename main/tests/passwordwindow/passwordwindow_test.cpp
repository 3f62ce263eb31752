// The password editor window against a real database made by scripts/create-password-db, with scripted
// answers to its boxes. The table is read back with the sqlite3 command after each step.

#include "core/base/datafoldertexts.h"
#include "core/passwords/passwordtexts.h"
#include "gui/passwords/frmzivavevazud.h"
#include "gui/passwords/passwordwindow.h"
#include "gui/passwords/passwordwindowtexts.h"
#include "testing/captionfit.h"
#include "tests/passwords/passworddb.h"
#include "tests/passwords/sqlitesession.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <regex>

using namespace orvex;
using namespace orvex::test;

namespace {

// Counts the times the password window is shown on screen.
struct ShowSpy : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QString::fromLatin1(text::kPwWindowName))
            ++shows;
        return false;
    }
    int shows = 0;
};

// What the operator sees of the buttons and the Active box.
struct State {
    bool add = false;
    bool edit = false;
    bool del = false;
    bool active = false;
    bool checked = false;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "{add " << s.add << ", edit " << s.edit << ", delete " << s.del << ", active " << s.active
              << ", checked " << s.checked << "}";
}

// Passwords the tests use; none of them may reach the run log or the status displays.
const std::vector<std::string> kSecrets = {"alpha", "Alpha", "beta", "gamma", "it's", "solo", "fresh"};

class PasswordWindowTest : public PasswordDb {
protected:
    void SetUp() override {
        ctx.services.view = &status;
        create();
        qApp->installEventFilter(&showSpy);
    }

    void TearDown() override {
        qApp->removeEventFilter(&showSpy);
        window.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A password is shown only in the window and in boxes: never logged, never in a status display,
        // never in a file but the database.
        for (const std::string& secret : kSecrets) {
            for (const std::string& line : ctx.runLog.lines())
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            for (const auto* history : {&status.label2History, &status.panel1History}) {
                for (const std::string& shown : *history)
                    EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
            }
        }
        for (const std::string& name : folderListing(dir.path()))
            EXPECT_EQ(name, text::kPasswordFileName);
    }

    void seed(const PasswordRows& rows) { seedPasswordDb(db, rows); }

    frmZIVavevazud* form() { return window.form(); }
    template <typename T> T* control(const char* name) {
        EXPECT_NE(form(), nullptr);
        T* w = form() ? form()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* txt() { return control<QLineEdit>("txtpassword"); }
    QCheckBox* chk() { return control<QCheckBox>("chkActive"); }
    QTreeWidget* list() { return control<QTreeWidget>("ListView1"); }

    // The editor as the operator opens it from the menu.
    void open() {
        mnuPasswords_Click(window);
        ASSERT_TRUE(window.IsFormLoaded());
    }

    // The operator replaces the typed text by typing `s` key by key.
    void type(const std::string& s) {
        txt()->clear();
        QTest::keyClicks(txt(), QString::fromStdString(s));
        ASSERT_EQ(txt()->text().toStdString(), s);
    }
    // The operator clicks a button, which must be shown and enabled.
    void press(const char* name) {
        QPushButton* b = control<QPushButton>(name);
        ASSERT_FALSE(b->isHidden()) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The operator clicks the check box's indicator.
    void clickActive() {
        QCheckBox* box = chk();
        ASSERT_FALSE(box->isHidden());
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    void clickRow(const std::string& password) {
        const QList<QTreeWidgetItem*> items =
            list()->findItems(QString::fromStdString(password), Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
        ASSERT_FALSE(items.isEmpty()) << password;
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(items.first()).center());
        ASSERT_EQ(list()->selectedItems().value(0), items.first());
    }

    // The list as the window shows it: "password|True".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out.push_back((list()->topLevelItem(i)->text(0) + "|" + list()->topLevelItem(i)->text(1)).toStdString());
        return out;
    }

    State state() {
        auto shown = [&](const char* name) {
            QWidget* w = control<QWidget>(name);
            return w && !w->isHidden() && w->isEnabled();
        };
        return {shown("cmdAdd"), shown("cmdEdit"), shown("cmdDelete"), shown("chkActive"), chk()->isChecked()};
    }

    MessageBoxRequest lastBox() const { return boxes.shown.empty() ? MessageBoxRequest{} : boxes.shown.back(); }

    FakeStatusView status;
    ShowSpy showSpy;
    PasswordWindow window{ctx, store};
};

const State kNothing{};
const State kKnownActive{false, true, true, true, true};
const State kKnownInactive{false, true, true, true, false};
const State kNewChecked{true, false, false, true, true};
const State kNewUnchecked{true, false, false, true, false};

void expectBox(const MessageBoxRequest& box, const std::string& text, const std::string& title, Buttons buttons,
               Answer defaultButton) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_EQ(box.defaultButton, defaultButton);
    EXPECT_EQ(box.icon, Icon::None);
}

} // namespace

TEST_F(PasswordWindowTest, LayoutCaptionsAndFirstState) {
    seed({{"alpha", 1}, {"beta", 0}});
    open();
    frmZIVavevazud* w = form();
    EXPECT_EQ(w->objectName().toStdString(), text::kPwWindowName);
    EXPECT_EQ(w->windowTitle().toStdString(), text::kPwCaption);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_TRUE(captionsFit(w));

    struct Control {
        const char* name;
        bool inFrame;
        const char* caption;
    };
    const Control controls[] = {
        {"Label1", false, text::kPwHeading},     {"Frame1", false, ""},
        {"Label2", true, text::kPwEnterHere},    {"txtpassword", true, ""},
        {"Label4", true, text::kPwCaseNote},     {"chkActive", true, text::kPwActive},
        {"cmdAdd", true, text::kPwAdd},          {"cmdDelete", true, text::kPwDelete},
        {"cmdEdit", true, text::kPwEdit},        {"ExitButton", false, text::kPwExit},
        {"Label3", false, text::kPwSelectBelow}, {"ListView1", false, ""},
    };
    QWidget* frame = control<QGroupBox>("Frame1");
    EXPECT_TRUE(control<QGroupBox>("Frame1")->title().isEmpty());
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), c.inFrame ? frame : w);
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry())); // nothing cut off
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(widget))
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text().replace(QLatin1Char('\n'), QLatin1Char(' ')); // a long one wraps
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            caption = edit->text();
        EXPECT_EQ(caption.toStdString(), c.caption);
    }
    EXPECT_EQ(control<QLabel>("Label4")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(control<QLabel>("Label1")->font().bold());
    EXPECT_TRUE(control<QLabel>("Label3")->font().bold());
    EXPECT_EQ(control<QPushButton>("cmdDelete")->toolTip().toStdString(), text::kPwDeleteTip);
    EXPECT_EQ(txt()->echoMode(), QLineEdit::Normal);

    ASSERT_EQ(list()->columnCount(), 2);
    EXPECT_EQ(list()->headerItem()->text(0).toStdString(), text::kPwColumnPassword);
    EXPECT_EQ(list()->headerItem()->text(1).toStdString(), text::kPwColumnActive);
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|True", "beta|False"}));

    // Just loaded with passwords in the table: nothing but the text box and the list to use.
    EXPECT_EQ(state(), kNothing);
    EXPECT_TRUE(txt()->text().isEmpty());

    // One instance: the menu command again shows the same window.
    frmZIVavevazud* first = form();
    mnuPasswords_Click(window);
    EXPECT_EQ(form(), first);
    EXPECT_TRUE(boxes.shown.empty());
}

// The window keeps its whole frame on screen: placed against an edge of the screen, a window that then grows
// (as it may after the window manager placed it, when its captions are fitted to the desktop's fonts) is
// pulled back inside; one with room to grow stays where it is.
TEST_F(PasswordWindowTest, TheWholeWindowStaysOnScreenWhenItGrows) {
    open();
    frmZIVavevazud* w = form();
    const QRect area = w->screen()->availableGeometry();
    const QSize before = w->frameGeometry().size();
    const struct {
        const char* name;
        QPoint frameAt; // where the frame's top left corner is put before the window grows
        bool staysPut;
    } cases[] = {
        {"against the bottom edge", {area.left() + 10, area.bottom() + 1 - before.height()}, false},
        {"against the right edge", {area.right() + 1 - before.width(), area.top() + 10}, false},
        {"in the bottom right corner", {area.right() + 1 - before.width(), area.bottom() + 1 - before.height()}, false},
        {"with room around it", {area.left() + 5, area.top() + 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->resize(before - (w->frameGeometry().size() - w->size()));
        w->move(c.frameAt);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->frameGeometry().topLeft(), c.frameAt);
        w->resize(w->size() + QSize(60, 90));
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << "frame bottom " << w->frameGeometry().bottom() << ", right " << w->frameGeometry().right();
        EXPECT_EQ(w->frameGeometry().topLeft() == c.frameAt, c.staysPut);
    }
}

TEST_F(PasswordWindowTest, ListViewColumnWidth) {
    seed({{"alpha", 1}});
    open();
    QTreeWidget* l = list();
    const int defaults[] = {l->columnWidth(0), l->columnWidth(1)};
    const int fiveMillimetres = qRound(5.0 / 25.4 * l->logicalDpiX());

    // In report view a column and a text are both needed; a column the list lacks changes nothing.
    form()->ListView_SetColumnWidth(l);
    form()->ListView_SetColumnWidth(l, 1);
    form()->ListView_SetColumnWidth(l, std::nullopt, QStringLiteral("text"));
    form()->ListView_SetColumnWidth(l, 2, QStringLiteral("120"));
    EXPECT_EQ(l->columnWidth(0), defaults[0]);
    EXPECT_EQ(l->columnWidth(1), defaults[1]);

    // (The last column stretches to the list's edge, so the widths are read on the first.)
    form()->ListView_SetColumnWidth(l, 0, QStringLiteral("120")); // a number is the width in pixels
    EXPECT_EQ(l->columnWidth(0), 120 + fiveMillimetres);
    const QString wide = QStringLiteral("A rather long password text");
    form()->ListView_SetColumnWidth(l, 0, wide);
    EXPECT_EQ(l->columnWidth(0), form()->fontMetrics().horizontalAdvance(wide) + fiveMillimetres);
}

TEST_F(PasswordWindowTest, EmptyTableOffersAddAtOnce) {
    open();
    EXPECT_EQ(state(), kNewUnchecked);
    EXPECT_TRUE(rows().empty());

    // With the table empty, emptying the text again leaves the window as it is.
    type("x");
    EXPECT_EQ(state(), kNewUnchecked);
    txt()->clear();
    EXPECT_EQ(state(), kNewUnchecked);

    press("cmdAdd"); // nothing typed
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kPwMustBeEntered, text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_TRUE(table().empty());
}

TEST_F(PasswordWindowTest, AddActiveAndInactivePasswords) {
    open();

    type("alpha");
    EXPECT_EQ(state(), kNewUnchecked);
    clickActive();
    EXPECT_TRUE(form()->rememberedActive());
    press("cmdAdd"); // active: no question
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(table(), std::vector<std::string>{"alpha|1"});
    EXPECT_EQ(rows(), std::vector<std::string>{"alpha|True"});
    EXPECT_EQ(ctx.CurrentPassword, "alpha");
    EXPECT_TRUE(txt()->text().isEmpty());
    EXPECT_EQ(state(), kNothing);

    // A new password takes the remembered choice; the operator clears it and is asked.
    type("beta");
    EXPECT_EQ(state(), kNewChecked);
    clickActive();
    EXPECT_FALSE(form()->rememberedActive());
    boxes.answer(Answer::No);
    press("cmdAdd");
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kPwNotActiveQuestion, text::kPwActiveTitle, Buttons::YesNo, Answer::Yes);
    EXPECT_EQ(table(), std::vector<std::string>{"alpha|1"}); // No: nothing saved
    EXPECT_EQ(txt()->text().toStdString(), "beta");

    boxes.answer(Answer::Yes);
    press("cmdAdd");
    ASSERT_EQ(boxes.shown.size(), 2u);
    expectBox(lastBox(), text::kPwNotActiveQuestion, text::kPwActiveTitle, Buttons::YesNo, Answer::Yes);
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|1", "beta|0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|True", "beta|False"}));
    EXPECT_EQ(ctx.CurrentPassword, "alpha");

    // A new active password leaves it the only active one; quotes are ordinary characters.
    type("it's");
    clickActive();
    press("cmdAdd");
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|0", "it's|1"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|False", "beta|False", "it's|True"}));
    EXPECT_EQ(ctx.CurrentPassword, "it's");
}

TEST_F(PasswordWindowTest, EditSetsTheFlagOfTheTypedPassword) {
    seed({{"alpha", 1}, {"beta", 0}, {"gamma", 0}});
    open();

    clickRow("beta");
    EXPECT_EQ(txt()->text().toStdString(), "beta");
    EXPECT_EQ(state(), kKnownInactive);
    clickActive();
    press("cmdEdit");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|1", "gamma|0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|False", "beta|True", "gamma|False"}));
    EXPECT_EQ(ctx.CurrentPassword, "beta");
    EXPECT_TRUE(txt()->text().isEmpty());
    EXPECT_EQ(state(), kNothing);

    // Clearing the flag asks first; No saves nothing and the row removed from the list comes back.
    clickRow("beta");
    EXPECT_EQ(state(), kKnownActive);
    clickActive();
    boxes.answer(Answer::No);
    press("cmdEdit");
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kPwNotActiveQuestion, text::kPwActiveTitle, Buttons::YesNo, Answer::Yes);
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|1", "gamma|0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|False", "beta|True", "gamma|False"}));
    EXPECT_EQ(state(), kNothing);

    // Yes: no password is active any more.
    clickRow("beta");
    clickActive();
    boxes.answer(Answer::Yes);
    press("cmdEdit");
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|0", "gamma|0"}));
    EXPECT_EQ(ctx.CurrentPassword, "");

    // Typed rather than clicked: Edit acts on the typed text, never renaming anything.
    type("gamma");
    EXPECT_EQ(state(), kKnownInactive);
    clickActive();
    press("cmdEdit");
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|0", "gamma|1"}));
    EXPECT_EQ(ctx.CurrentPassword, "gamma");
}

TEST_F(PasswordWindowTest, DeletingTheActivePasswordAsksFirstAndKeepsTheCache) {
    seed({{"alpha", 1}, {"beta", 0}});
    window.FindCurrentPassword();
    ASSERT_EQ(ctx.CurrentPassword, "alpha");
    open();

    clickRow("alpha");
    EXPECT_EQ(state(), kKnownActive);
    boxes.answer(Answer::No);
    press("cmdDelete");
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kPwDeleteActiveQuestion, text::kPwActiveTitle, Buttons::YesNo, Answer::Yes);
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|1", "beta|0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|True", "beta|False"}));

    boxes.answer(Answer::Yes);
    press("cmdDelete");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(table(), std::vector<std::string>{"beta|0"});
    EXPECT_EQ(rows(), std::vector<std::string>{"beta|False"});
    EXPECT_TRUE(txt()->text().isEmpty());
    EXPECT_EQ(state(), kNothing);
    EXPECT_EQ(ctx.CurrentPassword, "alpha"); // a delete does not reload it

    // An inactive password goes without a question.
    clickRow("beta");
    press("cmdDelete");
    EXPECT_EQ(boxes.shown.size(), 3u);
    expectBox(lastBox(), text::kNoPasswordsDefined, text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_TRUE(table().empty());

    // The close box keeps the deleted password cached; "Exit" reloads it.
    form()->close();
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_EQ(ctx.CurrentPassword, "alpha");
    open();
    press("ExitButton");
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_FALSE(store.PasswordConnection.isOpen());
}

TEST_F(PasswordWindowTest, AfterTheLastPasswordIsDeletedTypingChangesNothingUntilReopened) {
    seed({{"solo", 0}});
    open();
    clickRow("solo");
    press("cmdDelete");
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kNoPasswordsDefined, text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_TRUE(table().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(state(), kNothing);

    type("fresh");
    EXPECT_EQ(state(), kNothing);
    txt()->clear();
    EXPECT_EQ(state(), kNothing);

    // Opened again, the empty table offers "Add >>".
    press("ExitButton");
    open();
    EXPECT_EQ(state(), kNewUnchecked);
    type("fresh");
    clickActive();
    press("cmdAdd");
    EXPECT_EQ(table(), std::vector<std::string>{"fresh|1"});
    EXPECT_EQ(ctx.CurrentPassword, "fresh");
}

// What the window shows as the typed text changes, and the remembered Active choice.
TEST_F(PasswordWindowTest, FindRecordStateTable) {
    // "naïve" comes from a database written before passwords were checked.
    seed({{"alpha", 1}, {"beta", 0}, {"gamma", 0}, {"naïve", 0}});
    open();
    const auto clickBelowTheRows = [&] {
        const QRect area = list()->viewport()->rect();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(area.center().x(), area.bottom() - 2));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        State expected;
    };
    const std::vector<Step> steps = {
        {"the first of three stored passwords", [&] { type("alpha"); }, kKnownActive},
        {"differs only in letter case: new", [&] { type("Alpha"); }, kNewUnchecked},
        {"the operator checks Active", [&] { clickActive(); }, kNewChecked},
        {"a stored inactive password", [&] { type("beta"); }, kKnownInactive},
        {"typing on: the operator's choice comes back", [&] { QTest::keyClick(txt(), Qt::Key_X); }, kNewChecked},
        {"a prefix of a stored password is new", [&] { type("gam"); }, kNewChecked},
        {"text emptied", [&] { txt()->clear(); }, kNothing},
        {"the operator clears Active on a new password",
         [&] {
             type("delta");
             clickActive();
         },
         kNewUnchecked},
        {"a row of the active password", [&] { clickRow("alpha"); }, kKnownActive},
        {"a row of an inactive one", [&] { clickRow("gamma"); }, kKnownInactive},
        // The window's own checks above never became the operator's choice.
        {"a new password again", [&] { type("epsilon"); }, kNewUnchecked},
        {"a click below the rows runs the row click's steps",
         [&] { clickBelowTheRows(); },
         {false, true, true, true, false}},
        {"leading blank: new", [&] { type(" beta"); }, kNewUnchecked},
        // Passwords the encryption would refuse are never stored; the window stays as it was.
        {"outside ASCII: Add refuses",
         [&] {
             txt()->setText(QStringLiteral("café")); // pasted: keys cannot type it here
             clickActive();
             press("cmdAdd");
         },
         kNewChecked},
        {"a NUL: Add refuses",
         [&] {
             txt()->setText(QStringLiteral("nul") + QChar(0) + QStringLiteral("x"));
             press("cmdAdd");
         },
         kNewChecked},
        {"a stored one outside ASCII: Edit refuses",
         [&] {
             clickRow("naïve");
             clickActive();
             press("cmdEdit");
         },
         kNothing},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(state(), step.expected);
    }
    const std::vector<std::string> refusals = {text::kPwNotAscii, text::kPwHoldsNul, text::kPwNotAscii};
    EXPECT_EQ(boxes.texts(), refusals);
    for (const MessageBoxRequest& box : boxes.shown)
        expectBox(box, box.text, text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|1", "beta|0", "gamma|0", "naïve|0"}));
    EXPECT_EQ(ctx.CurrentPassword, "alpha"); // "Edit >>" reloads it, unchanged
}

TEST_F(PasswordWindowTest, AFailedWriteShowsTheErrorAndLeavesTableAndListAlike) {
    seed({{"alpha", 1}, {"beta", 0}});
    // The table refuses the new password by a constraint of its own.
    peer("CREATE TABLE t (Password TEXT, Active INTEGER NOT NULL DEFAULT 0, CONSTRAINT refused CHECK (Password <> "
         "'gamma')); INSERT INTO t SELECT Password, Active FROM EncDecPasswords ORDER BY rowid; "
         "DROP TABLE EncDecPasswords; ALTER TABLE t RENAME TO EncDecPasswords;");
    open();
    const std::regex errorBox(R"(^\d+  .*refused.*)");

    // Saving an active password clears the other flags first; the failed insert takes that back too.
    type("gamma");
    clickActive();
    press("cmdAdd");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(std::regex_match(lastBox().text, errorBox)) << lastBox().text;
    EXPECT_EQ(lastBox().title, text::kProductName);
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|1", "beta|0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|True", "beta|False"}));
    EXPECT_EQ(ctx.CurrentPassword, "alpha");

    // Another program holds the file for writing: the delete is refused.
    SqliteSession other(db);
    ASSERT_EQ(other.run("BEGIN IMMEDIATE;"), "");
    store.setCommandTimeoutMs(50);
    clickRow("beta");
    press("cmdDelete");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(lastBox().text, "5  database is locked");
    ASSERT_EQ(other.run("ROLLBACK;"), "");
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|1", "beta|0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha|True", "beta|False"}));
}

TEST_F(PasswordWindowTest, LookupClosesAnEditorTheOperatorHasOpen) {
    seed({{"alpha", 0}, {"beta", 1}});
    open();
    type("gamma");
    QPointer<frmZIVavevazud> editor = form();

    window.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "beta");
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(store.PasswordConnection.isOpen());
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|1"}));

    // The lookup leaves FormLoading to its caller, and never shows the window.
    const int shows = showSpy.shows;
    ctx.CurrentPassword.clear();
    ctx.flags.FormLoading = true;
    window.FindCurrentPassword();
    EXPECT_TRUE(ctx.flags.FormLoading);
    EXPECT_EQ(ctx.CurrentPassword, "beta");
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_EQ(showSpy.shows, shows);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordWindowTest, LookupWhileTheEditorAsksClosesItAndSavesNothing) {
    seed({{"alpha", 1}});
    open();
    type("beta");
    QPointer<frmZIVavevazud> editor = form();
    boxes.duringNextBox([&] {
        ctx.CurrentPassword.clear();
        window.FindCurrentPassword(); // a scan pass ticks while the question is open
        EXPECT_EQ(ctx.CurrentPassword, "alpha");
        EXPECT_FALSE(window.IsFormLoaded());
    });
    boxes.answer(Answer::Yes);
    press("cmdAdd");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, text::kPwNotActiveQuestion);
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_FALSE(store.PasswordConnection.isOpen());
    EXPECT_EQ(table(), std::vector<std::string>{"alpha|1"});
    ASSERT_FALSE(editor.isNull()); // kept until its handler returned to the event loop
    EXPECT_TRUE(editor->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());

    // The next menu command opens a fresh editor.
    open();
    EXPECT_EQ(rows(), std::vector<std::string>{"alpha|True"});
}

TEST_F(PasswordWindowTest, MissingDatabaseClosesTheWindowWithOneBox) {
    std::filesystem::remove(db);
    mnuPasswords_Click(window);
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kMissingDataBase, text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_EQ(showSpy.shows, 0);

    boxes.clear();
    ctx.CurrentPassword = "stale";
    window.FindCurrentPassword();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, text::kMissingDataBase);
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_FALSE(window.IsFormLoaded());
}

TEST_F(PasswordWindowTest, ViewCurrentPasswordShowsTheActivePassword) {
    seed({{"alpha", 0}, {"beta", 1}});
    open(); // the operator has the editor open: the lookup closes it
    ctx.CurrentPassword = "stale";
    int timerOff = 0;
    mnuCurrentPass_Click(ctx, window, [&] { ++timerOff; });
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), "beta", text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_EQ(ctx.CurrentPassword, "beta");
    EXPECT_EQ(timerOff, 0);
    EXPECT_TRUE(status.label2History.empty());
    EXPECT_TRUE(status.panel1History.empty());
    EXPECT_FALSE(ctx.flags.FormLoading);
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_TRUE(ctx.runLog.lines().empty());
    EXPECT_EQ(table(), (std::vector<std::string>{"alpha|0", "beta|1"}));
}

TEST_F(PasswordWindowTest, ViewCurrentPasswordWithoutAnActivePassword) {
    seed({{"alpha", 0}});
    ctx.CurrentPassword = "stale";
    int timerOff = 0;
    bool loadingDuringBox = false;
    boxes.duringNextBox([&] { loadingDuringBox = ctx.flags.FormLoading; });
    mnuCurrentPass_Click(ctx, window, [&] {
        ++timerOff;
        EXPECT_EQ(status.label, text::kNoActivePasswordLabel); // the label first, then the timer
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(lastBox(), text::kNoActivePasswordBox, text::kProductName, Buttons::Ok, Answer::Ok);
    EXPECT_TRUE(loadingDuringBox);
    EXPECT_EQ(status.label, text::kNoActivePasswordLabel);
    EXPECT_EQ(timerOff, 1);
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_FALSE(ctx.flags.FormLoading);
    EXPECT_FALSE(window.IsFormLoaded());
    EXPECT_TRUE(ctx.runLog.lines().empty()); // not logged
    EXPECT_EQ(showSpy.shows, 0);
    EXPECT_EQ(table(), std::vector<std::string>{"alpha|0"});

    // The reload after a restore is the same, without showing a password when there is one.
    peer("UPDATE EncDecPasswords SET Active = 1;");
    boxes.clear();
    EXPECT_TRUE(ReloadCurrentPassword(ctx, window, [&] { ++timerOff; }));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ctx.CurrentPassword, "alpha");
    EXPECT_EQ(timerOff, 1);
}
