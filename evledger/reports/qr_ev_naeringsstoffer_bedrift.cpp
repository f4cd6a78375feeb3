/*
 * Lays out one nutrient's farm-gate account and fills it for up to three periods, with column 1 at
 * the right edge. The constructor adds the bands once and hangs a fill step on them; a run then
 * refreshes the registration totals, opens the farm-gate dataset for the chosen periods and lets
 * the bands fill as they come up. That order carries the arithmetic: the header zeroes the totals,
 * the account rows add to them, and the total and surplus bands only read them. The steps that
 * read figures share the dataset's cursor, so they start at the first record, and a record's
 * position is its column number.
 */
#include "evledger/reports/qr_ev_naeringsstoffer_bedrift.h"

#include "datalayer/general/missing_values.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/registration_area.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/nutrient_series.h"
#include "evledger/reports/period_columns.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "platform/dataset/client_data_set.h"
#include "platform/number_text.h"

namespace kv {

using namespace report;

namespace {

constexpr double ColumnWidth = 28; // mm, each value column
// The 2 mm beyond the column width are the gap between neighbours. Column 3 starts at width - 60 -
// 28 - 1, so the 100 mm row text stays clear of it only if the printable width is at least 189 mm.
constexpr double ColumnStep = 30;  // mm between the right edges of the columns
constexpr double TextWidth = 100;  // mm, the row text
const QColor ButtonFace(0xd4, 0xd0, 0xc8);

// The registration totals the account reads, brought up to date in this order before it reads.
const EvSlot KonsSlots[] = {
    EvSlot::dmBesaetning,
    EvSlot::dmKoebBeholdningFoderHalm,
    EvSlot::dmKoebAfGrovfoder,
    EvSlot::dmKoebBeholdningHandelsGoedning,
    EvSlot::dmKoebOrganiskGoedning,
    EvSlot::dmKoebBeholdningUdSaed,
    EvSlot::dmKoebAfDyr,
    EvSlot::dmKoebKvaelstoffiksering,
};
// Refreshed after deposition and irrigation, whose module has two datasets of its own instead of a
// Kons area and therefore sits between the two lists in RefreshSources.
const EvSlot LaterKonsSlots[] = {
    EvSlot::dmSalgBeholdningAfgroeder,
    EvSlot::dmSalgBeholdningGrovfoder,
    EvSlot::dmSalgBeholdningOrganinskGoedning,
    EvSlot::dmSalgDyr,
    EvSlot::dmSalgMaelk,
    EvSlot::dmSalgAeg,
    EvSlot::dmAmmoniakTilHalm,
};

// Counts from the right: with a width of 190 mm, columns 0, 1 and 2 end at 190, 160 and 130.
double ColumnRight(double width, std::size_t column) {
    return width - ColumnStep * double(column);
}

} // namespace

// The base is constructed before nutrient_ is bound, hence the second lookup for the class name.
// nutrient_ is a reference, so the entry it refers to must outlive the section. Build uses
// nutrient_ and therefore runs in the body.
TqrEvNaeringsstofferBedrift::TqrEvNaeringsstofferBedrift(TReportEnvironment& env, int nutrient)
    : TqrEv(env, FarmGateNutrientOf(nutrient).className, "Næringsstoffer"),
      nutrient_(FarmGateNutrientOf(nutrient)) {
    Build();
}

// The dataset belongs to the report module and not to the section, so another reader may have left
// it open or moved its cursor.
TDataSet& TqrEvNaeringsstofferBedrift::Data() const {
    return section::Module<TdmUdskrifter>(Env().App, EvSlot::dmUdskrifter).cdsNSBedriftUdskrift;
}

TqrEvNaeringsstofferBedrift::~TqrEvNaeringsstofferBedrift() = default;

// Adds a band with a caption and, unless values is null, three empty value labels named label +
// "Per1" to "Per3". Their pointers go into values by column, index 0 being the rightmost. The band
// is returned so that the caller can attach its fill step.
ReportBand& TqrEvNaeringsstofferBedrift::RowBand(const std::string& band, const std::string& label,
                                                 const std::string& text, bool bold,
                                                 std::array<Label*, 3>* values) {
    const double width = Report.PrintableWidth();
    ReportBand& b = Report.AddChild(DetailBand1, band, Px(17));
    Label& caption = b.AddLabel(label, 0, Px(1), TextWidth, Px(15), text);
    caption.font = ReportFont("Arial", 10, bold);
    if (values != nullptr)
        for (std::size_t c = 0; c < 3; ++c) {
            Label& value =
                b.AddLabel(label + "Per" + std::to_string(c + 1), ColumnRight(width, c) - ColumnWidth - 1,
                           Px(1), ColumnWidth, Px(15), "");
            value.font = ReportFont("Arial", 10, bold);
            value.alignment = TextAlign::Right;
            (*values)[c] = &value;
        }
    return b;
}

// The rich text must stay the band's first control, because Text finds it by position and casts it
// without a check.
ReportBand& TqrEvNaeringsstofferBedrift::TextBand(const std::string& band, const std::string& control) {
    ReportBand& b = Report.AddChild(DetailBand1, band, Px(20));
    RichText& text = b.Add<RichText>(control, 0, Px(2), Report.PrintableWidth(), Px(16));
    text.font = ReportFont("Arial", 10);
    return b;
}

// Runs once per object, while the handlers set here run at each print. They capture this and
// pointers to members, so the section must stay at its address as long as the report can run.
void TqrEvNaeringsstofferBedrift::Build() {
    // The account's page keeps the sections' margins, so its pages line up with theirs.
    const double width = Report.PrintableWidth();

    ReportBand& introduction = TextBand("cbIndledning", "rftIndledning");
    // When several nutrients are chosen, the introduction belongs to the first of the series only.
    // The early return matters because Text sets print itself and would turn the band on again.
    introduction.beforePrint = [this](ReportBand& band, bool& print) {
        if (!FirstOfSeries(nutrient_.nutrient, FarmGateReportName,
                           [this](const std::string& n) { return Env().Job.Chosen(n); })) {
            print = false;
            return;
        }
        Text(band, FarmGateIntroductionField, print);
    };

    ReportBand& header = Report.AddChild(DetailBand1, "cbTilfoertHeader", Px(42));
    Shape& frame = header.Add<Shape>("qrsTilfoertHeader", 0, Px(3), width, Px(36));
    frame.fill = ButtonFace;
    frame.pen = ButtonFace;
    Label& title = header.AddLabel("lblHeaderOverskrift", Px(4), Px(14), TextWidth, Px(15), nutrient_.title);
    title.font = ReportFont("Arial", 8, true);
    for (std::size_t c = 0; c < 3; ++c)
        for (int end = 0; end < 2; ++end) {
            Label& date = header.AddLabel("lblPeriode" + std::to_string(c + 1) + (end ? "Slut" : "Start"),
                                          ColumnRight(width, c) - ColumnWidth - 1, end ? Px(22) : Px(6),
                                          ColumnWidth, Px(15), "");
            date.font = ReportFont("Arial", 8, true);
            date.alignment = TextAlign::Right;
            // Starts fill indices 0 to 2 and ends 3 to 5, so column 2 has its start at 1 and its
            // end at 4. StartAccount relies on the same layout.
            periodLabels_[c + 3 * std::size_t(end)] = &date;
        }
    header.beforePrint = [this](ReportBand&, bool&) { StartAccount(); };

    // Relies on FarmGateRows giving the supplied rows before the removed ones. The supplied total
    // goes in once, just ahead of the first removed row; a supplied row listed later would be
    // added after that total had been written.
    bool removedSide = false;
    for (const FarmGateRow& row : FarmGateRows(nutrient_.nutrient)) {
        if (row.removed && !removedSide) {
            removedSide = true;
            RowBand("cbTilfoertIalt", "lblTilfoertIalt", "Tilført til bedriften i alt", true, &supplied_)
                .beforePrint = [this](ReportBand&, bool&) { Totals(supplied_, suppliedTotal_); };
            Report.AddChild(DetailBand1, "cbBortFoert", Px(10));
        }
        // The handler keeps the raw pointer r, so the row needs a fixed address. rows_ holds
        // unique_ptrs, and when the vector grows only those move, not the rows.
        auto account = std::make_unique<AccountRow>();
        account->row = row;
        AccountRow* r = account.get();
        RowBand(row.band, row.label, row.text, false, &r->values).beforePrint =
            [this, r](ReportBand&, bool& print) { FillRow(*r, print); };
        rows_.push_back(std::move(account));
    }
    RowBand("cbBortfoertIalt", "lblBortfoertIalt", "Bortført fra bedriften i alt", true, &removed_)
        .beforePrint = [this](ReportBand&, bool&) { Totals(removed_, removedTotal_); };
    Report.AddChild(DetailBand1, "cbOverskudHeader", Px(10));

    ReportBand& surplus = Report.AddChild(DetailBand1, "cbOverskud", Px(34));
    for (int line = 0; line < 2; ++line) {
        const std::string name = line == 0 ? "lblKgIalt" : "lblKgPrHa";
        const double top = line == 0 ? Px(1) : Px(18);
        Label& caption = surplus.AddLabel(name, 0, top, TextWidth, Px(15),
                                          line == 0 ? nutrient_.surplusTotal : nutrient_.surplusPerHa);
        caption.font = ReportFont("Arial", 10, true);
        for (std::size_t c = 0; c < 3; ++c) {
            Label& value =
                surplus.AddLabel(name + "Per" + std::to_string(c + 1),
                                 ColumnRight(width, c) - ColumnWidth - 1, top, ColumnWidth, Px(15), "");
            value.font = ReportFont("Arial", 10, true);
            value.alignment = TextAlign::Right;
            (line == 0 ? kgTotal_ : kgPerHa_)[c] = &value;
        }
    }
    surplus.beforePrint = [this](ReportBand&, bool&) { Surplus(); };

    RowBand("cbReferencetal", "lblreferencetal", nutrient_.reference, false, &reference_).beforePrint =
        [this](ReportBand&, bool&) { Reference(); };

    TextBand("cbTekstType", "rtfTekstType").beforePrint = [this](ReportBand& band, bool& print) {
        Text(band, nutrient_.remarkField, print);
    };
    ReportBand& closing = TextBand("cbAfslutning", "rtfAfslutning");
    closing.beforePrint = [this](ReportBand& band, bool& print) {
        if (!LastOfSeries(nutrient_.nutrient, FarmGateReportName,
                          [this](const std::string& n) { return Env().Job.Chosen(n); })) {
            print = false;
            return;
        }
        Text(band, FarmGateClosingField, print);
    };
    // The farm-gate dataset is needed only while the bands are laid out.
    closing.afterPrint = [this](ReportBand&, bool) { CloseSource(); };
}

// Has to run before the farm-gate dataset is opened, which would otherwise read the totals as they
// were before. A slot for which As gives null is passed over, and the account goes on with the
// others.
void TqrEvNaeringsstofferBedrift::RefreshSources() {
    TReportEnvironment& env = Env();
    if (auto* reference = env.As<TdmReferencetal>(EvSlot::dmReferencetal))
        section::Refresh(Env(), {&reference->cdsReferencetalOevrigeNaeringsstoffer,
                          &reference->cdsReferencetalNOverskudDetail, &reference->cdsReferencetalKons});
    for (EvSlot slot : KonsSlots)
        if (auto* area = env.As<TRegistrationArea>(slot))
            section::Refresh(Env(), {&area->Kons.cds});
    if (auto* water = env.As<TdmDepositionVanding>(EvSlot::dmDepositionVanding))
        section::Refresh(Env(), {&water->cdsDeposition, &water->cdsVandingKons});
    for (EvSlot slot : LaterKonsSlots)
        if (auto* area = env.As<TRegistrationArea>(slot))
            section::Refresh(Env(), {&area->Kons.cds});
    if (auto* areas = env.As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion))
        section::Refresh(Env(), {&areas->cdsAreal});
}

// The period texts are cleared first because a run with fewer periods overwrites only the leading
// ones. With one previous period and two records, column 3 keeps its empty start, which is how
// ColumnExists knows that it has no period.
void TqrEvNaeringsstofferBedrift::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    periodStart_ = {};
    periodEnd_ = {};
    RefreshSources();
    // Read anew, after the totals above were brought up to date, whoever left it open.
    TDataSet& data = Data();
    data.Close();
    // Set between Close and Open, so that the records fetched are those of the periods chosen for
    // this run.
    SetPeriodFilter(data, PreviousPeriods);
    data.Open();
    data.First();
    const std::string& pattern = Env().Format.shortDateFormat;
    for (std::size_t c = 0; c < 3 && !data.Eof(); ++c, data.Next()) {
        const TField& start = data.FieldByName("f_per_periode_start");
        const TField& end = data.FieldByName("f_per_periode_slut");
        // A null start gives an empty text, so ColumnExists reports no period for that column even
        // though the record is there.
        periodStart_[c] = start.IsNull() ? "" : FormatDateTime(pattern, start.AsDateTime(), Env().Format);
        periodEnd_[c] = end.IsNull() ? "" : FormatDateTime(pattern, end.AsDateTime(), Env().Format);
    }
}

void TqrEvNaeringsstofferBedrift::AfterPrint() {
    TqrEv::AfterPrint();
    CloseSource();
}

// Reached from the closing band and again from AfterPrint; the check for an active dataset turns
// the second call into nothing.
void TqrEvNaeringsstofferBedrift::CloseSource() {
    TDataSet& data = Data();
    if (data.Active())
        data.Close();
}

// The same object can be run repeatedly, so the sums restart with the header band, ahead of the
// first row. Without this a total of 100 would read 200 in the second run. Columns without a
// record keep an area of 0.
void TqrEvNaeringsstofferBedrift::StartAccount() {
    suppliedTotal_ = {};
    removedTotal_ = {};
    area_ = {};
    for (std::size_t c = 0; c < 3; ++c) {
        periodLabels_[c]->caption = periodStart_[c];
        periodLabels_[c + 3]->caption = periodEnd_[c];
    }
    TDataSet& data = Data();
    data.First();
    for (std::size_t c = 0; c < 3 && !data.Eof(); ++c, data.Next())
        area_[c] = ColumnValue("f_are_dyrket_ha");
}

// Reads the record the dataset stands on; the caller must have moved the cursor to the wanted
// period.
double TqrEvNaeringsstofferBedrift::ColumnValue(const std::string& column) const {
    return ValueOrZero(Data(), column.c_str());
}

// A row's value in a column is the sum of its dataset columns; every row counts in its side's
// total, printed or not, and a row that is 0 in every column is left out.
void TqrEvNaeringsstofferBedrift::FillRow(AccountRow& r, bool& printBand) {
    // Local to the call, so the row starts from 0 each time; only the side's totals build up from
    // row to row.
    std::array<double, 3> sums{};
    TDataSet& data = Data();
    data.First();
    for (std::size_t c = 0; c < 3 && !data.Eof(); ++c, data.Next()) {
        for (const std::string& column : r.row.columns)
            sums[c] += ColumnValue(column);
        (r.row.removed ? removedTotal_ : suppliedTotal_)[c] += sums[c];
    }
    // Captions outlive a run, so they are emptied before the row decides whether it prints and
    // which columns it fills.
    for (Label* label : r.values)
        label->caption.clear();
    // The columns are tested one by one and unrounded: sums of 5, -5 and 0 keep the row although
    // they cancel out, and so does a lone 0.3 that rounds to 0.
    if (sums[0] == 0 && sums[1] == 0 && sums[2] == 0) {
        printBand = false;
        return;
    }
    // Column 1 is written whether or not its period has a start date; columns 2 and 3 only when
    // theirs has one.
    for (std::size_t c = 0; c < 3; ++c)
        if (c == 0 || ColumnExists(c))
            r.values[c]->caption = Number(sums[c], 0);
}

// Takes the sums as they stand, so its band must come after the last row of its side. The rule for
// which columns are written is the one FillRow uses.
void TqrEvNaeringsstofferBedrift::Totals(const std::array<Label*, 3>& labels,
                                         const std::array<double, 3>& totals) {
    for (std::size_t c = 0; c < 3; ++c)
        labels[c]->caption = c == 0 || ColumnExists(c) ? Number(totals[c], 0) : "";
}

// Works from the unrounded totals. With 5 kg supplied, 126 kg removed and 10 ha, the surplus is
// -121 kg and -12.1 kg per ha, shown as "-12". Both lines are cleared first, so a column without a
// period stays empty.
void TqrEvNaeringsstofferBedrift::Surplus() {
    for (std::size_t c = 0; c < 3; ++c) {
        kgTotal_[c]->caption.clear();
        kgPerHa_[c]->caption.clear();
        if (c > 0 && !ColumnExists(c))
            continue;
        const double surplus = suppliedTotal_[c] - removedTotal_[c];
        kgTotal_[c]->caption = Number(surplus, 0);
        // Without a cultivated area the division is avoided and the caption is set to "0".
        kgPerHa_[c]->caption = area_[c] > 0 ? Number(surplus / area_[c], 0) : "0";
    }
}

// In each period the first listed column with a usable figure wins. For nitrogen a registered 170
// is taken ahead of a consolidated 140; if the registered one holds the missing marker, 140 is
// shown, and if neither is usable the cell stays empty.
void TqrEvNaeringsstofferBedrift::Reference() {
    const FarmGateReferenceColumns reference = FarmGateReferenceOf(nutrient_.nutrient);
    for (Label* label : reference_)
        label->caption.clear();
    TDataSet& data = Data();
    data.First();
    for (std::size_t c = 0; c < 3 && !data.Eof(); ++c, data.Next())
        for (const std::string& column : reference.columns) {
            const TField& field = data.FieldByName(column);
            if (field.IsNull())
                continue;
            // Real and whole-number references carry different missing markers, so the field is
            // read as the type its marker belongs to. Each break leaves only the loop over
            // columns; the next period is still looked up.
            if (reference.real) {
                // The marker read back from a database need not be the exact double.
                const double value = field.AsFloat();
                if (!IsMissingFloat(value)) {
                    reference_[c]->caption = Number(value, 0);
                    break;
                }
            } else {
                const int64_t value = field.AsInteger();
                if (value != MissingInt) {
                    reference_[c]->caption = IntToStr(value);
                    break;
                }
            }
        }
}

// The band must come from TextBand. The text is assigned even when empty, which removes that of an
// earlier run, and printBand is overwritten either way, so a caller that wants the band left out
// must not get this far.
void TqrEvNaeringsstofferBedrift::Text(ReportBand& band, const std::string& field, bool& printBand) {
    const std::string text = section::PeriodText(*this, field);
    static_cast<RichText&>(*band.Controls().front()).html = PeriodTextHtml(text);
    printBand = !text.empty();
}

// The nutrient is captured by value because the factory is called after this function has
// returned. Each call makes a new section.
TSectionFactory FarmGateSection(int nutrient) {
    return [nutrient](TReportEnvironment& env) -> std::unique_ptr<TqrEv> {
        return std::make_unique<TqrEvNaeringsstofferBedrift>(env, nutrient);
    };
}

} // namespace kv
