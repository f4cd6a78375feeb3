// The energy section.
#include "evledger/reports/qr_energi.h"

#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"

namespace kv {

using namespace report;
using section::RowHeight;

namespace {

// Room at the top of a list band for the title and the two lines of dates. The memos start 1 below
// it, and the list bands add one RowHeight for the first memo line.
constexpr double HeadingHeight = 10;

// The fuel's norm row through the fuel area's own query; an empty name when there is none.
TFuelNorm FuelNorm(TFuelArea& area, const Variant& id) {
    TClientDataSet& q = area.cdsBraendstofUdskrift;
    // A query left open would still hold the rows of an earlier parameter, so it is closed before
    // the id changes and opened afresh.
    if (q.Active()) {
        q.Close();
    }
    q.Params.ParamByName("par_bra_id").Value = id;
    q.Open();
    TFuelNorm norm;
    if (!q.IsEmpty()) {
        norm.Name = q.FieldByName("f_bra_braendstof").AsString();
        norm.Factor = q.FieldByName("f_bra_omregningsfaktor").AsFloat();
        norm.Unit = q.FieldByName("f_enh_enhed").AsString();
    }
    q.Close();
    return norm;
}

} // namespace

// Builds the section as one chain of child bands below the detail band, each hung on the one
// before it, so the order of the calls is the order on paper. Only the layout is made here; the
// beforePrint handlers read data_ when the bands print, after QuickRepBeforePrint has filled it.
TqrEnergi::TqrEnergi(TReportEnvironment& env) : TqrEv(env, "TqrEnergi", "Energi") {
    const double width = Report.PrintableWidth();
    ReportBand& intro = section::TextBand(*this, DetailBand1, "cbIndledning", "f_per_bem_energi_indledning");
    ReportBand& empty = Report.AddChild(intro, "cbEnergiforbrugKwhKgLHeader", Px(8));

    ReportBand& kwh = Report.AddChild(empty, "cbEnergiforbrugKwhKgL", HeadingHeight + 1 + RowHeight);
    // Keeps the spacer from standing alone at the foot of a page while its list moves to the next.
    empty.keepWithNext = &kwh;
    kwhDates_ = HeadingWithDates(kwh, "qrlKwh", "Energiforbrug, kWh/kg/l");
    kwhMemos_[0] = &section::ColumnMemo(kwh, "memKwhType", 0, HeadingHeight + 1, 40, TextAlign::Left);
    kwhMemos_[1] = &section::ColumnMemo(kwh, "memKwhMaaler", 41, HeadingHeight + 1, 40, TextAlign::Left);
    for (int c = 0; c < ReportColumns; ++c) {
        const double left = section::ColumnLeft(width, c);
        // After type and meter the memos lie in pairs, use at 2 + 2c and unit at 3 + 2c; column 1
        // has indexes 4 and 5. The handler below fills them by the same formula.
        kwhMemos_[std::size_t(2 + 2 * c)] = &section::ColumnMemo(
            kwh, "memKwhForbrug" + std::to_string(c + 1), left, HeadingHeight + 1, 15, TextAlign::Right);
        kwhMemos_[std::size_t(3 + 2 * c)] = &section::ColumnMemo(
            kwh, "memKwhEnhed" + std::to_string(c + 1), left + 16, HeadingHeight + 1, 7, TextAlign::Left);
    }
    kwh.beforePrint = [this](ReportBand&, bool& printBand) {
        ShowDates(kwhDates_);
        for (Memo* m : kwhMemos_) {
            m->lines.clear();
        }
        for (const TEnergyLine& l : data_.Lines) {
            // A line without farm use in any period is skipped before anything is pushed, so that
            // every memo leaves out the same line.
            if (l.Farm[0] == 0 && l.Farm[1] == 0 && l.Farm[2] == 0) {
                continue;
            }
            kwhMemos_[0]->lines.push_back(l.Type);
            kwhMemos_[1]->lines.push_back(l.Meter);
            for (int c = 0; c < ReportColumns; ++c) {
                // A column without a period gets no lines at all, so its memo stays empty and
                // cannot come out of step with the others.
                if (!ColumnShown(c)) {
                    continue;
                }
                const double v = l.Farm[std::size_t(c)];
                // In a shown column a meter without use still takes a line, blank in both figure
                // and unit, because the memos are read across by line number.
                kwhMemos_[std::size_t(2 + 2 * c)]->lines.push_back(v != 0 ? Number(v, 0) : std::string());
                kwhMemos_[std::size_t(3 + 2 * c)]->lines.push_back(v != 0 ? l.Unit : std::string());
            }
        }
        // If no line was kept, all memos are empty and the heading goes with them.
        printBand =
            std::any_of(kwhMemos_.begin(), kwhMemos_.end(), [](Memo* m) { return !m->lines.empty(); });
    };

    ReportBand& kwhGap = section::GapBelowList(*this, kwh, "cbEnergiforbrugKwhKgLAfstand", *kwhMemos_[0]);
    ReportBand& mj = Report.AddChild(kwhGap, "cbEnergiforbrug1000MJ", HeadingHeight + 1 + RowHeight);
    mjDates_ = HeadingWithDates(mj, "qrlMJ", "Energiforbrug, 1000 MJ");
    mjMemos_[0] = &section::ColumnMemo(mj, "memMJType", 0, HeadingHeight + 1, 60, TextAlign::Left);
    for (int c = 0; c < ReportColumns; ++c) {
        mjMemos_[std::size_t(1 + c)] =
            &section::ColumnMemo(mj, "memMJ" + std::to_string(c + 1), section::ColumnLeft(width, c),
                                 HeadingHeight + 1, section::ColumnWidth - 1, TextAlign::Right);
    }
    mj.beforePrint = [this](ReportBand&, bool& printBand) {
        ShowDates(mjDates_);
        for (Memo* m : mjMemos_) {
            m->lines.clear();
        }
        // Lines of the same type are added together whatever their source, so diesel entered both
        // as fossil fuel and as straw or wood gives one line here but two in the list above.
        for (const auto& group : GroupByType(data_)) {
            std::array<double, ReportColumns> sum{};
            for (std::size_t i : group) {
                const TEnergyLine& l = data_.Lines[i];
                for (std::size_t c = 0; c < sum.size(); ++c) {
                    if (l.Farm[c] != 0) {
                        // Registered units times MJPerUnit gives MJ, and the division gives
                        // thousands. 100 l at 36 MJ make 3.6 and 10 l more make 0.36; the sum 3.96
                        // is rounded only when printed, to 4.
                        sum[c] += l.Farm[c] * l.MJPerUnit / 1000;
                    }
                }
            }
            if (sum[0] == 0 && sum[1] == 0 && sum[2] == 0) {
                continue;
            }
            mjMemos_[0]->lines.push_back(data_.Lines[group.front()].Type);
            for (int c = 0; c < ReportColumns; ++c) {
                // The current period gets its line even if its column has no start date; the
                // earlier ones need one.
                if (c == 0 || ColumnShown(c)) {
                    const double v = sum[std::size_t(c)];
                    mjMemos_[std::size_t(1 + c)]->lines.push_back(v != 0 ? Number(v, 0) : std::string());
                }
            }
        }
        printBand = std::any_of(mjMemos_.begin(), mjMemos_.end(), [](Memo* m) { return !m->lines.empty(); });
    };

    ReportBand& totals = Report.AddChild(mj, "cbEnergiforbrug1000MJIalt", 3 * RowHeight + 2);
    mj.keepWithNext = &totals;
    // The captions and the values array in the handler below share the order farm, stable, field,
    // since r indexes both.
    const char* const totalCaptions[] = {"Energiforbrug, bedriften i alt", "Heraf stalden i alt",
                                         "Heraf marken i alt"};
    for (std::size_t r = 0; r < 3; ++r) {
        totals_[r] =
            Row(totals, "qrlIalt" + std::to_string(r + 1), totalCaptions[r], 1 + double(r) * RowHeight);
    }
    totals.beforePrint = [this](ReportBand&, bool& printBand) {
        bool any = false;
        for (int c = 0; c < ReportColumns; ++c) {
            const TEnergyColumn& col = data_.Columns[std::size_t(c)];
            const double values[] = {col.FarmMJ, col.StableMJ, col.FieldMJ};
            for (std::size_t r = 0; r < 3; ++r) {
                // The columns hold MJ, so 54000 prints as 54.
                const double v = values[r] / 1000;
                totals_[r][std::size_t(c)]->caption =
                    (c == 0 || ColumnShown(c)) && v != 0 ? Number(v, 0) : std::string();
                // A figure whose text reads 0 still counts here. The hook of TqrEv runs after this
                // handler, clears such labels and leaves the band out if no other number remains.
                any = any || !totals_[r][std::size_t(c)]->caption.empty();
            }
        }
        printBand = any;
    };

    ReportBand& farmText =
        section::TextBand(*this, totals, "cbTekstBedrift", "f_per_bem_energi_forbrug_bedr");
    ReportBand& stableList = Report.AddChild(farmText, "cbForbrugStald", HeadingHeight + 1 + RowHeight);
    ReportBand& stableTotals = Report.AddChild(stableList, "cbForbrugStaldIalt", 3 * RowHeight + 2);
    BuildPerUnit(stable_, stableList, stableTotals, "Stald", "Energiforbrug - stalden, 1000 MJ pr. DE",
                 "Energiforbrug i alt pr. DE");
    ReportBand& stableText =
        section::TextBand(*this, stableTotals, "cbTekstStald", "f_per_bem_energi_forbrug_stald");
    ReportBand& fieldList = Report.AddChild(stableText, "cbForbrugMark", HeadingHeight + 1 + RowHeight);
    ReportBand& fieldTotals = Report.AddChild(fieldList, "cbForbrugMarkIalt", 3 * RowHeight + 2);
    BuildPerUnit(field_, fieldList, fieldTotals, "Mark", "Energiforbrug - marken, 1000 MJ pr. ha",
                 "Energiforbrug i alt pr. ha");
    ReportBand& fieldText =
        section::TextBand(*this, fieldTotals, "cbTekstMark", "f_per_bem_energi_forbrug_mark");
    section::TextBand(*this, fieldText, "cbTekstAfslutning", "f_per_bem_energi_afslutning");
}

// Adds the title and two empty labels per period, start at index 2c and end at 2c + 1. ShowDates
// relies on that order when it writes the captions at print time.
TqrEnergi::TDateLabels TqrEnergi::HeadingWithDates(ReportBand& band, const std::string& stem,
                                                   const std::string& title) {
    const double width = Report.PrintableWidth();
    section::Heading(band, stem + "Overskrift", width, HeadingHeight, title);
    TDateLabels labels{};
    for (int c = 0; c < ReportColumns; ++c) {
        for (int line = 0; line < 2; ++line) {
            labels[std::size_t(2 * c + line)] =
                &section::Text(band, stem + (line == 0 ? "Start" : "Slut") + std::to_string(c + 1),
                               section::ColumnLeft(width, c), 0.5 + line * RowHeight,
                               section::ColumnWidth - 1, {}, true, TextAlign::Right);
        }
    }
    return labels;
}

void TqrEnergi::ShowDates(const TDateLabels& labels) const {
    for (int c = 0; c < ReportColumns; ++c) {
        const TEnergyColumn& col = data_.Columns[std::size_t(c)];
        // An earlier period needs a start date, the same test as in ColumnShown. The current one
        // shows its dates when either of them is set.
        const bool shown = c == 0 ? col.Start != 0 || col.End != 0 : col.Start != 0;
        labels[std::size_t(2 * c)]->caption = shown ? DateToStr(col.Start, Env().Format) : std::string();
        labels[std::size_t(2 * c + 1)]->caption = shown ? DateToStr(col.End, Env().Format) : std::string();
    }
}

// A start of 0 means that the column has no period. Callers that must show the current period
// regardless test for column 0 themselves.
bool TqrEnergi::ColumnShown(int column) const {
    return data_.Columns[std::size_t(column)].Start != 0;
}

// The caption label is handed back only when asked for. The reference rows need it, because
// FillPerUnitTotals blanks the caption together with the figures; the total row keeps its caption.
TqrEnergi::TRowLabels TqrEnergi::Row(ReportBand& band, const std::string& stem, const std::string& caption,
                                     double top, Label** captionLabel) {
    Label& text = section::Text(band, stem + "Tekst", 0, top, 100, caption);
    if (captionLabel) {
        *captionLabel = &text;
    }
    TRowLabels row{};
    for (int c = 0; c < ReportColumns; ++c) {
        row[std::size_t(c)] = &section::Value(*this, band, stem + "_" + std::to_string(c + 1), c, top);
    }
    return row;
}

void TqrEnergi::BuildPerUnit(TPerUnit& part, ReportBand& list, ReportBand& totals, const std::string& stem,
                             const std::string& title, const std::string& totalCaption) {
    const double width = Report.PrintableWidth();
    // The two bands belong together in printing and in data: the list's handler also writes the
    // Total labels that stand in the totals band.
    list.keepWithNext = &totals;
    part.Dates = HeadingWithDates(list, "qrl" + stem, title);
    part.Memos[0] =
        &section::ColumnMemo(list, "mem" + stem + "Type", 0, HeadingHeight + 1, 60, TextAlign::Left);
    for (int c = 0; c < ReportColumns; ++c) {
        part.Memos[std::size_t(1 + c)] =
            &section::ColumnMemo(list, "mem" + stem + std::to_string(c + 1), section::ColumnLeft(width, c),
                                 HeadingHeight + 1, section::ColumnWidth - 1, TextAlign::Right);
    }
    // The stem names the controls and also chooses the base. Another stem for the stable would
    // turn its figures into figures per hectare.
    const bool stable = stem == "Stald";
    // The handler leaves printBand alone, so title and dates print even when no type has a figure.
    // Both handlers hold part by reference, so it must live as long as the report, as the members
    // stable_ and field_ do.
    list.beforePrint = [this, &part, stable](ReportBand&, bool&) {
        ShowDates(part.Dates);
        FillPerUnitList(part, stable);
    };
    part.Total = Row(totals, "qrl" + stem + "Ialt", totalCaption, 1);
    part.RefEl = Row(totals, "qrl" + stem + "RefEl", "Referencetal - el", 1 + RowHeight, &part.RefElCaption);
    part.RefAll = Row(totals, "qrl" + stem + "RefIalt", "Referencetal - energiforbrug i alt",
                      1 + 2 * RowHeight, &part.RefAllCaption);
    totals.beforePrint = [this, &part, stable](ReportBand&, bool& printBand) {
        FillPerUnitTotals(part, stable, printBand);
    };
}

// Divides each line's use by the period's livestock units or hectares, sums by type for the list
// and sums again over the types for the total. The totals go into labels of the following band, so
// this has to run before that band prints.
void TqrEnergi::FillPerUnitList(TPerUnit& part, bool stable) {
    for (Memo* m : part.Memos) {
        m->lines.clear();
    }
    std::array<double, ReportColumns> total{};
    for (const auto& group : GroupByType(data_)) {
        std::array<double, ReportColumns> sum{};
        for (std::size_t i : group) {
            const TEnergyLine& l = data_.Lines[i];
            for (std::size_t c = 0; c < sum.size(); ++c) {
                const TEnergyColumn& col = data_.Columns[c];
                const double base = stable ? col.LivestockUnits : col.CultivatedHa;
                const double use = stable ? l.Stable[c] : l.Field[c];
                // A base of 0 yields no figure instead of a division by 0.
                const bool usable = stable ? base > 0 : base != 0;
                if (usable && use != 0) {
                    // 10000 kWh at 3.6 MJ are 36 thousand MJ; over 100 livestock units that is
                    // 0.36, printed as 0,4.
                    sum[c] += use * l.MJPerUnit / 1000 / base;
                }
            }
        }
        if (sum[0] == 0 && sum[1] == 0 && sum[2] == 0) {
            continue;
        }
        part.Memos[0]->lines.push_back(data_.Lines[group.front()].Type);
        for (int c = 0; c < ReportColumns; ++c) {
            if (c == 0 || ColumnShown(c)) {
                const double v = sum[std::size_t(c)];
                part.Memos[std::size_t(1 + c)]->lines.push_back(v != 0 ? Number(v, 1) : std::string());
                // The total adds the unrounded sums and may differ from the printed lines: two
                // types at 0.36 print 0,4 each but total 0,7.
                total[std::size_t(c)] += sum[std::size_t(c)];
            }
        }
    }
    for (int c = 0; c < ReportColumns; ++c) {
        // Every column gets a number, also when it is 0. The hook of TqrEv clears the zeros after
        // the totals band's own handler.
        part.Total[std::size_t(c)]->caption = Number(total[std::size_t(c)], 1);
    }
}

void TqrEnergi::FillPerUnitTotals(TPerUnit& part, bool stable, bool& printBand) {
    bool any = false;
    for (int c = 0; c < ReportColumns; ++c) {
        const TEnergyColumn& col = data_.Columns[std::size_t(c)];
        const double base = stable ? col.LivestockUnits : col.CultivatedHa;
        const bool usable = (c == 0 || ColumnShown(c)) && (stable ? base > 0 : base != 0);
        // One reference figure in MJ per energy source, electricity first: RefEl uses ref[0] alone
        // and RefAll the sum of the three.
        const std::array<double, 3>& ref = stable ? col.RefStableMJ : col.RefFieldMJ;
        // One decimal in every column (the total reference of column 3 lost its decimal once).
        part.RefEl[std::size_t(c)]->caption = usable ? Number(ref[0] / base / 1000, 1) : std::string();
        part.RefAll[std::size_t(c)]->caption =
            usable ? Number((ref[0] + ref[1] + ref[2]) / base / 1000, 1) : std::string();
        any = any || !part.RefEl[std::size_t(c)]->caption.empty() ||
              !part.RefAll[std::size_t(c)]->caption.empty();
    }
    // A usable column has a text even when its reference is 0, so the band is refused only when no
    // shown period has a base to divide by. The total row therefore still prints for a farm
    // without references.
    printBand = any;
    if (!any) {
        return;
    }
    // Clears the figures that IsValue rejects, and the caption too once the row has none left. The
    // caption is written on every run because an earlier run may have blanked it.
    auto keepValues = [this](TRowLabels& row, Label* caption, const char* text) {
        bool shown = false;
        for (Label* v : row) {
            if (!IsValue(v->caption, 0)) {
                v->caption.clear();
            } else {
                shown = true;
            }
        }
        caption->caption = shown ? text : "";
    };
    keepValues(part.RefEl, part.RefElCaption, "Referencetal - el");
    keepValues(part.RefAll, part.RefAllCaption, "Referencetal - energiforbrug i alt");
}

// The order matters. The base class sets the period and texts, the reopening then stores pending
// edits of the energy, livestock and area data, and only after that are the print queries read
// into data_.
void TqrEnergi::QuickRepBeforePrint(bool& printReport) {
    TqrEv::QuickRepBeforePrint(printReport);
    TEvApplication& app = Env().App;
    auto& el = section::Module<TdmEnergiEl>(app, EvSlot::dmEnergiEl);
    auto& fossil = section::Module<TdmEnergiFossil>(app, EvSlot::dmEnergiFossil);
    auto& straw = section::Module<TdmEnergiHalmTrae>(app, EvSlot::dmEnergiHalmTrae);
    std::vector<TDataSet*> refresh = {&el.cdsEnergiElDetail, &el.cdsEnergiElKons};
    // Livestock and area are refreshed only when their modules are there; the section prints
    // without them.
    if (auto* herd = app.As<TdmBesaetning>(EvSlot::dmBesaetning)) {
        refresh.push_back(&herd->cdsBesaetningKons);
    }
    if (auto* area = app.As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion)) {
        refresh.push_back(&area->cdsAreal);
    }
    refresh.insert(refresh.end(), {&fossil.cdsEnergiFossilDetail, &fossil.cdsEnergiFossilKons,
                                   &straw.cdsEnergiHalmTraeDetail, &straw.cdsEnergiHalmTraeKons});
    std::vector<bool> wasClosed(refresh.size());
    for (std::size_t i = 0; i < refresh.size(); ++i) {
        // The elements of a vector of bool are proxies that cannot bind to bool&, so the flag
        // passes through a local.
        bool closed = false;
        ReopenDataSet(*refresh[i], closed);
        wasClosed[i] = closed;
    }
    // Closing waits until all the sets have been reopened, and only those that were closed before
    // are closed again.
    for (std::size_t i = 0; i < refresh.size(); ++i) {
        if (wasClosed[i]) {
            refresh[i]->Close();
        }
    }
    // The detail datasets that stay open are opened once more: their totals follow what was stored.
    for (TDataSet* detail : {static_cast<TDataSet*>(&el.cdsEnergiElDetail),
                             static_cast<TDataSet*>(&fossil.cdsEnergiFossilDetail),
                             static_cast<TDataSet*>(&straw.cdsEnergiHalmTraeDetail)}) {
        if (detail->Active()) {
            detail->Close();
            detail->Open();
        }
    }

    // Starting from empty data keeps a second run of the same section from adding to the figures
    // of the first.
    data_ = TEnergyData{};
    // Opens a print query afresh, limits it to the current period and at most PreviousPeriods
    // earlier ones, passes it to add and closes it. The filter has to be set before add reads the
    // rows.
    auto walk = [this](TClientDataSet& ds, const std::function<void(TClientDataSet&)>& add) {
        if (ds.Active()) {
            ds.Close();
        }
        ds.Open();
        SetPeriodFilter(ds, PreviousPeriods);
        add(ds);
        ds.Close();
    };
    // The order of these three calls is the order of the lines in the first list: electricity,
    // fossil fuel, then straw and wood.
    walk(el.cdsEnergiElUdskrift, [this](TClientDataSet& ds) { AddElectricity(data_, ds); });
    walk(fossil.cdsEnergiFossilUdskrift, [this, &fossil](TClientDataSet& ds) {
        AddFuel(data_, ds, TEnergySource::Fossil,
                [&fossil](const Variant& id) { return FuelNorm(fossil, id); });
    });
    // The same reading as for fossil fuel, but the norm is looked up through the straw module's
    // own query.
    walk(straw.cdsEnergiHalmTraeUdskrift, [this, &straw](TClientDataSet& ds) {
        AddFuel(data_, ds, TEnergySource::StrawWood,
                [&straw](const Variant& id) { return FuelNorm(straw, id); });
    });
}

void TqrEnergi::AfterOutput() {
    TqrEv::AfterOutput();
    // Only the lines are released; the figures per period stay until the next run resets data_.
    data_.Lines.clear();
}

} // namespace kv
