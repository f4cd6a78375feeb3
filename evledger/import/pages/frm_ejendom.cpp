// The property banner page.
#include "evledger/import/pages/frm_ejendom.h"

#include "evledger/import/pages/frm_ejendom_indlaes.h"
#include "evledger/import/pages/frm_ejendom_medlemsoplysninger.h"
#include "evledger/import/pages/frm_ejendom_udlaes.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/scaling.h"

namespace kv {

// Builds the banner page as a header above a note book and keeps the two in step. The note book's
// pages are only registered here; their forms are made later by the OnNbkCreate callbacks, which
// hand the form back through frm and also keep it in a member. Showing the form runs FormShow,
// which sets up the note book and the header text, and activation switches the main form's layout
// actions. Session and host are held by reference and passed on to the pages, so they must outlive
// them all.
TfrmEjendom::TfrmEjendom(QWidget* owner, QWidget* parentWindow, TEvSession& session, TEjendomHost& host,
                         TdmNormerAndet& norms, TdmGrundoplysninger& grundoplysninger)
    : TKvChildForm(owner, parentWindow), session_(session), host_(host) {
    setObjectName(QStringLiteral("frmEjendom"));
    hdrEjendom = new TKvHeader(this);
    hdrEjendom->setObjectName(QStringLiteral("hdrEjendom"));
    hdrEjendom->SetUpperLeftText(QStringLiteral("Ejendom"));
    nbEjendom = new TKvNoteBook(this);
    nbEjendom->setObjectName(QStringLiteral("nbEjendom"));
    nbEjendom->SetPageSize(psText);
    nbEjendom->SetOrientation(pageHorizontal);
    nbEjendom->SetDefaultPageIndex(1);
    TKvNoteBookPage* member = nbEjendom->AddPage(1, QStringLiteral("Medlems&oplysninger"));
    member->setObjectName(QStringLiteral("nbpMedlemsoplysninger"));
    // The norms and grundoplysninger are captured by reference and used after the constructor has
    // returned, so both objects must live as long as the page can still be made. Until then
    // member_ is null, and so is what MemberPage() returns; the other two pages work alike.
    member->OnNbkCreate = [this, &norms, &grundoplysninger](QObject*, QWidget*& frm, QWidget* handle) {
        member_ =
            new TfrmEjendomMedlemsoplysninger(nbEjendom, handle, session_, host_, norms, grundoplysninger);
        frm = member_;
    };
    TKvNoteBookPage* indlaes = nbEjendom->AddPage(2, QStringLiteral("&Indlæs data"));
    indlaes->setObjectName(QStringLiteral("nbpIndlaesData"));
    indlaes->OnNbkCreate = [this](QObject*, QWidget*& frm, QWidget* handle) {
        import_ = new TfrmEjendomIndlaes(nbEjendom, handle, session_, host_);
        frm = import_;
    };
    TKvNoteBookPage* udlaes = nbEjendom->AddPage(3, QStringLiteral("&Udlæs data"));
    udlaes->setObjectName(QStringLiteral("nbpUdlaesData"));
    udlaes->OnNbkCreate = [this](QObject*, QWidget*& frm, QWidget* handle) {
        export_ = new TfrmEjendomUdlaes(nbEjendom, handle, session_, host_);
        frm = export_;
    };
    nbEjendom->OnSelectPage = [this](QObject*, int kvIndex) { nbEjendomSelectPage(kvIndex); };
    if (host_.BuildMenu) {
        host_.BuildMenu(*this, "mnuEjendom");
    }
}

void TfrmEjendom::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    // The header holds its large and its lower texts at any scaling.
    const int header = ScaleSize(60);
    hdrEjendom->setGeometry(0, 0, width(), header);
    // The height is kept from going negative when the window is lower than the header.
    nbEjendom->setGeometry(0, header, width(), std::max(0, height() - header));
}

void TfrmEjendom::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    FormShow();
}

void TfrmEjendom::FormShow() {
    if (nbEjendom->PageCount() < 0) {
        nbEjendom->InitPages();
    }
    if (host_.SetPeriodControlsEnabled) {
        host_.SetPeriodControlsEnabled(false);
    }
    // Sets the header for the page already in front, so it is right without waiting for a page
    // change.
    nbEjendomSelectPage(nbEjendom->ActivePageIndex());
}

void TfrmEjendom::nbEjendomSelectPage(int kvIndex) {
    // Page numbers start at 1, so the empty text fills place 0: page 2 gives "Indlæs data". An
    // index outside 1 to 3 leaves the header as it was.
    const char* texts[] = {"", "Medlemsoplysninger", "Indlæs data", "Udlæs data"};
    if (kvIndex >= 1 && kvIndex <= 3) {
        hdrEjendom->SetLowerLeftText(QString::fromUtf8(texts[kvIndex]));
    }
}

void TfrmEjendom::Activated(bool active, bool first) {
    TKvChildForm::Activated(active, first);
    if (host_.SetLayoutActionsEnabled) {
        // The flag is turned round: the layout actions are off while this page is active and on
        // again when it is left.
        host_.SetLayoutActionsEnabled(!active);
    }
}

} // namespace kv
