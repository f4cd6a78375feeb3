// Painting a prepared report: on any painter, to page images, and to a PDF file.
#pragma once

#include "platform/report/prepared_report.h"

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <string>

class QPainter;

namespace kv::report {

// Paints the page on a painter whose device has the given resolution (dots per inch) and whose
// origin is the paper's top left corner.
void PaintPage(QPainter& painter, const PreparedPage& page, double dpi);

// The page as an image of the paper at that resolution, on white.
QImage RenderPageImage(const PreparedReport& report, int pageIndex, double dpi);

// The pages as a PDF document, copies times over, collated (1, 2, 3, 1, 2, 3).
QByteArray PdfBytes(const PreparedReport& report, int copies, const std::string& title);
// Writes the PDF through a temporary file and a rename; raises EInOutError with the reason when
// the file cannot be written.
void WritePdf(const PreparedReport& report, const std::filesystem::path& path, int copies,
              const std::string& title);

} // namespace kv::report
