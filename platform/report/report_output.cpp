/*
 * Turns a laid-out report, whose measures are in millimetres, into painted pages. Both the page
 * image and the PDF path open a painter on their own device and hand each page to the same
 * painting routine, which walks the bands and their items and scales them by the dpi it is given.
 * That dpi must match the device's own resolution, because fonts are sized by the device and boxes
 * by the argument.
 */
#include "platform/report/report_output.h"

#include "platform/file_bytes.h"
#include "platform/report/text_measure.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>

namespace kv::report {

namespace {

QRectF ToDevice(const QRectF& mm, double dpi) {
    return QRectF(MmToPixels(mm.left(), dpi), MmToPixels(mm.top(), dpi), MmToPixels(mm.width(), dpi),
                  MmToPixels(mm.height(), dpi));
}

Qt::Alignment Horizontal(TextAlign align) {
    switch (align) {
    case TextAlign::Left:
        return Qt::AlignLeft;
    case TextAlign::Center:
        return Qt::AlignHCenter;
    case TextAlign::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QPen PenFor(const PreparedItem& item, double dpi) {
    // Qt draws a pen of width 0 as a one-pixel line, so no width has to mean no pen.
    if (item.penWidth <= 0)
        return Qt::NoPen;
    QPen pen(item.color);
    // Thin lines stay visible at low resolution: 0.1 mm is 0.38 pixels at 96 dpi and becomes 1,
    // but stays 2.36 at 600 dpi.
    pen.setWidthF(std::max(1.0, MmToPixels(item.penWidth, dpi)));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void PaintItem(QPainter& painter, const PreparedItem& item, double dpi) {
    const QRectF rect = ToDevice(item.rect, dpi);
    switch (item.kind) {
    case ItemKind::Text:
        if (item.fill.isValid())
            painter.fillRect(rect, item.fill);
        painter.setFont(item.font);
        painter.setPen(item.color);
        // Text wider than its box runs past the edge instead of being cut.
        painter.drawText(rect,
                         Horizontal(item.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         QString::fromStdString(item.text));
        break;
    case ItemKind::Line:
        painter.setPen(PenFor(item, dpi));
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case ItemKind::Rectangle:
        painter.setPen(PenFor(item, dpi));
        painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(rect);
        painter.setBrush(Qt::NoBrush);
        break;
    case ItemKind::Image:
        painter.drawImage(rect, item.image);
        break;
    case ItemKind::RichText: {
        if (!item.document)
            break;
        // The shift and scale below must not reach the items painted next.
        painter.save();
        painter.translate(rect.topLeft());
        // Rich text is drawn in 96 dpi units, so at 600 dpi it is enlarged 6.25 times.
        const double scale = dpi / ReferenceDpi;
        painter.scale(scale, scale);
        // The item shows a slice of its document. With documentTop at 25.4 mm the clip starts at
        // 96, and the shift by -96 brings that slice to the top of the item's box.
        const double top = MmToPixels(item.documentTop, ReferenceDpi);
        const QRectF clip(0, top, MmToPixels(item.rect.width(), ReferenceDpi),
                          MmToPixels(item.rect.height(), ReferenceDpi));
        painter.translate(0, -top);
        item.document->drawContents(&painter, clip);
        painter.restore();
        break;
    }
    }
}

} // namespace

void PaintPage(QPainter& painter, const PreparedPage& page, double dpi) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedBand& band : page.bands)
        for (const PreparedItem& item : band.items)
            PaintItem(painter, item, dpi);
    painter.restore();
}

QImage RenderPageImage(const PreparedReport& report, int pageIndex, double dpi) {
    // Rounded to the nearest pixel: 210 mm at 96 dpi is 793.7, giving 794.
    const QSize size(static_cast<int>(MmToPixels(report.pageSize.width(), dpi) + 0.5),
                     static_cast<int>(MmToPixels(report.pageSize.height(), dpi) + 0.5));
    QImage image(size, QImage::Format_RGB32);
    // Set before painting, since point-sized fonts take their pixel size from it; 96 dpi gives
    // 3780.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    // An index outside the report leaves a blank white page.
    if (pageIndex >= 0 && pageIndex < static_cast<int>(report.pages.size())) {
        QPainter painter(&image);
        PaintPage(painter, report.pages[static_cast<size_t>(pageIndex)], dpi);
    }
    return image;
}

QByteArray PdfBytes(const PreparedReport& report, int copies, const std::string& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter, then the writer, are destroyed at the end of this block, which completes
        // the PDF before the bytes are returned.
        QPdfWriter writer(&buffer);
        constexpr int dpi = static_cast<int>(PdfDpi);
        writer.setResolution(dpi);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Korvane"));
        writer.setPageSize(QPageSize(report.pageSize, QPageSize::Millimeter));
        // Without margins the origin is the paper's corner, as PaintPage expects.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        bool firstPage = true;
        // Zero or negative copies still give one.
        for (int copy = 0; copy < std::max(1, copies); ++copy)
            for (const PreparedPage& page : report.pages) {
                // The writer starts on an open page, so two copies of three pages need five new
                // ones.
                if (!firstPage)
                    writer.newPage();
                firstPage = false;
                PaintPage(painter, page, dpi);
            }
    }
    return bytes;
}

void WritePdf(const PreparedReport& report, const std::filesystem::path& path, int copies,
              const std::string& title) {
    const QByteArray bytes = PdfBytes(report, copies, title);
    ReplaceFileContents(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace kv::report
