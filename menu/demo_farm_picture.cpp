// The demo farm picture, drawn here: seven plain buildings and fields and a sign, at the
// picture's design size 798 x 570, with each region's looks stacked to the right of it.
#include "menu/demo_farm_picture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/code_page.h"

namespace kv {

namespace {

// Draws the farm picture with a strip of alternative images to its right, and writes the region
// file that tells where those images are. WriteDemoFarmPicture gives each region a column, paints
// the plain picture, paints the rows of images, and then writes each polygon with its offsets.
// Drawing and region file share one region table and one list of columns, which keeps them in
// step. The sign is known by its index 7 in several places, so a change to the order or number of
// regions must follow there too.
constexpr int PictureWidth = 798;
constexpr int PictureHeight = 570;

// Points are in picture coordinates. The name is UTF-8 and is both the label drawn and, in code
// page 1252, the name in the region file; the sign is drawn with a text from SignTexts instead.
struct TDemoRegion {
    const char* name;
    std::vector<QPoint> points;
    QColor colour;
};

// The picture modules in region order, then the sign.
const std::vector<TDemoRegion>& Regions() {
    static const std::vector<TDemoRegion> regions = {
        {"Kvæg", {{60, 300}, {160, 240}, {260, 300}, {260, 380}, {60, 380}}, QColor(178, 34, 34)},
        {"Bygninger", {{300, 300}, {370, 260}, {440, 300}, {440, 380}, {300, 380}}, QColor(112, 128, 144)},
        {"Mark", {{480, 400}, {780, 385}, {790, 550}, {470, 560}}, QColor(189, 183, 107)},
        {"Økonomi", {{480, 290}, {550, 230}, {620, 290}, {620, 350}, {480, 350}}, QColor(222, 184, 135)},
        {"Svin", {{40, 430}, {260, 430}, {260, 540}, {40, 540}}, QColor(219, 112, 147)},
        {"Miljø", {{660, 210}, {760, 210}, {760, 360}, {660, 360}}, QColor(70, 130, 180)},
        {"Bidrag", {{300, 430}, {440, 430}, {440, 540}, {300, 540}}, QColor(160, 82, 45)},
        {"Skilt", {{320, 40}, {480, 40}, {480, 100}, {320, 100}}, QColor(245, 222, 179)},
    };
    return regions;
}

// The sign's text for each of its image rows (the row a hovered region picks).
const char* const SignTexts[] = {"Kvæg", "Mark", "Bygninger", "Økonomi", "Svin", "Miljø", "Bidrag", "Korvane"};

// Plain is used in the picture itself and for the sign's rows, the other two for the images beside
// the picture.
enum class TLook { Plain, Available, Unavailable };

// The outline is 3 pixels wide and centred on the edge, so part of it falls outside the polygon;
// callers that need it contained set a clip first.
void DrawRegion(QPainter& p, const TDemoRegion& region, TLook look, const QString& label) {
    const QPolygon polygon(QList<QPoint>(region.points.begin(), region.points.end()));
    QColor fill = region.colour;
    if (look == TLook::Available)
        fill = fill.lighter(135);
    else if (look == TLook::Unavailable)
        fill = QColor(150, 150, 150);
    p.setPen(QPen(look == TLook::Available ? QColor(255, 215, 0) : QColor(40, 40, 40), 3));
    p.setBrush(fill);
    p.drawPolygon(polygon);
    p.setPen(look == TLook::Unavailable ? QColor(90, 90, 90) : QColor(0, 0, 0));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(polygon.boundingRect(), Qt::AlignCenter, label);
}

// Both edges are included, so width and height are one more than the difference: x from 60 to 260
// gives a width of 201.
QRect Bounds(const TDemoRegion& region) {
    return QPolygon(QList<QPoint>(region.points.begin(), region.points.end())).boundingRect();
}

} // namespace

bool WriteDemoFarmPicture(const std::filesystem::path& stem, std::string& error) {
    const auto& regions = Regions();
    // Each region's images in a column of their own right of the picture.
    std::vector<int> columns;
    int width = PictureWidth + 2;
    for (const TDemoRegion& region : regions) {
        columns.push_back(width);
        // The first column starts at 800. Kvæg is 201 wide, so the next one starts at 800 + 201 +
        // 3 = 1004.
        width += Bounds(region).width() + 3;
    }
    QImage image(width, PictureHeight, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 0));
    {
        // The painter has a block of its own so that it is finished with the image before the
        // image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, PictureWidth, 200, QColor(135, 206, 235));
        p.fillRect(0, 200, PictureWidth, PictureHeight - 200, QColor(85, 139, 47));
        for (std::size_t i = 0; i < regions.size(); ++i)
            DrawRegion(p, regions[i], TLook::Plain,
                       QString::fromUtf8(i == 7 ? SignTexts[7] : regions[i].name));
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const QRect box = Bounds(regions[i]);
            // The step from row to row, one less than the height, so neighbouring rows share a
            // pixel line. Kvæg has y from 240 to 380, so h is 140 and its rows start at 1, 141 and
            // 281.
            const int h = box.height() - 1; // bottom - top
            const bool sign = i == 7;
            const int rows = sign ? 8 : 3;
            for (int row = 0; row < rows; ++row) {
                p.save();
                // Where the painter looks for the row's image: the region moved by its offsets.
                p.translate(columns[i] - box.left(), -box.top() + row * h + 1);
                // Set after the move, so box is still in picture coordinates. It keeps the wide
                // outline out of the neighbouring columns.
                p.setClipRect(box);
                if (sign)
                    DrawRegion(p, regions[i], TLook::Plain, QString::fromUtf8(SignTexts[row]));
                else
                    DrawRegion(p, regions[i], row == 2 ? TLook::Unavailable : TLook::Available,
                               QString::fromUtf8(regions[i].name));
                p.restore();
            }
        }
    }
    std::filesystem::path bmp = stem;
    bmp += ".bmp";
    if (!image.save(QString::fromStdString(bmp.string()), "BMP")) {
        error = "Kan ikke skrive " + bmp.string();
        return false;
    }
    std::filesystem::path dat = stem;
    dat += ".dat";
    std::string text;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const QRect box = Bounds(regions[i]);
        const bool sign = i == 7;
        // The offsets lead from a region to its images: Kvæg gets 800 - 60 = 740 and -240. The
        // sign's x offset is one less than where it is drawn, and the y offset leaves out the one
        // pixel the drawing adds for all regions.
        text += std::to_string(regions[i].points.size()) + " '" + Utf8ToCp1252(regions[i].name) + "' " +
                std::to_string(columns[i] - box.left() - (sign ? 1 : 0)) + " " + std::to_string(-box.top()) + "\r\n";
        for (const QPoint& point : regions[i].points)
            text += std::to_string(point.x()) + " " + std::to_string(point.y()) + "\r\n";
    }
    std::ofstream out(dat, std::ios::binary | std::ios::trunc);
    out << text;
    // A failure here leaves the bitmap already written; in a demo build it goes away with the work
    // folder.
    if (!out.flush()) {
        error = "Kan ikke skrive " + dat.string();
        return false;
    }
    return true;
}

} // namespace kv
