// The layout the period-column sections share: framed headings, row captions at the left and
// three value columns right-aligned towards the right edge (column 1, the current period,
// rightmost), and the period text bands.
#pragma once

#include <string>

#include "evledger/reports/period_columns.h"
#include "evledger/shell/ev_instances.h"
#include "platform/platform_errors.h"
#include "platform/report/band_report.h"

namespace kv {

class TDataSet;
class TqrEv;
struct TReportEnvironment;

namespace section {

inline constexpr double RowHeight = 4.5;  // mm between rows
inline constexpr double ColumnWidth = 24; // mm of a value column
inline constexpr double FontSize = 8;

// The left edge of value column (0 = column 1) on a printable width.
double ColumnLeft(double printableWidth, int column);

// An 8-point label; bold on request.
report::Label& Text(report::ReportBand& band, const std::string& name, double left, double top, double width,
                    const std::string& caption = {}, bool bold = false,
                    report::TextAlign align = report::TextAlign::Left);
// A value label of a column: right-aligned, printing empty when it reads 0.
report::Label& Value(TqrEv& report, report::ReportBand& band, const std::string& name, int column,
                     double top);
// A memo of a column, right-aligned; or at the left when left is given.
report::Memo& ColumnMemo(report::ReportBand& band, const std::string& name, double left, double top,
                         double width, report::TextAlign align);
// A framed heading bar across the band with its title at the left; grey when filled.
void Heading(report::ReportBand& band, const std::string& name, double width, double height,
             const std::string& title, bool filled = false);

enum class TextPrint { WhenNotEmpty, WhenNotNull, Always };

// A child band of parent holding the period text column `field` of qryPeriodeTekster.
report::ReportBand& TextBand(TqrEv& report, report::ReportBand& parent, const std::string& name,
                             const std::string& field, TextPrint when = TextPrint::WhenNotEmpty);

// A blank child band of parent below a memo list, printed when the list has lines: list lines
// stand closer than rows, so the next heading would otherwise touch the last line.
report::ReportBand& GapBelowList(TqrEv& report, report::ReportBand& parent, const std::string& name,
                                 const report::Memo& list);

// The period's text column; empty when the texts are closed or the column is NULL (null then true).
std::string PeriodText(TqrEv& report, const std::string& field, bool* null = nullptr);

// The program's instance of a slot; raises when the program has none.
template <class T> T& Module(TEvApplication& app, EvSlot slot) {
    T* module = app.As<T>(slot);
    if (module == nullptr) {
        throw Exception(std::string("Udskriften mangler ") + EvSlotName(slot));
    }
    return *module;
}

// Reopens each dataset (pending changes applied) and closes again those that were closed. In a
// print job, a dataset the job refreshed for the period is left as it is (an open one at its
// first row) until the property file is written again.
void Refresh(TReportEnvironment& env, std::initializer_list<TDataSet*> dataSets);

} // namespace section
} // namespace kv
