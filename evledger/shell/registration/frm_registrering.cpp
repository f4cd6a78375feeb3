// The Registrering banner page.
#include "evledger/shell/registration/frm_registrering.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/child_explosion.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rtf_edit.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/scaling.h"
#include "platform/dao/dao_query.h"

namespace kv {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Closes the property database around its interval copy, and opens it (and the text query)
// again when they were open.
void IntervalBackup(TdmEvMain& dm, TDAOQuery* texts, bool make) {
    // Both states are noted before anything is closed, so that only what was open is opened again.
    // The database comes back before the query, which needs it. With make false the database is
    // closed and opened without a copy being made.
    const bool dbOpen = dm.dbEvEjendom.Connected();
    const bool textsOpen = texts && texts->Active();
    dm.dbEvEjendom.Close();
    if (make) {
        dm.MakeIntervalBackup(1);
    }
    if (dbOpen) {
        dm.dbEvEjendom.Open();
    }
    if (textsOpen) {
        texts->Open();
    }
}

void PrepareTree(TKvTreeView* tree) {
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette p = tree->palette();
    p.setColor(QPalette::Base, Qt::white);
    tree->setPalette(p);
}

// The designed width, or wider where an item with its indentation, or the scroll bar beside
// the items, needs more at the tree's font.
int TreeWidthShowing(const QTreeWidget& tree, int designed) {
    // An item needs its depth times the indentation, its text and the style's margin on both
    // sides. With an indentation of 20, a second-level text of 150 and a margin of 6 that is 2 x
    // 20 + 150 + 6 = 196; a scroll bar of 16 and a frame of 1 on each side make 214, which wins
    // over a designed width of 200.
    const QFontMetrics metrics(tree.font());
    const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    int widest = 0;
    // The iterator takes a pointer that is not const, but the tree is only read. It visits items
    // under folded nodes as well, so folding does not alter the width.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it) {
        // Starts at 1 because the top-level items are counted as indented one step too.
        int depth = 1;
        for (const QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) {
            ++depth;
        }
        widest = std::max(widest, depth * tree.indentation() + metrics.horizontalAdvance((*it)->text(0)) + margin);
    }
    const int bar = tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
    return std::max(ScaleSize(designed), widest + bar + 2 * tree.frameWidth());
}

} // namespace

// The page that CreatePageForm puts up when the host has no factory for a page kind, or when the
// factory gives no form. It holds nothing but a line of text, so there is nothing on it to store.
TfrmRegistreringTom::TfrmRegistreringTom(QWidget* owner, QWidget* parentWindow)
    : TKvChildForm(owner, parentWindow) {
    setObjectName(QStringLiteral("frmRegistreringTom"));
    // The design size: the layout measures the controls against it.
    resize(460, 200);
    lblTom = new TKvLabel(this);
    lblTom->setObjectName(QStringLiteral("lblTom"));
    lblTom->setGeometry(16, 16, 420, 16);
    lblTom->SetCaption(QStringLiteral("Dette emne indgår ikke i denne version af Evledger programmet."));
    // The page's controls keep their place from its upper left corner whatever its size.
    SetChildControlsExplosion(this, exUpperLeft);
    AfterConstruction();
}

// The banner page.

TfrmRegistrering::TfrmRegistrering(QWidget* owner, QWidget* parentWindow, TEvSession& session,
                                   TRegistreringHost& host, TdmEvMain& dm,
                                   TdmGrundoplysninger& grundoplysninger, TdmNormerAndet& norms)
    : TKvChildForm(owner, parentWindow), session_(session), host_(host), dm_(dm),
      grundoplysninger_(grundoplysninger), norms_(norms) {
    setObjectName(QStringLiteral("frmRegistrering"));
    hdrRegistrering = new TKvHeader(this);
    hdrRegistrering->setObjectName(QStringLiteral("hdrRegistrering"));
    hdrRegistrering->SetUpperLeftText(QStringLiteral("Registrering"));
    nbRegistrering = new TKvNoteBook(this);
    nbRegistrering->setObjectName(QStringLiteral("nbRegistrering"));
    nbRegistrering->SetPageSize(psText);
    nbRegistrering->SetOrientation(pageHorizontal);
    nbRegistrering->SetDefaultPageIndex(1);
    TKvNoteBookPage* nbData = nbRegistrering->AddPage(1, QStringLiteral("Registrering af &data"));
    nbData->setObjectName(QStringLiteral("nbData"));
    // The sub-page is made when the notebook asks for it, not here. The pointer is kept in data_
    // for this form's own use and handed to the notebook through frm. Until then there is no data
    // page, which is why the methods below test data_ and text_ before using them.
    nbData->OnNbkCreate = [this](QObject*, QWidget*& frm, QWidget* handle) {
        data_ = new TfrmRegistreringData(nbRegistrering, handle, *this);
        frm = data_;
    };
    TKvNoteBookPage* nbTekst = nbRegistrering->AddPage(2, QStringLiteral("Registrering af te&kst"));
    nbTekst->setObjectName(QStringLiteral("nbTekst"));
    nbTekst->OnNbkCreate = [this](QObject*, QWidget*& frm, QWidget* handle) {
        text_ = new TfrmRegistreringTekst(nbRegistrering, handle, *this);
        frm = text_;
    };
    // The header's lower text follows the chosen sub-page.
    nbRegistrering->OnSelectPage = [this](QObject*, int kvIndex) { nbRegistreringSelectPage(kvIndex); };
}

void TfrmRegistrering::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    // The header holds its large and its lower texts at any scaling.
    const int header = ScaleSize(60);
    hdrRegistrering->setGeometry(0, 0, width(), header);
    // A form lower than its header gives the notebook a height of 0 instead of a negative one.
    nbRegistrering->setGeometry(0, header, width(), std::max(0, height() - header));
}

void TfrmRegistrering::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    FormShow();
}

void TfrmRegistrering::SetHeaderText(const QString& text) {
    hdrRegistrering->SetLowerLeftText(text);
}

// Runs each time the page is shown, so the period in the header is brought up to date on every
// return to it.
void TfrmRegistrering::FormShow() {
    hdrRegistrering->SetUpperRightText(
        QString::fromStdString(PeriodCaption(session_.CurrentPeriodStart, session_.CurrentPeriodEnd)));
    try {
        // Failing to load the unit names is reported, and the page is still shown.
        norms_.LoadUnitNames();
    } catch (const std::exception& e) {
        session_.Dialogs.Fail(e.what());
    }
    if (host_.SetPeriodControlsEnabled) {
        host_.SetPeriodControlsEnabled(true);
    }
    // A page count below 0 means that the notebook has not set up its pages yet, so a later show
    // leaves the existing ones alone.
    if (nbRegistrering->PageCount() < 0) {
        nbRegistrering->InitPages();
    }
    // Sets the header directly, so that it is right also when this show did not change the active
    // page.
    nbRegistreringSelectPage(nbRegistrering->ActivePageIndex());
}

void TfrmRegistrering::nbRegistreringSelectPage(int kvIndex) {
    try {
        if (kvIndex == 1) {
            // Without a data page or a chosen node the header takes the caption of node 0, the
            // node the data page starts on. A text page not yet made leaves the header as it is,
            // and an error empties it.
            const int node = data_ ? NodeIndex(data_->SelectedNode()) : 0;
            SetHeaderText(Utf8(AreaNodes()[static_cast<std::size_t>(std::max(0, node))].Caption));
        } else if (kvIndex == 2 && text_) {
            SetHeaderText(Utf8(TextNodes()[static_cast<std::size_t>(text_->TextNodeIndex())].Caption));
        }
    } catch (...) {
        SetHeaderText({});
    }
}

void TfrmRegistrering::RefreshRegistreringForPeriode() {
    hdrRegistrering->SetUpperRightText(
        QString::fromStdString(PeriodCaption(session_.CurrentPeriodStart, session_.CurrentPeriodEnd)));
    // The present text is the fallback when neither sub-page can supply a caption.
    QString text = hdrRegistrering->LowerLeftText();
    try {
        const int shown = nbRegistrering->ActivePageIndex();
        if (shown == 1 && data_) {
            text = Utf8(AreaNodes()[static_cast<std::size_t>(data_->CurrentAreaIndex())].Caption);
            if (data_->Page().RefreshForPeriod) {
                data_->Page().RefreshForPeriod();
            }
        } else if (shown == 2 && text_) {
            text = Utf8(TextNodes()[static_cast<std::size_t>(text_->TextNodeIndex())].Caption);
        }
        // The text page keeps its period's row open while the data page is shown too: what its box
        // holds goes into the period it was typed in, and the box shows the new period's text.
        if (text_ && grundoplysninger_.qryPeriodeTekster.Active()) {
            // The order matters: the box is stored while the old period's row is still open, then
            // the query is closed and opened to fetch the new row, and only then is the box filled
            // again. Storing after the reopening would put the old period's text into the new
            // period.
            text_->actOpdaterClientDataSetExecute();
            grundoplysninger_.qryPeriodeTekster.Close();
            grundoplysninger_.qryPeriodeTekster.Open();
            text_->trvTekstredigeringChange(text_->TextNodeIndex());
        }
    } catch (...) {
        text = QStringLiteral("# FEJL! #");
    }
    // Set last because filling the text box writes the text topic's caption into the header, even
    // while the data page is the one shown. This puts back the caption of the page in view, or the
    // error mark.
    SetHeaderText(text);
}

// The data sub-page.

TfrmRegistreringData::TfrmRegistreringData(QWidget* owner, QWidget* parentWindow,
                                           TfrmRegistrering& registrering)
    : TKvChildForm(owner, parentWindow), reg_(registrering) {
    setObjectName(QStringLiteral("frmRegistreringData"));
    trvData = new TKvTreeView(this);
    trvData->setObjectName(QStringLiteral("trvData"));
    PrepareTree(trvData);
    BuildAreaTree(*trvData);
    rfpRegistreringData = new QWidget(this);
    rfpRegistreringData->setObjectName(QStringLiteral("rfpRegistreringData"));
    // The first form is the base information's, so choosing node 0 first changes nothing.
    CreatePageForm();
    {
        // The first node is chosen with the tree's signals blocked and before the handler is
        // connected. The form for it was made just above, so nothing has to be stored or replaced.
        const QSignalBlocker block(trvData);
        trvData->setCurrentItem(NodeItem(*trvData, 0));
    }
    connect(trvData, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { Changed(current, previous); });
    // Lets eventFilter see the tree's key presses before the tree does.
    trvData->installEventFilter(this);
    if (reg_.host_.BuildMenu) {
        reg_.host_.BuildMenu(*this, "mnuIndtastData");
    }
    // The program ends as a node is left: what the shown page holds is stored first, or it stays.
    OnCloseQuery = [this](QObject*, bool& canClose) {
        // When closing has been refused already, the page is not stored. An error while storing is
        // shown and also refuses the closing, so the user can put the entry right.
        try {
            canClose = canClose && SaveShownPage();
        } catch (const std::exception& e) {
            reg_.session_.Dialogs.Fail(e.what());
            canClose = false;
        }
    };
}

bool TfrmRegistreringData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == trvData && event->type() == QEvent::KeyPress &&
        HandleFoldKey(*trvData, *static_cast<QKeyEvent*>(event))) {
        // Answering true keeps a key that folded or unfolded a node from reaching the tree as
        // well.
        return true;
    }
    return TKvChildForm::eventFilter(watched, event);
}

void TfrmRegistreringData::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    // The tree is as wide as its longest area at any scaling, also beside its scroll bar.
    const int tree = TreeWidthShowing(*trvData, 200);
    const int gap = ScaleSize(4);
    trvData->setGeometry(0, 0, tree, height());
    rfpRegistreringData->setGeometry(tree + gap, 0, std::max(0, width() - tree - gap), height());
    // The form is not in a layout, so it has to be given the frame's size here each time.
    if (page_.Form) {
        page_.Form->setGeometry(0, 0, rfpRegistreringData->width(), rfpRegistreringData->height());
    }
}

QTreeWidgetItem* TfrmRegistreringData::SelectedNode() const {
    return trvData->currentItem();
}

void TfrmRegistreringData::CreatePageForm() {
    // The form's end runs while it is still whole, so that it takes back what it merged.
    if (auto* form = qobject_cast<TKvBasisForm*>(page_.Form)) {
        form->BeforeDestruction();
    }
    // The data sets and callbacks in page_ belong with the form, so they are cleared together with
    // it and cannot be used after it is gone.
    delete page_.Form;
    page_ = {};
    const TRegistrationPageFactory& factory = reg_.host_.Pages[static_cast<std::size_t>(pageKind_)];
    if (factory) {
        page_ = factory(rfpRegistreringData);
    }
    // A factory may be absent or may answer without a form. In both cases whatever else it filled
    // in is dropped, so the replacement page has no data sets to store.
    if (!page_.Form) {
        page_ = {};
        page_.Form = new TfrmRegistreringTom(rfpRegistreringData, rfpRegistreringData);
    }
    page_.Form->setGeometry(0, 0, rfpRegistreringData->width(), rfpRegistreringData->height());
    // A child widget created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    page_.Form->show();
}

// Choosing the item runs Changed through the tree's signal. If the shown page cannot be stored,
// Changed puts the old item back, so the comparison tells the caller whether the move really took
// place.
bool TfrmRegistreringData::SelectNode(int index) {
    trvData->setCurrentItem(NodeItem(*trvData, index));
    return NodeIndex(trvData->currentItem()) == index;
}

void TfrmRegistreringData::Changed(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // Putting the old item back raises the same signal again. The flag stops that second call,
    // which would otherwise try to store the page once more.
    if (reverting_ || !current) {
        return;
    }
    // The area in view is chosen again, for instance after a return to it, and its form stays as
    // it is.
    if (NodeIndex(current) == currentAreaIndex_) {
        return;
    }
    // The page is stored before trvDataChange runs, because that deletes the form along with what
    // was typed in it.
    if (!trvDataChanging()) {
        reverting_ = true;
        trvData->setCurrentItem(previous);
        reverting_ = false;
        return;
    }
    trvDataChange(NodeIndex(current));
}

// Shared by the change of node and the closing of the program. An answer of true means that
// everything was stored or that there was nothing to store.
bool TfrmRegistreringData::SaveShownPage() {
    bool allowed = true;
    // A refusal does not end the loop, so the remaining data sets are still tried. Closed ones are
    // skipped. The detail rows come afterwards and only when all of these were stored.
    for (TClientDataSet* ds : page_.ApplyFirst) {
        if (ds && ds->Active() && ds->ApplyUpdates(0) != 0) {
            allowed = false;
        }
    }
    if (allowed && page_.SaveDetail) {
        allowed = page_.SaveDetail();
    }
    return allowed;
}

bool TfrmRegistreringData::trvDataChanging() {
    bool allowed = true;
    try {
        allowed = SaveShownPage();
        // The database is copied only after the page was stored. When storing was refused, the
        // call still closes and reopens the database but makes no copy.
        IntervalBackup(reg_.dm_, nullptr, allowed);
    } catch (const std::exception& e) {
        reg_.session_.Dialogs.Fail(e.what());
        return false;
    }
    return allowed;
}

void TfrmRegistreringData::trvDataChange(int index) {
    if (index == currentAreaIndex_ || index < 0 || index >= AreaNodeCount) {
        return;
    }
    // The node left behind may have had no page and hidden the frame, so it is shown again before
    // the new node decides.
    rfpRegistreringData->setVisible(true);
    trvData->setFocus();
    currentAreaIndex_ = index;
    // Switched off first for every node, and on again further down only for those that allow
    // copying from the previous period.
    if (reg_.host_.SetCopyFromPreviousEnabled) {
        reg_.host_.SetCopyFromPreviousEnabled(false);
    }
    const TAreaNode& node = AreaNodes()[static_cast<std::size_t>(index)];
    // A node without a page of its own only hides the frame. The form of the node before it stays
    // in page_, so it is still there to be stored when this node is left.
    if (node.PageKind < 0) {
        rfpRegistreringData->setVisible(false);
    } else {
        pageKind_ = node.PageKind;
        CreatePageForm();
        if (node.CopyFromPrevious && reg_.host_.SetCopyFromPreviousEnabled) {
            reg_.host_.SetCopyFromPreviousEnabled(true);
        }
        // Decides which sub-page to open on. With 0 detail rows and 3 sum rows the sums are shown;
        // with 2 and 3 the form's own choice stands. Each data set is opened if need be, counted
        // and then closed, so both are closed after this.
        if (page_.DetailCds && page_.SumCds) {
            int counts[2] = {0, 0};
            TClientDataSet* both[2] = {page_.DetailCds, page_.SumCds};
            for (int i = 0; i < 2; ++i) {
                if (!both[i]->Active()) {
                    both[i]->Open();
                }
                counts[i] = both[i]->RecordCount();
                both[i]->Close();
            }
            if (counts[0] == 0 && counts[1] > 0 && page_.SetDefaultSubPage) {
                page_.SetDefaultSubPage(1);
            }
        }
    }
    reg_.SetHeaderText(Utf8(node.Caption));
}

void TfrmRegistreringData::FormActivate() {
    if (reg_.host_.SetActiveTreeView) {
        reg_.host_.SetActiveTreeView(trvData);
    }
}

void TfrmRegistreringData::FormDeactivate() {
    if (reg_.host_.SetActiveTreeView) {
        reg_.host_.SetActiveTreeView(nullptr);
    }
}

void TfrmRegistreringData::Activated(bool active, bool first) {
    TKvChildForm::Activated(active, first);
    // Tells the host which tree its actions are meant for. On leaving it is set to none, so that
    // the actions do not go on working on a tree out of use.
    active ? FormActivate() : FormDeactivate();
}

// The text sub-page.

TfrmRegistreringTekst::TfrmRegistreringTekst(QWidget* owner, QWidget* parentWindow,
                                             TfrmRegistrering& registrering)
    : TKvChildForm(owner, parentWindow), reg_(registrering) {
    setObjectName(QStringLiteral("frmRegistreringTekst"));
    trvTekstredigering = new TKvTreeView(this);
    trvTekstredigering->setObjectName(QStringLiteral("trvTekstredigering"));
    PrepareTree(trvTekstredigering);
    BuildTextTree(*trvTekstredigering);
    edtTekstredigering = new TKvRTFEdit(this);
    edtTekstredigering->setObjectName(QStringLiteral("edtTekstredigering"));
    // Shown only until the first LoadTopic, which clears the box before filling it.
    edtTekstredigering->setPlainText(QStringLiteral("Bemærkninger til valgte emne"));
    // Needed for the storing when the box loses focus; the filter on the tree is for the folding
    // keys.
    edtTekstredigering->installEventFilter(this);
    trvTekstredigering->installEventFilter(this);
    {
        const QSignalBlocker block(trvTekstredigering);
        trvTekstredigering->setCurrentItem(NodeItem(*trvTekstredigering, 0));
    }
    connect(trvTekstredigering, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { Changed(current, previous); });
    if (reg_.host_.BuildMenu) {
        reg_.host_.BuildMenu(*this, "mnuIndtastTekst");
    }
}

void TfrmRegistreringTekst::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    const int tree = TreeWidthShowing(*trvTekstredigering, 193);
    const int gap = ScaleSize(4);
    trvTekstredigering->setGeometry(0, 0, tree, height());
    edtTekstredigering->setGeometry(tree + gap, 0, std::max(0, width() - tree - gap), height());
}

bool TfrmRegistreringTekst::eventFilter(QObject* watched, QEvent* event) {
    if (watched == trvTekstredigering && event->type() == QEvent::KeyPress &&
        HandleFoldKey(*trvTekstredigering, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    // Leaving the edit box stores its text at once.
    if (watched == edtTekstredigering && event->type() == QEvent::FocusOut) {
        // The event is not swallowed: it goes on below, so the box still handles losing the focus
        // itself.
        actOpdaterClientDataSetExecute();
    }
    return TKvChildForm::eventFilter(watched, event);
}

void TfrmRegistreringTekst::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    FormShow();
}

// As on the data page, the move goes through Changed and may be undone there, so the answer is
// read from the tree afterwards.
bool TfrmRegistreringTekst::SelectNode(int index) {
    trvTekstredigering->setCurrentItem(NodeItem(*trvTekstredigering, index));
    return NodeIndex(trvTekstredigering->currentItem()) == index;
}

void TfrmRegistreringTekst::Changed(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (reverting_ || !current) {
        return;
    }
    // Storing must come first, since it uses textNodeIndex_, which still names the topic being
    // left. Only trvTekstredigeringChange moves it on.
    if (!trvTekstredigeringChanging()) {
        reverting_ = true;
        trvTekstredigering->setCurrentItem(previous);
        reverting_ = false;
        return;
    }
    trvTekstredigeringChange(NodeIndex(current));
}

bool TfrmRegistreringTekst::trvTekstredigeringChanging() {
    try {
        actOpdaterClientDataSetExecute();
        // The text query is passed along because it reads from the database that is closed for the
        // copy. It has to be open again afterwards, or the new topic would not be loaded.
        IntervalBackup(reg_.dm_, &reg_.grundoplysninger_.qryPeriodeTekster, true);
    } catch (...) {
        return false;
    }
    return true;
}

void TfrmRegistreringTekst::LoadTopic() {
    const TTextNode& node = TextNodes()[static_cast<std::size_t>(textNodeIndex_)];
    TDAOQuery& q = reg_.grundoplysninger_.qryPeriodeTekster;
    // Cleared in every case, so a topic without a column, or a period without a row, shows an
    // empty box and not the previous topic's text.
    edtTekstredigering->clear();
    // An empty column name marks a node that has no text of its own, such as one that only groups
    // others.
    if (*node.Column && !q.IsEmpty()) {
        edtTekstredigering->setPlainText(QString::fromStdString(q.FieldByName(node.Column).AsString()));
    }
    edtTekstredigering->SaveData();
    // The logical visibility: before the form's first show the framework hides its controls and
    // then shows those it found visible, which would bring back a box hidden here.
    edtTekstredigering->SetVisible(TextNodeShowsEdit(textNodeIndex_));
    reg_.SetHeaderText(Utf8(node.Caption));
}

void TfrmRegistreringTekst::trvTekstredigeringChange(int index) {
    if (index < 0 || index >= TextNodeCount) {
        return;
    }
    // The choice is kept even while the query is closed; FormShow loads the topic once it has
    // opened the query.
    textNodeIndex_ = index;
    if (reg_.grundoplysninger_.qryPeriodeTekster.Active()) {
        LoadTopic();
    }
}

// Writes the box into the column of the current topic. It is called when the box loses focus,
// before a change of topic or period and before closing, and does nothing when there is no open
// row or the topic has no column.
void TfrmRegistreringTekst::actOpdaterClientDataSetExecute() {
    TDAOQuery& q = reg_.grundoplysninger_.qryPeriodeTekster;
    const char* column = TextNodes()[static_cast<std::size_t>(textNodeIndex_)].Column;
    if (!q.Active() || q.IsEmpty() || !*column) {
        return;
    }
    try {
        q.Edit();
        q.FieldByName(column).SetAsString(edtTekstredigering->toPlainText().toStdString());
        q.Post();
        edtTekstredigering->SaveData();
    } catch (const std::exception& e) {
        // Takes the row out of editing again, so that the next attempt starts from what is stored.
        // The user gets the message, and the callers carry on.
        q.Cancel();
        reg_.session_.Dialogs.Inform(e.what());
    }
}

void TfrmRegistreringTekst::FormShow() {
    TDAOQuery& q = reg_.grundoplysninger_.qryPeriodeTekster;
    // The query is closed again by FormCloseQuery, so a later show may have to open it anew.
    if (!q.Active()) {
        q.Open();
    }
    {
        // Signals are blocked because Changed would first store the box, which does not hold this
        // row's text until LoadTopic has run.
        const QSignalBlocker block(trvTekstredigering);
        trvTekstredigering->setCurrentItem(NodeItem(*trvTekstredigering, textNodeIndex_));
    }
    LoadTopic();
}

bool TfrmRegistreringTekst::FormCloseQuery() {
    // Stored before the query closes, since a closed query makes the storing do nothing.
    actOpdaterClientDataSetExecute();
    reg_.grundoplysninger_.qryPeriodeTekster.Close();
    return true;
}

void TfrmRegistreringTekst::Activated(bool active, bool first) {
    TKvChildForm::Activated(active, first);
    const TRegistreringHost& host = reg_.host_;
    // The host lets go of its detail form only on entering the text page. The layout actions work
    // the other way round to the page: off while it is active and on again when it is left.
    if (active && host.ClearActiveDetailForm) {
        host.ClearActiveDetailForm();
    }
    if (host.SetActiveTreeView) {
        host.SetActiveTreeView(active ? trvTekstredigering : nullptr);
    }
    if (host.SetLayoutActionsEnabled) {
        host.SetLayoutActionsEnabled(!active);
    }
}

void TfrmRegistreringTekst::CopyTextsFromPreviousPeriod() {
    const TEvSession& session = reg_.session_;
    TClientDataSet& periods = reg_.grundoplysninger_.cdsPeriode();
    if (!periods.Active()) {
        // Opening the periods reads them into the period arrays the search uses.
        periods.Open();
        periods.Close();
    }
    // 0 means that no earlier period adjoins the current one. The user is told, and nothing is
    // changed.
    const int previous = reg_.grundoplysninger_.PreviousPeriodId(session.CurrentPeriodStart);
    if (previous == 0) {
        session.Dialogs.Inform(
            "Der er ingen data at overføre, da der ikke findes en tidligere periode, som er "
            "sammenhængende med aktuelle periode.");
        return;
    }
    TDAOQuery& target = reg_.grundoplysninger_.qryPeriodeTekster;
    // A second query with the same SQL but the previous period's id, so that both rows can be open
    // at the same time, one to read and one to write.
    TDAOQuery source("qryForrigePeriodeTekster");
    source.SetDatabase(&reg_.dm_.dbEvEjendom);
    source.SetSQL(target.SQL());
    source.ParamByName("par_periode_id").SetAsInteger(previous);
    source.Open();
    if (session.Dialogs.ProgressStart) {
        session.Dialogs.ProgressStart("       Kopier fra forrige periode", source.RecordCount());
    }
    try {
        if (!target.Active()) {
            target.Open();
        }
        // Only the texts are carried over: the current period's row keeps its id, member, dates,
        // link to the previous period and everything else.
        if (!source.IsEmpty() && !target.IsEmpty()) {
            target.Edit();
            for (const TTextNode& node : TextNodes()) {
                // Goes through the same topic list as the tree, so a new topic with a column is
                // carried over without a change here. Each text replaces what the current period
                // held.
                if (*node.Column) {
                    target.FieldByName(node.Column).SetValue(source.FieldByName(node.Column).Value());
                }
            }
            target.Post();
        }
        if (session.Dialogs.ProgressStep) {
            session.Dialogs.ProgressStep();
        }
    } catch (const std::exception& e) {
        // The error may have come from opening the query, before any editing began, so there is
        // something to cancel only in this state.
        if (target.State() == TDataSetState::dsEdit) {
            target.Cancel();
        }
        session.Dialogs.Fail(e.what());
    }
    // Placed after the handler, so the progress display is ended after a failure too.
    if (session.Dialogs.ProgressEnd) {
        session.Dialogs.ProgressEnd();
    }
    // Reads the row again and refills the box. Otherwise the box would keep the old text, and the
    // next storing would write it over the copied one.
    target.Close();
    target.Open();
    LoadTopic();
}

// Cutting and pasting change only the box. The row follows at the next storing, for example when
// the box loses focus.
void TfrmRegistreringTekst::CutText() {
    edtTekstredigering->cut();
}
void TfrmRegistreringTekst::CopyText() {
    edtTekstredigering->copy();
}
void TfrmRegistreringTekst::PasteText() {
    edtTekstredigering->paste();
}

} // namespace kv
