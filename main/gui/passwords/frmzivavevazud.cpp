/*
 * Builds the password editor window and runs its handlers against a PasswordStore, which fills the
 * list back through the PasswordListView overrides clearRows, addRow, showAddButton and
 * closeWindow. Each change of the typed text runs FindRecord, which asks the store about the text
 * and chooses which of Add, Edit, Delete and the Active box are shown. Every handler holds a Busy
 * guard and checks unloaded_ again after each call that can show a box or reach the store, since
 * the store may close the window meanwhile. Form_Unload sets unloaded_ and cuts the store off, and
 * deleteWhenIdle puts off deletion until the last guard ends.
 */
#include "gui/passwords/frmzivavevazud.h"

#include "core/base/context.h"
#include "core/files/aesfileencryptor.h"
#include "gui/passwords/passwordwindowtexts.h"
#include "gui/widgets/clicks.h"
#include "gui/widgets/gridlines.h"
#include "gui/widgets/windowfit.h"
#include "platform/messageboxes.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace orvex {

namespace {

// The text constants are UTF-8 C strings; every caption and comparison text goes through this.
QString qs(const char* text) {
    return QString::fromUtf8(text);
}

// Only the family and the weight change; the label keeps the size and everything else of its own
// font.
void setBoldSansSerif(QLabel* label) {
    QFont font = label->font();
    font.setFamily(qs(text::kPwFontFamily));
    font.setBold(true);
    label->setFont(font);
}

} // namespace

// Marks a handler as running; a deletion asked for meanwhile waits until the outermost one returns.
class frmZIVavevazud::Busy {
public:
    // Handlers can nest, because a box shown by one lets another run, so busy_ counts the depth
    // and is not a plain flag.
    explicit Busy(frmZIVavevazud& w) : w_(w) { ++w_.busy_; }
    ~Busy() {
        // Only the outermost guard, the one that brings busy_ back to zero, carries out a deletion
        // that deleteWhenIdle put off. It uses deleteLater rather than delete, because this runs
        // inside a member function of the window that has not returned yet.
        if (--w_.busy_ == 0 && w_.deleteRequested_)
            w_.deleteLater();
    }
    // A copy would decrement busy_ a second time when it is destroyed, so copies are forbidden.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    frmZIVavevazud& w_;
};

// Only builds the widgets. Form_Load has to be called afterwards to attach the store and fill the
// list. Add, Edit, Delete and the Active box start hidden until FindRecord or ListView1_Click
// shows them.
frmZIVavevazud::frmZIVavevazud(Context& ctx, PasswordStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ctx_(ctx), store_(store) {
    setObjectName(qs(text::kPwWindowName));
    setWindowTitle(qs(text::kPwCaption));
    resize(twipsToPixels(7095), twipsToPixels(4155));

    Label1_ = placeTwips(new QLabel(qs(text::kPwHeading), this), "Label1", 120, 120, 3255, 375);
    setBoldSansSerif(Label1_);

    Frame1_ = placeTwips(new QGroupBox(this), "Frame1", 0, 480, 3855, 2415);
    Label2_ = placeTwips(new QLabel(qs(text::kPwEnterHere), Frame1_), "Label2", 120, 360, 1695, 255);
    txtpassword_ = placeTwips(new QLineEdit(Frame1_), "txtpassword", 120, 600, 2295, 375);
    Label4_ = placeTwips(new QLabel(qs(text::kPwCaseNote), Frame1_), "Label4", 120, 960, 1575, 255);
    // Works on a copy of the label's own palette, so only the text colour of this one label turns
    // red.
    QPalette red = Label4_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label4_->setPalette(red);
    chkActive_ = placeTwips(new QCheckBox(qs(text::kPwActive), Frame1_), "chkActive", 1440, 1200, 855, 495);
    chkActive_->setVisible(false);
    cmdAdd_ = placeTwips(new QPushButton(qs(text::kPwAdd), Frame1_), "cmdAdd", 2640, 360, 1095, 495);
    cmdAdd_->setVisible(false);
    cmdDelete_ = placeTwips(new QPushButton(qs(text::kPwDelete), Frame1_), "cmdDelete", 2640, 1080, 1095, 495);
    cmdDelete_->setToolTip(qs(text::kPwDeleteTip));
    cmdDelete_->setVisible(false);
    cmdEdit_ = placeTwips(new QPushButton(qs(text::kPwEdit), Frame1_), "cmdEdit", 720, 1800, 1095, 495);
    cmdEdit_->setVisible(false);
    cmdEdit_->setEnabled(false);

    ExitButton_ = placeTwips(new QPushButton(qs(text::kPwExit), this), "ExitButton", 1320, 3120, 1215, 375);
    Label3_ = placeTwips(new QLabel(qs(text::kPwSelectBelow), this), "Label3", 3960, 240, 2535, 255);
    setBoldSansSerif(Label3_);

    // A report view with grid lines: one row per password, its Active flag in the second column.
    auto* list = new ReportsClicks<QTreeWidget>(this); // a click below the rows counts too
    // The handler is set before placeTwips so that every click on the list reaches
    // ListView1_Click, including one below the last row with nothing selected.
    list->onClick = [this] { ListView1_Click(); };
    ListView1_ = placeTwips(list, "ListView1", 3960, 480, 3015, 3375);
    ListView1_->setColumnCount(2);
    ListView1_->setHeaderLabels({qs(text::kPwColumnPassword), qs(text::kPwColumnActive)});
    ListView1_->setRootIsDecorated(false);
    ListView1_->setItemsExpandable(false);
    ListView1_->setUniformRowHeights(true);
    ListView1_->setAllColumnsShowFocus(true);
    ListView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1_->header()->setSectionsMovable(false);
    ListView1_->setItemDelegate(new GridLinesDelegate(ListView1_));

    // The chain runs from the text box through the buttons to Exit and then the list; hidden
    // buttons are skipped by Qt's focus chain.
    setTabOrder(txtpassword_, chkActive_);
    setTabOrder(chkActive_, cmdAdd_);
    setTabOrder(cmdAdd_, cmdDelete_);
    setTabOrder(cmdDelete_, cmdEdit_);
    setTabOrder(cmdEdit_, ExitButton_);
    setTabOrder(ExitButton_, ListView1_);

    // textChanged is also emitted for setTypedText, so each change the program makes to the text
    // runs FindRecord too. This is why every caller of setTypedText checks unloaded_ afterwards.
    connect(txtpassword_, &QLineEdit::textChanged, this, [this] { txtpassword_Change(); });
    // `clicked` comes only from the operator (mouse or keyboard); the window's own changes never emit it.
    connect(chkActive_, &QCheckBox::clicked, this, [this](bool checked) { chkActive_Click(checked); });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdEdit_, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(ExitButton_, &QPushButton::clicked, this, [this] { ExitButton_Click(); });

    // Runs last, after every caption has its text.
    fitCaptions(this);
}

// Form_Unload returns at once when it has already run, so a window that PasswordWindow::Unload has
// already unloaded does not close the store a second time.
frmZIVavevazud::~frmZIVavevazud() {
    Form_Unload();
}

// Deleting while a handler is still on the stack would leave that handler using a destroyed
// object, so the flag hands the deletion to the last Busy guard.
void frmZIVavevazud::deleteWhenIdle() {
    if (busy_ > 0)
        deleteRequested_ = true;
    else
        delete this;
}

// ---- Loading and unloading ----

void frmZIVavevazud::Form_Load() {
    Busy busy(*this);
    // FormLoading is set by ReloadCurrentPassword for the hidden lookup; the operator's menu
    // command shows the window itself after Form_Load.
    if (ctx_.flags.FormLoading)
        setVisible(false); // a load by a hidden lookup never shows the window
    // Each load starts with the Active choice cleared, whatever the operator chose in an earlier
    // load.
    rememberedActive_ = false;
    // The view is attached before OpenPasswordDatabase so that the rows the store reads arrive in
    // this list.
    store_.setView(this);
    store_.OpenPasswordDatabase(); // fills the list, or closes the window when the file is missing
    // OpenPasswordDatabase may already have unloaded the window through closeWindow; the text box
    // is left alone then.
    if (unloaded_)
        return;
    setTypedText("");
}

void frmZIVavevazud::Form_Unload() {
    if (unloaded_)
        return;
    // The flag is set before the store is touched, so a call that comes back into the window
    // during close() sees it as unloaded.
    unloaded_ = true;
    // The store is detached before it closes, so it can no longer call this window.
    store_.setView(nullptr);
    store_.close(); // PasswordRecordset, WorkRecordset, PasswordConnection
}

// PasswordWindow sets the unload request, which detaches, hides and deletes the window. Without a
// request only the database side is closed and the window itself stays.
void frmZIVavevazud::requestUnload() {
    if (unloaded_)
        return;
    if (unloadRequest_)
        unloadRequest_();
    else
        Form_Unload();
}

void frmZIVavevazud::closeWindow() {
    // The store calls this while it is working; the guard keeps a deletion triggered by the unload
    // request waiting until the call returns.
    Busy busy(*this);
    requestUnload();
}

void frmZIVavevazud::closeEvent(QCloseEvent* event) {
    Busy busy(*this);
    requestUnload();
    // The close is accepted every time; what happens to the object is up to the unload request.
    event->accept();
}

// ---- Public members ----

void frmZIVavevazud::FindCurrentPassword() {
    Busy busy(*this);
    if (unloaded_)
        return;
    store_.FindCurrentPassword();
}

void frmZIVavevazud::DeleteRecord() {
    Busy busy(*this);
    if (unloaded_)
        return;
    // Deletes by the typed text, not by the selected row; the two agree after ListView1_Click has
    // copied the row into the text box.
    store_.DeleteRecord(typedText());
}

void frmZIVavevazud::ListView_SetColumnWidth(QTreeWidget* listView, std::optional<int> iCol,
                                             std::optional<QString> vTxt) {
    // Nothing happens without a list, a column or a text, or when the column index is outside
    // 0..columnCount()-1.
    if (!listView || !iCol || !vTxt || *iCol < 0 || *iCol >= listView->columnCount())
        return;
    bool isNumber = false;
    const double number = vTxt->toDouble(&isNumber);
    // Measures in the font of the list's parent, and in the list's own font when it has no parent.
    const QWidget* parent = listView->parentWidget() ? listView->parentWidget() : listView;
    // Example: "120" parses as a number, so the base width is 120 px; "Password" does not, so its
    // width is its advance in pixels in that font.
    const int width = isNumber ? qRound(number) : parent->fontMetrics().horizontalAdvance(*vTxt);
    // 5 mm converted at the list's logical DPI; at 96 dpi this is 5 / 25.4 * 96 = 18.9, rounded to
    // 19, so "120" gives a column width of 139.
    const int fiveMillimetres = qRound(5.0 / 25.4 * listView->logicalDpiX());
    listView->setColumnWidth(*iCol, width + fiveMillimetres);
}

// ---- The list ----

void frmZIVavevazud::clearRows() {
    ListView1_->clear();
}

void frmZIVavevazud::addRow(const std::string& password, bool active) {
    // Giving the list as parent appends the item and hands its ownership to the list. The
    // True/False text written here is what ListView1_Click compares against later.
    new QTreeWidgetItem(ListView1_, {QString::fromStdString(password), qs(active ? text::kPwTrue : text::kPwFalse)});
}

void frmZIVavevazud::removeSelectedRow() {
    const QList<QTreeWidgetItem*> selected = ListView1_->selectedItems();
    // The list allows only single selection, so there is never more than one item; deleting the
    // item takes it off the list.
    if (!selected.isEmpty())
        delete selected.first();
}

// ---- Display procedures ----

void frmZIVavevazud::ShowActiveCheck() {
    chkActive_->setVisible(true);
    chkActive_->setEnabled(true);
}

void frmZIVavevazud::HideActiveCheck() {
    chkActive_->setVisible(false);
    chkActive_->setEnabled(false);
}

// Edit and Delete replace Add. Visibility and enabled state change together, so a hidden button
// cannot be triggered by keyboard either.
void frmZIVavevazud::ShowEditButtons() {
    cmdAdd_->setVisible(false);
    cmdAdd_->setEnabled(false);
    cmdEdit_->setVisible(true);
    cmdEdit_->setEnabled(true);
    cmdDelete_->setVisible(true);
    cmdDelete_->setEnabled(true);
}

void frmZIVavevazud::HideEditButtons() {
    cmdEdit_->setVisible(false);
    cmdEdit_->setEnabled(false);
    cmdDelete_->setVisible(false);
    cmdDelete_->setEnabled(false);
}

// Add replaces Edit and Delete, and the Active box comes back with it, so a new password can be
// given its flag.
void frmZIVavevazud::ShowAddButton() {
    cmdAdd_->setVisible(true);
    cmdAdd_->setEnabled(true);
    cmdEdit_->setVisible(false);
    cmdEdit_->setEnabled(false);
    cmdDelete_->setVisible(false);
    cmdDelete_->setEnabled(false);
    chkActive_->setVisible(true);
    chkActive_->setEnabled(true);
}

void frmZIVavevazud::HideAddButton() {
    cmdAdd_->setVisible(false);
    cmdAdd_->setEnabled(false);
}

// ---- The typed text and the Active box ----

std::string frmZIVavevazud::typedText() const {
    return txtpassword_->text().toStdString();
}

void frmZIVavevazud::setTypedText(const std::string& text) {
    txtpassword_->setText(QString::fromStdString(text));
}

void frmZIVavevazud::setActiveOwn(bool checked) {
    // The blocker silences every signal of the box during the change, and setChecked never emits
    // clicked, so rememberedActive_ keeps only choices the operator made.
    const QSignalBlocker block(chkActive_);
    chkActive_->setChecked(checked);
}

bool frmZIVavevazud::activeChecked() const {
    return chkActive_->isChecked();
}

void frmZIVavevazud::txtpassword_Change() {
    Busy busy(*this);
    if (unloaded_)
        return;
    FindRecord();
}

// Shows what the typed text is: a stored password, a new one, or nothing.
void frmZIVavevazud::FindRecord() {
    const std::string typed = typedText();
    const RecordLookup lookup = store_.FindRecord(typed);
    // The lookup goes to the store and may unload the window.
    if (unloaded_)
        return;
    // An empty table, or one that cannot be read, changes nothing: after the last password is deleted
    // the window offers "Add >>" again only when it is opened again.
    if (!lookup.hasRecords)
        return;
    // The text is a stored password: the box shows the flag stored for it, and Edit and Delete are
    // offered.
    if (lookup.found) {
        setActiveOwn(lookup.active);
        ShowEditButtons();
        ShowActiveCheck();
    } else if (!typed.empty()) {
        HideEditButtons();
        ShowAddButton();
        ShowActiveCheck();
        setActiveOwn(rememberedActive_);
    } else {
        HideEditButtons();
        HideAddButton();
        setActiveOwn(false);
        HideActiveCheck();
    }
}

void frmZIVavevazud::ListView1_Click() {
    Busy busy(*this);
    if (unloaded_)
        return;
    // A click below the rows leaves nothing selected; the text stays as it is, and only the
    // buttons and the box below change.
    const QList<QTreeWidgetItem*> selected = ListView1_->selectedItems();
    if (!selected.isEmpty()) {
        const std::string password = selected.first()->text(0).toStdString();
        const bool rowActive = selected.first()->text(1) == qs(text::kPwTrue);
        // This change runs FindRecord through textChanged, which sets the box from the store; the
        // row's own flag is set afterwards.
        setTypedText(password);
        if (unloaded_)
            return;
        setActiveOwn(rowActive);
    }
    // Edit and Delete are shown even when the click selected no row.
    ShowActiveCheck();
    HideAddButton();
    ShowEditButtons();
}

void frmZIVavevazud::chkActive_Click(bool checked) {
    Busy busy(*this);
    // The only writer of rememberedActive_, and only ever reached through clicked, that is, from
    // the operator.
    rememberedActive_ = checked;
}

// ---- Commands ----

bool frmZIVavevazud::addSteps() {
    // A typed text that is not stored: the box says why and the text box gets the focus back.
    const auto refuse = [this](const char* why) {
        ctx_.services.boxes.show({why, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
        // The window may have been unloaded while the box was open; focus goes back to the text
        // box only when it is still loaded.
        if (!unloaded_)
            txtpassword_->setFocus();
        return false;
    };
    // Checked in order: empty text, then a text the encryption cannot use, then the Active
    // question, each stopping before the save.
    if (typedText().empty())
        return refuse(text::kPwMustBeEntered);
    // A password the encryption would refuse is never stored: every file would go to the reject folder.
    if (const KeyTextFault fault = keyTextFault(typedText()); fault != KeyTextFault::None)
        return refuse(fault == KeyTextFault::Nul ? text::kPwHoldsNul : text::kPwNotAscii);
    if (!activeChecked()) {
        // An inactive password asks first, with Yes as the default; answering No puts the focus on
        // the Active box so it can be ticked.
        const Answer answer = ctx_.services.boxes.show(
            {text::kPwNotActiveQuestion, text::kPwActiveTitle, Buttons::YesNo, Answer::Yes, Icon::None});
        if (unloaded_)
            return false;
        if (answer != Answer::Yes) {
            chkActive_->setFocus();
            return false;
        }
    }
    // A failed save shows the database error box and leaves the table as it was; the lookup below
    // refills the list from the table either way.
    store_.SavePasswordRecord(typedText(), activeChecked());
    if (unloaded_)
        return false;
    // Clearing the text runs FindRecord, which can reach the store, hence the check that follows.
    setTypedText("");
    if (unloaded_)
        return false;
    setActiveOwn(false);
    // Only hides the box; unlike HideActiveCheck it leaves the box enabled.
    chkActive_->setVisible(false);
    HideEditButtons();
    // This refills the list, and with it ctx.CurrentPassword, from the table as it stands after
    // the save.
    FindCurrentPassword();
    // False also when the save went through but the window was unloaded on the way.
    return !unloaded_;
}

void frmZIVavevazud::cmdAdd_Click() {
    Busy busy(*this);
    if (unloaded_)
        return;
    addSteps();
}

void frmZIVavevazud::cmdEdit_Click() {
    Busy busy(*this);
    if (unloaded_)
        return;
    // The old row goes first and addSteps stores the typed text with the box's flag; when addSteps
    // stops at a box, the FindCurrentPassword below brings the list back.
    removeSelectedRow();
    addSteps();
    if (unloaded_)
        return;
    // The text is cleared and the buttons hidden whether or not addSteps saved.
    setTypedText("");
    if (unloaded_)
        return;
    HideActiveCheck();
    HideEditButtons();
    FindCurrentPassword(); // a row removed above comes back when nothing was saved
}

void frmZIVavevazud::cmdDelete_Click() {
    Busy busy(*this);
    if (unloaded_)
        return;
    // Deleting the active password asks first (Yes is the default); No returns the focus to the
    // text box and keeps the record.
    if (activeChecked()) {
        const Answer answer = ctx_.services.boxes.show(
            {text::kPwDeleteActiveQuestion, text::kPwActiveTitle, Buttons::YesNo, Answer::Yes, Icon::None});
        if (unloaded_)
            return;
        if (answer != Answer::Yes) {
            txtpassword_->setFocus();
            return;
        }
    }
    // The row is taken off the list before the record is deleted, so the list changes even when
    // the delete fails, until the list is read from the table again below.
    removeSelectedRow();
    DeleteRecord();
    if (unloaded_)
        return;
    store_.REInitializeRecordset(); // the list as the table has it, whether or not the delete went through
    if (unloaded_)
        return;
    HideActiveCheck();
    HideEditButtons();
    // Clearing the text comes last, once the list and the buttons are settled.
    setTypedText("");
}

void frmZIVavevazud::ExitButton_Click() {
    Busy busy(*this);
    if (unloaded_)
        return;
    // Looks up the active password before leaving, so ctx.CurrentPassword matches the table as it
    // was edited.
    FindCurrentPassword();
    if (unloaded_)
        return;
    requestUnload();
}

} // namespace orvex
