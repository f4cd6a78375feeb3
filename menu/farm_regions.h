// The regions of the farm picture: polygons read from the region file, the point-in-region test
// by crossing count, and the scaling with the picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

struct TCoor {
    int32_t X = 0;
    int32_t Y = 0;
};

struct TRegionRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // inclusive
};

class TPolygon {
public:
    std::string Name; // at most 32 characters
    int32_t XOffset = 0, YOffset = 0; // where its images lie in the bitmap
    float Height = 0;
    std::vector<TCoor> Points;

    // Reads one region from the lines starting at line (the header and its point lines); false
    // with the reason in error when a point line is missing or malformed.
    bool ReadFrom(const std::vector<std::string>& lines, std::size_t& line, std::string& error);
    // The bounding rectangle grown by margin; (0, 0, 1, 1) without points.
    TRegionRect Bounds(int32_t margin) const;
    // Crossing count towards (10000, Y + 7); fewer than 3 points contain nothing.
    bool Contains(int32_t x, int32_t y) const;
};

class TPolyliste {
public:
    std::vector<TPolygon> Regions;

    // Adds ".dat" when the name has no extension. False with the reason when the file cannot be
    // read or a point line is malformed.
    bool LoadFromFile(std::filesystem::path fileName, std::string& error);
    // The lowest index whose polygon holds the point; -1 when none.
    int HitTest(int32_t x, int32_t y) const;
    // Every coordinate and offset scaled by f, rounded.
    void Scale(double f);
};

// The value parser of the region file.
void TrimValue(std::string& s);
void ExtractToken(std::string& s, char delimiter, std::string& token);
int32_t ExtractInt(std::string& s, char delimiter);

// The rounded scaled coordinate (a factor of 1.0 keeps every point).
int32_t ScaleCoord(double value);

// The row of the sign's image for the hovered region -1..7.
int SignRow(int hovered);

} // namespace kv
