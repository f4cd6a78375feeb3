/*
 * Lays out a report's shared page header and footer, and sends the finished pages to a printer, a
 * PDF file or a preview window. CreateForm sets up the page and the label pointers that a report
 * then fills. Printing and preview both get their pages from PrepareRun, and Output delivers them,
 * also when the user prints from the preview. The port, printer index and copies are kept in the
 * object and are read when Output runs.
 */
#include "reports/framework/tbasis_rapport.h"

#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/file_bytes.h"
#include "platform/report/layout_check.h"
#include "platform/report/preview/printer_output.h"
#include "platform/report/preview/report_preview.h"
#include "platform/report/report_output.h"
#include "reports/framework/korvane_logo.h"
#include "reports/framework/report_library.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace kv::reports {

using namespace kv::report;

namespace {

bool EndsWithPdf(const std::string& port) {
    // The length is tested first: for a shorter text size() - 4 would wrap to a huge offset and
    // substr would throw.
    return port.size() >= 4 && AnsiSameText(port.substr(port.size() - 4), ".pdf");
}

// Test switches: a file for the render trace of every run, one for the layout check's findings,
// and a preview that closes itself once its first page shows.
void WriteTraceIfAsked(const PreparedReport& prepared) {
    const char* path = std::getenv("KORVANE_REPORT_TRACE");
    if (path != nullptr && *path != '\0')
        ReplaceFileContents(path, prepared.Trace());
    // Independent of the trace switch; CheckLayout runs only when this variable names a file.
    const char* check = std::getenv("KORVANE_REPORT_LAYOUT_CHECK");
    if (check != nullptr && *check != '\0')
        ReplaceFileContents(check, LayoutFindingsText(CheckLayout(prepared)));
}

// A fixed print time "yyyy-mm-dd hh:mm:ss", so that a stored page can hold its footer.
void FixClockIfAsked(BandReport& report) {
    const char* value = std::getenv("KORVANE_REPORT_CLOCK");
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // All six numbers must be read; with fewer, the report keeps the clock it has.
    if (value == nullptr || std::sscanf(value, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec) != 6)
        return;
    TDateTime date = 0;
    // sscanf accepts any integers, so the ranges are tested here: 24:00:00 or a second of 60
    // leaves the clock unchanged.
    if (!TryEncodeDate(y, mo, d, date) || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        return;
    // A TDateTime counts days, with the time as a fraction, so noon adds 0.5. The sum is captured
    // by value because the clock function outlives this call.
    const TDateTime at = date + EncodeTime(h, mi, sec, 0);
    report.clock = [at] { return at; };
}

bool PreviewClosesItself() {
    // Only the exact text "1" turns this on; an unset variable, an empty one or "true" does not.
    const char* value = std::getenv("KORVANE_PREVIEW_CLOSE");
    return value != nullptr && std::string(value) == "1";
}

} // namespace

TBasisRapport::TBasisRapport() = default;
TBasisRapport::~TBasisRapport() = default;

void TBasisRapport::CreateForm() {
    // Resets the page and then applies the stored orientation, so UseOrientation has no effect on
    // the page when called after this.
    Rapport.page = PageSetup{};
    Rapport.page.orientation = orientation_;
    Rapport.firstPageHeader = true;
    Rapport.lastPageFooter = true;
    Rapport.printIfEmpty = true;
    // Read once the page and orientation are set. The right-aligned header boxes start at width -
    // 122 and are 120 wide, so they end 2 short of the right edge.
    const double width = Rapport.PrintableWidth();

    phbRap = &Rapport.AddBand(BandType::PageHeader, "phbRap", 22);
    phbRap->Add<Shape>("shpRamme", 0, 0, width, 20);
    ImageControl& logo = phbRap->Add<ImageControl>("imgLogo", 1.5, 1.5, 8.7, 8.7);
    logo.image = KorvaneLogo();
    lblKorvane = &phbRap->AddLabel("lblKorvane", 12, 2.5, 50, 6, "Korvane");
    lblKorvane->font = ReportFont("Arial", 14, true);
    // Starts empty; until a report gives it a caption, DocumentTitle falls back to "Korvane".
    lblRapportNavn = &phbRap->AddLabel("lblRapportNavn", width - 122, 1.5, 120, 6, "");
    lblRapportNavn->font = ReportFont("Arial", 12, true);
    lblRapportNavn->alignment = TextAlign::Right;
    lblPeriode = &phbRap->AddLabel("lblPeriode", width - 122, 8, 120, 5, "");
    lblPeriode->alignment = TextAlign::Right;
    lblSidenummer = &phbRap->Add<SystemData>("lblSidenummer", width - 122, 13.5, 120, 5);
    lblSidenummer->text = "Side: ";
    lblSidenummer->alignment = TextAlign::Right;

    pfbRap = &Rapport.AddBand(BandType::PageFooter, "pfbRap", 8);
    Shape& line = pfbRap->Add<Shape>("shpLinje", 0, 0, width, 1);
    line.shape = ShapeType::HorizontalLine;
    const QFont small = ReportFont("Arial", 8);
    // Places a footer box at the shared top, height and font. The boxes fill the line from 0 to
    // 190 without overlapping, for example 0-40, 41-61, 62-76 and 76-125, so a wider box must take
    // its room from a neighbour.
    auto footerLabel = [&](const char* name, double left, double w, const std::string& caption) {
        Label& label = pfbRap->AddLabel(name, left, 2, w, 4, caption);
        label.font = small;
        return &label;
    };
    // The host's names may be longer than the footer's boxes: they are shortened to them. The
    // property's box holds its field's 30 digits whole: the number tells whose page it is.
    lblFagcenter = footerLabel("lblFagcenter", 0, 40, "");
    lblFagcenter->shortenToFit = true;
    lblbruger = footerLabel("lblbruger", 41, 20, "");
    lblbruger->shortenToFit = true;
    footerLabel("lblEjendomTekst", 62, 14, "Ejendom :");
    lblejendom = footerLabel("lblejendom", 76, 49, "");
    lblejendom->shortenToFit = true;
    footerLabel("lblUdskrevetTekst", 126, 17, "Udskrevet :");
    SystemData& date = pfbRap->Add<SystemData>("sdDato", 143, 2, 20, 4);
    date.data = SystemDataKind::Date;
    date.font = small;
    footerLabel("lblKlTekst", 164, 6, "Kl.");
    SystemData& time = pfbRap->Add<SystemData>("sdTid", 170, 2, 20, 4);
    time.data = SystemDataKind::Time;
    time.font = small;
}

std::string TBasisRapport::DocumentTitle() const {
    // The null test covers a call made before CreateForm has built the label.
    return lblRapportNavn != nullptr && !lblRapportNavn->caption.empty() ? lblRapportNavn->caption
                                                                         : "Korvane";
}

PreparedReport TBasisRapport::PrepareRun() {
    // The clock must be in place before Prepare, which produces the pages; the trace and layout
    // findings are taken from those pages afterwards.
    FixClockIfAsked(Rapport);
    PreparedReport prepared = Rapport.Prepare();
    WriteTraceIfAsked(prepared);
    return prepared;
}

void TBasisRapport::Output(const PreparedReport& prepared) {
    // The port text decides first: with a ".pdf" ending the printer index plays no part.
    if (EndsWithPdf(printerPort_))
        WritePdf(prepared, printerPort_, copies_, DocumentTitle());
    else
        kv::report::PrintReport(prepared, printerPort_, printerIndex_, copies_, DocumentTitle());
    // Reached only when the output above did not throw, so a failed print gives no after-print
    // notice.
    Rapport.NotifyAfterPrint();
}

bool TBasisRapport::PrintReport() {
    return ReportLibrary::Instance().Guard(9, [&] {
        Output(PrepareRun());
        return true;
    });
}

bool TBasisRapport::PreviewReport() {
    return ReportLibrary::Instance().Guard(8, [&] {
        // Comes first because the platform name and the modal window below need an application
        // object.
        EnsureApplication();
        const PreparedReport prepared = PrepareRun();
        // A modal window no one can see would never close.
        if (QGuiApplication::platformName() == QLatin1String("offscreen") && !PreviewClosesItself())
            throw Exception("Der er ingen skærm at vise udskriften på");
        PreviewOptions options;
        options.closeWhenFirstPageShows = PreviewClosesItself();
        options.pagingKeys = previewPagingKeys_;
        // Prints the pages already on show without preparing them again. The capture by reference
        // holds because prepared lives in this frame until ShowModal returns.
        options.print = [&] { Output(prepared); };
        // A print that fails from within the preview is recorded under the print code 9, not the
        // preview's 8, and the user sees the reason.
        options.printFailed = [](const std::string& reason) {
            ReportLibrary::Instance().Fail(9, reason);
            QMessageBox::warning(
                QApplication::activeWindow(), QStringLiteral("Korvane"),
                QStringLiteral("Udskriften mislykkedes: %1").arg(QString::fromStdString(reason)));
        };
        options.closed = [&] { Rapport.NotifyAfterPreview(); };
        TQRKvPreviewInterface::ShowModal(prepared, options);
        return true;
    });
}

bool TBasisRapport::AssignData(kv_strings* dataSets) {
    dataSetList_ = DataSetList(dataSets);
    return true;
}

bool TBasisRapport::ApplyPrinterOptions(int32_t copies, int32_t printerIndex, int32_t) {
    return ReportLibrary::Instance().Guard(7, [&] {
        // A negative index skips the printer lookup. With three printers, 0 to 2 pass and 3
        // throws, before either field is changed, so a refused index keeps the earlier choice.
        if (printerIndex >= 0 && printerIndex >= AvailablePrinters().size())
            throw Exception("Printer nummer " + std::to_string(printerIndex) + " findes ikke");
        copies_ = copies < 1 ? 1 : copies;
        printerIndex_ = printerIndex;
        return true;
    });
}

} // namespace kv::reports
