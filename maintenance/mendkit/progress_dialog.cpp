// The progress dialog of a repair.
#include "maintenance/mendkit/progress_dialog.h"

#include <QCoreApplication>

#include <utility>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "maintenance/tidyup/rydop.h"

namespace kv {

namespace {

constexpr int Margin = 8;
constexpr int ButtonWidth = 86;
constexpr int ButtonHeight = 25;
// The list ends this far above the buttons.
constexpr int ListGap = 16;

} // namespace

TRydOp::TRydOp(QWidget* owner, TRydop& rydop) : TKvModalPopupDialog(owner), rydop_(rydop) {
    setObjectName("RydOp");
    setWindowTitle(QStringLiteral("Databaserettelse under udførelse"));
    SetBorderStyle(bsSizeable);
    // No border icons: the window closes by "Luk" only, once the tidy-up is over.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 360);
    KvLabel1 = new TKvLabel(this);
    KvLabel1->setObjectName("KvLabel1");
    KvLabel1->SetCaption(QStringLiteral("Følgende fejl er rettet i databasen:"));
    KvLabel1->setGeometry(Margin, Margin, 300, 17);
    KvLabel1->setVisible(true);
    KvListBox1 = new TKvListBox(this);
    KvListBox1->setObjectName("KvListBox1");
    KvListBox1->setGeometry(Margin, 30, 504, 280);
    // One line a correction: the list need not measure every item to lay itself out.
    KvListBox1->setUniformItemSizes(true);
    KvListBox1->setVisible(true);
    KvButton1 = new TKvButton(this);
    KvButton1->setObjectName("KvButton1");
    KvButton1->SetCaption(QStringLiteral("&Luk"));
    KvButton1->SetDefault(true);
    KvButton1->SetModalResult(mrOk);
    KvButton1->setEnabled(false);
    KvButton1->setVisible(true);
    KvButton2 = new TKvButton(this);
    KvButton2->setObjectName("KvButton2");
    KvButton2->SetCaption(QStringLiteral("&Hjælp"));
    KvButton2->setEnabled(false);
    KvButton2->setVisible(true);
    KvButton3 = new TKvButton(this);
    KvButton3->setObjectName("KvButton3");
    KvButton3->SetCaption(QStringLiteral("&Afbryd"));
    KvButton3->setEnabled(false);
    KvButton3->setVisible(true);
    KvButton3->OnClick = [this](QObject*) {
        abortPressed_ = true;
        KvButton3->setEnabled(false);
    };
    AdjustLayout();
    previousHooks_ = rydop_.Hooks();
    rydop_.Hooks().ReportRydopLine = [this](const std::string& text) {
        AddLine(QString::fromStdString(text));
    };
    rydop_.Hooks().KeepRunning = [this] { return KeepRunning(); };
}

TRydOp::~TRydOp() {
    rydop_.Hooks() = std::move(previousHooks_);
}

void TRydOp::AddLine(const QString& text) {
    // A damaged database gives thousands of lines: they join the list as the run asks, a few
    // times a second, not once a line.
    if (pendingLines_.isEmpty())
        firstPendingLine_ = lineCounter_;
    pendingLines_ << text;
    ++lineCounter_;
}

void TRydOp::ShowLatestLine() {
    KvListBox1->AddItems(pendingLines_, firstPendingLine_);
    pendingLines_.clear();
    KvListBox1->scrollToBottom();
}

bool TRydOp::KeepRunning() {
    ShowLatestLine();
    // Paints, and answers what the user did; "Luk" and the close are refused until the end, and
    // the run is started only once, so nothing here starts or ends it but "Afbryd".
    QCoreApplication::processEvents();
    return !abortPressed_;
}

void TRydOp::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // A box in the middle of the run deactivates and activates the dialog again as a first time.
    if (!active || !first || started_)
        return;
    started_ = true;
    lineCounter_ = 0;
    KvButton3->setEnabled(true);
    const bool done = rydop_.RunRydop();
    KvButton3->setEnabled(false);
    if (!done) {
        // Rolled back: the lines shown so far were never carried out.
        KvLabel1->SetCaption(QStringLiteral("Databasen er uændret: rettelserne nedenfor blev ikke udført."));
        AddLine(QStringLiteral("Rettelsen blev afbrudt, og databasen er ikke ændret."));
    }
    ShowLatestLine();
    finished_ = true;
    KvButton1->setEnabled(true);
}

void TRydOp::AdjustLayout() {
    TKvModalPopupDialog::AdjustLayout();
    const int buttonTop = height() - Margin - ButtonHeight;
    KvButton2->setGeometry(width() - Margin - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
    KvButton1->setGeometry(KvButton2->x() - Margin - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
    KvButton3->setGeometry(KvButton1->x() - Margin - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
    KvListBox1->setGeometry(KvListBox1->x(), KvListBox1->y(), KvButton2->geometry().right() + 1 - KvListBox1->x(),
                            buttonTop - ListGap - KvListBox1->y());
    KvLabel1->setGeometry(KvLabel1->x(), KvLabel1->y(), KvListBox1->width(), KvLabel1->height());
}

void TRydOp::FormCloseQuery(QObject* sender, bool& canClose) {
    TKvModalPopupDialog::FormCloseQuery(sender, canClose);
    canClose = canClose && finished_;
}

} // namespace kv
