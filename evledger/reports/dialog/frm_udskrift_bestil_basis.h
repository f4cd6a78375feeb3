// "Bestil udskrift": the one road to the printed accounts of the current property and period.
// The sections as a fixed tree whose nodes carry a choice image, the number of copies, the
// printer (the machine's printers, then "PDF-fil") and the periods the sections cover; "Vis"
// previews and "Udskriv" prints the chosen sections as one job. The choice and the period
// setting are stored in the property database when the dialog closes.
#pragma once

#include <QIcon>

#include <array>
#include <functional>
#include <string>

#include "evledger/reports/report_production.h"
#include "framework/forms/kv_popup_dialogs.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class TdmUdskrifter;
class TKvButton;
class TKvComboBox;
class TKvIntegerMax;
class TKvLabel;
class TKvSpinBox;
class TKvTreeView;
struct TEvSession;

class TfrmUdskriftBestilBasis : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // The printer box's last entry: the job goes into one PDF file.
    static constexpr const char* PdfPrinter = "PDF-fil";

    TfrmUdskriftBestilBasis(QWidget* owner, TdmUdskrifter& dm, TEvSession& session);
    ~TfrmUdskriftBestilBasis() override;

    // Shows the dialog modally; its closing stores the choice (FormClose). Answers the modal result.
    int ShowModalDialog();

    TKvTreeView* trvUdskriftBestil;
    TKvLabel* lblAntalEksemplarer;
    TKvIntegerMax* edtUdskriftAntal;
    TKvSpinBox* spinUdskriftAntal;
    TKvLabel* lblPrinter;
    TKvComboBox* cbxPrinter;
    TKvLabel* KvLabel1;
    TKvComboBox* cbxValgtUdskriftPeriode;
    TKvButton* btnUdskriv;
    TKvButton* btnVis;
    TKvButton* btnAnnuller;
    TKvButton* btnHjaelp;

    QTreeWidgetItem* Node(int index) const { return items_[static_cast<std::size_t>(index)]; }
    const TReportTreeState& Tree() const { return tree_; }
    // The node's three image indexes at once.
    void SetNodeImage(int index, int image);

    // Reads the stored choice and the period setting; the main window's member and period.
    void FormShow();
    // Stores one row per node and the period setting.
    void FormClose();
    // Space on the highlighted node, or a click on a node's icon.
    void ToggleNode(int index);
    // The highlight moved onto the node.
    void NodeHighlighted(int index);
    // Mode 0 previews, 1 prints (to the chosen printer, or into a PDF file).
    void ProduceReports(int mode);

    // The PDF file of a job to "PDF-fil"; empty: the job is not run. The save dialog unless set.
    std::function<std::string()> AskPdfFileName;
    // Prints the pages on the printer of that index among the machine's (-1 the default one),
    // copies times; the print system unless set.
    std::function<void(const report::PreparedReport& pages, int printerIndex, int copies)> PrintOnPrinter;
    // The preview closes itself once its first page shows (KORVANE_PREVIEW_CLOSE=1).
    bool PreviewClosesItself = false;
    // The copies field's number; an emptied field prints one copy.
    int Copies();

    // The main window's collapse and expand commands: the tree's popup menu is theirs, and while
    // the dialog is active they act on its tree (registerTree gets the tree, then nullptr).
    void UseTreeCommands(const QMenu& popup, std::function<void(QTreeWidget*)> registerTree);
    void Activated(bool active, bool first) override;

protected:
    void showEvent(QShowEvent* event) override;
    // A closed dialog takes its tree back from the main window's commands.
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    void SetButtonsEnabled(bool enabled);
    int PrinterIndex() const; // -1 the default printer

    TdmUdskrifter& dm_;
    TEvSession& session_;
    TReportTreeState tree_{};
    std::array<QTreeWidgetItem*, ReportNodeCount> items_{};
    std::array<QIcon, 4> images_;
    bool showing_ = false;
    std::function<void(QTreeWidget*)> registerTree_;
};

} // namespace kv
