// The pesticide section.
#include "evledger/reports/qr_ev_pesticider.h"

#include <algorithm>
#include <initializer_list>

#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/registration_area.h"
#include "evledger/reports/norm_by_id.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_query.h"

namespace kv {

using namespace report;
using section::RowHeight;

namespace {

constexpr double HeadingHeight = 10;

// Open on the period, with nothing typed or posted and not yet stored: it shows the period as
// it was last read or stored.
bool OpenOnPeriod(TClientDataSet& ds, int periodId) {
    // The period is taken from the dataset's own parameter, not from the session, so the answer
    // still holds while the session is pointed at another period. A dataset without that
    // parameter, or with it null, counts as not open on the period.
    const TParam* period = ds.Params.FindParam("par_per_id");
    return ds.Active() && !Editing(ds) && ds.ChangeCount() == 0 && period && !period->Value.IsNull() &&
           period->Value.AsInt() == periodId;
}

// Indexed by product category minus one, in step with kCategoryBands and productMemos_. Reordering
// one of the three without the others would put products under the wrong title.
const char* const kCategoryTitles[4] = {"Ukrudtsmidler", "Svampemidler", "Skadedyrsmidler", "Andre midler"};
const char* const kCategoryBands[4] = {"cbUkrudtsmidler", "cbSvampemidler", "cbSkadedyrsmidler",
                                       "cbAndreMidler"};
// The order is fixed by TIndexColumn: rows 0 to 6 take BI[r] and Target[r], and row 7 takes Ratio.
// FillTreatmentIndexColumns fills them by position, so a row inserted here must be matched there.
const char* const kIndexRows[8] = {"Ukrudt",
                                   "Sygdomme",
                                   "Skadedyr",
                                   "Vækstregulering",
                                   "Bedriften i alt",
                                   "Glyphosatmidler",
                                   "Bedriften i alt incl. glyphosatmidler",
                                   "Behandlingsindeks i forhold til måltal (BI/Mål)"};

// Every active-substance line of the member's three latest periods (each period at least once),
// newest period first, with the period's totals and reference figure.
const std::string kSubstanceSql =
    "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, ad.f_pad_spr_id, "
    "ad.f_pad_forbrugt_paa_bedrift, "
    "(SELECT MAX(ak.f_pak_kg_aktivstof_ialt) FROM tbl_pesticider_aktivstof_kons ak "
    "WHERE ak.f_pak_per_id = tp.f_per_id) AS f_pak_kg_aktivstof_ialt, "
    "(SELECT MAX(ak.f_pak_kg_aktivstof_gns_pr_ha) FROM tbl_pesticider_aktivstof_kons ak "
    "WHERE ak.f_pak_per_id = tp.f_per_id) AS f_pak_kg_aktivstof_gns_pr_ha, "
    "(SELECT MAX(su.f_pas_referencetal_aktivstof) FROM tbl_pesticider_aktivstof_sum su "
    "WHERE su.f_pas_per_id = tp.f_per_id) AS f_pas_referencetal_aktivstof "
    "FROM tbl_periode tp LEFT JOIN tbl_pesticider_aktivstof_detail ad ON ad.f_pad_per_id = tp.f_per_id "
    "WHERE " +
    ThreeLatestPeriodsCondition("tp", "par_Slutdato", "par_per_med_id") + " ORDER BY " +
    ThreeLatestPeriodsOrder("tp") + ", ad.f_pad_id";

// A period's treatment-index totals joined with its farm-level figures.
const char* const kIndexSql =
    "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, pk.f_pbk_samlet_areal_bedrift_ha, "
    "pk.f_pbk_sumBI_ukrudt, pk.f_pbk_sumBI_sygdomme, pk.f_pbk_sumBI_skadedyr, pk.f_pbk_sumBI_vaekstreg, "
    "pk.f_pbk_sumMaal_ukrudt, pk.f_pbk_sumMaal_sygdomme, pk.f_pbk_sumMaal_skadedyr, "
    "pk.f_pbk_sumMaal_vaekstreg, "
    "pk.f_pbk_BI_ialt_Bedrift, pk.f_pbk_Maal_ialt_Bedrift, pk.f_pbk_sumBI_incl_Kvik, "
    "pk.f_pbk_sumMaal_incl_Kvik, "
    "pk.f_pbk_BI_forhold_Maal, pm.f_pbd_kvik_BI, pm.f_pbd_kvik_Maal_id, pm.f_pbd_flyvehavremidler_BI "
    "FROM tbl_periode tp LEFT JOIN tbl_pesticider_beh_index_kons pk ON pk.f_pbk_per_id = tp.f_per_id "
    "LEFT JOIN tbl_pesticider_beh_index_maaltal pm ON pm.f_pbd_per_id = tp.f_per_id "
    "WHERE tp.f_per_id = :par_per_id";

// Column x positions (mm) of the per-crop table: crop, ha, then BI and Mål of five groups.
constexpr double CropWidth = 44;
constexpr double HaWidth = 14;
constexpr double CellWidth = 12.8;
// Even indexes are BI cells and odd ones Mål cells, two for each of the five groups. Index 0
// starts at 44 + 14 = 58 and index 9 at 58 + 9 * 12.8 = 173.2, so the table ends at 186.
double CropCellLeft(int index) {
    return CropWidth + HaWidth + CellWidth * index;
}

} // namespace

// Lays out the section once as a chain of child bands, each hung on the one before, and keeps
// pointers to the labels and memos whose text varies. No figures are read here.
// QuickRepBeforePrint loads data_ and fills most of the text, while the beforePrint handlers set
// the rest from data_ as their bands come up, so they rely on that method having run first.
TqrEvPesticider::TqrEvPesticider(TReportEnvironment& env) : TqrEv(env, "TqrEvPesticider", "Pesticider") {
    const double width = Report.PrintableWidth();
    const double half = section::ColumnWidth / 2;
    ReportBand& intro = section::TextBand(*this, DetailBand1, "cbIndledning", "f_per_bem_pest_indledning",
                                          section::TextPrint::Always);

    ReportBand& used = Report.AddChild(intro, "QRChildBand1", HeadingHeight + 1);
    section::Heading(used, "qrlSproejtemidler", width, HeadingHeight, "Anvendte sprøjtemidler");
    productStart_ = &section::Text(used, "qrlSproejtemidlerStart", section::ColumnLeft(width, 0), 0.5,
                                   section::ColumnWidth - 1, {}, true, TextAlign::Right);
    productEnd_ = &section::Text(used, "qrlSproejtemidlerSlut", section::ColumnLeft(width, 0),
                                 0.5 + RowHeight, section::ColumnWidth - 1, {}, true, TextAlign::Right);
    // Column 0 is the one the product lists are printed for. Each date is tested by itself, so a
    // period with only one of them set still shows that one.
    used.beforePrint = [this](ReportBand&, bool&) {
        const TPesticideColumn& c = data_.Columns[0];
        productStart_->caption = c.Start != 0 ? DateToStr(c.Start, Env().Format) : std::string();
        productEnd_->caption = c.End != 0 ? DateToStr(c.End, Env().Format) : std::string();
    };

    // Each category band becomes the child of the previous one, which gives the printing order.
    // After the loop it points to the last category band, where the text band that follows is
    // attached.
    ReportBand* previous = &used;
    for (std::size_t k = 0; k < 4; ++k) {
        ReportBand& band = Report.AddChild(*previous, kCategoryBands[k], 2 * RowHeight + 2);
        // Adding 2 to the C string skips its "cb" prefix, so "cbSvampemidler" gives the label name
        // "qrlSvampemidler".
        section::Text(band, std::string("qrl") + (kCategoryBands[k] + 2), 0, 0.5, 70, kCategoryTitles[k],
                      true);
        section::Text(band, std::string("qrlFareklasse") + std::to_string(k + 1), 72, 0.5, 50, "Fareklasse",
                      true);
        // The four memos are parallel columns of one list: name, hazard class, amount and unit.
        // Line i of each belongs to the same product, which holds only as long as FillProductMemos
        // adds to all four together.
        auto& memos = productMemos_[k];
        const std::string n = std::to_string(k + 1);
        memos[0] = &section::ColumnMemo(band, "memNavn" + n, 0, RowHeight + 1, 70, TextAlign::Left);
        memos[1] = &section::ColumnMemo(band, "memFareklasse" + n, 72, RowHeight + 1, 50, TextAlign::Left);
        memos[2] = &section::ColumnMemo(band, "memMaengde" + n, section::ColumnLeft(width, 0) - 12,
                                        RowHeight + 1, section::ColumnWidth, TextAlign::Right);
        memos[3] = &section::ColumnMemo(band, "memEnhed" + n, section::ColumnLeft(width, 0) + 13,
                                        RowHeight + 1, section::ColumnWidth - 13, TextAlign::Left);
        // A category without products is left out, title included. The name memo can answer for
        // all four since they are filled together. The loop index is captured by value because the
        // handler runs long after the loop has ended.
        band.beforePrint = [this, k](ReportBand&, bool& printBand) {
            printBand = !productMemos_[k][0]->lines.empty();
        };
        previous = &band;
    }
    ReportBand& productText =
        section::TextBand(*this, *previous, "cbTekstSproejtemidler", "f_per_bem_pest_sprojtemidl");

    auto dates = [this, width](ReportBand& band, const std::string& stem, std::array<TCells, 2>& labels) {
        for (int c = 0; c < ReportColumns; ++c) {
            for (int line = 0; line < 2; ++line) {
                labels[std::size_t(line)][std::size_t(c)] =
                    &section::Text(band, stem + (line == 0 ? "Start" : "Slut") + std::to_string(c + 1),
                                   section::ColumnLeft(width, c), 0.5 + line * RowHeight,
                                   section::ColumnWidth - 1, {}, true, TextAlign::Right);
            }
        }
    };
    // Unlike the product heading, this shows a column's dates only when both are set, so a column
    // without a full period stays blank.
    auto showDates = [this](std::array<TCells, 2>& labels) {
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            const TPesticideColumn& col = data_.Columns[c];
            const bool shown = col.Start != 0 && col.End != 0;
            labels[0][c]->caption = shown ? DateToStr(col.Start, Env().Format) : std::string();
            labels[1][c]->caption = shown ? DateToStr(col.End, Env().Format) : std::string();
        }
    };

    ReportBand& substance =
        Report.AddChild(productText, "cbAktivstof", HeadingHeight + 1 + 3 * RowHeight + 1);
    section::Heading(substance, "qrlAktivstof", width, HeadingHeight, "Pesticidforbrug, kg aktivstof");
    dates(substance, "qrlAktivstof", substanceDates_);
    const char* const substanceRows[3] = {"Aktivstof i alt, kg", "Aktivstof, kg pr. ha",
                                          "Referencetal - aktivstof, kg pr. ha"};
    // Row r here is also the first index of substanceCells_, and the handler below writes total,
    // per hectare and reference figure to rows 0, 1 and 2 in that order.
    for (std::size_t r = 0; r < 3; ++r) {
        const double top = HeadingHeight + 1 + double(r) * RowHeight;
        section::Text(substance, "qrlAktivstofTekst" + std::to_string(r + 1), 0, top, 100, substanceRows[r]);
        for (int c = 0; c < ReportColumns; ++c) {
            substanceCells_[r][std::size_t(c)] = &section::Text(
                substance, "qrlAktivstof" + std::to_string(r + 1) + "_" + std::to_string(c + 1),
                section::ColumnLeft(width, c), top, section::ColumnWidth - 1, {}, false, TextAlign::Right);
        }
    }
    // The helper is captured by copy and the labels are reached through the member array, because
    // the constructor's locals are gone when the band prints.
    substance.beforePrint = [this, showDates](ReportBand&, bool&) {
        showDates(substanceDates_);
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            const TPesticideColumn& col = data_.Columns[c];
            // Zero prints as blank in all three rows, so a period without figures leaves empty
            // cells. A real total of zero looks the same on paper.
            substanceCells_[0][c]->caption = col.KgTotal != 0 ? FormatNumber(1, col.KgTotal) : std::string();
            substanceCells_[1][c]->caption = col.KgPerHa != 0 ? FormatNumber(2, col.KgPerHa) : std::string();
            substanceCells_[2][c]->caption =
                col.RefKgPerHa != 0 ? FormatNumber(2, col.RefKgPerHa) : std::string();
        }
    };
    ReportBand& substanceText =
        section::TextBand(*this, substance, "cbTekstAktivstof", "f_per_bem_pest_forb_aktivstof");

    ReportBand& index = Report.AddChild(substanceText, "cbBehandlingsIndex", HeadingHeight + 1 + RowHeight);
    section::Heading(index, "qrlBehandlingsIndex", width, HeadingHeight, "Behandlingsindeks");
    dates(index, "qrlBehandlingsIndex", indexDates_);
    // Only pointers are kept in this local array. The handler below takes its own copy of it, as a
    // reference would dangle once the constructor returns.
    std::array<TCells, 2> subHeadings{};
    for (int c = 0; c < ReportColumns; ++c) {
        const double left = section::ColumnLeft(width, c);
        subHeadings[0][std::size_t(c)] =
            &section::Text(index, "qrlBI" + std::to_string(c + 1), left, HeadingHeight + 1, half - 0.5, {},
                           true, TextAlign::Right);
        subHeadings[1][std::size_t(c)] =
            &section::Text(index, "qrlMaal" + std::to_string(c + 1), left + half, HeadingHeight + 1,
                           half - 0.5, {}, true, TextAlign::Right);
    }
    index.beforePrint = [this, subHeadings](ReportBand&, bool&) {
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            // Whether a column is in use is read from its start date caption, which
            // FillTreatmentIndexColumns sets. That method must therefore have run before this band
            // prints, and a column it left blank gets no "BI" and "Mål" either.
            const bool shown = !indexDates_[0][c]->caption.empty();
            subHeadings[0][c]->caption = shown ? "BI" : "";
            subHeadings[1][c]->caption = shown ? "Mål" : "";
        }
    };
    ReportBand& indexDetail = Report.AddChild(index, "cbBehandlingsIndexDetail", 8 * RowHeight + 1);
    // Every row gets a BI cell in the left half of the column and a target cell in the right half,
    // including the last row, where only the left one is given a value.
    for (std::size_t r = 0; r < 8; ++r) {
        const double top = double(r) * RowHeight;
        section::Text(indexDetail, "qrlIndexTekst" + std::to_string(r + 1), 0, top, 110, kIndexRows[r]);
        for (int c = 0; c < ReportColumns; ++c) {
            const double left = section::ColumnLeft(width, c);
            const std::string n = std::to_string(r + 1) + "_" + std::to_string(c + 1);
            indexBI_[r][std::size_t(c)] = &section::Text(indexDetail, "qrlIndexBI" + n, left, top, half - 0.5,
                                                         {}, false, TextAlign::Right);
            indexTarget_[r][std::size_t(c)] = &section::Text(indexDetail, "qrlIndexMaal" + n, left + half,
                                                             top, half - 0.5, {}, false, TextAlign::Right);
        }
    }
    ReportBand& spacer = Report.AddChild(indexDetail, "cbBehandlingsIndexGns", 2);
    ReportBand& indexText =
        section::TextBand(*this, spacer, "cbTeksterBehandlingsIndex", "f_per_bem_pest_forb_behindex");

    // The per-crop table of the current period.
    ReportBand& crops = Report.AddChild(indexText, "cbSkadevoldere", HeadingHeight + 2 * RowHeight + 2);
    section::Heading(crops, "qrlSkadevoldere", width, HeadingHeight - 4, "Behandlingsindeks i afgrøder");
    // The heading of this table is 4 lower than the others, so the titles can start at 7. Group
    // names stand on the first title line, the BI and Mål titles on the second, and the memos
    // begin at 7 + 2 * RowHeight.
    const double titleTop = HeadingHeight - 3;
    section::Text(crops, "qrlAfgroede", 0, titleTop + RowHeight, CropWidth - 1, "Afgrøde", true);
    section::Text(crops, "qrlHa", CropWidth, titleTop + RowHeight, HaWidth - 1, "Ha", true, TextAlign::Right);
    const char* const groups[5] = {"Ukrudt", "Sygdomme", "Skadedyr", "Vækstreg.", "I alt"};
    for (int g = 0; g < 5; ++g) {
        section::Text(crops, "qrlGruppe" + std::to_string(g + 1), CropCellLeft(2 * g), titleTop,
                      2 * CellWidth - 1, groups[g], true, TextAlign::Right);
        section::Text(crops, "qrlGruppeBI" + std::to_string(g + 1), CropCellLeft(2 * g), titleTop + RowHeight,
                      CellWidth - 1, "BI", true, TextAlign::Right);
        section::Text(crops, "qrlGruppeMaal" + std::to_string(g + 1), CropCellLeft(2 * g + 1),
                      titleTop + RowHeight, CellWidth - 1, "Mål", true, TextAlign::Right);
    }
    const double memoTop = titleTop + 2 * RowHeight;
    crops.height = memoTop + RowHeight;
    cropMemos_[0] = &section::ColumnMemo(crops, "memAfgroede", 0, memoTop, CropWidth - 1, TextAlign::Left);
    cropMemos_[1] = &section::ColumnMemo(crops, "memHa", CropWidth, memoTop, HaWidth - 1, TextAlign::Right);
    // Cell i of the table is memo i + 2, after the crop name and the area. Memos 10 and 11 are
    // thus the row total's BI and target.
    for (int i = 0; i < 10; ++i) {
        cropMemos_[std::size_t(2 + i)] =
            &section::ColumnMemo(crops, "memIndex" + std::to_string(i + 1), CropCellLeft(i), memoTop,
                                 CellWidth - 1, TextAlign::Right);
    }
    ReportBand& farm = Report.AddChild(crops, "cbSkadevoldereIalt", 5 * RowHeight + 1);
    const char* const farmRows[5] = {
        "Bedriften i alt", "Glyphosatmidler", "Bedriften i alt, incl. glyphosatmidler",
        "Behandlingsindeks i forhold til måltal (BI/Mål)", "Flyvehavremidler i gns."};
    for (std::size_t r = 0; r < 5; ++r) {
        const double top = double(r) * RowHeight;
        section::Text(farm, "qrlBedriftTekst" + std::to_string(r + 1), 0, top, r == 0 ? CropWidth - 1 : 110,
                      farmRows[r], r == 0);
        // Indexes 2 to 11 match cropMemos_, so the farm's figures stand right below the crop
        // columns. The area differs: it is cell 0 here but memo 1 there, and cell 1 is unused. For
        // i = 10 the cell starts at CropCellLeft(8) = 160.4.
        for (int i = 0; i < 12; ++i) {
            const double left = i == 0 ? CropWidth : CropCellLeft(i - 2);
            const double w = i == 0 ? HaWidth - 1 : CellWidth - 1;
            // The farm's row fills every column; the rows below it only the "I alt" pair.
            const bool filled = r == 0 ? i != 1 : i >= 10;
            // Places without a cell hold a null pointer, so code that sets captions must keep to
            // the filled ones: 0 and 2 to 11 in row 0, and 10 and 11 in the rows below.
            farmCells_[r][std::size_t(i)] =
                !filled
                    ? nullptr
                    : &section::Text(farm, "qrlBedrift" + std::to_string(r + 1) + "_" + std::to_string(i + 1),
                                     left, top, w, {}, r == 0, TextAlign::Right);
        }
    }
    ReportBand& cropText = section::TextBand(*this, farm, "cbTeksterSkadevoldere", "f_per_bem_pest_behindex");
    ReportBand& closing =
        section::TextBand(*this, cropText, "cbTeksterAfslutning", "f_per_bem_pest_afslutning");
    // The product list has done its work once the last band is printed. The memos hold their own
    // lines, and the next preparation reads data_ anew.
    closing.afterPrint = [this](ReportBand&, bool) { data_.Products.clear(); };
}

// Prepares everything the bands show, in an order that matters. BuildProductRows sets data_, which
// the steps after it take their products and periods from. The index totals are recomputed before
// the two last steps read them, and the crop table comes last because it uses the detail dataset
// that the recomputation leaves on the current period.
void TqrEvPesticider::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    // The registration datasets it refreshes close the norm texts other sections share.
    const TKeptDataSetState keep(SharedNormTexts(Env()));
    TEvApplication& app = Env().App;
    auto& substance = section::Module<TdmPesticiderAktivstof>(app, EvSlot::dmPesticiderAktivstof);
    auto& index = section::Module<TdmPesticiderBehandlingsindex>(app, EvSlot::dmPesticiderBehandlingsindex);
    section::Refresh(Env(), {&substance.cdsPesticiderAktivstofDetail, &substance.cdsPesticiderAktivstofSum,
                      &substance.cdsPesticiderAktivstofKons});
    section::Refresh(Env(), {&index.cdsPesticiderBehandlingsindexDetail, &index.cdsPesticiderBehandlingsindexKons});
    BuildProductRows();
    FillProductMemos();
    RecomputeTreatmentIndex();
    FillTreatmentIndexColumns();
    FillCropTreatmentIndex();
}

// Reads the substance lines of the member's latest periods up to the end of the session's current
// period, and replaces data_ as a whole with the products and period columns that
// ReadPesticideData makes of them.
void TqrEvPesticider::BuildProductRows() {
    TDAOQuery rows;
    rows.SetDatabase(&Env().dmEvMain().dbEvEjendom);
    rows.SetSQL(kSubstanceSql);
    rows.ParamByName("par_per_med_id").SetAsInteger(Env().Sess().CurrentMemberId);
    rows.ParamByName("par_Slutdato").SetAsDateTime(Env().Sess().CurrentPeriodEnd);
    rows.Open();
    SetPeriodFilter(rows, PreviousPeriods);
    TNormRowsById products(Env().dmEvMain().dbEvNormer,
                           "SELECT s.f_spr_handelsnavn, s.f_spr_tek_sproejtemtype_id, s.f_spr_fareklasse_1, "
                           "s.f_spr_fareklasse_2, e.f_enh_enhed FROM tbl_norm_sproejtemiddel s "
                           "LEFT JOIN tbl_norm_enheder e ON e.f_enh_id = s.f_spr_enh_id "
                           "WHERE s.f_spr_id = :id");
    // The callback looks a product up by its norm id. It refers to the local products object,
    // which is fine because it is only needed during this call. A product without a norm row gives
    // nullopt, leaving it to ReadPesticideData to deal with the missing norm.
    data_ = ReadPesticideData(
        rows, Env().Sess().CurrentPeriodId, [&products](const Variant& id) -> std::optional<TProductNorm> {
            const auto& row = products.Row(id);
            if (!row) {
                return std::nullopt;
            }
            const auto& v = *row;
            // The values are taken by position, so this must follow the SELECT list above: trade
            // name, type id, the two hazard classes and the unit. The type id is passed on
            // unconverted, the others as text.
            return TProductNorm{v[0].AsString(), v[1], v[2].AsString(), v[3].AsString(), v[4].AsString()};
        });
    rows.Close();
}

// Spreads the products over the four category lists. The memos are emptied first, since they
// outlive a printing and would otherwise gather the same products again.
void TqrEvPesticider::FillProductMemos() {
    for (auto& memos : productMemos_) {
        for (Memo* m : memos) {
            m->lines.clear();
        }
    }
    for (const TPesticideProduct& p : data_.Products) {
        // Categories run from 1 to 4, so category 3 goes to productMemos_[2] and anything outside
        // the range is left out. An amount above zero in any of the columns is enough to list a
        // product, although the line shows only the amount of column 0.
        if (p.Category < 1 || p.Category > 4 ||
            std::none_of(p.Amount.begin(), p.Amount.end(), [](double a) { return a > 0; })) {
            continue;
        }
        // Every product adds exactly one line to each memo, even when a text is empty. Skipping
        // one would shift the later lines against each other.
        auto& memos = productMemos_[std::size_t(p.Category - 1)];
        memos[0]->lines.push_back(p.Name);
        memos[1]->lines.push_back(p.HazardClass);
        memos[2]->lines.push_back(Number(p.Amount[0], 1));
        memos[3]->lines.push_back(ProductUnitText(p.Unit));
    }
}

// Calculates nothing itself: for each period that needs it, the session is pointed at the period
// and the three index datasets are closed and opened again. The session's own period is put back
// at the end.
void TqrEvPesticider::RecomputeTreatmentIndex() {
    auto& index =
        section::Module<TdmPesticiderBehandlingsindex>(Env().App, EvSlot::dmPesticiderBehandlingsindex);
    TEvSession& s = Env().Sess();
    // Puts the session's period back when the method is left, also by an exception from one of the
    // datasets. Without it the rest of the report would go on with whichever period was visited
    // last. Its saved id also serves below as the id of the current period.
    struct RestorePeriod {
        TEvSession& s;
        int id;
        TDateTime start, end;
        ~RestorePeriod() {
            s.CurrentPeriodId = id;
            s.CurrentPeriodStart = start;
            s.CurrentPeriodEnd = end;
        }
    } restore{s, s.CurrentPeriodId, s.CurrentPeriodStart, s.CurrentPeriodEnd};
    const std::initializer_list<TClientDataSet*> datasets = {&index.cdsPesticiderBehandlingsindexDetail,
                                                             &index.cdsPesticiderBehandlingsindexKons,
                                                             &index.cdsPesticiderBehandlingsindexMaalTal};
    // The oldest period first, so that the area's datasets end on the current period. A period
    // whose totals the job brought up to date has nothing to recompute; the current one is
    // opened again unless the datasets already show it.
    for (auto it = data_.Columns.rbegin(); it != data_.Columns.rend(); ++it) {
        const TPesticideColumn& col = *it;
        // A column that has no period has id 0. The session must not be pointed at it.
        if (col.PeriodId == 0) {
            continue;
        }
        // For an earlier period this is true at once, so only the totals decide. The current one
        // must also be open in all three datasets. With periods 12, 11 and 10 and 12 current, the
        // order is 10, 11, 12; if 11 was reopened, the datasets stand on 11, the test fails for
        // 12, and it is opened again even when its totals are up to date.
        const bool shown = col.PeriodId != restore.id ||
                           std::all_of(datasets.begin(), datasets.end(), [&col](TClientDataSet* ds) {
                               return OpenOnPeriod(*ds, col.PeriodId);
                           });
        if (shown && index.TotalsUpToDateInJob(col.PeriodId)) {
            continue;
        }
        // All three session values must be set before the datasets are opened, so that id and
        // dates describe the same period.
        s.CurrentPeriodId = col.PeriodId;
        s.CurrentPeriodStart = col.Start;
        s.CurrentPeriodEnd = col.End;
        for (TClientDataSet* ds : datasets) {
            // An open dataset still holds the lines of the period it was opened for, so it is
            // closed first to make Open fetch those of the new one.
            if (ds->Active()) {
                ds->Close();
            }
            ds->Open();
        }
    }
}

// Queries the database directly instead of using the area's datasets, so it can read any period
// without moving them or the session. It must run after RecomputeTreatmentIndex to show that
// method's results.
TIndexColumn TqrEvPesticider::ReadIndex(int periodId) {
    TDAOQuery q;
    q.SetDatabase(&Env().dmEvMain().dbEvEjendom);
    q.SetSQL(kIndexSql);
    q.ParamByName("par_per_id").SetAsInteger(periodId);
    q.Open();
    TDAODatabase& norms = Env().dmEvMain().dbEvNormer;
    return ReadIndexColumn(
        q,
        [&norms](const Variant& id) -> std::optional<double> {
            const auto row = NormRowById(
                norms, "SELECT f_mgm_maaltal FROM tbl_norm_maaltal_glyphosatmidler WHERE f_mgm_id = :id", id);
            // A missing norm row and a row with a null target both come back as nullopt, so that
            // "no target" is not mistaken for a target of zero.
            if (!row || row->front().IsNull()) {
                return std::nullopt;
            }
            return row->front().AsFloat();
        },
        Env().Format);
}

void TqrEvPesticider::FillTreatmentIndexColumns() {
    for (std::size_t c = 0; c < ReportColumns; ++c) {
        const TPesticideColumn& col = data_.Columns[c];
        // A column without both dates is given an empty TIndexColumn instead of being skipped, so
        // that text from an earlier printing is overwritten.
        const bool shown = col.Start != 0 && col.End != 0;
        const TIndexColumn index = shown ? ReadIndex(col.PeriodId) : TIndexColumn{};
        indexDates_[0][c]->caption = index.StartText;
        indexDates_[1][c]->caption = index.EndText;
        for (std::size_t r = 0; r < 7; ++r) {
            indexBI_[r][c]->caption = index.BI[r];
            indexTarget_[r][c]->caption = index.Target[r];
        }
        // The ratio already combines BI and target, so it takes the BI cell alone and the target
        // cell beside it is emptied.
        indexBI_[7][c]->caption = index.Ratio;
        indexTarget_[7][c]->caption.clear();
    }
}

// Fills the crop table from the detail lines of the current period, one line per crop, and then
// the farm rows below it from ReadIndex. The session must be back on the current period by now.
void TqrEvPesticider::FillCropTreatmentIndex() {
    for (Memo* m : cropMemos_) {
        m->lines.clear();
    }
    auto& index =
        section::Module<TdmPesticiderBehandlingsindex>(Env().App, EvSlot::dmPesticiderBehandlingsindex);
    // The lines as the recomputation above left them, on the current period.
    TClientDataSet& d = index.cdsPesticiderBehandlingsindexDetail;
    // Normally the recomputation has left the dataset ready. If it is closed, on another period or
    // holds changes not yet stored, it is opened afresh for the session's period.
    if (!OpenOnPeriod(d, Env().Sess().CurrentPeriodId)) {
        if (d.Active()) {
            d.Close();
        }
        d.Open();
    }
    const FormatSettings& fs = Env().Format;
    // Both lists follow the group order of the table heads, so entry g of each belongs to the same
    // group.
    const char* const bi[4] = {"f_pbd_behindex_udkrudt", "f_pbd_behindex_sygdom", "f_pbd_behindex_skadedyr",
                               "f_pbd_behindex_vaekstreg"};
    const char* const goal[4] = {"f_pbd_Maal_ukrudt", "f_pbd_Maal_sygdomme", "f_pbd_Maal_skadedyr",
                                 "f_pbd_Maal_vaekstreg"};
    // The crop by its norm id, also when its norm is no longer valid.
    TNormRowsById cropNorms(Env().dmEvMain().dbEvNormer,
                            "SELECT f_afg_afgroede FROM tbl_norm_afgroeder WHERE f_afg_id = :id");
    // The dataset is shared with the registration area and may stand on any line, so it is moved
    // to the first. The loop below leaves it at the end.
    d.First();
    if (!d.Eof()) {
        // The fields once, not for every line.
        const TField& cropId = d.FieldByName("f_pbd_afg_id");
        const TField& area = d.FieldByName("f_pbd_areal_ha");
        std::array<const TField*, 4> biFields{}, goalFields{};
        for (std::size_t g = 0; g < 4; ++g) {
            biFields[g] = &d.FieldByName(bi[g]);
            goalFields[g] = &d.FieldByName(goal[g]);
        }
        for (; !d.Eof(); d.Next()) {
            const auto& crop = cropNorms.Row(cropId.Value());
            // A crop without a norm row still adds an empty name, which keeps the twelve memos at
            // the same number of lines.
            cropMemos_[0]->lines.push_back(crop ? crop->front().AsString() : std::string());
            cropMemos_[1]->lines.push_back(IndexText(area, fs));
            double sumBI = 0, sumGoal = 0;
            for (std::size_t g = 0; g < 4; ++g) {
                const TField& b = *biFields[g];
                const TField& t = *goalFields[g];
                // Group g goes to memos 2 + 2g and 3 + 2g, so g = 2 fills 6 and 7.
                cropMemos_[2 + 2 * g]->lines.push_back(IndexText(b, fs));
                cropMemos_[3 + 2 * g]->lines.push_back(IndexText(t, fs));
                sumBI += b.AsFloat();
                sumGoal += t.AsFloat();
            }
            cropMemos_[10]->lines.push_back(FormatNumber(2, sumBI));
            cropMemos_[11]->lines.push_back(FormatNumber(2, sumGoal));
        }
    }

    const TIndexColumn farm = ReadIndex(Env().Sess().CurrentPeriodId);
    auto& row0 = farmCells_[0];
    row0[0]->caption = farm.Area;
    for (std::size_t g = 0; g < 4; ++g) {
        row0[2 + 2 * g]->caption = farm.BI[g];
        row0[3 + 2 * g]->caption = farm.Target[g];
    }
    row0[10]->caption = farm.BI[4];
    row0[11]->caption = farm.Target[4];
    farmCells_[1][10]->caption = farm.BI[5];
    farmCells_[1][11]->caption = farm.Target[5];
    farmCells_[2][10]->caption = farm.BI[6];
    farmCells_[2][11]->caption = farm.Target[6];
    // The ratio and the wild oat figure are single values, so they use cell 10 and leave cell 11
    // of their rows blank.
    farmCells_[3][10]->caption = farm.Ratio;
    farmCells_[4][10]->caption = farm.WildOat;
}

} // namespace kv
