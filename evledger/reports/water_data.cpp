// The water section's figures.
#include "evledger/reports/water_data.h"

#include "evledger/reports/report_numbers.h"

namespace kv {

// Fills the result in two walks that share only the column number: the irrigation walk writes the
// dates and Texts[0] to [4], the water walk Texts[5] to [11] and the meters. Texts[i] is row i + 1
// of the section. The column number indexes the arrays unchecked, so it must stay below
// ReportColumns.
TWaterData ReadWaterData(TDataSet& irrigation, TDataSet& water, const FormatSettings& fs) {
    TWaterData data;
    auto whole = [&fs](double v) { return ReportNumber(v, 0, fs); };
    auto tenths = [&fs](double v) { return ReportNumber(v, 1, fs); };
    WalkPeriodColumns(irrigation, [&](int column, bool first) {
        if (!first) {
            return;
        }
        TWaterColumn& c = data.Columns[std::size_t(column)];
        c.Start = irrigation.FieldByName("f_per_periode_start").AsDateTime();
        c.End = irrigation.FieldByName("f_per_periode_slut").AsDateTime();
        c.Texts[0] = whole(ValueOrZero(irrigation, "f_vnk_markvand_m3"));
        c.Texts[1] = whole(ValueOrZero(irrigation, "f_vnk_markvand_mm_pr_ha"));
        const double average = ValueOrZero(irrigation, "f_vnk_vandforb_3_aars_gns_m3");
        // An average of 0 leaves the text empty instead of going through ReportNumber as the other
        // rows do.
        c.Texts[2] = average != 0 ? whole(average) : std::string();
        c.Texts[3] = whole(ValueOrZero(irrigation, "f_vnk_vandingstillad_m3"));
        c.Texts[4] = whole(ValueOrZero(irrigation, "f_vnk_reftal_markvand_mm_pr_ha"));
    });
    // Bound once before the walk and read again in each call, for the row the walk then stands on.
    const TField& meter = water.FieldByName("f_vod_vandmaaler");
    WalkPeriodColumns(water, [&](int column, bool first) {
        if (first) {
            TWaterColumn& c = data.Columns[std::size_t(column)];
            c.Texts[5] = whole(ValueOrZero(water, "f_vok_vandforb_registr_m3"));
            c.Texts[6] = whole(ValueOrZero(water, "f_vok_vandforb_stald_m3"));
            c.Texts[7] = whole(ValueOrZero(water, "f_vok_vandforb_mark_m3"));
            c.Texts[8] = tenths(ValueOrZero(water, "f_vok_vandforb_stald_m3_pr_de"));
            c.Texts[9] = tenths(ValueOrZero(water, "f_vok_vandforb_mark_m3_pr_ha"));
            c.Texts[10] = tenths(ValueOrZero(water, "f_vok_reftal_stald_m3_pr_de"));
            c.Texts[11] = tenths(ValueOrZero(water, "f_vok_reftal_mark_m3_pr_ha"));
        }
        // A period without meter lines still gives its one row: no meter comes of it.
        if (meter.IsNull()) {
            return;
        }
        const std::string name = meter.AsString();
        const double use = ValueOrZero(water, "f_vod_vandforbrug_registr_m3");
        // Meters are matched by exact name, so one meter's rows from several periods meet in one
        // entry. A column without a row for the meter keeps its 0, and a later row for the same
        // meter and column replaces the earlier use.
        for (TWaterMeter& m : data.Meters) {
            if (m.Name == name) {
                m.Use[std::size_t(column)] = use;
                return;
            }
        }
        TWaterMeter m;
        m.Name = name;
        m.Use[std::size_t(column)] = use;
        data.Meters.push_back(std::move(m));
    });
    return data;
}

} // namespace kv
