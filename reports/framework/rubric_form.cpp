#include "reports/framework/rubric_form.h"

namespace kv::reports {

using namespace kv::report;

Label& TRubrikForm::Put(ReportBand& band, const std::string& name, double left, double top, double width,
                        const std::string& caption, TextAlign align) {
    Label& label = band.AddLabel(name, left, top, width, RowHeight, caption);
    label.font = ReportFont("Arial", 8);
    label.alignment = align;
    labels_[name] = &label;
    return label;
}

double TRubrikForm::Rows(ReportBand& band, double top, const std::vector<RubricRow>& rows) {
    for (const RubricRow& row : rows) {
        const std::string rubric = row.rubric;
        Put(band, "txt" + rubric, 0, top, 124, row.text);
        Put(band, "sgn" + rubric, 125, top, 4, row.sign, TextAlign::Center);
        if (row.column != Column::Outer)
            Put(band, "num" + rubric + "Inner", 130, top, 20, "", TextAlign::Right);
        Put(band, "rub" + rubric, 151, top, 12, "(" + rubric + ")", TextAlign::Right);
        if (row.column != Column::Inner)
            Put(band, "num" + rubric, 164, top, 26, "", TextAlign::Right);
        top += RowHeight;
    }
    return top;
}

void TRubrikForm::Set(const std::string& rubric, const std::string& text) {
    for (const std::string& name : {"num" + rubric + "Inner", "num" + rubric})
        if (HasLabel(name))
            Lbl(name).caption = text;
}

double TRubrikForm::Heading(ReportBand& band, double top, const std::string& text) {
    Label& label = Put(band, "hd" + std::to_string(labels_.size()), 0, top + 1, 190, text);
    label.font = ReportFont("Arial", 8, true);
    return top + RowHeight + 1.5;
}

double TRubrikForm::NoteMemo(ReportBand& band, double top, const std::string& name,
                             std::vector<std::string> lines) {
    Memo& memo = band.Add<Memo>(name, 0, top + 1, 190, 3);
    memo.font = ReportFont("Arial", 6.5);
    memo.lines = std::move(lines);
    return top + 1 + 3.0 * static_cast<double>(memo.lines.size());
}

} // namespace kv::reports
