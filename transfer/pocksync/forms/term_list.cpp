// The link editor.
#include "transfer/pocksync/forms/term_list.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/forms/relation_dialog.h"
#include "transfer/pocksync/forms/sync_box.h"
#include "transfer/pocksync/sync_database.h"

namespace kv::pocksync {

namespace {

const char* const Placeholder = "<Dobbeltklik for at tilføje en bedrift>";

// Only blanks at the end go; those in front are kept. A text of blanks alone becomes empty.
std::string Trimmed(const char* text) {
    std::string s = Cp1252ToUtf8(text);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const char* const HelpText =
    "<h3>Marvik tilknytning</h3>"
    "<p>Hver PDA skal være tilknyttet de bedrifter, den skal have med i marken. Kun tilknyttede "
    "bedrifter sendes til PDA'en, og kun deres ændringer indlæses igen.</p>"
    "<p><b>Tilføj en bedrift:</b> vælg PDA'en til venstre, og dobbeltklik i listen til højre eller "
    "vælg <i>Ny bedrift</i>. Vælg bedriften og de høstår, der skal med.</p>"
    "<p><b>Skift høstår:</b> dobbeltklik på bedriften, eller vælg <i>Ændre data</i>.</p>"
    "<p><b>Skift bedrift:</b> vælg bedriften og <i>Slet bedrift</i>, og tilføj den rigtige med "
    "<i>Ny bedrift</i>.</p>"
    "<p><b>Flere bedrifter:</b> en PDA kan bære flere bedrifter. Med <i>Kopier bedrift</i> og "
    "<i>Indsæt bedrift</i> lægges samme bedrift på flere PDA'er; <i>Klip bedrift</i> flytter den.</p>"
    "<p>Værktøjslinjen viser handlingerne for den liste, du står i: klik i PDA-listen for at omdøbe "
    "eller slette en PDA, og i listen over bedrifter for bedrifternes handlinger.</p>";

// The in-place editor of a handheld's name takes no more than the settings keep of it.
class TNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class picks the editor. The length is limited only where that is a line edit, and
    // is the same PdaNameLength with which FillHandhelds reads the name.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(PdaNameLength);
        return editor;
    }
};

} // namespace

// Builds the window and its connections only. The settings database is opened by the first
// showEvent, so nothing here may touch settings_.
TfrmTermList::TfrmTermList(std::filesystem::path settingsFile, std::vector<std::string> propertyList,
                           QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), propertyList_(std::move(propertyList)) {
    setWindowTitle("Rediger Marvik tilhørsforhold");
    resize(800, 360);
    auto* layout = new QVBoxLayout(this);
    toolBar_ = new QToolBar(this);
    layout->addWidget(toolBar_);
    // Actions start disabled; UpdateActions enables them once there is a selection they can work
    // on.
    auto action = [this](const char* caption, const char* hint, QKeySequence key) {
        auto* a = new QAction(caption, this);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
        a->setEnabled(false);
        return a;
    };
    acNew_ = action("Ny bedrift", "Tilføj ny bedrift til PDA", Qt::Key_Insert);
    acDelete_ = action("Slet bedrift", "Fjern bedrift fra PDA", Qt::Key_Delete);
    acDeletePDA_ = action("Slet PDA", "Slet PDA", Qt::Key_Delete);
    acCut_ = action("Klip bedrift", "Flyt bedrift til anden PDA", QKeySequence::Cut);
    acCopy_ = action("Kopier bedrift", "Kopier bedrift til anden PDA", QKeySequence::Copy);
    acPaste_ = action("Indsæt bedrift", "Indsæt bedrift fra anden PDA", QKeySequence::Paste);
    acChangeData_ = action("Ændre data", "Skift høstår på bedrift", Qt::Key_F2);
    // Delete and F2 serve both lists: only the actions of the list with the focus are shown.
    acRenamePDA_ = action("Omdøb PDA", "Omdøb PDA", Qt::Key_F2);
    toolBar_->addActions({acNew_, acDelete_, acDeletePDA_});
    toolBar_->addSeparator();
    toolBar_->addActions({acCut_, acCopy_, acPaste_});
    separator2_ = toolBar_->addSeparator();
    toolBar_->addActions({acChangeData_, acRenamePDA_});
    // A hidden action cannot be chosen, by its shortcut either. UpdateActions shows one list's set
    // at a time, which keeps the shared keys from being ambiguous.
    for (QAction* a : {acNew_, acDelete_, acCut_, acCopy_, acPaste_, acChangeData_, acRenamePDA_,
                       acDeletePDA_, separator2_})
        a->setVisible(false);

    auto* lists = new QHBoxLayout;
    auto* grpPDA = new QGroupBox("PDA", this);
    auto* pdaLayout = new QVBoxLayout(grpPDA);
    lwPDA_ = new QTreeWidget(grpPDA);
    lwPDA_->setHeaderLabels({"Navn", "ID"});
    lwPDA_->setColumnWidth(0, 80);
    // The hidden column carries the handheld's ID, which SelectedPdaId and the SQL statements read
    // back from the row.
    lwPDA_->setColumnHidden(1, true);
    lwPDA_->setRootIsDecorated(false);
    lwPDA_->setSortingEnabled(true);
    lwPDA_->sortByColumn(0, Qt::AscendingOrder);
    // Editing starts only through StartRename, which must note the old name before the editor
    // opens.
    lwPDA_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lwPDA_->setItemDelegateForColumn(0, new TNameDelegate(lwPDA_));
    lwPDA_->setContextMenuPolicy(Qt::ActionsContextMenu);
    lwPDA_->addActions({acRenamePDA_, acDeletePDA_});
    pdaLayout->addWidget(lwPDA_);
    auto* grpBedrift = new QGroupBox("Bedrift", this);
    auto* bedriftLayout = new QVBoxLayout(grpBedrift);
    lwBedrift_ = new QTreeWidget(grpBedrift);
    lwBedrift_->setHeaderLabels({"Nummer", "Navn", "Startår", "Slutår", "Norm", "ID"});
    // Column 5 holds the link's ID, or "-1" in the placeholder row. The handlers tell a real link
    // by that and not by the text shown.
    lwBedrift_->setColumnHidden(5, true);
    lwBedrift_->setRootIsDecorated(false);
    lwBedrift_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lwBedrift_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each separator needs an action of its own, since a widget lists the same action only once.
    auto line = [this] {
        auto* a = new QAction(this);
        a->setSeparator(true);
        return a;
    };
    lwBedrift_->addActions({acNew_, acDelete_, line(), acCut_, acCopy_, acPaste_, line(), acChangeData_});
    bedriftLayout->addWidget(lwBedrift_);
    lists->addWidget(grpPDA, 1);
    lists->addWidget(grpBedrift, 3);
    layout->addLayout(lists);
    auto* panel = new QHBoxLayout;
    btnHelp_ = new QPushButton("Hvordan gør jeg...", this);
    button1_ = new QPushButton("Luk", this);
    panel->addWidget(btnHelp_);
    panel->addStretch();
    panel->addWidget(button1_);
    layout->addLayout(panel);

    connect(button1_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp_, &QPushButton::clicked, this, [this] {
        auto* help = new QDialog(this);
        // The help does not block the editor, so the user can follow it while working. It frees
        // itself on closing, and each click on the button opens a new one.
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setWindowTitle("Hjælp til Marvik tilknytning");
        auto* helpLayout = new QVBoxLayout(help);
        auto* reHelp = new QTextBrowser(help);
        reHelp->setHtml(HelpText);
        helpLayout->addWidget(reHelp);
        auto* ok = new QPushButton("OK", help);
        connect(ok, &QPushButton::clicked, help, &QDialog::close);
        helpLayout->addWidget(ok, 0, Qt::AlignRight);
        help->resize(460, 400);
        help->show();
    });
    // The focus of the two lists decides which actions are offered; eventFilter follows it.
    lwPDA_->installEventFilter(this);
    lwBedrift_->installEventFilter(this);
    // Choosing another handheld reloads its links, and FillLinks ends in UpdateActions, so the
    // actions need no connection of their own here.
    connect(lwPDA_, &QTreeWidget::itemSelectionChanged, this, &TfrmTermList::FillLinks);
    connect(lwBedrift_, &QTreeWidget::itemSelectionChanged, this, &TfrmTermList::UpdateActions);
    connect(lwPDA_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { StartRename(item); });
    connect(acRenamePDA_, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = lwPDA_->currentItem())
            StartRename(item);
    });
    // The signal also comes when the code itself changes a row, so such code sets filling_ to keep
    // Renamed from acting.
    connect(lwPDA_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { Renamed(item); });
    // A rename ended only because the window lost its activation (a popup's activation may come
    // late) opens again when the window has it back, unless the name was changed meanwhile.
    connect(lwPDA_->itemDelegateForColumn(0), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Enter and Escape close the editor with other hints, so NoHint stands for a lost
                // focus. The delegate commits the text before it closes, so Renamed has already
                // set renameStored_ if the name was changed.
                if (hint == QAbstractItemDelegate::NoHint && !isActiveWindow() && !renameStored_)
                    renameWhenActive_ = true;
            });
    connect(lwBedrift_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->text(5) == "-1")
            NewLink();
        else
            ChangeLink(item);
    });
    connect(acNew_, &QAction::triggered, this, &TfrmTermList::NewLink);
    connect(acChangeData_, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = lwBedrift_->currentItem(); item != nullptr && item->text(5) != "-1")
            ChangeLink(item);
    });
    connect(acCopy_, &QAction::triggered, this, &TfrmTermList::Copy);
    connect(acCut_, &QAction::triggered, this, &TfrmTermList::Cut);
    connect(acPaste_, &QAction::triggered, this, &TfrmTermList::Paste);
    connect(acDelete_, &QAction::triggered, this, &TfrmTermList::DeleteLink);
    connect(acDeletePDA_, &QAction::triggered, this, &TfrmTermList::DeletePDA);
}

TfrmTermList::~TfrmTermList() = default;

void TfrmTermList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows keep the open database and only refill the lists. After a failed opening
    // settings_ is still null, so the next show tries again.
    if (!settings_) {
        auto settings = std::make_unique<TSyncDatabase>();
        std::string error;
        if (!settings->Open(settingsFile_, error, true)) {
            SyncBox(this, windowTitle(), "Fejl: Kunne ikke forbinde til Settings databasen - kvSettings.mdb.",
                    TSyncButtons::Ok);
            // FillHandhelds uses settings_ without a test, so it must not be reached without a
            // database.
            return;
        }
        // Taken over only once it is open, so a non-null settings_ means a usable database.
        settings_ = std::move(settings);
    }
    FillHandhelds();
    btnHelp_->setFocus();
    // Once the editor has settled, it offers the handheld actions, as if the focus were there.
    QTimer::singleShot(10, this, [this] {
        // The focus went to the help button, which has no event filter, so both fields are set by
        // hand here.
        actionSet_ = TActionSet::Handheld;
        handheldFocus_ = true;
        UpdateActions();
    });
}

// Only watches: the event goes on to the base class in each case. When the focus moves from the
// handhelds to a button, the handheld actions stay in sight but are disabled.
bool TfrmTermList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        actionSet_ = watched == lwPDA_ ? TActionSet::Handheld : TActionSet::Link;
        handheldFocus_ = watched == lwPDA_;
        UpdateActions();
    } else if (event->type() == QEvent::FocusOut && watched == lwPDA_) {
        // A popup, another window or the list's own in-place editor does not take the focus
        // out of the list as the user sees it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already moved the focus when it sends FocusOut, so this is the widget that gets
        // it. For a rename that is the line edit inside lwPDA_, which isAncestorOf recognises.
        QWidget* now = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            (now == nullptr || !lwPDA_->isAncestorOf(now))) {
            handheldFocus_ = false;
            UpdateActions();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The caller does not learn of a failure. The link handlers call FillLinks afterwards, so the list
// shows what the database really holds.
void TfrmTermList::Execute(const std::string& sql) {
    std::string error;
    if (!settings_ || !settings_->Execute(sql, error))
        SyncBox(this, windowTitle(), Q(error), TSyncButtons::Ok);
}

// Reloads the handhelds, selects one and shows its links. It replaces every row, so a
// QTreeWidgetItem pointer taken earlier is dead afterwards.
void TfrmTermList::FillHandhelds() {
    // Setting the flags of a row raises itemChanged, which Renamed would otherwise take for a new
    // name.
    filling_ = true;
    lwPDA_->clear();
    {
        // The query writes each row into these variables, so they must outlive it and be copied
        // into an item before Next. One char more than the column leaves room for the closing
        // zero. The block ends the query before FillLinks starts its own on the same connection.
        char name[PdaNameLength + 1] = {};
        int32_t id = MissingInt;
        TDynSQL query("PDAID", settings_->Connection());
        query.AddColumn("Navn", name, 'C', PdaNameLength);
        query.AddColumn("ID", &id, 'I');
        std::string error;
        for (TQueryResult row =
                 settings_->Query(query, "SELECT distinct Navn, ID FROM PDAID ORDER BY Navn", error);
             row == TQueryResult::Row; row = settings_->Next(query, error)) {
            auto* item = new QTreeWidgetItem(lwPDA_, {Q(Trimmed(name)), QString::number(id)});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    filling_ = false;
    // The top row by name is the fallback. With handhelds 3 and 7 in the list and InitialPdaId
    // "7", the loop picks the second whatever its place; with an ID not in the list the top row
    // stays. An empty list gives null.
    QTreeWidgetItem* first = lwPDA_->topLevelItem(0);
    for (int i = 0; i < lwPDA_->topLevelItemCount(); ++i)
        if (!InitialPdaId.empty() && lwPDA_->topLevelItem(i)->text(1).toStdString() == InitialPdaId)
            first = lwPDA_->topLevelItem(i);
    if (first != nullptr)
        lwPDA_->setCurrentItem(first);
    // A newly selected row has already led here through itemSelectionChanged; the direct call
    // covers the empty list, where no signal need come.
    FillLinks();
}

// Empty when no handheld is chosen. A current item alone is not enough: it can stay current after
// it has been deselected.
std::string TfrmTermList::SelectedPdaId() const {
    QTreeWidgetItem* item = lwPDA_->currentItem();
    return item != nullptr && item->isSelected() ? item->text(1).toStdString() : std::string();
}

// With the number "12" the line "12 - Nord" matches, and substr(5) gives "Nord". The first
// matching line wins.
std::string TfrmTermList::FindPropertyName(const std::string& number) const {
    // "<number> - <name>": the number must end where the separator starts, or 12 would find 1234.
    for (const std::string& line : propertyList_)
        if (line.compare(0, number.size(), number) == 0 && line.compare(number.size(), 3, " - ") == 0)
            return line.substr(number.size() + 3);
    return "<Ukendt>";
}

// Rebuilds the list from the database, so the handlers call it after each change instead of
// editing rows. The old items are deleted, and no pointer to one may be used after it.
void TfrmTermList::FillLinks() {
    lwBedrift_->clear();
    const std::string pdaId = SelectedPdaId();
    // No handheld or no database: the list stays empty, without even the placeholder, since there
    // is nothing to add a link to.
    if (pdaId.empty() || !settings_) {
        UpdateActions();
        return;
    }
    {
        // Room for the 8 and 1 characters bound below and a closing zero each.
        char bedrift[9] = {}, norm[2] = {};
        int32_t start = 0, end = 0, id = 0;
        TDynSQL query("PDABedrift", settings_->Connection());
        query.AddColumn("Bedrift", bedrift, 'C', 8);
        query.AddColumn("Startaar", &start, 'I');
        query.AddColumn("Slutaar", &end, 'I');
        query.AddColumn("TvingNormOpd", norm, 'C', 1);
        query.AddColumn("ID", &id, 'I');
        std::string error;
        for (TQueryResult row = settings_->Query(
                 query,
                 "SELECT Bedrift, Startaar, Slutaar, TvingNormOpd, ID FROM PDABEDRIFT WHERE PDAID_ID = " +
                     pdaId + " ORDER BY Bedrift",
                 error);
             row == TQueryResult::Row; row = settings_->Next(query, error)) {
            // The number is trimmed because FindPropertyName and LinkOf compare it exactly; a
            // trailing blank would make both miss.
            const std::string number = Trimmed(bedrift);
            // The tree owns the item through its parent argument. The norm mark counts as "Ja" for
            // "J" or "j" and as "Nej" for anything else, blank included; ChangeLink reads this
            // word back.
            new QTreeWidgetItem(
                lwBedrift_,
                {Q(number), Q(FindPropertyName(number)), QString::number(start), QString::number(end),
                 QString::fromStdString(Trimmed(norm)).toUpper() == "J" ? "Ja" : "Nej", QString::number(id)});
        }
    }
    // Without links the list turns into one wide column with the hint. Its row has the ID "-1", so
    // a double click on it starts NewLink, while copying, changing and deleting pass it by.
    if (lwBedrift_->topLevelItemCount() == 0) {
        lwBedrift_->headerItem()->setText(0, "");
        lwBedrift_->setColumnWidth(0, 350);
        for (int c = 1; c < 5; ++c)
            lwBedrift_->setColumnHidden(c, true);
        new QTreeWidgetItem(lwBedrift_, {Placeholder, "", "", "", "", "-1"});
    } else {
        lwBedrift_->headerItem()->setText(0, "Nummer");
        const int widths[] = {60, 160, 55, 55, 40};
        // Undoes the placeholder's layout, which may be left from the handheld shown before. The
        // loop stops before column 5, so the ID stays hidden.
        for (int c = 0; c < 5; ++c) {
            lwBedrift_->setColumnHidden(c, false);
            lwBedrift_->setColumnWidth(c, widths[c]);
        }
    }
    // The refill dropped the selection, so the actions for a single link must be disabled again.
    UpdateActions();
}

// Finds the link by property number among the rows shown, thus for the selected handheld only.
// Null means that the property is not linked to it; the placeholder never matches.
QTreeWidgetItem* TfrmTermList::LinkOf(const std::string& bedrift) const {
    for (int i = 0; i < lwBedrift_->topLevelItemCount(); ++i)
        if (lwBedrift_->topLevelItem(i)->text(5) != "-1" &&
            lwBedrift_->topLevelItem(i)->text(0).toStdString() == bedrift)
            return lwBedrift_->topLevelItem(i);
    return nullptr;
}

// Visibility follows the list last in focus, enabling follows the selection. It reads the fields
// and the lists afresh, so whatever changes focus, selection or clipboard_ has to call it.
void TfrmTermList::UpdateActions() {
    const bool handhelds = actionSet_ == TActionSet::Handheld;
    const bool links = actionSet_ == TActionSet::Link;
    for (QAction* a : {acRenamePDA_, acDeletePDA_})
        a->setVisible(handhelds);
    for (QAction* a : {acNew_, acDelete_, acCut_, acCopy_, acPaste_, acChangeData_, separator2_})
        a->setVisible(links);
    const bool pda = !SelectedPdaId().empty();
    QTreeWidgetItem* link = lwBedrift_->currentItem();
    // The placeholder can be selected like any row, but is no link to copy, change or delete.
    const bool linkSelected = pda && link != nullptr && link->isSelected() && link->text(5) != "-1";
    // The focus is needed as well, so that Delete pressed on a button does not start deleting a
    // handheld.
    acRenamePDA_->setEnabled(handhelds && handheldFocus_ && pda);
    acDeletePDA_->setEnabled(handhelds && handheldFocus_ && pda);
    // Adding and pasting need only a handheld, so both work on an empty list too.
    acNew_->setEnabled(pda);
    acPaste_->setEnabled(pda && clipboard_.has_value());
    for (QAction* a : {acCut_, acCopy_, acDelete_, acChangeData_})
        a->setEnabled(linkSelected);
}

// Changes the years and the norm mark but never the property or the handheld. The numbers and the
// ID go in unquoted; the ID must come from a real row, not from the placeholder.
void TfrmTermList::UpdateLink(const std::string& id, int startYear, int endYear, bool includeNorm) {
    Execute("UPDATE PDABEDRIFT set Startaar=" + std::to_string(startYear) + ", Slutaar=" +
            std::to_string(endYear) + ", TvingNormOpd=" + (includeNorm ? "'J'" : "'N'") + " WHERE ID=" + id);
}

void TfrmTermList::NewLink() {
    const std::string pdaId = SelectedPdaId();
    if (pdaId.empty())
        return;
    TfmNewEditRelationData dialog(this);
    dialog.Today = Today;
    dialog.SetBedriftList(propertyList_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A property already linked to this handheld gets the new years in its old row instead of a
    // second row. LinkOf compares whole numbers, so the dialog must hand back the bare number in
    // Bedrift.
    if (QTreeWidgetItem* existing = LinkOf(dialog.Bedrift))
        UpdateLink(existing->text(5).toStdString(), dialog.StartYear, dialog.EndYear, dialog.IncludeNorm);
    else
        Execute("INSERT INTO PDABEDRIFT (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) VALUES (" +
                pdaId + ", " + SQLQuote(dialog.Bedrift) + ", " + std::to_string(dialog.StartYear) + ", " +
                std::to_string(dialog.EndYear) + ", 'J')");
    FillLinks();
}

void TfrmTermList::ChangeLink(QTreeWidgetItem* item) {
    TfmNewEditRelationData dialog(this);
    dialog.Today = Today;
    dialog.StartYear = item->text(2).toInt();
    dialog.EndYear = item->text(3).toInt();
    dialog.IncludeNorm = item->text(4) == "Ja";
    // Joined as "<number> - <name>", the form of the lines in propertyList_. The fields are set
    // before SetBedriftList is called.
    dialog.Bedrift = item->text(0).toStdString() + " - " + item->text(1).toStdString();
    dialog.EditMode = true;
    dialog.SetBedriftList(propertyList_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The ID is read from the row before FillLinks deletes it; item must not be used after that
    // call.
    UpdateLink(item->text(5).toStdString(), dialog.StartYear, dialog.EndYear, dialog.IncludeNorm);
    FillLinks();
}

void TfrmTermList::Copy() {
    QTreeWidgetItem* item = lwBedrift_->currentItem();
    if (item == nullptr || item->text(5) == "-1")
        return;
    // Holds copies of the values, not the row, so it lives on when the user picks another handheld
    // and the list is refilled.
    clipboard_ =
        TTermBedrift{item->text(5).toStdString(), item->text(0).toStdString(), item->text(1).toStdString(),
                     item->text(2).toInt(),       item->text(3).toInt(),       item->text(4).toStdString()};
    // Paste becomes available only now that clipboard_ has a value.
    UpdateActions();
}

void TfrmTermList::Cut() {
    Copy();
    if (!clipboard_)
        return;
    // The row leaves the database at once, not on pasting. From then on clipboard_ alone holds the
    // link.
    Execute("DELETE FROM PDABEDRIFT where ID=" + clipboard_->Id);
    FillLinks();
}

void TfrmTermList::Paste() {
    const std::string pdaId = SelectedPdaId();
    if (!clipboard_ || pdaId.empty())
        return;
    // Unlike NewLink, which updates an existing link, pasting refuses a property the handheld
    // already has. The current item used in the message cannot be null, since SelectedPdaId was
    // not empty.
    if (LinkOf(clipboard_->Bedrift) != nullptr) {
        SyncBox(this, windowTitle(),
                Q("Bedriften \"" + clipboard_->Bedrift + "\" er allerede tilknyttet\n\rPDAen med ID \"" +
                  lwPDA_->currentItem()->text(0).toStdString() + "\""),
                TSyncButtons::Ok);
        return;
    }
    // The copied ID is not used: the paste makes a new row under the selected handheld. clipboard_
    // is kept, so the same link can be pasted onto several handhelds in turn.
    Execute("INSERT INTO PDABEDRIFT (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) VALUES (" + pdaId +
            ", " + SQLQuote(clipboard_->Bedrift) + ", " + std::to_string(clipboard_->Startaar) + ", " +
            std::to_string(clipboard_->Slutaar) + ", 'J')");
    FillLinks();
}

// Deletes without asking, unlike DeletePDA. The test for "-1" keeps the placeholder's ID out of
// the statement.
void TfrmTermList::DeleteLink() {
    QTreeWidgetItem* item = lwBedrift_->currentItem();
    if (item == nullptr || item->text(5) == "-1")
        return;
    Execute("DELETE FROM PDABEDRIFT WHERE ID=" + item->text(5).toStdString());
    FillLinks();
}

void TfrmTermList::DeletePDA() {
    QTreeWidgetItem* item = lwPDA_->currentItem();
    if (item == nullptr)
        return;
    // Only a result of 1, Yes, goes on; a box closed in another way leaves everything as it was.
    if (SyncBox(this, "Slet PDA fra tilknytninger",
                "Er du sikker på du vil slette PDA\n\r" + item->text(0) + " og alle dens bedrifter?",
                TSyncButtons::YesNo) != 1)
        return;
    const std::string id = item->text(1).toStdString();
    // The links go first, as their PDAID_ID refers to the handheld's row. Both statements use the
    // copied ID, and FillHandhelds then replaces the rows, item among them.
    Execute("DELETE FROM PDABEDRIFT WHERE PDAID_ID=" + id);
    Execute("DELETE FROM PDAID WHERE ID=" + id);
    FillHandhelds();
}

void TfrmTermList::StartRename(QTreeWidgetItem* item) {
    // The name before the edit: Renamed compares with it and falls back on it, and changeEvent
    // finds the row by it.
    renaming_ = item->text(0).toStdString();
    renameStored_ = false;
    // In an inactive window the editor would lose the focus at once and close, so opening it is
    // left to changeEvent.
    renameWhenActive_ = !isActiveWindow();
    if (!renameWhenActive_)
        lwPDA_->editItem(item, 0);
}

void TfrmTermList::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !renameWhenActive_)
        return;
    // Cleared before the editor opens, so one return of the window opens it once. If the editor is
    // lost again, the closeEditor handler sets the flag anew.
    renameWhenActive_ = false;
    // Another handheld may have become current meanwhile; the editor opens only on a row that
    // still bears the noted name.
    if (QTreeWidgetItem* item = lwPDA_->currentItem();
        item != nullptr && item->text(0).toStdString() == renaming_)
        lwPDA_->editItem(item, 0);
}

void TfrmTermList::Renamed(QTreeWidgetItem* item) {
    if (filling_)
        return;
    const std::string text = item->text(0).toStdString();
    // An edit closed without a change needs no write, and renameStored_ stays false so that an
    // interrupted rename can open again.
    if (text == renaming_)
        return;
    if (text.empty()) {
        // An empty name is not stored; the old one is put back. The flag keeps this setText from
        // being handled as another rename.
        filling_ = true;
        item->setText(0, Q(renaming_));
        filling_ = false;
        return;
    }
    Execute("UPDATE PDAID SET Navn = " + SQLQuote(text) + " WHERE ID = " + item->text(1).toStdString());
    // The new name becomes the one to compare with, so a further signal with the same text writes
    // nothing. renameStored_ tells the closeEditor handler that the rename is finished and need
    // not open again.
    renaming_ = text;
    renameStored_ = true;
}

} // namespace kv::pocksync
