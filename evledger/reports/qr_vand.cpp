// The water section.
#include "evledger/reports/qr_vand.h"

#include "evledger/registration/dm_vand_markvanding.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/report_numbers.h"
#include "evledger/reports/section_layout.h"

namespace kv {

using namespace report;
using section::RowHeight;

namespace {

// The index of a caption is also its row in captions_, values_ and the Texts of a column, so the
// order here must match the order of those texts. Rows 0 to 4 belong to the irrigation band and 5
// to 11 to the totals band; 4, 10 and 11 are the reference rows. Label names count from 1, so row
// 4 is "qrlTekst5".
const char* const kCaptions[12] = {
    "Markvanding, m³",
    "Markvanding, mm pr. ha vandet areal",
    "Markvanding - 3 års gennemsnit, m³",
    "Markvandingstilladelse, m³",
    "Referencetal for markvanding, mm pr. ha",
    "Vandforbrug i alt",
    "Heraf i stalden i alt",
    "Heraf i marken i alt",
    "Vandforbrug stalden, m³ pr. DE",
    "Vandforbrug marken, m³ pr. ha",
    "Referencetal - vandforbrug stalden, m³ pr. DE",
    "Referencetal - vandforbrug marken, m³ pr. ha",
};

// Goes into both the height of the irrigation band and the top of its first row, which starts 1
// below the heading; the two must change together.
constexpr double HeadingHeight = 10;

} // namespace

// Each band hangs on the one before it, and that chain gives the printing order from the
// introduction to the closing text. No figures are set here: the beforePrint hooks fill the labels
// from data_, which QuickRepBeforePrint must have read by then.
TqrVand::TqrVand(TReportEnvironment& env) : TqrEv(env, "TqrVand", "Vand") {
    const double width = Report.PrintableWidth();
    ReportBand& intro = section::TextBand(*this, DetailBand1, "cbIndledning", "f_per_bem_vand_indledning");

    // Creates rows first to last and keeps their labels for the hooks. The height counts from the
    // band's own first row: in the totals band, with first 5 and top 1, row 7 lies at 1 + 2 *
    // RowHeight.
    auto rows = [this](ReportBand& band, int first, int last, double top) {
        for (int r = first; r <= last; ++r) {
            const double y = top + (r - first) * RowHeight;
            captions_[std::size_t(r)] =
                &section::Text(band, "qrlTekst" + std::to_string(r + 1), 0, y, 100, kCaptions[r], r == 5);
            for (int c = 0; c < ReportColumns; ++c) {
                values_[std::size_t(r)][std::size_t(c)] = &section::Value(
                    *this, band, "qrlVaerdi" + std::to_string(r + 1) + "_" + std::to_string(c + 1), c, y);
            }
        }
    };

    ReportBand& irrigation =
        Report.AddChild(intro, "cbVandforbrugMarkvand", HeadingHeight + 1 + 5 * RowHeight + 2);
    section::Heading(irrigation, "qrlMarkvandOverskrift", width, HeadingHeight,
                     "Vandforbrug til markvanding");
    irrigationDates_ = DateLabels(irrigation, "qrlMarkvandDato", 0.5);
    rows(irrigation, 0, 4, HeadingHeight + 1);
    irrigation.beforePrint = [this](ReportBand&, bool&) {
        ShowDates(irrigationDates_);
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < ReportColumns; ++c) {
                const TWaterColumn& col = data_.Columns[std::size_t(c)];
                // Column 0 is the current period and is filled in any case. An earlier column with
                // Start 0 has no period; its labels are emptied, so nothing stays from a former
                // run.
                values_[std::size_t(r)][std::size_t(c)]->caption =
                    c == 0 || col.Start != 0 ? col.Texts[std::size_t(r)] : std::string();
            }
        }
        // ShowReferenceRow may have emptied this caption in a former run of the same section
        // object, so the text is put back before the row is judged again.
        captions_[4]->caption = kCaptions[4];
        ShowReferenceRow(*captions_[4], values_[4]);
    };

    ReportBand& watering = section::TextBand(*this, irrigation, "cbVanding", "f_per_bem_vand_vanding");

    ReportBand& header = Report.AddChild(watering, "cbVandforbrugHeadeer", HeadingHeight + 1);
    section::Heading(header, "qrlVandforbrugOverskrift", width, HeadingHeight, "Vandforbrug, m³ ");
    headerDates_ = DateLabels(header, "qrlVandforbrugDato", 0.5);
    header.beforePrint = [this](ReportBand&, bool&) { ShowDates(headerDates_); };

    ReportBand& meters = Report.AddChild(header, "cbVandMaalere", RowHeight + 1);
    header.keepWithNext = &meters;
    meterNames_ = &section::ColumnMemo(meters, "memVandmaalere", 0, 0, 100, TextAlign::Left);
    for (int c = 0; c < ReportColumns; ++c) {
        meterUse_[std::size_t(c)] = &section::ColumnMemo(meters, "memVandforbrug" + std::to_string(c + 1),
                                                         section::ColumnLeft(width, c), 0,
                                                         section::ColumnWidth - 1, TextAlign::Right);
    }
    meters.beforePrint = [this](ReportBand&, bool&) {
        // The memos keep their lines from one run to the next; without clearing, a second run
        // would add the meters below those of the first.
        meterNames_->lines.clear();
        for (Memo* m : meterUse_) {
            m->lines.clear();
        }
        for (const TWaterMeter& meter : data_.Meters) {
            // Skipped before anything is added, so that a meter without a name leaves no line in
            // the name memo or in the figures.
            if (meter.Name.empty()) {
                continue;
            }
            meterNames_->lines.push_back(meter.Name);
            for (int c = 0; c < ReportColumns; ++c) {
                // Entry 2 * c is the start date of column c, written by ShowDates in the
                // irrigation band's hook, which therefore has to run before this one. An empty
                // date means no period, and the column gets no lines. Otherwise every named meter
                // adds one, a 0 included, which keeps the figures level with the names.
                if (!irrigationDates_[std::size_t(2 * c)]->caption.empty()) {
                    meterUse_[std::size_t(c)]->lines.push_back(
                        ReportNumber(meter.Use[std::size_t(c)], 0, Env().Format));
                }
            }
        }
    };
    // The meters last for one printing of the band; the next run gets them again from
    // QuickRepBeforePrint.
    meters.afterPrint = [this](ReportBand&, bool) { data_.Meters.clear(); };

    ReportBand& totals = Report.AddChild(meters, "cbVandforbrug", 7 * RowHeight + 2);
    meters.keepWithNext = &totals;
    rows(totals, 5, 11, 1);
    totals.beforePrint = [this](ReportBand&, bool&) {
        for (int r = 5; r < 12; ++r) {
            for (int c = 0; c < ReportColumns; ++c) {
                const TWaterColumn& col = data_.Columns[std::size_t(c)];
                values_[std::size_t(r)][std::size_t(c)]->caption =
                    c == 0 || col.Start != 0 ? col.Texts[std::size_t(r)] : std::string();
            }
        }
        // The stable and the field reference are judged separately, so one row can vanish while
        // the other stays. As in the irrigation band, the caption is restored first.
        for (int r : {10, 11}) {
            captions_[std::size_t(r)]->caption = kCaptions[r];
            ShowReferenceRow(*captions_[std::size_t(r)], values_[std::size_t(r)]);
        }
    };

    ReportBand& useText = section::TextBand(*this, totals, "cbVandforbrugTekst", "f_per_bem_vand_forbrug");
    section::TextBand(*this, useText, "cbAfslutning", "f_per_bem_vand_afslutning");
}

TqrVand::TDateLabels TqrVand::DateLabels(ReportBand& band, const std::string& stem, double top) {
    TDateLabels labels{};
    const double width = Report.PrintableWidth();
    for (int c = 0; c < ReportColumns; ++c) {
        for (int line = 0; line < 2; ++line) {
            // Start and end of a column lie side by side in the array: column 1 has entries 2 and
            // 3, and for the stem "qrlMarkvandDato" entry 3 is named "qrlMarkvandDatoSlut2".
            labels[std::size_t(2 * c + line)] =
                &section::Text(band, stem + (line == 0 ? "Start" : "Slut") + std::to_string(c + 1),
                               section::ColumnLeft(width, c), top + line * RowHeight,
                               section::ColumnWidth - 1, {}, true, TextAlign::Right);
        }
    }
    return labels;
}

void TqrVand::ShowDates(const TDateLabels& labels) const {
    for (int c = 0; c < ReportColumns; ++c) {
        const TWaterColumn& col = data_.Columns[std::size_t(c)];
        // The empty text of a column without a period is also what the meter hook tests to leave
        // that column out.
        const bool shown = c == 0 || col.Start != 0;
        labels[std::size_t(2 * c)]->caption = shown ? DateToStr(col.Start, Env().Format) : std::string();
        labels[std::size_t(2 * c + 1)]->caption = shown ? DateToStr(col.End, Env().Format) : std::string();
    }
}

// Works on the captions already set by the calling hook. Values that are 0 or no number are
// emptied one by one, and the row's caption goes only when none is left: "0", "30", "" becomes "",
// "30", "" and keeps its caption.
void TqrVand::ShowReferenceRow(Label& caption, const std::array<Label*, ReportColumns>& values) const {
    bool any = false;
    for (Label* v : values) {
        if (!IsValue(v->caption, 0)) {
            v->caption.clear();
        } else {
            any = true;
        }
    }
    if (!any) {
        caption.caption.clear();
    }
}

void TqrVand::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    TEvApplication& app = Env().App;
    auto& irrigation = section::Module<TdmVandMarkvanding>(app, EvSlot::dmVandMarkvanding);
    auto& water = section::Module<TdmVandStaldMark>(app, EvSlot::dmVandStaldMark);
    // The refresh has to come before the print datasets are opened below, or they could show
    // totals from before the latest registrations.
    section::Refresh(Env(),
        {&water.cdsVandOevrigtDetail, &water.cdsVandOevrigtKons, &irrigation.cdsMarkvandingKons});

    TClientDataSet& i = irrigation.cdsMarkvandingUdskrift;
    TClientDataSet& w = water.cdsVandOevrigtUdskriv;
    for (TClientDataSet* ds : {&i, &w}) {
        // A dataset that is already open is closed first, so that it is read anew after the
        // refresh.
        if (ds->Active()) {
            ds->Close();
        }
        ds->Open();
        SetPeriodFilter(*ds, PreviousPeriods);
    }
    // The hooks print from data_ alone, so both datasets can be closed before the first band is
    // filled.
    data_ = ReadWaterData(i, w, Env().Format);
    i.Close();
    w.Close();
}

} // namespace kv
