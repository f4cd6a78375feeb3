// Reading the region file of the farm picture and testing points against its polygons.
#include "menu/farm_regions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

// Reads a text file of polygons and finds which of them holds a point. LoadFromFile splits the
// file into lines and passes them to ReadFrom with a running index; ReadFrom takes a header and
// its point lines and leaves the index at the next header. Header values are cut off the front of
// the string one by one, so their order matters. HitTest asks the polygons in file order, and
// Contains counts crossings with Intersect and Ccw.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int Ccw(TCoor p0, TCoor p1, TCoor p2) {
    const int64_t dx1 = p1.X - p0.X, dy1 = p1.Y - p0.Y;
    const int64_t dx2 = p2.X - p0.X, dy2 = p2.Y - p0.Y;
    // A point equal to p0 counts as touching, which Contains relies on when it passes one vertex
    // as both ends of a segment.
    if ((dx1 == 0 && dy1 == 0) || (dx2 == 0 && dy2 == 0))
        return 0;
    if (dx1 * dy2 > dy1 * dx2)
        return 1;
    if (dx1 * dy2 < dy1 * dx2)
        return -1;
    // From here the three points are in line. With p0 (0,0) and p1 (4,0), the point (-2,0) gives
    // -1, (6,0) gives 1 and (3,0), lying between, gives 0.
    if (dx1 * dx2 < 0 || dy1 * dy2 < 0)
        return -1;
    if (dx1 * dx1 + dy1 * dy1 < dx2 * dx2 + dy2 * dy2)
        return 1;
    return 0;
}

bool Intersect(TCoor a, TCoor b, TCoor c, TCoor d) {
    // A product of 0 or less means that the ends lie on different sides or one touches, and this
    // must hold for both segments.
    return Ccw(a, b, c) * Ccw(a, b, d) <= 0 && Ccw(c, d, a) * Ccw(c, d, b) <= 0;
}

} // namespace

void TrimValue(std::string& s) {
    std::size_t begin = 0;
    while (begin < s.size() && IsBlank(s[begin]))
        ++begin;
    // Blanks go before the quote, so those inside quotes stay.
    s.erase(0, begin);
    if (!s.empty() && s.front() == '\'')
        s.erase(0, 1);
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    if (!s.empty() && s.back() == '\'')
        s.pop_back();
}

void ExtractToken(std::string& s, char delimiter, std::string& token) {
    token.clear();
    bool quoted = false;
    for (;;) {
        // A character not found counts as lying at the end. A quote before the delimiter opens a
        // quoted part in which delimiters do not split: 'Nord mark' 12 5 gives the token Nord mark
        // and leaves 12 5.
        const std::size_t q = std::min(s.find('\''), s.size());
        const std::size_t d = std::min(s.find(delimiter), s.size());
        if ((quoted || q < d) && q < s.size()) {
            token += s.substr(0, q + 1);
            s.erase(0, q + 1);
            quoted = !quoted;
            continue;
        }
        if (quoted) { // an unclosed quote takes the rest
            token += s;
            s.clear();
            break;
        }
        token += s.substr(0, d);
        s.erase(0, std::min(d + 1, s.size()));
        break;
    }
    TrimValue(token);
    // The rest loses its blanks only: a quote that opens the next value must stay.
    while (!s.empty() && IsBlank(s.front()))
        s.erase(0, 1);
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) {
        // ^I (73) becomes 9, a tab, while ^a becomes a. Done after trimming, so a decoded tab is
        // kept.
        if (token[i] == '^' && i + 1 < token.size()) {
            const unsigned char next = static_cast<unsigned char>(token[++i]);
            out += next >= 64 && next <= 95 ? static_cast<char>(next - 64) : static_cast<char>(next);
        } else {
            out += token[i];
        }
    }
    token = out;
}

int32_t ExtractInt(std::string& s, char delimiter) {
    std::string token;
    ExtractToken(s, delimiter, token);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be a number in range; an empty one, 12x or an overflow gives 0.
    return ec == std::errc() && end == token.data() + token.size() && !token.empty() ? value : 0;
}

int32_t ScaleCoord(double value) {
    return static_cast<int32_t>(std::lround(value));
}

int SignRow(int hovered) {
    static constexpr int Rows[] = {7, 0, 2, 1, 3, 4, 5, 6, 5};
    // The table starts at -1, hence the + 1: -1 gives row 7, 1 gives 2 and 2 gives 1.
    return hovered >= -1 && hovered <= 7 ? Rows[hovered + 1] : 7;
}

bool TPolygon::ReadFrom(const std::vector<std::string>& lines, std::size_t& line, std::string& error) {
    // The caller ensures that line is within lines. A count of 0 still moves past the header, so
    // loading always advances.
    std::string header = lines[line++];
    const int32_t n = ExtractInt(header, ' ');
    ExtractToken(header, ' ', Name);
    if (Name.size() > 32)
        Name.resize(32);
    XOffset = YOffset = 0;
    // The offsets may be left out and are then 0.
    if (!header.empty()) {
        XOffset = ExtractInt(header, ' ');
        YOffset = ExtractInt(header, ' ');
    }
    Points.clear();
    for (int32_t i = 0; i < n; ++i) {
        if (line >= lines.size()) {
            error = "Regionen \"" + Name + "\" mangler punkter";
            return false;
        }
        std::istringstream in(lines[line]);
        TCoor p;
        if (!(in >> p.X >> p.Y)) {
            error = "Ugyldig punktlinje " + std::to_string(line + 1) + ": \"" + lines[line] + "\"";
            return false;
        }
        ++line;
        Points.push_back(p);
    }
    const TRegionRect r = Bounds(0);
    Height = static_cast<float>(r.Bottom - r.Top);
    return true;
}

TRegionRect TPolygon::Bounds(int32_t margin) const {
    if (Points.empty())
        return {0, 0, 1, 1};
    TRegionRect r{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (const TCoor& p : Points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return {r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin};
}

bool TPolygon::Contains(int32_t x, int32_t y) const {
    if (Points.size() < 3)
        return false;
    // The line drops 7 on its way, so it does not run along a horizontal edge. Its far end must
    // lie outside the polygon for the count to hold.
    const TCoor p{x, y}, far{10000, y + 7};
    int count = 0;
    std::size_t j = Points.size() - 1;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        // True when the vertex lies on the line itself. Such a vertex is skipped and j stays at
        // the last one off the line, so a corner touched by the line is not counted once for each
        // of its edges.
        if (!Intersect(Points[i], Points[i], p, far)) {
            if (Intersect(Points[i], Points[j], p, far))
                ++count;
            j = i;
        }
    }
    return count % 2 == 1;
}

bool TPolyliste::LoadFromFile(std::filesystem::path fileName, std::string& error) {
    Regions.clear();
    if (!fileName.has_extension())
        fileName += ".dat";
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = "Kan ikke læse filen " + fileName.string();
        return false;
    }
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) {
        // Binary mode leaves the \r of a Windows line end in the text.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        lines.push_back(text);
    }
    // A blank line left at the end would be read as a header and add a region without points.
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    std::size_t line = 0;
    while (line < lines.size()) {
        TPolygon region;
        if (!region.ReadFrom(lines, line, error)) {
            Regions.clear();
            error = fileName.string() + ": " + error;
            return false;
        }
        // The place in the file becomes the index that HitTest returns.
        Regions.push_back(std::move(region));
    }
    return true;
}

int TPolyliste::HitTest(int32_t x, int32_t y) const {
    for (std::size_t i = 0; i < Regions.size(); ++i)
        if (Regions[i].Contains(x, y))
            return static_cast<int>(i);
    return -1;
}

void TPolyliste::Scale(double f) {
    for (TPolygon& region : Regions) {
        // Scaled from the stored height, not measured again from the rounded points.
        region.Height = static_cast<float>(region.Height * f);
        region.XOffset = ScaleCoord(f * region.XOffset);
        region.YOffset = ScaleCoord(f * region.YOffset);
        for (TCoor& p : region.Points)
            p = {ScaleCoord(f * p.X), ScaleCoord(f * p.Y)};
    }
}

} // namespace kv
