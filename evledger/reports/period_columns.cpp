// The period-column walk of the multi-period sections.
#include "evledger/reports/period_columns.h"

namespace kv {

void WalkPeriodColumns(TDataSet& ds, const std::function<void(int column, bool first)>& row) {
    ds.First();
    if (ds.Eof()) {
        return;
    }
    const TField& id = ds.FieldByName("f_per_id");
    int column = 0;
    int64_t remembered = id.AsInteger();
    row(0, true);
    ds.Next();
    for (; !ds.Eof(); ds.Next()) {
        const bool change = id.AsInteger() != remembered;
        if (change) {
            ++column;
            if (column >= ReportColumns) {
                return; // rows come newest first: the rest belong to older periods
            }
            remembered = id.AsInteger();
        }
        row(column, change);
    }
}

double ValueOrZero(const TDataSet& ds, const char* field) {
    return ds.FieldByName(field).AsFloat();
}

} // namespace kv
