// The authority's forms as rows of rubrics: a row text, a sign, an inner column that works out
// a closing stock and the outer column that carries it on, each value beside its rubric number.
#pragma once

#include "reports/framework/tbasis_rapport.h"

#include <map>
#include <string>
#include <vector>

namespace kv::reports {

class TRubrikForm : public TBasisRapport {
protected:
    enum class Column { Outer, Inner, Both };
    struct RubricRow {
        const char* rubric;
        const char* text;
        const char* sign;
        Column column;
    };
    static constexpr double RowHeight = 4.2;

    // The rows from top down; labels "txt", "sgn", "rub" and "num" (and "num…Inner") + rubric.
    // Gives the top of the next row.
    double Rows(report::ReportBand& band, double top, const std::vector<RubricRow>& rows);
    double Heading(report::ReportBand& band, double top, const std::string& text);
    double NoteMemo(report::ReportBand& band, double top, const std::string& name,
                    std::vector<std::string> lines);
    report::Label& Put(report::ReportBand& band, const std::string& name, double left, double top,
                       double width, const std::string& caption = "",
                       report::TextAlign align = report::TextAlign::Left);
    report::Label& Lbl(const std::string& name) const { return *labels_.at(name); }
    bool HasLabel(const std::string& name) const { return labels_.count(name) != 0; }
    // A rubric row's value; a row of both columns shows it twice.
    void Set(const std::string& rubric, const std::string& text);
    std::string Text(kv_text_handle handle) const { return DataSets().Text(handle); }

private:
    std::map<std::string, report::Label*> labels_;
};

} // namespace kv::reports
