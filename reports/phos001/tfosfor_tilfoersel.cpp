/*
 * Builds and fills a landscape report of the phosphorus and nitrogen that waste products, and
 * optionally fertiliser, bring to each sub-field over four years. CreateForm lays out the bands
 * and hangs the logic on their handlers, so control then follows the print engine: StartRun sorts
 * the lists and resets the cursors, the main needData picks the next sub-field, and FillColumn
 * collects its applications year by year. The detail handler prints row rowCursor_ of the four
 * columns side by side and adds up kg P as it goes, and the group footer prints those sums. The
 * handlers share columns_, the two cursors and the current field numbers, so they depend on
 * running in that order. The lists must have been bound by AssignData before a run starts.
 */
#include "reports/phos001/tfosfor_tilfoersel.h"

#include "platform/number_text.h"
#include "reports/framework/sort_comparers.h"
#include "reports/framework/value_helpers.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::reports {

using namespace kv::report;

namespace {

// The order matters: AssignData binds the first eight names by position to its array of list
// pointers. The ninth is fetched by name and read as a setting.
const char* const Requests[] = {"EjendomInfo",  "Periode",        "AddresseInfo",
                                "DelMarkListe", "HusdyrGdnHaend", "DyrkningsListe",
                                "HovedMarker",  "MarkAfgrListe",  "VisHandelsGdnFilterSetting"};

// Values compared with OperationsType to pick which operations FillColumn collects and how the
// detail row works out their phosphorus.
constexpr int32_t WasteProduct = 40;
constexpr int32_t Fertiliser = 30;

Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, TextAlign align = TextAlign::Left, bool bold = false,
            double size = 7) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", size, bold);
    label.alignment = align;
    return label;
}

// Reduces a difference to its sign for the sort callbacks. Callers widen to 64 bits before
// subtracting, so two 32-bit values far apart cannot overflow and turn the order round.
int Difference(int64_t d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Rounds to the nearest whole number with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t Whole(double x) {
    return std::llround(x);
}

// A year column's cells: Type, Tons, Kg P and, in the plan-year column, Kg N. Tons holds its most
// negative figure ("-99.999,00") a blank's width clear of the type beside it; the type starts a
// gutter in, so that the year before's last figure does not read as part of it.
constexpr double TypeGutter = 1.5;
// Widths default to the same values for the four years, so a Layout entry gives just its left
// edge. kgN takes up room in the third column alone, the one with index 2.
struct ColumnLayout {
    double left;
    double type = 25;
    double tons = 14;
    double kgP = 9;
    double kgN = 9;
};

constexpr double ZuziWidth = 16;
// Left edges come to 17, 67, 117 and 176. A plain column is 25 + 14 + 9 = 48 wide and the third
// 57, which leaves a gap of 2 before the next. Widening a cell means moving the edges to its right
// and SumLeft as well.
const ColumnLayout Layout[4] = {{ZuziWidth + 1}, {ZuziWidth + 51}, {ZuziWidth + 101}, {ZuziWidth + 160}};
// The fourth column ends at 176 + 48 = 224, so the two sum columns start at 226 and end at 274.
constexpr double SumLeft = ZuziWidth + 210;
constexpr double SumWidth = 24;

} // namespace

DllInfo PhosphorusInfo() {
    DllInfo info;
    info.no = 1100;
    info.validFrom = EncodeDate(1980, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Fosfortilførsel";
    info.dataSets.assign(std::begin(Requests), std::end(Requests));
    info.params = {"HovedMark", "VisHandelsGdn", "PeriodeFlereAar NOTVISIBLE PERIODE(-2,1)"};
    return info;
}

// Runs once to create the labels and install the handlers; no data is read until the handlers
// fire. They capture this, so the report object has to outlive the printing.
void TFosforTilfoersel::CreateForm() {
    UseOrientation(Orientation::Landscape);
    TBasisRapport::CreateForm();
    functions_.Register("GROUPTRIGGER",
                        {"GROUPTRIGGER(<X>)|", "7S", "Korvane",
                         GroupTriggerOn([this](const std::string& band) { return GroupValue(band); })});
    lblRapportNavn->caption = "Fosfortilførsel";
    // Sorting and resetting hang on the start of the print, so a second run begins again from the
    // first sub-field.
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    phbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        // With a period of four years, TilAar - 1 is the same year as FraAar + 2, the plan year
        // used elsewhere. A period from 2008 to 2011 gives "Planperiode 2009/2010".
        lblPeriode->caption =
            "Planperiode " + FmtFixed0(periode.TilAar - 2.0) + "/" + FmtFixed0(periode.TilAar - 1.0);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };
    const double width = Rapport.PrintableWidth();
    ReportBand& intro = Rapport.AddChild(*phbRap, "chldPageHeader", 8);
    Text(intro, "lblDokumentation", 0, 1, width,
         "Dokumentation af tilført kvælstof og fosfor ved anvendelse af affaldsprodukter", TextAlign::Left,
         true, 10);
    // The introductory line belongs to page one; on later pages the band is suppressed while the
    // headings below it still print.
    intro.beforePrint = [this](ReportBand&, bool& print) { print = Rapport.PageNumber() == 1; };

    // The headings open every page.
    ReportBand& heads = Rapport.AddChild(intro, "grpOverskrifter", 12);
    Label* yearHeads[4];
    for (int c = 0; c < 4; ++c) {
        const ColumnLayout& l = Layout[c];
        const double w = l.type + l.tons + l.kgP + (c == 2 ? l.kgN : 0);
        yearHeads[c] =
            &Text(heads, "lblAar" + std::to_string(c + 1), l.left, 1, w, "", TextAlign::Center, true);
        const std::string n = std::to_string(c + 1);
        Text(heads, "lblKolType" + n, l.left + TypeGutter, 6, l.type - TypeGutter, "Type", TextAlign::Left,
             true);
        Text(heads, "lblKolTons" + n, l.left + l.type, 6, l.tons, "Tons", TextAlign::Right, true);
        Text(heads, "lblKolKgP" + n, l.left + l.type + l.tons, 6, l.kgP, "Kg P", TextAlign::Right, true);
        if (c == 2)
            Text(heads, "lblKolKgN" + n, l.left + l.type + l.tons + l.kgP, 6, l.kgN, "Kg N", TextAlign::Right,
                 true);
    }
    Text(heads, "lblZuzi", 0, 6, ZuziWidth, "Zuzi", TextAlign::Left, true);
    Label& sum1 = Text(heads, "lblSumAar1", SumLeft, 1, SumWidth, "", TextAlign::Right, true);
    Label& sum2 = Text(heads, "lblSumAar2", SumLeft + SumWidth, 1, SumWidth, "", TextAlign::Right, true);
    Text(heads, "lblKgPPrHa1", SumLeft, 6, SumWidth, "Kg P/ha", TextAlign::Right, true);
    Text(heads, "lblKgPPrHa2", SumLeft + SumWidth, 6, SumWidth, "Kg P/ha", TextAlign::Right, true);
    Shape& rule = heads.Add<Shape>("shpOverskrifter", 0, 11, width, 0.3);
    rule.shape = ShapeType::HorizontalLine;
    // yearHeads is captured by value because the array is local to CreateForm. The sum labels are
    // captured by reference, which is sound as long as the band that holds them lives.
    heads.beforePrint = [this, yearHeads, &sum1, &sum2](ReportBand&, bool&) {
        const int32_t from = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
        for (int c = 0; c < 4; ++c) {
            const std::string year = FmtIntGeneral(from + c);
            yearHeads[c]->caption = c == 2
                                        ? "------------------ " + year + " ---------------- pr. ha ----------"
                                        : "------------------ " + year + " ----------- pr. ha -------";
        }
        // The captions must name the years the footer adds up: for plan year 2010, 2008 to 2010 in
        // the first sum and 2009 to 2011 in the second.
        sum1.caption = FmtIntGeneral(planYear_ - 2) + "-" + FmtYear2(planYear_);
        sum2.caption = FmtIntGeneral(planYear_ - 1) + "-" + FmtYear2(planYear_ + 1);
    };

    // Moves to the next sub-field to print. The list holds one record per sub-field and year,
    // sorted so that a sub-field's records are adjacent; records with the previous numbers are
    // therefore skipped, as are main fields. Sub-field 4-1 with records for 2008, 2009 and 2010
    // thus comes up once.
    Rapport.needData = [this](bool& more) {
        const int32_t previousMark = markNr_, previousDelmark = delmarkNr_;
        ++fieldCursor_;
        while (fieldCursor_ < fields_->count &&
               (MainField(Field(fieldCursor_).MarkNr) || (Field(fieldCursor_).MarkNr == previousMark &&
                                                          Field(fieldCursor_).DelmarkNr == previousDelmark)))
            ++fieldCursor_;
        more = fieldCursor_ < fields_->count;
        if (!more)
            return;
        markNr_ = Field(fieldCursor_).MarkNr;
        delmarkNr_ = Field(fieldCursor_).DelmarkNr;
        const int32_t from = RecordAt<PeriodeRec>(*periode_, 0).FraAar;
        // Column 0 is the period's first year and column 2 the plan year. The columns are refilled
        // here, before the detail rows ask how many applications there are.
        for (int c = 0; c < 4; ++c)
            FillColumn(columns_[c], from + c);
        rowCursor_ = -1;
    };
    // The group key is the "mark-delmark" text that GroupValue builds from fieldCursor_. As
    // needData lands on a new sub-field each time, the key changes and header and footer enclose
    // one sub-field.
    ReportGroup& group = Rapport.AddGroup(
        "grpDelmark", 0.3, [this] { return functions_.Evaluate("GROUPTRIGGER('grpDelmark')").text; });
    group.header->beforePrint = [this](ReportBand&, bool&) {
        // FillColumn leaves kgP alone, so the previous sub-field's sums have to be cleared here
        // before the first row adds to them. Starting from missing instead of 0 keeps a year
        // without applications apart from one that adds up to 0.
        for (YearColumn& column : columns_)
            column.kgP = MissingReal;
    };

    SubDetail& rows = Rapport.AddSubDetail("subdMarkDetail", 5);
    rows.printIfEmpty = false;
    // Gives as many rows as the longest column has applications, but at least one, so a sub-field
    // without any still shows its number. Columns with 2, 0, 3 and 1 applications give rows 0, 1
    // and 2.
    rows.needData = [this](bool& more) {
        ++rowCursor_;
        more = rowCursor_ == 0;
        for (const YearColumn& column : columns_)
            more = more || rowCursor_ < static_cast<int>(column.applications.size());
    };
    ReportBand& row = *rows.detail;
    Label& zuzi = Text(row, "lblMark", 0, 0.5, ZuziWidth, "");
    struct Cells {
        Label* type;
        Label* tons;
        Label* kgP;
        Label* kgN;
    };
    std::vector<Cells> cells;
    for (int c = 0; c < 4; ++c) {
        const ColumnLayout& l = Layout[c];
        const std::string n = std::to_string(c + 1);
        Cells cell{};
        cell.type = &Text(row, "lblType" + n, l.left + TypeGutter, 0.5, l.type - TypeGutter, "");
        cell.type->wordWrap = true; // a long product name takes a second line
        cell.tons = &Text(row, "lblTons" + n, l.left + l.type, 0.5, l.tons, "", TextAlign::Right);
        cell.kgP = &Text(row, "lblKgP" + n, l.left + l.type + l.tons, 0.5, l.kgP, "", TextAlign::Right);
        // Only the plan-year column has a nitrogen cell; in the others kgN stays null and must be
        // tested before use.
        if (c == 2)
            cell.kgN =
                &Text(row, "lblKgN" + n, l.left + l.type + l.tons + l.kgP, 0.5, l.kgN, "", TextAlign::Right);
        cells.push_back(cell);
    }
    // Fills one row across the four years and also adds its phosphorus to the column sums. Because
    // of that side effect it must run once per row, and before the footer; a second call for the
    // same row would count it twice.
    row.beforePrint = [this, &zuzi, cells](ReportBand&, bool&) {
        zuzi.caption = rowCursor_ == 0 ? FmtInt(markNr_) + "-" + FmtInt(delmarkNr_) : "";
        for (int c = 0; c < 4; ++c) {
            YearColumn& column = columns_[c];
            const Cells& cell = cells[static_cast<size_t>(c)];
            for (Label* label : {cell.type, cell.tons, cell.kgP, cell.kgN})
                if (label != nullptr)
                    label->caption.clear();
            // The same labels serve row after row, so captions and the italic face from the row
            // before have to be undone first.
            cell.type->font.setItalic(false);
            if (rowCursor_ >= static_cast<int>(column.applications.size())) {
                // The notice appears on the first row only, and only when the year has no
                // applications. A year with status 3 that does have applications lists them as
                // usual.
                if (rowCursor_ == 0 && column.Unavailable()) {
                    cell.type->caption = "ikke tilrådig";
                    cell.type->font.setItalic(true);
                }
                continue;
            }
            const DyrkningsListeRec& op = *column.applications[static_cast<size_t>(rowCursor_)];
            cell.type->caption = DataSets().Text(op.AfgroedeNavn);
            // The treated part of the sub-field: 5 ha treated out of 10 gives 0.5. At 30 per ha
            // the tons cell then shows 0.5 * 30 = 15.
            const double share = DivM(op.Areal, column.area);
            if (op.OperationsType == WasteProduct) {
                cell.tons->caption = FmtReal2(MulM(share, op.UdbyttePrHa));
                if (const HusdyrGdnHaendRec* product = Product(op)) {
                    // The product record holds an amount for the whole delivery with the opposite
                    // sign, so it is negated and spread over the sub-field's area: -120 kg on 10
                    // ha gives 12 kg P per ha. Without a matching product the kg cells stay blank
                    // and the sum is unchanged.
                    const double kgP = DivM(MulM(-1, product->KgP), column.area);
                    cell.kgP->caption = FmtReal0(kgP);
                    column.kgP = AddM(column.kgP, kgP);
                    if (cell.kgN != nullptr)
                        cell.kgN->caption = FmtReal0(DivM(MulM(-1, product->KgN), column.area));
                }
            } else {
                // Fertiliser carries its phosphorus on the operation itself, so no product is
                // looked up: a share of 0.5 and 8 per unit give 4. Tons stays blank.
                const double kgP = MulM(share, op.KgPPrEnhed);
                cell.kgP->caption = FmtReal0(kgP);
                column.kgP = AddM(column.kgP, kgP);
            }
        }
        // These depend on the status alone, so each row of a sub-field gives the same answer. They
        // reach the footer because the first row is always printed.
        firstThreeUnavailable_ =
            columns_[0].Unavailable() || columns_[1].Unavailable() || columns_[2].Unavailable();
        lastThreeUnavailable_ =
            columns_[1].Unavailable() || columns_[2].Unavailable() || columns_[3].Unavailable();
    };

    ReportBand& foot = Rapport.AddGroupFooter(group, "FootMarkDetail", 7);
    Shape& footRule = foot.Add<Shape>("shpIAlt", 0, 0, width, 0.3);
    footRule.shape = ShapeType::HorizontalLine;
    Text(foot, "lblIAlt", 0, 1, ZuziWidth, "I alt", TextAlign::Left, true);
    Label* sums[4];
    for (int c = 0; c < 4; ++c) {
        const ColumnLayout& l = Layout[c];
        sums[c] = &Text(foot, "lblSumKgP" + std::to_string(c + 1), l.left + l.type + l.tons, 1, l.kgP, "",
                        TextAlign::Right, true);
    }
    Label& three1 = Text(foot, "lblSum1", SumLeft, 1, SumWidth, "", TextAlign::Right, true);
    Label& three2 = Text(foot, "lblSum2", SumLeft + SumWidth, 1, SumWidth, "", TextAlign::Right, true);
    foot.beforePrint = [this, sums, &three1, &three2](ReportBand&, bool&) {
        for (int c = 0; c < 4; ++c)
            sums[c]->caption = FmtReal0(columns_[c].kgP);
        // A sum of years one is not available for stands in brackets; a missing sum prints none.
        const auto sum = [](double kgP, bool unavailable) {
            return unavailable && !IsMissingReal(kgP) ? "(" + FmtReal0(kgP) + ")" : FmtReal0(kgP);
        };
        // Adds figures that are already per ha: 12, 8 and 10 give 30, or "(30)" if one of the
        // three years is flagged as not available.
        three1.caption =
            sum(AddM(AddM(columns_[0].kgP, columns_[1].kgP), columns_[2].kgP), firstThreeUnavailable_);
        three2.caption =
            sum(AddM(AddM(columns_[1].kgP, columns_[2].kgP), columns_[3].kgP), lastThreeUnavailable_);
    };
}

// Binds the list pointers, which the report does not own; the data sets must stay alive while it
// prints. If the base class refuses the data, the pointers are left as they were.
bool TFosforTilfoersel::AssignData(kv_strings* dataSets) {
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        kv_list** lists[] = {&ejendom_, &periode_,    &adresse_,    &fields_,
                             &events_,  &operations_, &mainFields_, &crops_};
        for (size_t i = 0; i < std::size(lists); ++i)
            *lists[i] = &DataSets().List(Requests[i]);
        const kv_list& setting = DataSets().List("VisHandelsGdnFilterSetting");
        // An empty setting list counts as off, and the report then shows waste products alone.
        showFertiliser_ =
            setting.count > 0 && RecordAt<VisHandelsGdnFilterSettingRec>(setting, 0).VisHandelsGdn != 0;
        return true;
    });
}

// There is something to print if at least one sub-field outside the main fields has a plan-year
// record with a status other than 3. The plan year is worked out locally because planYear_ is not
// set until StartRun.
bool TFosforTilfoersel::HasData() {
    if (periode_ == nullptr || fields_ == nullptr)
        return false;
    const int32_t planYear = RecordAt<PeriodeRec>(*periode_, 0).FraAar + 2;
    for (int32_t i = 0; i < fields_->count; ++i) {
        const auto& field = Field(i);
        if (field.Aar == planYear && field.DelmarkStatus != 3 && !MainField(field.MarkNr))
            return true;
    }
    return false;
}

// Prepares a run. The sort orders are not cosmetic: needData relies on a sub-field's records being
// adjacent, and FillColumn on the order when several records match.
void TFosforTilfoersel::StartRun() {
    planYear_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar + 2;
    SortList(*fields_, [](const void* a, const void* b) {
        // The comparators copy the raw bytes into typed locals, so they need no assumption about
        // the alignment of the pointers they are given. The record types must stay plain data for
        // this to hold.
        DelMarkListeRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.MarkNr != y.MarkNr)
            return Difference(int64_t{x.MarkNr} - y.MarkNr);
        if (x.DelmarkNr != y.DelmarkNr)
            return Difference(int64_t{x.DelmarkNr} - y.DelmarkNr);
        return Difference(int64_t{x.Aar} - y.Aar);
    });
    SortList(*crops_, [](const void* a, const void* b) {
        MarkAfgrListeRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Sortering1 != y.Sortering1)
            return Difference(int64_t{x.Sortering1} - y.Sortering1);
        if (x.Sortering2 != y.Sortering2)
            return Difference(int64_t{x.Sortering2} - y.Sortering2);
        if (x.Aar != y.Aar)
            return Difference(int64_t{x.Aar} - y.Aar);
        return Difference(int64_t{x.Nr} - y.Nr);
    });
    SortList(*operations_, [](const void* a, const void* b) {
        DyrkningsListeRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Aar != y.Aar)
            return Difference(int64_t{x.Aar} - y.Aar);
        if (x.AfgroedeId != y.AfgroedeId)
            return Difference(int64_t{x.AfgroedeId} - y.AfgroedeId);
        if (int d = Difference(Whole(x.Raekkefoelge - y.Raekkefoelge)))
            return d;
        return Difference(int64_t{x.OperationsType} - y.OperationsType);
    });
    // The cursors stand one before the start because both needData handlers advance before they
    // read.
    fieldCursor_ = rowCursor_ = -1;
    markNr_ = delmarkNr_ = 0;
    for (YearColumn& column : columns_) {
        // Drops application pointers from an earlier run, which point into the list just sorted
        // and may no longer refer to the same operations.
        column = YearColumn{};
        column.kgP = MissingReal;
    }
    firstThreeUnavailable_ = lastThreeUnavailable_ = false;
}

// Collects one year of the current sub-field, taken from markNr_ and delmarkNr_, which must be set
// first. Waste products come first, then fertiliser. The column keeps pointers into operations_,
// so that list must not be sorted or released while they are in use.
void TFosforTilfoersel::FillColumn(YearColumn& column, int32_t year) {
    column.applications.clear();
    column.status = -1;
    column.area = 0;
    const DelMarkListeRec* record = nullptr;
    // Searches from the end, so the last record in sort order wins if several match.
    for (int32_t i = fields_->count; i-- > 0 && record == nullptr;) {
        const auto& f = Field(i);
        if (f.MarkNr == markNr_ && f.DelmarkNr == delmarkNr_ && f.Aar == year)
            record = &f;
    }
    // Status stays -1 here, which Unavailable() treats like status 3.
    if (record == nullptr)
        return;
    column.status = record->DelmarkStatus;
    column.area = record->Areal;
    std::vector<const DyrkningsListeRec*> fertiliser;
    // Crops of the sub-field are taken by number from 1 up, and the first number not found ends
    // the search: with crops 1 and 2 the loop stops at 3.
    for (int32_t nr = 1;; ++nr) {
        const MarkAfgrListeRec* crop = nullptr;
        for (int32_t i = crops_->count; i-- > 0 && crop == nullptr;) {
            const auto& c = RecordAt<MarkAfgrListeRec>(*crops_, i);
            if (c.DelmarkId == record->DelmarkId && c.Nr == nr && c.Aar == year)
                crop = &c;
        }
        if (crop == nullptr)
            break;
        for (int32_t i = 0; i < operations_->count; ++i) {
            const auto& op = RecordAt<DyrkningsListeRec>(*operations_, i);
            if (op.AfgroedeId != crop->AfgroedeId)
                continue;
            // Waste products are always listed. Fertiliser needs the setting and a phosphorus
            // content above a tiny threshold, so products without phosphorus take up no row.
            if (op.OperationsType == WasteProduct)
                column.applications.push_back(&op);
            else if (showFertiliser_ && op.OperationsType == Fertiliser && op.KgPPrEnhed > 0.000001)
                fertiliser.push_back(&op);
        }
    }
    // Orders across crops by the rounded sequence number. 1.6 and 2.4 both count as 2, and the
    // stable sort then leaves them in the order they were collected.
    auto byOrder = [](const DyrkningsListeRec* a, const DyrkningsListeRec* b) {
        return Whole(a->Raekkefoelge) < Whole(b->Raekkefoelge);
    };
    std::stable_sort(column.applications.begin(), column.applications.end(), byOrder);
    std::stable_sort(fertiliser.begin(), fertiliser.end(), byOrder);
    column.applications.insert(column.applications.end(), fertiliser.begin(), fertiliser.end());
}

// Main fields are left out both when looking for data and when stepping through sub-fields, so the
// two must go on using this same test.
bool TFosforTilfoersel::MainField(int32_t markNr) const {
    for (int32_t i = 0; i < mainFields_->count; ++i)
        if (RecordAt<HovedMarkerRec>(*mainFields_, i).MarkNr == markNr)
            return true;
    return false;
}

// Finds the product record for an operation by number and year, the first match in list order. The
// number is stored as text; text that is not a number is looked up as 0. Returns null when nothing
// matches, which the caller must check.
const HusdyrGdnHaendRec* TFosforTilfoersel::Product(const DyrkningsListeRec& operation) const {
    int32_t number = 0;
    if (!TryStrToInt(DataSets().Text(operation.ProduktNr), number))
        number = 0;
    for (int32_t i = 0; i < events_->count; ++i) {
        const auto& e = RecordAt<HusdyrGdnHaendRec>(*events_, i);
        if (e.AfsatId == number && e.Aar == operation.Aar)
            return &e;
    }
    return nullptr;
}

// Supplies the text behind GROUPTRIGGER; a changed value means a new group. Band names are
// compared without regard to case, and an unknown band gives an empty text.
std::string TFosforTilfoersel::GroupValue(const std::string& band) const {
    const QString name = QString::fromStdString(band);
    if (name.compare(QLatin1String("grpDelmark"), Qt::CaseInsensitive) == 0) {
        // The expression may be evaluated before the first record or after the last, where there
        // is no field to read.
        if (fieldCursor_ < 0 || fieldCursor_ >= fields_->count)
            return std::string();
        return FmtInt(Field(fieldCursor_).MarkNr) + "-" + FmtInt(Field(fieldCursor_).DelmarkNr);
    }
    // A constant never changes, so the headings cannot trigger a second group.
    if (name.compare(QLatin1String("grpOverskrifter"), Qt::CaseInsensitive) == 0)
        return "Only_Triggered_Once";
    return std::string();
}

} // namespace kv::reports
