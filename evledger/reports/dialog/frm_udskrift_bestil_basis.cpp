/*
 * Lets the user tick report sections in a fixed tree and runs the ticked ones as one job to a
 * preview, a printer or a PDF file. tree_ holds each node's image and items_ its tree item, both
 * by node index. FormShow fills them from the stored choice when the dialog shows, user input
 * changes them through ToggleNode and NodeHighlighted, ProduceReports hands tree_ to the job, and
 * FormClose writes the choice back. FormClose runs from ShowModalDialog after the modal loop, so
 * code that shows the dialog by other means must call it to keep the choice.
 */
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTreeWidgetItem>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/reports/dialog/choice_images.h"
#include "evledger/reports/dialog/frm_udskrift_status.h"
#include "evledger/reports/dialog/report_outputs.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/shell/ev_session.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_progress_bar.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/kv_up_down.h"
#include "platform/number_text.h"
#include "platform/report/preview/printer_output.h"

namespace kv {

namespace {

// The parent owns the label. Its 110 pixels from x = 8 end at 118, just left of the fields at 124.
TKvLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int x, int y) {
    auto* label = new TKvLabel(parent);
    label->setObjectName(name);
    label->SetCaption(QString::fromUtf8(caption));
    label->setGeometry(x, y, 110, 17);
    label->setVisible(true);
    return label;
}

// The parent owns the button. At 86 pixels wide, the four buttons at x = 8, 102, 196 and 290 stand
// 8 pixels apart: 8 + 86 + 8 = 102.
TKvButton* MakeButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
    auto* button = new TKvButton(parent);
    button->setObjectName(name);
    button->SetCaption(QString::fromUtf8(caption));
    button->setGeometry(x, y, 86, 25);
    button->setVisible(true);
    return button;
}

// Where the save dialog opens: the user's documents folder (the desktop's own name for it), else
// the home folder; never the folder the program happens to run in.
QString DocumentsFolder() {
    // Qt can name a documents folder that has not been created, or none at all, so both are tested
    // before the home folder takes over.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

// dm and session are held by reference and must outlive the dialog; dm's environment is also left
// pointing at the session. images_ is ready before the body runs, which BuildTree needs because it
// gives each node its icon.
TfrmUdskriftBestilBasis::TfrmUdskriftBestilBasis(QWidget* owner, TdmUdskrifter& dm, TEvSession& session)
    : TKvModalPopupDialog(owner), dm_(dm), session_(session), images_(ChoiceImages()) {
    setObjectName("frmUdskriftBestilBasis");
    setWindowTitle(QStringLiteral("Bestil udskrift"));
    resize(389, 598);
    dm_.Env.Session = &session_;
    // Just the exact value 1 counts: with the variable unset, empty or set to another text, the
    // preview stays open until it is closed.
    PreviewClosesItself = [] {
        const char* v = std::getenv("KORVANE_PREVIEW_CLOSE");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();

    trvUdskriftBestil = new TKvTreeView(this);
    trvUdskriftBestil->setObjectName("trvUdskriftBestil");
    trvUdskriftBestil->setGeometry(0, 0, 389, 468);
    trvUdskriftBestil->setHeaderHidden(true);
    trvUdskriftBestil->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvUdskriftBestil->setIconSize(QSize(16, 16));
    trvUdskriftBestil->SetKvRubberControl(true);
    trvUdskriftBestil->setVisible(true);
    BuildTree();
    // Key presses arrive at the tree itself but mouse events at its viewport, so eventFilter has
    // to watch both.
    trvUdskriftBestil->installEventFilter(this);
    trvUdskriftBestil->viewport()->installEventFilter(this);
    // The item is null when the tree loses its current item. showing_ mutes highlight moves while
    // FormShow loads, since NodeHighlighted would turn a not available node into a not chosen one.
    connect(trvUdskriftBestil, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && !showing_) {
            NodeHighlighted(item->data(0, Qt::UserRole).toInt());
        }
    });

    lblAntalEksemplarer = MakeLabel(this, "lblAntalEksemplarer", "Antal eksemplarer:", 8, 480);
    edtUdskriftAntal = new TKvIntegerMax(this);
    edtUdskriftAntal->setObjectName("edtUdskriftAntal");
    // The field and the spin box are both limited to 1 to 99, and Copies applies the same limits,
    // so a new range has to be set in all three places.
    edtUdskriftAntal->SetKvNoOfDecimals(0);
    edtUdskriftAntal->SetKvPrecision(2);
    edtUdskriftAntal->SetKvAbsMin(1);
    edtUdskriftAntal->SetKvAbsMax(99);
    edtUdskriftAntal->SetKvNormMin(1);
    edtUdskriftAntal->SetKvNormMax(99);
    edtUdskriftAntal->SetShowThousandSeparator(false);
    edtUdskriftAntal->setGeometry(124, 478, 41, 21);
    edtUdskriftAntal->setVisible(true);
    spinUdskriftAntal = new TKvSpinBox(this);
    spinUdskriftAntal->setObjectName("spinUdskriftAntal");
    spinUdskriftAntal->SetMin(1);
    spinUdskriftAntal->SetMax(99);
    spinUdskriftAntal->SetWrap(false);
    spinUdskriftAntal->setGeometry(165, 478, 16, 21);
    spinUdskriftAntal->setVisible(true);
    spinUdskriftAntal->SetPosition(1);
    spinUdskriftAntal->SetAssociate(edtUdskriftAntal);

    lblPrinter = MakeLabel(this, "lblPrinter", "Printer:", 8, 508);
    cbxPrinter = new TKvComboBox(this);
    cbxPrinter->setObjectName("cbxPrinter");
    cbxPrinter->SetStyle(csDropDownList);
    cbxPrinter->setGeometry(124, 506, 257, 21);
    cbxPrinter->setVisible(true);

    KvLabel1 = MakeLabel(this, "KvLabel1", "Periode", 8, 536);
    cbxValgtUdskriftPeriode = new TKvComboBox(this);
    cbxValgtUdskriftPeriode->setObjectName("cbxValgtUdskriftPeriode");
    cbxValgtUdskriftPeriode->SetStyle(csDropDownList);
    cbxValgtUdskriftPeriode->setGeometry(124, 534, 257, 21);
    cbxValgtUdskriftPeriode->setVisible(true);
    // The item index is the number of earlier periods handed to the job and also the value stored,
    // so the order of these texts must stay: index 2 is the current period and the two before it.
    int id = 0;
    for (const char* item :
         {"Aktuelle periode", "Aktuelle + foregående periode", "Aktuelle + 2 foregående perioder"}) {
        cbxValgtUdskriftPeriode->AddItem(QString::fromUtf8(item), id++);
    }
    cbxValgtUdskriftPeriode->SetItemIndex(2);

    btnUdskriv = MakeButton(this, "btnUdskriv", "&Udskriv", 8, 566);
    btnUdskriv->SetDefault(true);
    btnUdskriv->OnClick = [this](QObject*) { ProduceReports(1); };
    btnVis = MakeButton(this, "btnVis", "&Vis", 102, 566);
    btnVis->OnClick = [this](QObject*) { ProduceReports(0); };
    btnAnnuller = MakeButton(this, "btnAnnuller", "Annullér", 196, 566);
    btnAnnuller->SetCancel(true);
    btnAnnuller->SetModalResult(mrCancel);
    btnHjaelp = MakeButton(this, "btnHjaelp", "&Hjælp", 290, 566);
}

TfrmUdskriftBestilBasis::~TfrmUdskriftBestilBasis() = default;

// The actions stay owned by their menu; the tree just shows them. If the dialog is already active,
// its activation has passed, so the tree is registered at once; otherwise Activated does it later.
void TfrmUdskriftBestilBasis::UseTreeCommands(const QMenu& popup,
                                              std::function<void(QTreeWidget*)> registerTree) {
    trvUdskriftBestil->addActions(popup.actions());
    trvUdskriftBestil->setContextMenuPolicy(Qt::ActionsContextMenu);
    registerTree_ = std::move(registerTree);
    if (registerTree_ && FrameworkActive()) {
        registerTree_(trvUdskriftBestil);
    }
}

// An inactive dialog registers nullptr, so the commands leave this tree alone while another window
// is in front.
void TfrmUdskriftBestilBasis::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    if (registerTree_) {
        registerTree_(active ? trvUdskriftBestil : nullptr);
    }
}

// A parent must come before its children in ReportNodes(), because a child is made under
// items_[Parent], which is null until the parent's turn. A negative Parent makes a top node. The
// index kept under Qt::UserRole leads the event handlers from a tree item back to tree_.
void TfrmUdskriftBestilBasis::BuildTree() {
    for (const TReportNode& node : ReportNodes()) {
        QTreeWidgetItem* item = node.Parent < 0
                                    ? new QTreeWidgetItem(trvUdskriftBestil)
                                    : new QTreeWidgetItem(items_[static_cast<std::size_t>(node.Parent)]);
        item->setText(0, QString::fromUtf8(node.Text));
        item->setData(0, Qt::UserRole, node.Index);
        items_[static_cast<std::size_t>(node.Index)] = item;
        SetNodeImage(node.Index, imgNotChosen);
    }
    trvUdskriftBestil->expandAll();
}

// Keeps the state and the visible icon in step, so images are changed through here and not in
// tree_ directly. The index must be below ReportNodeCount and the image 0 to 3, as neither is
// checked.
void TfrmUdskriftBestilBasis::SetNodeImage(int index, int image) {
    tree_[static_cast<std::size_t>(index)].Image = image;
    if (QTreeWidgetItem* item = items_[static_cast<std::size_t>(index)]) {
        item->setIcon(0, images_[static_cast<std::size_t>(image)]);
    }
}

// ShowModal brings on showEvent and with it FormShow. FormClose then stores the choice whatever
// the result is, so ticks changed before Annullér are stored too.
int TfrmUdskriftBestilBasis::ShowModalDialog() {
    const int result = ShowModal();
    FormClose();
    return result;
}

// Each show event loads the stored choice again, so ticks set before the dialog is shown and not
// yet stored are replaced.
void TfrmUdskriftBestilBasis::showEvent(QShowEvent* event) {
    TKvModalPopupDialog::showEvent(event);
    FormShow();
}

// Clears the registration without waiting for a deactivation, so the commands are not left with
// the tree of a closed dialog.
void TfrmUdskriftBestilBasis::hideEvent(QHideEvent* event) {
    TKvModalPopupDialog::hideEvent(event);
    if (registerTree_) {
        registerTree_(nullptr);
    }
}

// The choice and the period setting are read in separate try blocks: when one read fails, its
// error is shown and the rest of the dialog is still filled in.
void TfrmUdskriftBestilBasis::FormShow() {
    showing_ = true;
    TReportJob& job = dm_.Env.Job;
    job.PeriodId = session_.CurrentPeriodId;
    job.PeriodStart = session_.CurrentPeriodStart;
    job.PeriodEnd = session_.CurrentPeriodEnd;
    job.MemberId = session_.CurrentMemberId;
    edtUdskriftAntal->SetValue(1);
    spinUdskriftAntal->SetPosition(1);
    try {
        TClientDataSet& stored = dm_.cdsValgteUdskrifter();
        if (!stored.Active()) {
            stored.Open();
        }
        // The table knows just chosen or not, so a group saved as imgChosenGroup comes back with
        // the plain tick of imgChosen. A node without a row is not chosen.
        for (const TReportNode& node : ReportNodes()) {
            if (stored.Locate("f_vau_id", {Variant::Int(node.Index)})) {
                SetNodeImage(node.Index,
                             stored.FieldByName("f_vau_valgt").AsBoolean() ? imgChosen : imgNotChosen);
            } else {
                SetNodeImage(node.Index, imgNotChosen);
            }
        }
    } catch (const std::exception& e) {
        KvError(e.what());
    }
    // This has to follow the loading above, so that these nodes turn grey even where a stored row
    // says chosen.
    for (int index : {27, 28, 29}) {
        SetNodeImage(index, imgNotAvailable);
    }

    cbxPrinter->clear();
    const QStringList printers = report::AvailablePrinters();
    int id = 0;
    for (const QString& name : printers) {
        cbxPrinter->AddItem(name, id++);
    }
    // The PDF entry must stay last, because PrinterIndex and ProduceReports know it by its
    // position. With two printers it gets index 2, while the printers keep 0 and 1, their places
    // in AvailablePrinters.
    cbxPrinter->AddItem(QString::fromUtf8(PdfPrinter), id);
    // Nothing chosen prints on the default printer; without printers the PDF file is the default.
    cbxPrinter->setPlaceholderText(QStringLiteral("Standardprinter"));
    cbxPrinter->SetItemIndex(printers.isEmpty() ? cbxPrinter->count() - 1 : -1);

    try {
        TDAOQuery& period = dm_.qryValgtUdskriftPeriode;
        if (!period.Active()) {
            period.Open();
        }
        if (period.IsEmpty()) {
            cbxValgtUdskriftPeriode->SetItemIndex(2);
        } else {
            // Text that is no number or lies outside 0 to 2 leaves nothing selected, so "7" gives
            // -1. The default of 2 is for a missing row.
            int32_t item = -1;
            if (!TryStrToInt(period.FieldByName("f_div_vaerdi").AsString(), item) || item < 0 || item > 2) {
                item = -1;
            }
            cbxValgtUdskriftPeriode->SetItemIndex(item);
        }
    } catch (const std::exception& e) {
        KvError(e.what());
    }
    showing_ = false;
}

// Posts the nodes one by one and applies them together after the loop, then writes the period row.
// Both parts share one try block, so a failure among the nodes also leaves the period setting
// unwritten.
void TfrmUdskriftBestilBasis::FormClose() {
    try {
        TClientDataSet& stored = dm_.cdsValgteUdskrifter();
        for (const TReportNode& node : ReportNodes()) {
            if (!stored.Active()) {
                stored.Open();
            }
            stored.First();
            // Editing the row that is found, and appending only when there is none, keeps one row
            // per node however often the dialog closes.
            if (stored.Locate("f_vau_id", {Variant::Int(node.Index)})) {
                stored.Edit();
            } else {
                stored.Append();
            }
            stored.FieldByName("f_vau_id").SetAsInteger(node.Index);
            // Below 2 are imgChosen and imgChosenGroup; not chosen and not available are both
            // stored as false.
            stored.FieldByName("f_vau_valgt")
                .SetAsBoolean(tree_[static_cast<std::size_t>(node.Index)].Image < 2);
            stored.Post();
        }
        stored.ApplyUpdates(0);
        stored.Close();

        TDAOQuery& period = dm_.qryValgtUdskriftPeriode;
        if (!period.Active()) {
            period.Open();
        }
        if (period.IsEmpty()) {
            period.Append();
        } else {
            period.Edit();
        }
        period.FieldByName("f_div_beskrivelse").SetAsString("VALGT_UDSKRIFT_PERIODE");
        period.FieldByName("f_div_vaerdi").SetAsString(std::to_string(cbxValgtUdskriftPeriode->ItemIndex()));
        period.Post();
        period.Close();
    } catch (const std::exception& e) {
        KvError(e.what());
    }
}

// Any image but the two chosen ones turns into a chosen one, that of a not available node
// included. Having children decides between the group's tick and the plain one; the children's own
// images stay as they are.
void TfrmUdskriftBestilBasis::ToggleNode(int index) {
    TReportNodeState& state = tree_[static_cast<std::size_t>(index)];
    if (state.Image == imgChosen || state.Image == imgChosenGroup) {
        SetNodeImage(index, imgNotChosen);
        state.Data = nullptr;
    } else {
        SetNodeImage(index, Node(index)->childCount() > 0 ? imgChosenGroup : imgChosen);
    }
}

// A chosen node keeps its image and Data. What the user sees is a not available node turning into
// a not chosen one when the highlight reaches it.
void TfrmUdskriftBestilBasis::NodeHighlighted(int index) {
    TReportNodeState& state = tree_[static_cast<std::size_t>(index)];
    if (state.Image != imgChosen && state.Image != imgChosenGroup) {
        SetNodeImage(index, imgNotChosen);
        state.Data = nullptr;
    }
}

bool TfrmUdskriftBestilBasis::eventFilter(QObject* watched, QEvent* event) {
    // Space is used up here, even without a current item, so the tree does not act on it as well.
    if (watched == trvUdskriftBestil && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem* item = trvUdskriftBestil->currentItem()) {
            ToggleNode(item->data(0, Qt::UserRole).toInt());
        }
        return true;
    }
    // The zone that toggles is the 16 pixel icon plus 4: with row.left() at 40, x from 40 to 59
    // toggles and 60 does not. The release is then passed on to the base class.
    if (watched == trvUdskriftBestil->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (QTreeWidgetItem* item = trvUdskriftBestil->itemAt(pos)) {
            const QRect row = trvUdskriftBestil->visualItemRect(item);
            const int iconRight = row.left() + trvUdskriftBestil->iconSize().width() + 4;
            if (pos.x() >= row.left() && pos.x() < iconRight) {
                ToggleNode(item->data(0, Qt::UserRole).toInt());
            }
        }
    }
    return TKvModalPopupDialog::eventFilter(watched, event);
}

// The limits are applied again here: an empty field or 0 gives 1, and 150 gives 99.
int TfrmUdskriftBestilBasis::Copies() {
    const int32_t value = edtUdskriftAntal->GetValue();
    return value == TKvIntegerMax::MissingIntValue || value < 1 ? 1 : std::min(value, 99);
}

// The PDF entry gives -1, just as no selection does, so ProduceReports tells them apart with
// pdfChosen. With two printers the count is 3: index 1 stays 1 and index 2 becomes -1.
int TfrmUdskriftBestilBasis::PrinterIndex() const {
    const int index = cbxPrinter->ItemIndex();
    return index >= cbxPrinter->count() - 1 ? -1 : index;
}

void TfrmUdskriftBestilBasis::SetButtonsEnabled(bool enabled) {
    for (TKvButton* button : {btnUdskriv, btnAnnuller, btnHjaelp, btnVis}) {
        button->setEnabled(enabled);
    }
}

// Picks the output first and then runs the job on it. The early returns, for nothing ticked and
// for no file name, come before the buttons are disabled, so they have nothing to restore.
void TfrmUdskriftBestilBasis::ProduceReports(int mode) {
    if (const std::string nothing = NothingToPrintText(tree_); !nothing.empty()) {
        session_.Dialogs.Inform(nothing);
        return;
    }
    // Without the test of the count, an empty box would pass for the PDF choice, as both sides
    // would be -1.
    const bool pdfChosen = cbxPrinter->count() > 0 && cbxPrinter->ItemIndex() == cbxPrinter->count() - 1;
    const int printer = PrinterIndex();
    // The printer index is captured by value, so a preview's print button uses the printer that
    // was chosen when the job started.
    const TPrintPages print = [this, printer](const report::PreparedReport& pages, int copies) {
        if (PrintOnPrinter) {
            PrintOnPrinter(pages, printer, copies);
        } else {
            report::PrintReport(pages, "", printer, copies, "Evledger");
        }
    };
    std::unique_ptr<TReportOutput> output;
    // The preview is tested first, so with the PDF entry chosen it still opens and no file name is
    // asked for.
    if (mode == 0) {
        // A job to a PDF file has no printer for the preview's print button.
        output = std::make_unique<TPreviewReportOutput>(
            PreviewClosesItself, pdfChosen ? TPrintPages() : print, [](const std::string& reason) {
                KvError("Der opstod en fejl under udskrivning af udskrift.\n\nFejl: " + reason);
            });
    } else if (pdfChosen) {
        const std::string file =
            AskPdfFileName ? AskPdfFileName()
                           : QFileDialog::getSaveFileName(this, QStringLiteral("Gem udskrift som PDF-fil"),
                                                          DocumentsFolder(), QStringLiteral("PDF-filer (*.pdf)"))
                                 .toStdString();
        if (file.empty()) {
            return;
        }
        output = std::make_unique<TPdfReportOutput>(file, "Evledger");
    } else {
        output = std::make_unique<TPrinterReportOutput>(print);
    }

    // ProcessMessages below lets user input through; disabled buttons keep a second click from
    // starting another job inside this one.
    SetButtonsEnabled(false);
    // The progress callbacks hold this variable by reference, so they may run only until this
    // function returns.
    std::unique_ptr<TfrmUdskriftStatus> status;
    TReportProduction job;
    job.PreviousPeriods = cbxValgtUdskriftPeriode->ItemIndex();
    job.Copies = Copies();
    job.ShowError = [this](const std::string& text) {
        SetButtonsEnabled(true);
        KvError(text);
    };
    job.ProgressStart = [this, &status](int maximum) {
        status = std::make_unique<TfrmUdskriftStatus>(this);
        status->barUdskriftStatus->setRange(0, maximum);
        status->barUdskriftStatus->setValue(0);
        status->Step = 1;
        status->show();
        // Lets the new window paint while keyboard and mouse input waits.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    job.ProgressStep = [&status] {
        if (status) {
            status->StepIt();
        }
    };
    // Destroys the status window; a ProgressStep after this finds a null pointer and does nothing.
    job.ProgressEnd = [&status] { status.reset(); };
    job.ProcessMessages = [] { QApplication::processEvents(); };
    job.Produce(dm_, tree_, *output);
    SetButtonsEnabled(true);
}

} // namespace kv
