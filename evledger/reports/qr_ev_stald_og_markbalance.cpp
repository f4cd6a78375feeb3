/*
 * Prints the stable and field balance for one nutrient per run, in three period columns whose
 * figures come from a source object. The constructor lays the bands out once from a row table and
 * hangs a handler on each by its kind. SelectNode then picks the nutrient, and the start of a run
 * applies pending registrations, opens the source and swaps in that nutrient's rows. Value rows
 * put some figures aside in kept_, which the efficiency rows read, so those value rows must come
 * first. A nitrogen run also gathers requirements, which AfterOutput writes to the property
 * database.
 */
#include "evledger/reports/qr_ev_stald_og_markbalance.h"

#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/job_refreshes.h"
#include "evledger/registration/registration_area.h"
#include "evledger/reports/nutrient_series.h"
#include "evledger/reports/plant_efficiency.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "evledger/reports/stald_og_mark_engine_source.h"
#include "evledger/shell/dm_ev_main.h"
#include "platform/dataset/client_data_set.h"
#include "platform/number_text.h"

namespace kv {

using namespace report;

namespace {

constexpr double ColumnWidth = 28; // mm, each value column
constexpr double ColumnStep = 30;  // mm between the right edges of the columns
constexpr double TextWidth = 110;  // mm, the row text
const QColor ButtonFace(0xd4, 0xd0, 0xc8);

// KeptColumn::None has no slot in kept_, hence the subtraction; callers must rule it out first, as
// the unsigned result would be no valid index.
std::size_t KeptIndex(KeptColumn k) {
    return std::size_t(k) - 1;
}

// The registration totals the balance reads, in the order their pending changes are applied.
const EvSlot KonsSlots[] = {
    EvSlot::dmGrovfoderOpfodret,
    EvSlot::dmFoderOpfodret,
    EvSlot::dmSalgDyr,
    EvSlot::dmSalgMaelk,
    EvSlot::dmSalgAeg,
    EvSlot::dmStroeelse,
    EvSlot::dmReferencetal,
    EvSlot::dmBesaetning,
    EvSlot::dmKoebOrganiskGoedning,
    EvSlot::dmSalgBeholdningOrganinskGoedning,
    EvSlot::dmKoebAfDyr,
    EvSlot::dmAmmoniakTilHalm,
    EvSlot::dmKoebBeholdningHandelsGoedning,
    EvSlot::dmKoebBeholdningUdSaed,
    EvSlot::dmKoebKvaelstoffiksering,
    EvSlot::dmDepositionVanding,
};

// Closed datasets are passed over, so that applying never opens one.
void ApplyIfOpen(TClientDataSet& cds) {
    if (cds.Active())
        cds.ApplyUpdates(0);
}

} // namespace

TqrEvStaldOgMarkbalance::TqrEvStaldOgMarkbalance(TReportEnvironment& env)
    : TqrEvStaldOgMarkbalance(env, MakeEngineStaldOgMarkSource(env)) {}

TqrEvStaldOgMarkbalance::TqrEvStaldOgMarkbalance(TReportEnvironment& env,
                                                 std::unique_ptr<TStaldOgMarkSource> source)
    : TqrEv(env, "TqrEvStaldOgMarkbalance", "Stald og markbalance"), source_(std::move(source)) {
    Build();
}

// Covers a section destroyed after a run that stopped before it closed the source.
TqrEvStaldOgMarkbalance::~TqrEvStaldOgMarkbalance() {
    if (source_)
        source_->Close();
}

int TqrEvStaldOgMarkbalance::Nutrient() const {
    return source_->Nutrient();
}

// Call before a run: captions, formats and the nitrogen checks all follow the nutrient the source
// holds at that time.
void TqrEvStaldOgMarkbalance::SelectNode(int variant) {
    source_->SetNutrient(variant);
}

void TqrEvStaldOgMarkbalance::Build() {
    const double width = Report.PrintableWidth();
    // The rows of nutrient 0 serve as the pattern for all nutrients. SetCaptions later replaces
    // rows by position, while the handlers stay as chosen here, so the tables of the nutrients
    // need the same order and kinds.
    for (const StaldRow& row : StaldOgMarkRows(0)) {
        auto rb = std::make_unique<RowBand>();
        rb->row = row;
        // The handlers capture this raw pointer. The RowBand lives on the heap, so its address
        // holds when rows_ grows.
        RowBand* r = rb.get();
        switch (row.kind) {
        case StaldRowKind::Introduction:
        case StaldRowKind::StableText:
        case StaldRowKind::FieldText:
        case StaldRowKind::Closing: {
            r->band = &Report.AddChild(DetailBand1, row.band, Px(20));
            r->rich = &r->band->Add<RichText>(row.label, 0, Px(2), width, Px(16));
            r->rich->font = ReportFont("Arial", 10);
            r->band->beforePrint = [this, r](ReportBand&, bool& print) { TextBeforePrint(*r, print); };
            break;
        }
        case StaldRowKind::StableHeader:
        case StaldRowKind::FieldHeader: {
            r->band = &Report.AddChild(DetailBand1, row.band, Px(42));
            auto& frame = r->band->Add<Shape>(row.band == "ChildBand1" ? "qrsStald" : "qrsMark", 0, Px(3),
                                              width, Px(36));
            frame.fill = ButtonFace;
            frame.pen = ButtonFace;
            r->text = &r->band->AddLabel(row.label, Px(4), Px(14), TextWidth, Px(16), row.text);
            r->text->font = ReportFont("Arial", 10, true);
            // HeaderBeforePrint finds the date labels again by these names; change the prefix in
            // both places.
            const std::string prefix =
                row.kind == StaldRowKind::StableHeader ? "lblStaldPeriode" : "lblMarkPeriode";
            for (int c = 1; c <= 3; ++c) {
                // Columns are counted from the right: column 1 starts 29 mm from the right edge,
                // column 2 at 59 and column 3 at 89, which leaves 2 mm between them.
                const double left = width - ColumnStep * (c - 1) - ColumnWidth - 1;
                for (const char* part : {"Start", "Slut"}) {
                    const bool start = std::string(part) == "Start";
                    Label& date = r->band->AddLabel(prefix + std::to_string(c) + part, left,
                                                    start ? Px(6) : Px(22), ColumnWidth, Px(15), "");
                    date.font = ReportFont("Arial", 8, true);
                    date.alignment = TextAlign::Right;
                }
            }
            r->band->beforePrint = [this, r](ReportBand&, bool&) { HeaderBeforePrint(*r); };
            break;
        }
        case StaldRowKind::Value:
        case StaldRowKind::PlantEfficiency:
        case StaldRowKind::CorrectedEfficiency: {
            r->band = &Report.AddChild(DetailBand1, row.band, Px(17));
            r->text = &r->band->AddLabel(row.label, 0, Px(1), TextWidth, Px(15), row.text);
            r->text->font = ReportFont("Arial", 10, row.bold);
            for (int c = 1; c <= 3; ++c) {
                Label& value = r->band->AddLabel(row.label + std::to_string(c),
                                                 width - ColumnStep * (c - 1) - ColumnWidth - 1, Px(1),
                                                 ColumnWidth, Px(15), "");
                value.font = ReportFont("Arial", 10, row.bold);
                value.alignment = TextAlign::Right;
                if (row.figure == StaldFigure::DyrIndkoebt ||
                    row.figure == StaldFigure::HusdyrgoedningBehStart)
                    value.onPrint = [this](TextControl& sender, std::string& text) {
                        PrintVaerdi(sender, text);
                    };
                r->values[std::size_t(c - 1)] = &value;
            }
            // Only value rows can hold their band back; the two efficiency rows ignore the print
            // flag and so print even when their cells are empty.
            if (row.kind == StaldRowKind::Value)
                r->band->beforePrint = [this, r](ReportBand&, bool& print) { ValueBeforePrint(*r, print); };
            else if (row.kind == StaldRowKind::PlantEfficiency)
                r->band->beforePrint = [this, r](ReportBand&, bool&) { PlantEfficiencyBeforePrint(*r); };
            else
                r->band->beforePrint = [this, r](ReportBand&, bool&) { CorrectedEfficiencyBeforePrint(*r); };
            break;
        }
        }
        rows_.push_back(std::move(rb));
    }
    // The engine's datasets are needed only while the bands are laid out.
    rows_.back()->band->afterPrint = [this](ReportBand&, bool) { source_->Close(); };
}

void TqrEvStaldOgMarkbalance::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    // Cleared as a nitrogen run starts, so that a repeated run replaces its entries instead of
    // adding to them.
    if (Nutrient() == 0) {
        requirements_.clear();
    }
    // One object prints several nutrients, so figures kept for the one before must not reach this
    // run's efficiencies.
    kept_ = {};
    manureRequirement_ = {};
    otherRequirement_ = {};
    ApplyPendingKons();
    source_->Open([this](TDataSet& dataSet) { SetPeriodFilter(dataSet, PreviousPeriods); });
    SetCaptions();
}

// The last band, this method, AfterOutput and the destructor all close the source, so its Close
// has to bear repeated calls.
void TqrEvStaldOgMarkbalance::AfterPrint() {
    TqrEv::AfterPrint();
    source_->Close();
}

// What the user has just registered is stored before the engine reads the totals.
void TqrEvStaldOgMarkbalance::ApplyPendingKons() {
    TReportEnvironment& env = Env();
    for (EvSlot slot : KonsSlots)
        if (auto* area = env.As<TRegistrationArea>(slot))
            ApplyIfOpen(area->Kons.cds);
    // This area has a second dataset beside its Kons totals, which the loop above does not reach.
    if (auto* reference = env.As<TdmReferencetal>(EvSlot::dmReferencetal))
        ApplyIfOpen(reference->cdsReferencetalOevrigeNaeringsstoffer);
    for (EvSlot slot : {EvSlot::dmUdbragtHusdyrgoedning, EvSlot::dmSalgBeholdningAfgroeder})
        if (auto* area = env.As<TRegistrationArea>(slot))
            ApplyIfOpen(area->Kons.cds);
}

// The whole row is replaced, not just the caption, so figure and format follow the nutrient too;
// the controls keep the names they got in Build.
void TqrEvStaldOgMarkbalance::SetCaptions() {
    const std::vector<StaldRow> rows = StaldOgMarkRows(Nutrient());
    for (std::size_t i = 0; i < rows_.size() && i < rows.size(); ++i) {
        rows_[i]->row = rows[i];
        if (rows_[i]->text)
            rows_[i]->text->caption = rows[i].text;
    }
}

void TqrEvStaldOgMarkbalance::HeaderBeforePrint(RowBand& rb) {
    const std::string prefix =
        rb.row.kind == StaldRowKind::StableHeader ? "lblStaldPeriode" : "lblMarkPeriode";
    for (int c = 1; c <= 3; ++c) {
        static_cast<Label*>(rb.band->Find(prefix + std::to_string(c) + "Start"))->caption =
            source_->PeriodStartText(c);
        static_cast<Label*>(rb.band->Find(prefix + std::to_string(c) + "Slut"))->caption =
            source_->PeriodEndText(c);
    }
}

void TqrEvStaldOgMarkbalance::ValueBeforePrint(RowBand& rb, bool& printBand) {
    bool any = false;
    for (int c = 1; c <= 3; ++c) {
        const std::optional<double> value = source_->Figure(rb.row.figure, c);
        rb.values[std::size_t(c - 1)]->caption =
            value ? FormatFloat(rb.row.format, *value, Env().Format) : "";
        // Stored whether or not the band prints. A missing figure counts as 0 here, so the
        // efficiency rows can calculate without a check for it.
        if (rb.row.kept != KeptColumn::None)
            kept_[KeptIndex(rb.row.kept)][std::size_t(c - 1)] = value.value_or(0);
        any = any || value.has_value();
    }
    printBand = any;
}

// The columns go in together because a zero supply also empties the older ones. Produced 600, 500,
// 400 against supplied 1000, 0, 800 prints 60 in column 1 and nothing in the other two, though 400
// of 800 alone would be 50.
void TqrEvStaldOgMarkbalance::PlantEfficiencyBeforePrint(RowBand& rb) {
    const ColumnValues values = PlantEfficiency(kept_[KeptIndex(KeptColumn::AfgroederProduceret)],
                                                kept_[KeptIndex(KeptColumn::TilfoertMarken)]);
    for (std::size_t c = 0; c < 3; ++c)
        rb.values[c]->caption = values[c] != 0 ? FormatFloat(rb.row.format, values[c], Env().Format) : "";
}

// The band keeps its captions from the run before, so everything is emptied first. For other
// nutrients than nitrogen the method stops there and the band prints blank.
void TqrEvStaldOgMarkbalance::CorrectedEfficiencyBeforePrint(RowBand& rb) {
    for (Label* value : rb.values)
        value->caption.clear();
    rb.text->caption.clear();
    if (Nutrient() != 0)
        return;
    rb.text->caption = rb.row.text;
    for (std::size_t c = 0; c < 3; ++c) {
        // The try sits inside the loop, so one period's failure leaves the other columns intact.
        try {
            const int periodId = source_->PeriodId(int(c) + 1);
            manureRequirement_[c] = source_->ManureRequirement(periodId);
            otherRequirement_[c] = source_->OtherOrganicRequirement(periodId);
            // Both requirements have been read by now, so a period is recorded with both or not at
            // all; id 0 marks a column without a period. Recording comes before the efficiency, so
            // an empty cell does not keep a period out.
            if (periodId != 0)
                requirements_.push_back({periodId, manureRequirement_[c], otherRequirement_[c]});
            CorrectedEfficiencyInput in;
            in.produced = kept_[KeptIndex(KeptColumn::AfgroederProduceret)][c];
            in.supplied = kept_[KeptIndex(KeptColumn::TilfoertMarken)][c];
            in.grazing = kept_[KeptIndex(KeptColumn::AfsatUnderAfgraesning)][c];
            in.manure = kept_[KeptIndex(KeptColumn::HusdyrgoedningUdbragt)][c];
            in.otherOrganic = kept_[KeptIndex(KeptColumn::AndenOrgGoedning)][c];
            in.manureRequirement = manureRequirement_[c];
            in.otherRequirement = otherRequirement_[c];
            const std::optional<double> value = CorrectedPlantEfficiency(in);
            if (value && *value != 0)
                rb.values[c]->caption = FormatFloat(rb.row.format, *value, Env().Format);
        } catch (const std::exception&) {
            // A requirement that cannot be worked out leaves its column empty, and its period
            // keeps the requirements it has stored.
            rb.values[c]->caption.clear();
        }
    }
}

void TqrEvStaldOgMarkbalance::TextBeforePrint(RowBand& rb, bool& printBand) {
    const int nutrient = Nutrient();
    std::string field;
    switch (rb.row.kind) {
    case StaldRowKind::Introduction:
        // Only the first chosen section of the series prints the introduction, and only the last
        // one the closing text: with K and Zn chosen, K opens and Zn closes.
        if (!FirstOfSeries(nutrient, StaldOgMarkReportName,
                           [this](const std::string& n) { return Env().Job.Chosen(n); })) {
            printBand = false;
            return;
        }
        field = StaldIntroductionField;
        break;
    case StaldRowKind::Closing:
        if (!LastOfSeries(nutrient, StaldOgMarkReportName,
                          [this](const std::string& n) { return Env().Job.Chosen(n); })) {
            printBand = false;
            return;
        }
        field = StaldClosingField;
        break;
    case StaldRowKind::StableText:
        field = StaldCommentField(nutrient);
        break;
    default:
        field = MarkCommentField(nutrient);
        break;
    }
    const std::string text = section::PeriodText(*this, field);
    rb.rich->html = PeriodTextHtml(text);
    // An empty text would only leave a blank band.
    printBand = !text.empty();
}

void TqrEvStaldOgMarkbalance::AfterOutput() {
    TqrEv::AfterOutput();
    source_->Close();
    // The source answers for the nutrient selected now, so the section being output must be the
    // selected one when this is called.
    if (Nutrient() != 0)
        return;
    TDAODatabase& property = Env().dmEvMain().dbEvEjendom;
    // Taken before the write, since Restamp needs the old stamp beside the new one.
    const TDatabaseChangeStamp before = property.ChangeStamp();
    // True means that no row needed a change. A failure leaves by exception here, so the refresh
    // below is not reached.
    if (WriteUtilisationRequirements(property, requirements_)) {
        // The job's later sections, and what it brought up to date, read the file as it was.
        if (const auto now = property.WritesChangedNothingSince(before))
            if (TJobRefreshes* job = Env().Session ? Env().Session->JobRefreshes : nullptr)
                job->Restamp(before, *now);
    }
    // An open manure-applied page shows the stored row, so that it never adds a second row for a
    // period the write-back gave one.
    if (auto* area = Env().As<TRegistrationArea>(EvSlot::dmUdbragtHusdyrgoedning))
        if (area->Kons.cds.Active())
            area->Kons.cds.Refresh();
}

} // namespace kv
