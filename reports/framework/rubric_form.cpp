#include "reports/framework/rubric_form.h"

#include "platform/report/text_measure.h"

#include <algorithm>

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
    // A row text that needs two lines takes them, and the rows below move down.
    band.growthMovesBelow = true;
    for (const RubricRow& row : rows) {
        const std::string rubric = row.rubric;
        Put(band, "txt" + rubric, 0, top, 124, row.text).wordWrap = true;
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
    Label& label =
        Put(band, "hd" + std::to_string(labels_.size()), 0, top + 1, Rapport.PrintableWidth(), text);
    label.font = ReportFont("Arial", 8, true);
    label.wordWrap = true;
    band.growthMovesBelow = true;
    return top + RowHeight + 1.5;
}

double TRubrikForm::NoteMemo(ReportBand& band, double top, const std::string& name,
                             std::vector<std::string> lines) {
    const QFont font = ReportFont("Arial", 6.5);
    const double width = Rapport.PrintableWidth();
    // A first line that ends in the words its second line carries on with is clipped before
    // them, as the form's band clips it: no words print twice.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& next = lines[i + 1];
        std::string& line = lines[i];
        if (!next.empty() && line.size() > next.size() &&
            line.compare(line.size() - next.size(), next.size(), next) == 0)
            line.erase(line.find_last_not_of(' ', line.size() - next.size() - 1) + 1);
    }
    // Lines that still do not fit wrap, and what stands below the notes moves down.
    band.growthMovesBelow = true;
    const double height = LineHeightMm(font) * static_cast<double>(lines.size());
    Memo& memo = band.Add<Memo>(name, 0, top + 1, width, height);
    memo.font = font;
    memo.lines = std::move(lines);
    return top + 1 + std::max(height, 3.0 * static_cast<double>(memo.lines.size()));
}

} // namespace kv::reports
