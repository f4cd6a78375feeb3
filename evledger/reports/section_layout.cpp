// The shared layout of the period-column sections.
#include "evledger/reports/section_layout.h"

#include "evledger/registration/job_refreshes.h"
#include "evledger/reports/qr_ev.h"
#include "evledger/reports/report_environment.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/dataset/client_data_set.h"

namespace kv::section {

using namespace report;

// Columns count from the right edge. On a printable width of 180, column 0 starts at 156, column 1
// at 132 and column 2 at 108.
double ColumnLeft(double printableWidth, int column) {
    return printableWidth - ColumnWidth * (column + 1);
}

Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, bool bold, TextAlign align) {
    Label& l = band.AddLabel(name, left, top, width, RowHeight, caption);
    l.font = ReportFont("Arial", FontSize, bold);
    l.alignment = align;
    return l;
}

// The label is 1 mm narrower than its column, which keeps neighbouring figures apart. Its text
// passes through the report's PrintVaerdi at print time; the handler holds the report by
// reference, so the report must outlive the band.
Label& Value(TqrEv& report, ReportBand& band, const std::string& name, int column, double top) {
    const double width = report.Report.PrintableWidth();
    Label& l = Text(band, name, ColumnLeft(width, column), top, ColumnWidth - 1, {}, false, TextAlign::Right);
    l.onPrint = [&report](TextControl& sender, std::string& text) { report.PrintVaerdi(sender, text); };
    return l;
}

Memo& ColumnMemo(ReportBand& band, const std::string& name, double left, double top, double width,
                 TextAlign align) {
    Memo& m = band.Add<Memo>(name, left, top, width, RowHeight);
    m.font = ReportFont("Arial", FontSize);
    m.alignment = align;
    // The memo starts one row high and may grow with its lines.
    m.stretch = true;
    return m;
}

void Heading(ReportBand& band, const std::string& name, double width, double height, const std::string& title,
             bool filled) {
    Shape& frame = band.Add<Shape>(name + "Ramme", 0, 0, width, height);
    frame.shape = ShapeType::Rectangle;
    if (filled) {
        frame.fill = QColor(0xd9, 0xd9, 0xd9);
    }
    Label& l = Text(band, name, 1, 0.6, width / 2, title, true);
    // Replaces the 8-point font Text has just set with the 9-point one of headings.
    l.font = ReportFont("Arial", 9, true);
}

// Closed texts, an empty result, an unknown column and a NULL all count as missing. A stored empty
// string also returns empty but leaves null false, which is what TextPrint::WhenNotNull relies on.
std::string PeriodText(TqrEv& report, const std::string& field, bool* null) {
    TDAOQuery& texts = report.Env().dmGrundoplysninger().qryPeriodeTekster;
    const TField* f = texts.Active() && !texts.IsEmpty() ? texts.FindField(field) : nullptr;
    const bool missing = f == nullptr || f->IsNull();
    if (null) {
        *null = missing;
    }
    return missing ? std::string() : f->AsString();
}

ReportBand& GapBelowList(TqrEv& report, ReportBand& parent, const std::string& name, const Memo& list) {
    ReportBand& gap = report.Report.AddChild(parent, name, Px(9));
    // The lines are looked at when the gap is about to print, not when it is built, so the memo
    // must be filled by then and must live as long as the band.
    gap.beforePrint = [&list](ReportBand&, bool& printBand) { printBand = !list.lines.empty(); };
    return gap;
}

ReportBand& TextBand(TqrEv& report, ReportBand& parent, const std::string& name, const std::string& field,
                     TextPrint when) {
    ReportBand& band = report.Report.AddChild(parent, name, 6);
    RichText& text = band.Add<RichText>(name + "Tekst", 0, 1, report.Report.PrintableWidth(), 4);
    text.font = ReportFont("Arial", 10);
    text.stretch = true;
    // Text and visibility are worked out afresh at each print, so the band follows the period
    // texts then open. For a stored empty string, WhenNotEmpty suppresses the band while
    // WhenNotNull and Always print it.
    band.beforePrint = [&report, &text, field, when](ReportBand&, bool& printBand) {
        bool null = true;
        const std::string t = PeriodText(report, field, &null);
        text.html = TqrEv::PeriodTextHtml(t);
        printBand = when == TextPrint::Always || (when == TextPrint::WhenNotNull ? !null : !t.empty());
    };
    return band;
}

void Refresh(TReportEnvironment& env, std::initializer_list<TDataSet*> dataSets) {
    TJobRefreshes* job = env.Session ? env.Session->JobRefreshes : nullptr;
    // Set only when there is a job; the uses below stand behind a check of job.
    TDAODatabase* property = job ? &env.dmEvMain().dbEvEjendom : nullptr;
    const int period = env.Session ? env.Session->CurrentPeriodId : 0;
    for (TDataSet* ds : dataSets) {
        auto* cds = dynamic_cast<TClientDataSet*>(ds);
        // Unsaved edits rule out the shortcut below, because the reopening is what applies them.
        const bool pending = cds && cds->Active() && cds->ChangeCount() > 0;
        if (job && !pending && job->StillFresh(ds, period, property->ChangeStamp())) {
            // A skipped dataset may stand where the last reader left it; going back to the first
            // row gives the next reader the same start as a reopen.
            if (ds->Active()) {
                ds->First();
            }
            continue;
        }
        bool wasClosed = false;
        TqrEv::ReopenDataSet(*ds, wasClosed);
        if (wasClosed) {
            ds->Close();
        }
        if (job) {
            // The stamp is read again after the reopen, since applying pending changes can write
            // the file and move it. The value from before would make the dataset look stale at
            // once.
            job->Refreshed(ds, period, property->ChangeStamp());
        }
    }
}

} // namespace kv::section
