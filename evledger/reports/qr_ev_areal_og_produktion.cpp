// The area and production section.
#include "evledger/reports/qr_ev_areal_og_produktion.h"

#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/reports/norm_by_id.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_query.h"

namespace kv {

using namespace report;

namespace {

// The pixel constants are multiplied into offsets first and converted by Px afterwards, so row r
// of a table starts at Px(40 + r * 18): 40, 58, 76 and so on.
constexpr double RowPx = 18;      // between rows
constexpr double FirstRowPx = 40; // the first row below a two-line heading
// The height of one date line. It must stay equal to the difference between the tall bar (33) and
// the low one (19) in FollowHeading, or the rows would no longer sit at the same distance below
// the heading.
constexpr double HeadingLiftPx = 14;

// Caption and field name of each area row. The position in this table is also the index into
// TAreaFigures::Areas and areaCells_, so reordering the rows here moves caption, figure and cell
// together.
const char* const kAreaRows[6][2] = {
    {"Dyrket areal i alt", "f_are_dyrket_ha"},     {"Heraf med varigt græs", "f_are_varig_graes_ha"},
    {"Areal med skov", "f_are_skov_ha"},           {"Ikke dyrket areal", "f_are_udyrket_ha"},
    {"Bedriftens areal i alt", "f_are_samlet_ha"}, {"Heraf forpagtet", "f_are_forpagtet_ha"},
};
// Captions only: their order must match the values and decimals arrays in fillKeyCells, which list
// milk, piglets and feed.
const char* const kKeyRows[3] = {"Kg mælk pr. årsko (EKM)", "Antal smågrise pr. årsso, stk.",
                                 "FE pr. kg tilvækst (slagtesvin)"};
// Rows 0 to 5 are read by field name into LivestockUnits and share its index. Row 6 prints
// HarmonyArea and row 7 is calculated while printing, hence its null field name; the reading loop
// has to stop before it.
const char* const kHarmonyRows[8][2] = {
    {"Antal DE i alt, egen besætning", "f_bek_antal_de_ialt"},
    {"Antal DE, afsat i husdyrgødning", "f_bek_antal_de_afsat_hsdg"},
    {"Antal DE, modtaget i husdyrgødning", "f_bek_antal_de_modtg_hsdg"},
    {"Antal DE, start beh. af husdyrgødning", "f_sok_de_start_beh"},
    {"Antal DE, slut beh. af husdyrgødning", "f_sok_de_slut_beh"},
    {"Antal DE incl. afsat/modt./beh.", "f_bek_antal_de_afs_modt"},
    {"Areal til udbringning af husdyrgødning", "f_are_harmoniareal"},
    {"Antal DE pr. ha", nullptr},
};

// A dataset without the field gives 0, which the print handlers turn into an empty cell, so an
// absent column looks the same as a figure of zero.
double FieldOrZero(const TDataSet& ds, const char* name) {
    const TField* f = ds.FindField(name);
    return f == nullptr ? 0.0 : f->AsFloat();
}

// The three livestock detail rows of the member's three latest periods, newest period first.
const std::string kLivestockSql =
    "SELECT tp.f_per_id, tp.f_per_periode_start, bd.f_bed_hsa_id, bd.f_bed_ant_aarsdyr_el_dyr_prod "
    "FROM tbl_periode tp INNER JOIN tbl_besaetning_detail bd ON bd.f_bed_per_id = tp.f_per_id "
    "WHERE " +
    ThreeLatestPeriodsCondition("tp", "par_Slutdato", "par_per_med_id") + " ORDER BY " +
    ThreeLatestPeriodsOrder("tp") + ", bd.f_bed_id";

} // namespace

// Builds the bands once; the handlers set here run later, in every run, and read the members that
// QuickRepBeforePrint has filled by then. Each band is added as child of the one before it, so the
// chain of AddChild and comment calls is the printing order, and inserting a band means re-hanging
// the next one.
TqrEvArealOgProduktion::TqrEvArealOgProduktion(TReportEnvironment& env)
    : TqrEv(env, "TqrEvArealOgProduktion", "Areal og produktion") {
    const double width = Report.PrintableWidth();
    // Adds a band for one of the period's free texts and returns it, so that the following table
    // can be hung below the text.
    auto comment = [this](ReportBand& parent, const char* name, const char* field) -> ReportBand& {
        return section::TextBand(*this, parent, name, field, section::TextPrint::WhenNotNull);
    };
    // Zero and negative values become an empty string, and the bands decide whether to print by
    // looking for a caption that is not empty. The test is on the unrounded value: 12.5 gives the
    // formatted number followed by the unit, 0 gives nothing.
    auto positive = [this](double v, const char* unit) {
        return v > 0 ? Number(v, 1) + unit : std::string();
    };

    DetailBand1.height = 6;
    intro_ = &DetailBand1.Add<RichText>("qrrIndledning", 0, 1, width, 4);
    // The text is fetched when the band is reached. The flag starts as true, so the band is left
    // out unless the look-up reports that the column holds something.
    DetailBand1.beforePrint = [this](ReportBand&, bool& printBand) {
        bool null = true;
        intro_->html = PeriodTextHtml(section::PeriodText(*this, "f_per_bem_arealprod_indledning", &null));
        printBand = !null;
    };
    // The period dates stand above the columns once and are then dropped from the following
    // headings; a new page has to show them again.
    Report.onStartPage = [this](BandReport&) { headingsShown_ = false; };

    // The farm's areas.
    ReportBand& areaBand = Report.AddChild(DetailBand1, "cbBedriftAreal", Px(FirstRowPx + 6 * RowPx + 4));
    TColumnSection& area = NewSection(areaBand, "BedriftAreal", "Bedriftens areal");
    for (std::size_t r = 0; r < 6; ++r) {
        areaCells_[r] =
            ValueRow(area, "Areal" + std::to_string(r + 1), kAreaRows[r][0], FirstRowPx + double(r) * RowPx);
    }
    // Fills all cells before deciding, since the band prints only if at least one caption has
    // text. The heading is adjusted only for a band that prints, and the flag is set after that,
    // so this table shows the dates and the next ones can leave them out.
    areaBand.beforePrint = [this, &area, positive](ReportBand&, bool& printBand) {
        bool any = false;
        for (std::size_t r = 0; r < 6; ++r) {
            for (std::size_t c = 0; c < ReportColumns; ++c) {
                // Columns past the last period read are blanked explicitly: the labels live as
                // long as the section object and would otherwise keep the captions of an earlier
                // run with more periods.
                areaCells_[r][c]->caption =
                    int(c) < shownColumns_ ? positive(figures_[c].Areas[r], " ha") : "";
                any = any || !areaCells_[r][c]->caption.empty();
            }
        }
        printBand = any;
        if (any) {
            FollowHeading(area);
            headingsShown_ = true;
        }
    };
    ReportBand& areaText = comment(areaBand, "chbBemBedriftensAreal", "f_per_bem_arealprod_areal_bedr");

    // Soil types.
    ReportBand& soilBand = Report.AddChild(areaText, "cbJordtyper", Px(FirstRowPx + RowPx));
    TColumnSection& soil = NewSection(soilBand, "Jordtyper", "Jordtyper");
    soilNames_ = &SectionMemo(soil, "memJordtyper", -1, FirstRowPx);
    for (int c = 0; c < ReportColumns; ++c) {
        soilValues_[std::size_t(c)] =
            &SectionMemo(soil, "memJordtypeHa" + std::to_string(c + 1), c, FirstRowPx);
    }
    // The name memo and the value memos are separate controls that line up only because each row
    // adds exactly one line to every one of them.
    soilBand.beforePrint = [this, &soil, positive](ReportBand&, bool& printBand) {
        soilNames_->lines.clear();
        for (Memo* m : soilValues_) {
            m->lines.clear();
        }
        for (const TAreaRow& row : soil_) {
            soilNames_->lines.push_back(row.Label);
            for (std::size_t c = 0; c < ReportColumns; ++c) {
                // A zero area still adds an empty line; skipping it would move the column's later
                // values up beside the wrong soil type.
                soilValues_[c]->lines.push_back(positive(row.Value[c], " ha"));
            }
        }
        printBand = !soil_.empty();
        if (printBand) {
            FollowHeading(soil);
        }
    };
    // The memos hold their own lines by now, and the next run builds the list anew in
    // QuickRepBeforePrint.
    soilBand.afterPrint = [this](ReportBand&, bool) { soil_.clear(); };

    // Irrigation.
    ReportBand& irrigationBand = Report.AddChild(soilBand, "cbMarkVanding", Px(FirstRowPx + RowPx));
    TColumnSection& irrigation = NewSection(irrigationBand, "MarkVanding", "Markvanding");
    irrigationCells_ = ValueRow(irrigation, "Markvanding", "Areal, der kan markvandes", FirstRowPx);
    // Follows the pattern of the area table with a single row: blank the unused columns, print
    // only if a cell has text, then mark the dates as shown.
    irrigationBand.beforePrint = [this, &irrigation, positive](ReportBand&, bool& printBand) {
        bool any = false;
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            irrigationCells_[c]->caption =
                int(c) < shownColumns_ ? positive(figures_[c].Irrigable, " ha") : "";
            any = any || !irrigationCells_[c]->caption.empty();
        }
        printBand = any;
        if (any) {
            FollowHeading(irrigation);
            headingsShown_ = true;
        }
    };

    // Crops of the current period.
    ReportBand& cropBand = Report.AddChild(irrigationBand, "chbAfgroeder", Px(FirstRowPx + RowPx));
    section::Heading(cropBand, "qrlAfgroederOverskrift", width, Px(33), "Afgrøder", true);
    cropPeriod_ = &section::Text(cropBand, "qrlAfgroederPeriode", width / 2, Px(2), width / 2 - 1, {}, true,
                                 TextAlign::Right);
    // The crop table covers one period only, so it uses two of the period columns for something
    // else: the area stands at column 1 and the yield per hectare at column 0.
    section::Text(cropBand, "qrlAfgroederAreal", section::ColumnLeft(width, 1), Px(16),
                  section::ColumnWidth - 1, "Areal", true, TextAlign::Right);
    section::Text(cropBand, "qrlAfgroederUdbytte", section::ColumnLeft(width, 0), Px(16),
                  section::ColumnWidth - 1, "Udb. pr. ha", true, TextAlign::Right);
    cropNames_ = &section::ColumnMemo(cropBand, "memAfgroeder", 0, Px(FirstRowPx), 100, TextAlign::Left);
    cropAreas_ = &section::ColumnMemo(cropBand, "memAfgroederAreal", section::ColumnLeft(width, 1),
                                      Px(FirstRowPx), section::ColumnWidth - 1, TextAlign::Right);
    cropYields_ = &section::ColumnMemo(cropBand, "memAfgroederUdbytte", section::ColumnLeft(width, 0),
                                       Px(FirstRowPx), section::ColumnWidth - 1, TextAlign::Right);
    cropBand.beforePrint = [this, positive](ReportBand&, bool& printBand) {
        cropPeriod_->caption = columns_[0].StartText + "  -  " + columns_[0].EndText;
        cropNames_->lines.clear();
        cropAreas_->lines.clear();
        cropYields_->lines.clear();
        for (const TAreaRow& row : crops_) {
            const double ha = row.Value[0];
            cropNames_->lines.push_back(row.Label);
            cropAreas_->lines.push_back(positive(ha, " ha"));
            // The yield is the summed yield divided by the area: a sum of 450 on 6 ha prints 75
            // and the unit. Without an area the line stays empty, which avoids dividing by zero
            // and keeps the three memos level.
            cropYields_->lines.push_back(ha > 0 ? Number(row.YieldSum[0] / ha, 0) + " " + row.Unit
                                                : std::string());
        }
        printBand = !crops_.empty();
    };
    cropBand.afterPrint = [this](ReportBand&, bool) {
        crops_.clear();
        // The crop heading carries only the current period, so the column dates must be repeated
        // by the next table that has several periods.
        headingsShown_ = false;
    };
    ReportBand& spacer = Report.AddChild(cropBand, "chbAfgroederUdbytte", Px(9));
    ReportBand& cropText = comment(spacer, "cbhBemAfgroeder", "f_per_bem_arealprod_afgroeder");

    // Livestock by kind, and the key figures.
    ReportBand& herdBand = Report.AddChild(cropText, "cbhHusdyrart", Px(FirstRowPx + RowPx + 5));
    TColumnSection& herd = NewSection(herdBand, "Husdyrart", "Husdyr");
    livestockNames_ = &SectionMemo(herd, "memHusdyrart", -1, FirstRowPx);
    for (int c = 0; c < ReportColumns; ++c) {
        livestockValues_[std::size_t(c)] =
            &SectionMemo(herd, "memHusdyr" + std::to_string(c + 1), c, FirstRowPx);
    }
    ReportBand& herdGap = section::GapBelowList(*this, herdBand, "chbHusdyrartAfstand", *livestockNames_);
    ReportBand& keyBand = Report.AddChild(herdGap, "chbHusdyr", Px(3 * RowPx + 4));
    for (std::size_t r = 0; r < 3; ++r) {
        keyCaptions_[r] = &section::Text(keyBand, "qrlNoegletal" + std::to_string(r + 1), 0,
                                         Px(double(r) * RowPx), 100, kKeyRows[r]);
        for (int c = 0; c < ReportColumns; ++c) {
            keyCells_[r][std::size_t(c)] =
                &section::Text(keyBand, "qrlNoegletal" + std::to_string(r + 1) + "_" + std::to_string(c + 1),
                               section::ColumnLeft(width, c), Px(double(r) * RowPx), section::ColumnWidth - 1,
                               {}, false, TextAlign::Right);
        }
    }
    // Shared by two handlers: the livestock band calls it to learn whether key figures will
    // follow, and the key figure band calls it to fill its cells and decide on printing. The feed
    // figure is divided by 100 first, so a stored 285 prints as 2.85 with two decimals.
    auto fillKeyCells = [this] {
        bool any = false;
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            const bool shown = int(c) < shownColumns_;
            const TAreaFigures& f = figures_[c];
            const double values[] = {f.Milk, f.Piglets, f.Feed / 100};
            const int decimals[] = {0, 0, 2};
            for (std::size_t r = 0; r < 3; ++r) {
                keyCells_[r][c]->caption =
                    shown && values[r] > 0 ? Number(values[r], decimals[r]) : std::string();
                any = any || !keyCells_[r][c]->caption.empty();
            }
        }
        return any;
    };
    herdBand.beforePrint = [this, &herd, fillKeyCells](ReportBand&, bool& printBand) {
        const TLivestockMemos memos = LivestockMemos(livestock_, shownColumns_, Env().Format);
        livestockNames_->lines = memos.Names;
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            livestockValues_[c]->lines = memos.Values[c];
        }
        const bool keys = fillKeyCells();
        // The key figures have no heading of their own and stand under this one, so the band must
        // also print when there are key figures but no animals.
        printBand = !memos.Names.empty() || keys;
        if (printBand) {
            FollowHeading(herd);
        }
    };
    // Only the lists inside are emptied; the array keeps one list per position.
    herdBand.afterPrint = [this](ReportBand&, bool) {
        for (TAreaRows& l : livestock_) {
            l.clear();
        }
    };
    keyBand.beforePrint = [this, fillKeyCells](ReportBand&, bool& printBand) {
        printBand = fillKeyCells();
        if (!printBand) {
            return;
        }
        // The rows shown close up from the top.
        int shown = 0;
        // Visibility and position are set for every row each time, so nothing remains from an
        // earlier run. With rows 0 and 2 filled, row 1 is hidden and row 2 moves from 36 to 18
        // pixels; the count of shown rows gives the next free place.
        for (std::size_t r = 0; r < 3; ++r) {
            const bool any = std::any_of(keyCells_[r].begin(), keyCells_[r].end(),
                                         [](const Label* l) { return !l->caption.empty(); });
            keyCaptions_[r]->visible = any;
            const double top = Px(RowPx * shown);
            keyCaptions_[r]->top = top;
            for (Label* l : keyCells_[r]) {
                l->visible = any;
                l->top = top;
            }
            shown += any ? 1 : 0;
        }
    };
    ReportBand& herdText = comment(keyBand, "chbBemHusdyr", "f_per_bem_arealprod_husdyr");

    // Harmony.
    ReportBand& harmonyBand = Report.AddChild(herdText, "chbHarmoniforhold", Px(FirstRowPx + 8 * RowPx + 4));
    TColumnSection& harmony = NewSection(harmonyBand, "Harmoniforhold", "Harmoniforhold");
    for (std::size_t r = 0; r < 8; ++r) {
        harmonyCells_[r] = ValueRow(harmony, "Harmoni" + std::to_string(r + 1), kHarmonyRows[r][0],
                                    FirstRowPx + double(r) * RowPx);
    }
    // Fills eight rows per period: six figures in livestock units, the area, and the ratio of the
    // two.
    harmonyBand.beforePrint = [this, &harmony, positive](ReportBand&, bool& printBand) {
        bool any = false;
        for (std::size_t c = 0; c < ReportColumns; ++c) {
            const bool shown = int(c) < shownColumns_;
            const TAreaFigures& f = figures_[c];
            for (std::size_t r = 0; r < 6; ++r) {
                harmonyCells_[r][c]->caption = shown ? positive(f.LivestockUnits[r], " DE") : "";
            }
            harmonyCells_[6][c]->caption = shown ? positive(f.HarmonyArea, " ha") : "";
            const double units = f.LivestockUnits[5];
            // Units from row 5 divided by the area: 140 units on 100 ha give 1.4. Both must be
            // above zero, which also keeps the division from meeting a zero area.
            harmonyCells_[7][c]->caption =
                shown && units > 0 && f.HarmonyArea > 0 ? positive(units / f.HarmonyArea, " DE") : "";
            // Rows 3 and 4 are left out of the test, so figures for the start and end of treatment
            // do not bring out the table by themselves; they appear only when another row has
            // text.
            for (std::size_t r : {0, 1, 2, 5, 6, 7}) {
                any = any || !harmonyCells_[r][c]->caption.empty();
            }
        }
        printBand = any;
        if (any) {
            FollowHeading(harmony);
            headingsShown_ = true;
        }
    };
    ReportBand& harmonyText = comment(harmonyBand, "chbBemHarmoniforhold", "f_per_bem_arealprod_harmonikrav");

    // Area designations of the current period.
    ReportBand& designationBand = Report.AddChild(harmonyText, "chbOmraadeudpegning", Px(24 + RowPx));
    // This heading has no dates, so its bar is the low one of 19 pixels and the memo starts at 24
    // instead of 40.
    section::Heading(designationBand, "qrlOmraadeudpegning", width, Px(19), "Områdeudpegninger", true);
    designationMemo_ =
        &section::ColumnMemo(designationBand, "memOmraadeudpegning", 0, Px(24), width, TextAlign::Left);
    designationBand.beforePrint = [this](ReportBand&, bool& printBand) {
        designationMemo_->lines = designations_;
        printBand = !designations_.empty();
    };
    ReportBand& designationText =
        comment(designationBand, "chbBemOmraadeudpegning", "f_per_bem_arealprod_omr_udpegn");
    comment(designationText, "chbBemAfslutning", "f_per_bem_arealprod_afslutning");
}

// Creates the heading bar and two date labels for each period column, the start at index 2c and
// the end at 2c + 1 of Dates. The labels stay empty until FollowHeading fills them. The band must
// already have its full height, because that is stored here as the measure for later changes.
TqrEvArealOgProduktion::TColumnSection&
TqrEvArealOgProduktion::NewSection(ReportBand& band, const std::string& stem, const std::string& title) {
    const double width = Report.PrintableWidth();
    auto s = std::make_unique<TColumnSection>();
    s->Band = &band;
    s->DesignHeight = band.height;
    section::Heading(band, "qrl" + stem + "Overskrift", width, Px(33), title, true);
    // The bar is found again by name, so the stem used here must be the one given to the heading
    // just above.
    s->Bar = static_cast<Shape*>(band.Find("qrl" + stem + "OverskriftRamme"));
    for (int c = 0; c < ReportColumns; ++c) {
        for (int line = 0; line < 2; ++line) {
            s->Dates[std::size_t(2 * c + line)] =
                &section::Text(band, "qrl" + stem + (line == 0 ? "Start" : "Slut") + std::to_string(c + 1),
                               section::ColumnLeft(width, c), Px(2 + 14 * line), section::ColumnWidth - 1, {},
                               true, TextAlign::Right);
        }
    }
    // Each section is allocated separately, so the references captured by the print handlers stay
    // valid when the vector grows.
    sections_.push_back(std::move(s));
    return *sections_.back();
}

// Sets a table's heading to the tall form with dates or the low form without, depending on
// headingsShown_. It does not change that flag; the calling handler does so where wanted. It has
// to run before the band is printed, as it changes the band's height.
void TqrEvArealOgProduktion::FollowHeading(TColumnSection& s) {
    const bool show = !headingsShown_;
    for (int c = 0; c < ReportColumns; ++c) {
        const TAreaColumn& col = columns_[std::size_t(c)];
        Label* start = s.Dates[std::size_t(2 * c)];
        Label* end = s.Dates[std::size_t(2 * c + 1)];
        start->caption = c < shownColumns_ ? col.StartText : std::string();
        end->caption = c < shownColumns_ ? col.EndText : std::string();
        start->visible = end->visible = show;
    }
    s.Bar->height = Px(show ? 33 : 19);
    const double lift = show ? 0 : Px(HeadingLiftPx);
    // Positions are calculated from the stored design values, not from the current ones, so
    // repeated calls do not add up. Without dates a row designed at 40 pixels goes to 26 and the
    // area band shrinks from 152 to 138; with dates both return to their design size.
    for (auto& [control, top] : s.Below) {
        control->top = top - lift;
    }
    s.Band->height = s.DesignHeight - lift;
}

// Adds a caption and one right-aligned cell per period. Each control is recorded in Below with its
// design position; a control placed under the heading without being recorded would stay put when
// the others move up.
std::array<Label*, ReportColumns> TqrEvArealOgProduktion::ValueRow(TColumnSection& s, const std::string& stem,
                                                                   const std::string& caption, double topPx) {
    const double width = Report.PrintableWidth();
    Label& text = section::Text(*s.Band, "qrl" + stem + "Tekst", 0, Px(topPx), 100, caption);
    s.Below.emplace_back(&text, text.top);
    std::array<Label*, ReportColumns> row{};
    for (int c = 0; c < ReportColumns; ++c) {
        Label& v =
            section::Text(*s.Band, "qrl" + stem + "_" + std::to_string(c + 1), section::ColumnLeft(width, c),
                          Px(topPx), section::ColumnWidth - 1, {}, false, TextAlign::Right);
        s.Below.emplace_back(&v, v.top);
        row[std::size_t(c)] = &v;
    }
    return row;
}

// A negative column means the caption column at the left edge; 0 and up are the period columns.
// The memo is recorded in Below for the same reason as the labels of ValueRow.
Memo& TqrEvArealOgProduktion::SectionMemo(TColumnSection& s, const std::string& name, int column,
                                          double topPx) {
    const double width = Report.PrintableWidth();
    Memo& m = column < 0 ? section::ColumnMemo(*s.Band, name, 0, Px(topPx), 100, TextAlign::Left)
                         : section::ColumnMemo(*s.Band, name, section::ColumnLeft(width, column), Px(topPx),
                                               section::ColumnWidth - 1, TextAlign::Right);
    s.Below.emplace_back(&m, m.top);
    return m;
}

// Collects everything the bands print, at the start of the preparation run and again for an output
// run. The period columns must be read first, because the soil, crop and livestock rows are all
// sorted into them.
void TqrEvArealOgProduktion::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    // The area datasets close the norm texts other sections' look-ups share: put them back.
    const TKeptDataSetState keep(SharedNormTexts(Env()));
    // The section object survives between runs, so columns and figures of the previous member or
    // period selection have to be wiped before reading.
    headingsShown_ = false;
    columns_ = {};
    figures_ = {};
    shownColumns_ = 0;
    TEvApplication& app = Env().App;
    auto& area = section::Module<TdmArealOgProduktion>(app, EvSlot::dmArealOgProduktion);
    std::vector<TDataSet*> refresh = {&area.cdsHusdyr, &area.cdsJordtype, &area.cdsAfgroeder};
    // The livestock module may be absent; its two datasets are refreshed only when it is there.
    if (auto* herd = app.As<TdmBesaetning>(EvSlot::dmBesaetning)) {
        refresh.push_back(&herd->cdsBesaetningDetail);
        refresh.push_back(&herd->cdsBesaetningKons);
    }
    for (TDataSet* ds : refresh) {
        section::Refresh(Env(), {ds});
    }

    // Closed first if open, so that Open fetches the rows anew. The period filter is then set on
    // the open dataset: with PreviousPeriods at 1 it admits the current period and at most one
    // earlier.
    TClientDataSet& prod = area.cdsArealProdUdskrift;
    if (prod.Active()) {
        prod.Close();
    }
    prod.Open();
    SetPeriodFilter(prod, PreviousPeriods);
    columns_ = ReadAreaColumns(prod, Env().Format);
    // The loop starts from the top again and must meet the rows in the order used for columns_,
    // since row n fills figures_[n] under column n. Afterwards shownColumns_ is the number of
    // periods read, at most ReportColumns; with two rows the third column stays blank.
    for (prod.First(); !prod.Eof() && shownColumns_ < ReportColumns; prod.Next(), ++shownColumns_) {
        TAreaFigures& f = figures_[std::size_t(shownColumns_)];
        for (std::size_t r = 0; r < 6; ++r) {
            f.Areas[r] = FieldOrZero(prod, kAreaRows[r][1]);
        }
        f.Irrigable = FieldOrZero(prod, "f_vaa_areal_vandet_ha");
        f.Milk = FieldOrZero(prod, "f_hus_maelkeudn_kg_pr_aarsso");
        f.Piglets = FieldOrZero(prod, "f_hus_antal_smaagr_pr_aarsso");
        f.Feed = FieldOrZero(prod, "f_hus_fdrud_slsv_fe_pr_kg_tilv");
        for (std::size_t r = 0; r < 6; ++r) {
            f.LivestockUnits[r] = FieldOrZero(prod, kHarmonyRows[r][1]);
        }
        f.HarmonyArea = FieldOrZero(prod, "f_are_harmoniareal");
    }
    prod.Close();

    TDAODatabase& norms = Env().dmEvMain().dbEvNormer;
    TClientDataSet& soilRows = area.cdsAPUdskriftJordtype;
    if (soilRows.Active()) {
        soilRows.Close();
    }
    soilRows.Open();
    TNormRowsById soilNorms(norms, "SELECT f_jrd_jb_nr FROM tbl_norm_jordtype WHERE f_jrd_id = :id");
    // Norm rows are looked up by id while the soil rows are built. A missing norm row and a NULL
    // number both give no value, so the builder can tell them from a real number.
    soil_ = BuildSoilTypeRows(soilRows, columns_, [&soilNorms](const Variant& id) -> std::optional<int> {
        const auto& row = soilNorms.Row(id);
        if (!row || row->front().IsNull()) {
            return std::nullopt;
        }
        return int(row->front().AsInt());
    });
    soilRows.Close();

    TClientDataSet& cropRows = area.cdsAPUdskriftAfgroeder;
    if (cropRows.Active()) {
        cropRows.Close();
    }
    cropRows.Open();
    // Closes the crop rows on every way out, also when an exception ends the preparation. Locals
    // are destroyed in reverse order, so this happens before the guard made at the top puts the
    // shared norm texts back; moving that guard further down would reverse the two.
    struct CloseCrops {
        TClientDataSet& c;
        ~CloseCrops() {
            if (c.Active()) {
                c.Close();
            }
        }
    } closeCrops{cropRows};
    // The LEFT JOIN keeps a crop that has no unit; an inner join would lose its name as well.
    TNormRowsById cropNorms(norms, "SELECT a.f_afg_afgroede, e.f_enh_enhed FROM tbl_norm_afgroeder a "
                                   "LEFT JOIN tbl_norm_enheder e ON e.f_enh_id = a.f_afg_enh_id "
                                   "WHERE a.f_afg_id = :id");
    crops_ = BuildCropRows(cropRows, columns_, [&cropNorms](const Variant& id) -> std::optional<TCropNorm> {
        const auto& row = cropNorms.Row(id);
        if (!row) {
            return std::nullopt;
        }
        return TCropNorm{(*row)[0].AsString(), (*row)[1].AsString()};
    });

    // The animal kinds by their ids, bound as parameters.
    TDAOQuery herdRows;
    // The animal counts come from a different database than the norm names, so the names are
    // fetched by id below instead of being joined in the query.
    herdRows.SetDatabase(&Env().dmEvMain().dbEvEjendom);
    herdRows.SetSQL(kLivestockSql);
    herdRows.ParamByName("par_per_med_id").SetAsInteger(Env().Sess().CurrentMemberId);
    herdRows.ParamByName("par_Slutdato").SetAsDateTime(Env().Sess().CurrentPeriodEnd);
    herdRows.Open();
    TNormRowsById animalNorms(norms, "SELECT f_hsa_husdyrart FROM tbl_norm_husdyrart WHERE f_hsa_id = :id");
    // An id without a norm row gives an empty name; whether such a row is kept is up to the
    // builder.
    livestock_ = BuildLivestockRows(herdRows, columns_, [&animalNorms](const Variant& id) {
        const auto& row = animalNorms.Row(id);
        return row ? (*row)[0].AsString() : std::string();
    });
    herdRows.Close();

    // The designations of the current period.
    designations_.clear();
    TClientDataSet& d = area.cdsOmraadeudpegning;
    bool wasClosed = false;
    // Reopening applies pending updates first, so changes not yet saved are included. It also sets
    // wasClosed, which the guard below copies; the guard must therefore be made after this call.
    ReopenDataSet(d, wasClosed);
    // Closes the dataset only if it was closed before, also after an exception, so one that was
    // already open stays open.
    struct CloseAgain {
        TClientDataSet& d;
        bool wasClosed;
        ~CloseAgain() {
            if (wasClosed && d.Active()) {
                d.Close();
            }
        }
    } closeAgain{d, wasClosed};
    for (d.First(); !d.Eof(); d.Next()) {
        designations_.push_back(d.FieldByName("lf_udp_omraadeudpegning").AsString());
    }
}

// Empties the row lists once the pages are out. Figures, columns and designations stay until the
// next run resets them, and that run fills the lists again, so nothing may rely on them in
// between.
void TqrEvArealOgProduktion::AfterOutput() {
    TqrEv::AfterOutput();
    soil_.clear();
    crops_.clear();
    for (TAreaRows& l : livestock_) {
        l.clear();
    }
}

} // namespace kv
