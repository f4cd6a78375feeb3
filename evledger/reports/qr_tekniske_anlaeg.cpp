// The technical installations section.
#include "evledger/reports/qr_tekniske_anlaeg.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/number_text.h"

namespace kv {

using namespace report;
using section::RowHeight;

namespace {

// A column of a list: its title, the dataset field and how it prints.
enum class TShow { Text, Year, Capacity };
struct TListColumn {
    const char* Title;
    const char* Field;
    TShow Show;
    const char* Unit;
};

struct TList {
    const char* Heading;
    const char* Stem;
    std::vector<TListColumn> Columns;
    const char* Comment;
};

const std::array<TList, 6>& InstallationLists() {
    static const std::array<TList, 6> lists = {{
        {"Opbevaringsanlæg for husdyrgødning",
         "OpbevAnlaegHusdg",
         {{"Type", "lf_oah_tek_type_id", TShow::Text, ""},
          {"Kapacitet", "f_oah_opbevaringskapacitet_m3", TShow::Capacity, "m³"},
          {"Byggeår", "f_oah_byggetidspunkt_aarstal", TShow::Year, ""},
          {"Kontrolår", "f_oah_beholderkontrol_aarstal", TShow::Year, ""},
          {"Overdækning", "lf_oah_anl_overdaekn_id", TShow::Text, ""}},
         "f_per_bem_teknanl_opbv_husdg"},
        {"Spildevandsanlæg",
         "Spildevandsanlaeg",
         {{"Art spildevand", "lf_sva_tek_spildevandstype_id", TShow::Text, ""},
          {"Anlægstype", "lf_sva_anl_anlaeg_id", TShow::Text, ""},
          {"Anlægsår", "f_sva_anlaegsaar", TShow::Year, ""},
          {"Bortledning", "lf_sva_anl_bortledn_id", TShow::Text, ""}},
         "f_per_bem_teknanl_spildevand"},
        {"Fylde- og vaskepladser",
         "FyldeRengoeringspladser",
         {{"Plads, type", "lf_frp_tek_type_id", TShow::Text, ""},
          {"Befæstning, type", "lf_frp_anl_befaestn_id", TShow::Text, ""},
          {"Anlægsår", "f_frp_anlaegsaar", TShow::Year, ""},
          {"Bortledning", "lf_frp_anl_bortledn_id", TShow::Text, ""}},
         "f_per_bem_teknanl_fyld_vaskepl"},
        {"Brændstoftanke",
         "Braendstoftanke",
         {{"Tank, type", "lf_bst_tek_type_id", TShow::Text, ""},
          {"Kapacitet", "f_bst_kapacitet_l", TShow::Capacity, "l"},
          {"Placering", "lf_bst_anl_placerin_id", TShow::Text, ""},
          {"Optankningsplads", "lf_bst_anl_optankpl_id", TShow::Text, ""}},
         "f_per_bem_teknanl_braendstof"},
        {"Vandindvindingsanlæg",
         "Vandindvindingsanlaeg",
         {{"Type", "lf_via_tek_type_id", TShow::Text, ""},
          {"Anvendelse", "lf_via_anl_id", TShow::Text, ""},
          {"Indvindingstilladelse", "f_via_vandindvind_tillad_m3", TShow::Capacity, "m³"},
          {"Udløbsår", "f_via_udloebsaar", TShow::Year, ""}},
         "f_per_bem_teknanl_vandindvind"},
        {"Staldanlæg",
         "Staldanlaeg",
         {{"Type", "lf_sal_tek_type_id", TShow::Text, ""},
          {"Stipladser/båse", "f_sal_kapacitet_pladser_baase", TShow::Capacity, ""},
          {"Byggeår", "f_sal_byggeaar", TShow::Year, ""},
          {"Renoveret", "f_sal_renoveret_aar", TShow::Year, ""},
          {"Type gødning", "lf_sal_tek_husdyrgdn_id", TShow::Text, ""},
          {"Ventilation", "lf_sal_tek_ventilation_id", TShow::Text, ""}},
         "f_per_bem_teknanl_staldanlaeg"},
    }};
    return lists;
}

} // namespace

std::string CapacityText(const TField& capacity, const std::string& unit, const FormatSettings& fs) {
    const double v = capacity.AsFloat();
    std::string text = capacity.IsNull() || v == 0 ? std::string() : FormatFloat("#,###", v, fs);
    if (unit.empty()) {
        return text;
    }
    return text.empty() ? unit : text + " " + unit;
}

TqrTekniskeAnlaeg::TqrTekniskeAnlaeg(TReportEnvironment& env)
    : TqrEv(env, "TqrTekniskeAnlaeg", "Tekniske anlæg") {
    const double width = Report.PrintableWidth();
    section::TextBand(*this, QRBand1, "cbIndledning", "f_per_bem_teknanl_indledning",
                      section::TextPrint::Always);

    ReportBand* last = nullptr;
    for (std::size_t k = 0; k < InstallationLists().size(); ++k) {
        const TList& list = InstallationLists()[k];
        const std::string stem = list.Stem;
        SubDetail& sub = Report.AddSubDetail("sd" + stem, RowHeight);
        ReportBand& header = Report.AddSubDetailHeader(sub, "hb" + stem, 7 + RowHeight + 1);
        section::Heading(header, "qrl" + stem + "Overskrift", width, 6, list.Heading);
        const double columnWidth = width / double(list.Columns.size());
        for (std::size_t i = 0; i < list.Columns.size(); ++i) {
            const TListColumn& col = list.Columns[i];
            const TextAlign align = col.Show == TShow::Text ? TextAlign::Left : TextAlign::Right;
            const double left = double(i) * columnWidth;
            section::Text(header, "qrl" + stem + std::to_string(i + 1), left, 7, columnWidth - 2, col.Title,
                          true, align);
            DataText& value = sub.detail->Add<DataText>("qrdb" + stem + std::to_string(i + 1), left, 0,
                                                        columnWidth - 2, RowHeight);
            value.font = ReportFont("Arial", section::FontSize);
            value.alignment = align;
            const std::string field = col.Field;
            const std::string unit = col.Unit;
            const TShow show = col.Show;
            value.value = [this, k, field, unit, show]() -> std::string {
                const TField& f = Datasets()[k]->FieldByName(field);
                switch (show) {
                case TShow::Capacity:
                    return CapacityText(f, unit, Env().Format);
                case TShow::Year:
                    return f.DisplayText();
                case TShow::Text:
                    break;
                }
                return f.AsString();
            };
        }
        sub.printIfEmpty = true;
        auto started = std::make_shared<bool>(false);
        sub.first = [this, k, started] {
            *started = false;
            Datasets()[k]->First();
        };
        sub.needData = [this, k, started](bool& more) {
            TClientDataSet& ds = *Datasets()[k];
            if (*started) {
                ds.Next();
            }
            *started = true;
            more = !ds.Eof();
        };
        ReportBand& footer = Report.AddSubDetailFooter(sub, "fb" + stem, 2);
        last = &section::TextBand(*this, footer, "cb" + stem + "Tekst", list.Comment);
    }
    section::TextBand(*this, *last, "cbAfslutning", "f_per_bem_teknanl_afslutning");
}

std::array<TClientDataSet*, 6> TqrTekniskeAnlaeg::Datasets() const {
    auto& area = section::Module<TdmTekniskeAnlaeg>(Env().App, EvSlot::dmTekniskeAnlaeg);
    return {&area.OpbevAnlaegHusdg.cds, &area.Spildevandsanlaeg.cds,     &area.FyldeRengoeringspladser.cds,
            &area.Braendstoftanke.cds,  &area.Vandindvindingsanlaeg.cds, &area.Staldanlaeg.cds};
}

void TqrTekniskeAnlaeg::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    const std::array<TClientDataSet*, 6> lists = Datasets();
    if (!restorePending_) {
        for (std::size_t k = 0; k < lists.size(); ++k) {
            wasOpen_[k] = lists[k]->Active();
        }
        restorePending_ = true;
    }
    auto& norms = section::Module<TdmNormerAndet>(Env().App, EvSlot::dmNormerAndet);
    if (!norms.cdsNormTekster.Active()) {
        norms.cdsNormTekster.Open();
    }
    for (TClientDataSet* ds : lists) {
        if (!ds->Active()) {
            ds->Open();
        }
    }
}

void TqrTekniskeAnlaeg::AfterOutput() {
    TqrEv::AfterOutput();
    if (!restorePending_) {
        return;
    }
    restorePending_ = false;
    const std::array<TClientDataSet*, 6> lists = Datasets();
    for (std::size_t k = 0; k < lists.size(); ++k) {
        lists[k]->Close();
        if (wasOpen_[k]) {
            lists[k]->Open();
        }
    }
    Env().dmGrundoplysninger().qryPeriodeTekster.Close();
}

} // namespace kv
