// The "Tabeller" banner page.
#include "evledger/norms/pages/frm_normer.h"

#include "evledger/shell/dm_ev_main.h"
#include "framework/controls/child_explosion.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/scaling.h"

namespace kv {

TfrmNormerSide::TfrmNormerSide(QWidget* owner, QWidget* parentWindow, TNormPageKind kind,
                               TNormModuleSet norms, TEvSession& session, TdmEvMain& dm, TNormerHost& host)
    : TKvChildForm(owner, parentWindow), page_(kind, norms, session, dm), host_(host) {
    const char* names[] = {"frmNormerAfgroeder", "frmNormerHusdyr", "frmNormerAndet"};
    const char* choosers[] = {"cbxNormerAfgroeder", "cbxNormerHusdyr", "cbxNormerAndet"};
    const int k = static_cast<int>(kind);
    setObjectName(QString::fromLatin1(names[k]));
    // The design size: the layout measures the controls against it.
    resize(600, 300);
    lblGruppe = new TKvLabel(this);
    lblGruppe->setObjectName(QStringLiteral("lblGruppe"));
    lblGruppe->setGeometry(8, 10, 50, 16);
    lblGruppe->SetCaption(QStringLiteral("Gruppe:"));
    cbxNormer = new TKvComboBox(this);
    cbxNormer->setObjectName(QString::fromLatin1(choosers[k]));
    cbxNormer->setGeometry(60, 6, 260, 21);
    for (const TNormChoice& c : page_.Choices()) {
        cbxNormer->AddItem(QString::fromStdString(c.Item), c.Id);
    }
    cbxNormer->SetItemIndex(0);
    cbxNormer->OnChange = [this](QObject*) { ChooserChanged(); };
    page_.OpenTable();
    if (host_.GridPage) {
        grid_ = host_.GridPage(page_, this);
        // Where the page keeps it: the layout measures it there, at any scaling.
        PlaceGrid();
    }
    // The page's controls keep their place from its upper left corner whatever its size.
    SetChildControlsExplosion(this, exUpperLeft);
    AfterConstruction();
}

void TfrmNormerSide::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    PlaceGrid();
}

void TfrmNormerSide::PlaceGrid() {
    if (grid_) {
        // Below the chooser, wherever the page's layout and scaling put it.
        const int top = cbxNormer->geometry().bottom() + 2;
        grid_->setGeometry(0, top, width(), std::max(0, height() - top));
    }
}

void TfrmNormerSide::ChooserChanged() {
    const int wanted = cbxNormer->ItemIndex();
    if (wanted == page_.ChosenIndex()) {
        return;
    }
    if (!page_.Choose(wanted)) {
        cbxNormer->SetSuppressChange(true);
        cbxNormer->SetItemIndex(page_.ChosenIndex());
        cbxNormer->SetSuppressChange(false);
        return;
    }
    if (grid_ && host_.TableChanged) {
        host_.TableChanged(grid_, page_);
    }
}

void TfrmNormerSide::Activated(bool active, bool first) {
    TKvChildForm::Activated(active, first);
    if (!first) {
        page_.Activated(active);
    }
}

TfrmNormer::TfrmNormer(QWidget* owner, QWidget* parentWindow, TEvSession& session, TNormModuleSet norms,
                       TdmEvMain& dm, TNormerHost& host)
    : TKvChildForm(owner, parentWindow), session_(session), dm_(dm), host_(host) {
    setObjectName(QStringLiteral("frmNormer"));
    if (!dm_.dbEvNormer.Connected()) {
        dm_.dbEvNormer.Open();
    }
    hdrNormer = new TKvHeader(this);
    hdrNormer->setObjectName(QStringLiteral("hdrNormer"));
    hdrNormer->SetUpperLeftText(QStringLiteral("Tabeller"));
    nbNormer = new TKvNoteBook(this);
    nbNormer->setObjectName(QStringLiteral("nbNormer"));
    nbNormer->SetOrientation(pageHorizontal);
    nbNormer->SetDefaultPageIndex(1);
    const char* captions[] = {"&Afgrøder", "&Husdyr", "A&ndet"};
    const char* pageNames[] = {"nbNormerAfgroeder", "nbNormerHusdyr", "nbNormerAndet"};
    for (int i = 0; i < 3; ++i) {
        TKvNoteBookPage* p = nbNormer->AddPage(i + 1, QString::fromUtf8(captions[i]));
        p->setObjectName(QString::fromLatin1(pageNames[i]));
        p->OnNbkCreate = [this, i, norms](QObject*, QWidget*& frm, QWidget* handle) {
            pages_[i] = new TfrmNormerSide(nbNormer, handle, static_cast<TNormPageKind>(i), norms, session_,
                                           dm_, host_);
            frm = pages_[i];
        };
    }
    TKvNoteBookPage* translation = nbNormer->AddPage(4, QStringLiteral("&Oversættelsestabeller"));
    translation->setObjectName(QStringLiteral("nbOversaettelsesTabeller"));
    translation->OnNbkCreate = [this](QObject*, QWidget*& frm, QWidget* handle) {
        frm = host_.TranslationPage ? host_.TranslationPage(nbNormer, handle)
                                    : new TKvChildForm(nbNormer, handle);
    };
    // Only the norm administrator keeps the translation tables.
    translation->SetKvPageEnabled(session_.NormAdministrator);
    if (host_.BuildMenu) {
        host_.BuildMenu(*this, "mnuTabeller");
    }
}

// The norm database is the program's, not the page's: the other pages still use it as they close,
// and it closes with TdmEvMain once they have.
TfrmNormer::~TfrmNormer() = default;

void TfrmNormer::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    // The header holds its large and its lower texts at any scaling.
    const int header = ScaleSize(60);
    hdrNormer->setGeometry(0, 0, width(), header);
    nbNormer->setGeometry(0, header, width(), std::max(0, height() - header));
}

void TfrmNormer::showEvent(QShowEvent* event) {
    FormShow();
    TKvChildForm::showEvent(event);
}

void TfrmNormer::hideEvent(QHideEvent* event) {
    TKvChildForm::hideEvent(event);
    FormHide();
}

void TfrmNormer::FormShow() {
    // While the norm pages show, the norm datasets read every validity.
    session_.TablesPageShown = true;
    if (host_.SetPeriodControlsEnabled) {
        host_.SetPeriodControlsEnabled(false);
    }
    if (host_.SetSetupChooserEnabled) {
        host_.SetSetupChooserEnabled(session_.LayoutAdministrator);
    }
    if (nbNormer->PageCount() < 0) {
        nbNormer->InitPages();
    }
}

void TfrmNormer::FormHide() {
    session_.TablesPageShown = false;
}

} // namespace kv
