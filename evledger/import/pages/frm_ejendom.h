// The property banner page: a note book of the member information, import and export pages,
// each made when it is first shown.
#pragma once

#include "evledger/import/pages/ejendom_host.h"
#include "framework/forms/kv_child_form.h"

namespace kv {

class TKvHeader;
class TKvNoteBook;
class TdmGrundoplysninger;
class TdmNormerAndet;
class TfrmEjendomIndlaes;
class TfrmEjendomMedlemsoplysninger;
class TfrmEjendomUdlaes;
struct TEvSession;

class TfrmEjendom : public TKvChildForm {
    Q_OBJECT

public:
    TfrmEjendom(QWidget* owner, QWidget* parentWindow, TEvSession& session, TEjendomHost& host,
                TdmNormerAndet& norms, TdmGrundoplysninger& grundoplysninger);

    TKvHeader* hdrEjendom;
    TKvNoteBook* nbEjendom;

    // Page 1 "Medlemsoplysninger", 2 "Indlæs data", 3 "Udlæs data" into the header.
    void nbEjendomSelectPage(int kvIndex);
    void FormShow();
    void Activated(bool active, bool first) override;

    TfrmEjendomMedlemsoplysninger* MemberPage() const { return member_; }
    TfrmEjendomIndlaes* ImportPage() const { return import_; }
    TfrmEjendomUdlaes* ExportPage() const { return export_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TEvSession& session_;
    TEjendomHost& host_;
    TfrmEjendomMedlemsoplysninger* member_ = nullptr;
    TfrmEjendomIndlaes* import_ = nullptr;
    TfrmEjendomUdlaes* export_ = nullptr;
};

} // namespace kv
