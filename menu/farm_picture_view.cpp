// Painting the farm picture and following the mouse over its regions.
#include "menu/farm_picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kv {

// Paints a bitmap with polygon regions over it and turns mouse positions into region numbers.
// LoadPicture fills picture_ and loaded_, which stay unscaled; Rescale derives scaled_, regions_
// and scale_ from them after a load or a resize, so painting and hit testing share the same
// coordinates. Mouse moves update hovered_, which paintEvent turns into the image shown in region
// 7. The available_ bits decide the cursor, the clicks passed on and the look of the other
// regions.
TFarmPictureView::TFarmPictureView(QWidget* parent) : QWidget(parent) {
    setObjectName("paintbox");
    setMouseTracking(true);
    setMinimumSize(FarmPictureWidth / 2, FarmPictureHeight / 2);
}

bool TFarmPictureView::LoadPicture(const std::string& stem, std::string& error) {
    QImage picture(QString::fromStdString(stem + ".bmp"));
    if (picture.isNull()) {
        error = "Kan ikke indlæse billedet " + stem + ".bmp";
        return false;
    }
    // Both files are read into locals first, so a failure in either leaves the earlier picture and
    // regions in place.
    TPolyliste regions;
    if (!regions.LoadFromFile(stem + ".dat", error))
        return false;
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    loaded_ = regions;
    Rescale();
    update();
    return true;
}

void TFarmPictureView::SetAvailable(std::bitset<32> available) {
    available_ = available;
    update();
}

void TFarmPictureView::SetActive(bool active) {
    active_ = active;
    update();
}

// The picture keeps its design size unless the width differs by more than 3 per cent.
void TFarmPictureView::Rescale() {
    // Starts from the unscaled copies each time; scaling regions_ again would multiply the factors
    // and pile up rounding.
    regions_ = loaded_;
    scaled_ = picture_;
    if (picture_.isNull())
        return;
    scale_ = static_cast<double>(width()) / FarmPictureWidth;
    // The cast cuts the decimals: a width of 820 gives 102 and keeps the design size, 770 gives 96
    // and is scaled.
    if (std::abs(static_cast<int>(scale_ * 100) - 100) > 3) {
        regions_.Scale(scale_);
        scaled_ =
            picture_.scaled(ScaleCoord(scale_ * picture_.width()), ScaleCoord(scale_ * picture_.height()),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

void TFarmPictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rescale();
}

int TFarmPictureView::RegionAt(QPoint point) const {
    const int index = regions_.HitTest(point.x(), point.y());
    // The range is tested first because bitset::test throws for an index of 32 or more.
    return index >= 0 && index < 32 && available_.test(static_cast<std::size_t>(index)) ? index : -1;
}

void TFarmPictureView::TrackPoint(QPoint point) {
    const int index = regions_.HitTest(point.x(), point.y());
    const bool available = index >= 0 && index < 32 && available_.test(static_cast<std::size_t>(index));
    setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The hover follows unavailable regions too. Leaving all regions gives -1 and clears it, while
    // an index above 7 leaves it unchanged.
    if (index != hovered_ && index <= 7) {
        hovered_ = index;
        update();
    }
}

void TFarmPictureView::mouseMoveEvent(QMouseEvent* event) {
    if (active_)
        TrackPoint(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TFarmPictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (!active_ && OnClickWhileInactive)
        OnClickWhileInactive();
    if (active_ && OnRegionClick) {
        const int index = RegionAt(event->position().toPoint());
        // Region 7 is not reported, even when its bit is set.
        if (index >= 0 && index <= 6)
            OnRegionClick(index, event->button(), event->globalPosition().toPoint());
    }
    QWidget::mouseReleaseEvent(event);
}

// Copies the region's image for the row out of the bitmap, clipped to its polygon.
void TFarmPictureView::PaintRegion(QPainter& painter, int index, int row) const {
    const TPolygon& region = regions_.Regions[static_cast<std::size_t>(index)];
    if (region.Points.size() < 2)
        return;
    // One pixel smaller on each side: a polygon from 10 to 20 is drawn from 11 to 19.
    const TRegionRect r = region.Bounds(-1);
    const int h = static_cast<int>(std::lround(region.Height));
    const int dx = region.XOffset + (index == 7 ? 1 : 0);
    // The images lie one region height apart: with YOffset 5 and height 40, row 2 is taken 5 + 80
    // + 1 = 86 pixels further down.
    const int dy = region.YOffset + row * h + 1;
    const QRect target(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
    QPolygon polygon;
    for (const TCoor& p : region.Points)
        polygon << QPoint(p.X, p.Y);
    QPainterPath clip;
    clip.addPolygon(polygon);
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(target, scaled_, target.translated(dx, dy));
    painter.restore();
}

void TFarmPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 0));
    if (scaled_.isNull())
        return;
    // The picture alone, without the images stacked right of it.
    const int shown = ScaleCoord(scale_ * FarmPictureWidth);
    // Must use the same test as Rescale: at a width of 820 the picture was not scaled, so 798 is
    // its true width.
    const int pictureWidth = std::abs(static_cast<int>(scale_ * 100) - 100) > 3 ? shown : FarmPictureWidth;
    painter.drawImage(QPoint(0, 0), scaled_,
                      QRect(0, 0, std::min(pictureWidth, scaled_.width()), scaled_.height()));
    if (!active_)
        return;
    const int count = std::min<int>(static_cast<int>(regions_.Regions.size()), 8);
    // Painted from last to first, so on an overlap the lowest index ends on top, the one HitTest
    // returns.
    for (int i = count - 1; i >= 0; --i) {
        const int row = i == 7 ? SignRow(hovered_) : (available_.test(static_cast<std::size_t>(i)) ? 0 : 2);
        PaintRegion(painter, i, row);
    }
}

} // namespace kv
