// The menu window's picture area: the farm picture scaled to its width, each region drawn in its
// available or unavailable look, the sign showing the hovered region, clicks on available
// regions handed on.
#pragma once

#include <QImage>
#include <QWidget>

#include <bitset>
#include <functional>
#include <string>

#include "menu/farm_regions.h"

namespace kv {

// The design width and height of the picture.
inline constexpr int FarmPictureWidth = 798;
inline constexpr int FarmPictureHeight = 570;

class TFarmPictureView : public QWidget {
    Q_OBJECT

public:
    explicit TFarmPictureView(QWidget* parent = nullptr);

    // Loads stem.bmp and stem.dat (native paths); false with the reason in error.
    bool LoadPicture(const std::string& stem, std::string& error);
    bool Loaded() const { return !picture_.isNull(); }
    void SetAvailable(std::bitset<32> available);
    std::bitset<32> Available() const { return available_; }
    // Region images are drawn only while the menu is active.
    void SetActive(bool active);
    // The region under a point of the view; -1 when it is none or not available.
    int RegionAt(QPoint point) const;
    int Hovered() const { return hovered_; }
    // Moves the hover to the region under point, as the mouse does.
    void TrackPoint(QPoint point);

    // A click on an available region: its index and the mouse button.
    std::function<void(int index, Qt::MouseButton button, QPoint globalPos)> OnRegionClick;
    // A click while the menu is not active yet.
    std::function<void()> OnClickWhileInactive;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Rescale();
    void PaintRegion(QPainter& painter, int index, int row) const;

    QImage picture_;
    QImage scaled_;
    TPolyliste loaded_;
    TPolyliste regions_;
    double scale_ = 1.0;
    std::bitset<32> available_;
    bool active_ = false;
    int hovered_ = -1;
};

} // namespace kv
