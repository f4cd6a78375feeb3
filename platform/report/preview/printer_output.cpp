/*
 * Chooses a printer, opens one print job in the report's own page size and paints the prepared
 * pages into it through PaintPage at the printer's resolution. A printer that cannot be found or
 * started raises an exception before any page is painted.
 */
#include "platform/report/preview/printer_output.h"

#include "platform/platform_errors.h"
#include "platform/report/report_output.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace kv::report {

QStringList AvailablePrinters() {
    return QPrinterInfo::availablePrinterNames();
}

void PrintReport(const PreparedReport& report, const std::string& printerName, int printerIndex, int copies,
                 const std::string& title) {
    QPrinterInfo info;
    if (!printerName.empty()) {
        info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
        if (info.isNull())
            throw Exception("Printeren " + printerName + " findes ikke");
    } else if (printerIndex >= 0) {
        // The index counts in the list as it stands at this call. A negative index never gets here
        // but takes the default printer below.
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printerIndex >= printers.size())
            throw Exception("Printer nummer " + std::to_string(printerIndex) + " findes ikke");
        info = printers[printerIndex];
    } else {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Exception("Ingen printer er sat op");
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(title));
    printer.setPageSize(QPageSize(report.pageSize, QPageSize::Millimeter));
    // Item rectangles are measured from the paper's corner, so the painter's origin must lie there
    // too; otherwise the printer's margins would shift every item.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception("Kan ikke udskrive på " + info.printerName().toStdString());
    const double dpi = printer.resolution();
    // Beginning the painter already opens the first page, so newPage comes before every page but
    // that one. The flag spans the copies: two copies of three pages call newPage five times. A
    // count of zero or less prints one copy.
    bool firstPage = true;
    // Copies are made here, collated, so every driver prints them alike.
    for (int copy = 0; copy < std::max(1, copies); ++copy)
        for (const PreparedPage& page : report.pages) {
            if (!firstPage)
                printer.newPage();
            firstPage = false;
            PaintPage(painter, page, dpi);
        }
    painter.end();
}

} // namespace kv::report
