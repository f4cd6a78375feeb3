// The area and production section's lists.
#include "evledger/reports/area_production_data.h"

#include "evledger/reports/report_numbers.h"
#include "platform/date_time.h"

#include <algorithm>

namespace kv {

namespace {

// Gathers dataset rows into labelled report rows with one value slot per period column. The
// columns are read first, since the builders use their period ids to place or skip each record.
// Rows are found by label through a linear search and appended when new, so they keep the order in
// which labels first turn up. Livestock gets a list per column, which the last function merges
// into parallel text lines. The row reference returned here should be used before the next call,
// which may append to the list.
TAreaRow& RowOf(TAreaRows& rows, const std::string& label) {
    for (TAreaRow& r : rows) {
        if (r.Label == label) {
            return r;
        }
    }
    rows.push_back(TAreaRow{label, {}, {}, {}});
    return rows.back();
}

// The column showing the row's period; -1 when none does.
int ColumnOf(const TAreaColumns& columns, const TDataSet& ds) {
    // Id 0 marks a column without a period, so a record with id 0 matches no column.
    const int64_t id = ds.FieldByName("f_per_id").AsInteger();
    for (int i = 0; i < ReportColumns; ++i) {
        if (columns[std::size_t(i)].PeriodId != 0 && columns[std::size_t(i)].PeriodId == id) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Columns follow the dataset's record order, and periods beyond ReportColumns are ignored.
TAreaColumns ReadAreaColumns(TDataSet& area, const FormatSettings& fs) {
    TAreaColumns columns;
    int k = 0;
    for (area.First(); !area.Eof() && k < ReportColumns; area.Next(), ++k) {
        TAreaColumn& c = columns[std::size_t(k)];
        c.PeriodId = int(area.FieldByName("f_per_id").AsInteger());
        c.StartText = DateToStr(area.FieldByName("f_per_periode_start").AsDateTime(), fs);
        c.EndText = DateToStr(area.FieldByName("f_per_periode_slut").AsDateTime(), fs);
    }
    return columns;
}

TAreaRows BuildSoilTypeRows(TDataSet& soil, const TAreaColumns& columns, const TSoilNorm& norm) {
    TAreaRows rows;
    for (soil.First(); !soil.Eof(); soil.Next()) {
        const int column = ColumnOf(columns, soil);
        if (column < 0) {
            continue;
        }
        const std::string text = soil.FieldByName("f_jrt_jordtype").AsString();
        // The number is put before the text only when the norm is found: 4 and "sand" give "JB4
        // sand", otherwise the label is "sand".
        const std::optional<int> jb = norm(soil.FieldByName("f_jrt_jrd_id").Value());
        const std::string label = jb ? "JB" + std::to_string(*jb) + " " + text : text;
        RowOf(rows, label).Value[std::size_t(column)] = soil.FieldByName("f_jrt_antal_ha").AsFloat();
    }
    return rows;
}

// Only the first column's period is listed, so everything lands in slot 0. Crops without a norm
// share one row with an empty label.
TAreaRows BuildCropRows(TDataSet& crops, const TAreaColumns& columns, const TCropNormLookup& norm) {
    TAreaRows rows;
    if (columns[0].PeriodId == 0) {
        return rows;
    }
    for (crops.First(); !crops.Eof(); crops.Next()) {
        if (crops.FieldByName("f_per_id").AsInteger() != columns[0].PeriodId) {
            continue;
        }
        const std::optional<TCropNorm> crop = norm(crops.FieldByName("f_agr_afg_id").Value());
        const std::string label = crop ? crop->Name : std::string();
        // Must be worked out before RowOf, which adds the missing row; the unit is thus set only
        // by the first record of a label.
        const bool known =
            std::any_of(rows.begin(), rows.end(), [&](const TAreaRow& r) { return r.Label == label; });
        TAreaRow& row = RowOf(rows, label);
        if (!known) {
            row.Unit = crop ? crop->Unit : std::string();
        }
        const double ha = crops.FieldByName("f_agr_areal_ha").AsFloat();
        row.Value[0] += ha;
        // Yields are summed weighted by area: 10 ha at 5000 and 30 ha at 6000 give 40 ha and
        // 230000, which divided by the hectares is 5750.
        row.YieldSum[0] += ha * crops.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").AsFloat();
    }
    return rows;
}

std::array<TAreaRows, ReportColumns> BuildLivestockRows(TDataSet& livestock, const TAreaColumns& columns,
                                                        const TAnimalName& name) {
    std::array<TAreaRows, ReportColumns> lists;
    for (livestock.First(); !livestock.Eof(); livestock.Next()) {
        const int column = ColumnOf(columns, livestock);
        if (column < 0) {
            continue;
        }
        const std::string kind = name(livestock.FieldByName("f_bed_hsa_id").Value());
        RowOf(lists[std::size_t(column)], kind).Value[std::size_t(column)] +=
            livestock.FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").AsFloat();
    }
    return lists;
}

// Line n of each value list belongs to name n. Cows and pigs in the first column, pigs and hens in
// the second, give the names cows, pigs, hens, with the second column's first line blank.
TLivestockMemos LivestockMemos(const std::array<TAreaRows, ReportColumns>& lists, int shownColumns,
                               const FormatSettings& fs) {
    TLivestockMemos memos;
    for (int c = 0; c < shownColumns && c < ReportColumns; ++c) {
        for (const TAreaRow& row : lists[std::size_t(c)]) {
            std::size_t line = 0;
            while (line < memos.Names.size() && memos.Names[line] != row.Label) {
                ++line;
            }
            if (line == memos.Names.size()) {
                memos.Names.push_back(row.Label);
            }
            // Every column grows along with the names, including those already handled, so the
            // lines stay level.
            for (auto& values : memos.Values) {
                if (values.size() < memos.Names.size()) {
                    values.resize(memos.Names.size());
                }
            }
            const double v = row.Value[std::size_t(c)];
            // A zero leaves its line blank, though the name is still listed.
            if (v != 0) {
                memos.Values[std::size_t(c)][line] = ReportNumber(v, 0, fs);
            }
        }
    }
    return memos;
}

} // namespace kv
