// The region file's parser, the crossing-count hit test and the scaling of the farm picture.
#include "menu/farm_regions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_folder.h"

namespace kv {
namespace {

// Feeds the region code hand-made input, squares built clockwise from the upper left corner and
// small files written to a temporary folder, and checks the results. The cases follow a region's
// path: a line is split into tokens, the file becomes regions, the picture is scaled, a point
// finds its region, and that index picks the sign row. No case depends on another, as each builds
// its own list or file.
TPolygon Square(int32_t left, int32_t top, int32_t size) {
    TPolygon p;
    p.Points = {{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
    return p;
}

TEST(FarmRegions, TheValueParserKeepsQuotedBlanksAndTurnsCaretsIntoControlCharacters) {
    // The rest goes on after the one blank that ends the token. A caret before a capital letter
    // becomes that control character, ^J line feed and ^M carriage return. Before a small letter
    // only the caret goes, and at the end it stays.
    struct Case {
        std::string line, token, rest;
    } cases[] = {
        {"'Stald og lade' 10 20", "Stald og lade", "10 20"},
        {"Mark^Jmed^Mkorn x", "Mark\nmed\rkorn", "x"},
        {"a^bc", "abc", ""},
        {"end^", "end^", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.line, token;
        ExtractToken(s, ' ', token);
        EXPECT_EQ(token, c.token) << c.line;
        EXPECT_EQ(s, c.rest) << c.line;
    }
    std::string s = "x12 7";
    EXPECT_EQ(ExtractInt(s, ' '), 0) << "not a number counts as 0";
    EXPECT_EQ(ExtractInt(s, ' '), 7);
}

TEST(FarmRegions, EdgesAndOverlapsFollowTheCrossingCountAndTheLowerIndex) {
    TPolyliste list;
    list.Regions = {Square(10, 10, 20), Square(20, 20, 20)};
    EXPECT_EQ(list.HitTest(15, 15), 0);
    EXPECT_EQ(list.HitTest(25, 25), 0) << "the lower index wins an overlap";
    EXPECT_EQ(list.HitTest(35, 35), 1);
    EXPECT_EQ(list.HitTest(50, 50), -1);
    EXPECT_EQ(list.HitTest(5, 15), -1);
    // On the edges and vertices: what the segment to (10000, Y + 7) crosses decides.
    const TPolygon& a = list.Regions[0];
    // The left edge is crossed once more on the way right, the right edge only once.
    EXPECT_FALSE(a.Contains(10, 15)) << "the left edge";
    // At (30, 15) only the right edge meets the segment, an odd count and so inside. At (10, 15)
    // both edges do, an even count and so outside.
    EXPECT_TRUE(a.Contains(30, 15)) << "the right edge";
    EXPECT_FALSE(a.Contains(9, 15));
    EXPECT_TRUE(a.Contains(29, 15));

    TPolygon line;
    line.Points = {{0, 0}, {100, 100}};
    EXPECT_FALSE(line.Contains(50, 50)) << "fewer than 3 points hold nothing";
}

TEST(FarmRegions, TheRegionFileGivesNamesOffsetsPointsAndHeights) {
    kvtest::TempFolder temp{"kv_regions_"};
    const auto file = temp.Path() / "MEQvMenu.dat";
    // The path is given without .dat below, text after a point's two numbers is ignored, and the
    // height is the points' span, 40 - 10 = 30.
    std::ofstream(file, std::ios::binary) << "3 'Kvæg stald' 800 -10\r\n10 10\r\n50 10 rest\r\n10 40\r\n"
                                             "x Tom\r\n4 Mark\r\n0 0\r\n5 0\r\n5 5\r\n0 5\r\n";
    TPolyliste list;
    std::string error;
    ASSERT_TRUE(list.LoadFromFile(temp.Path() / "MEQvMenu", error)) << error;
    ASSERT_EQ(list.Regions.size(), 3u);
    EXPECT_EQ(list.Regions[0].Name, "Kvæg stald");
    EXPECT_EQ(list.Regions[0].XOffset, 800);
    EXPECT_EQ(list.Regions[0].YOffset, -10);
    EXPECT_EQ(list.Regions[0].Points.size(), 3u);
    EXPECT_FLOAT_EQ(list.Regions[0].Height, 30);
    EXPECT_EQ(list.Regions[1].Name, "Tom") << "a header whose count is not a number: no points";
    EXPECT_TRUE(list.Regions[1].Points.empty());
    EXPECT_EQ(list.Regions[1].Bounds(0).Right, 1);
    EXPECT_EQ(list.Regions[2].XOffset, 0);

    // Unlike a header's count, a bad number in a point line fails the load, and the regions read
    // earlier are gone too.
    std::ofstream(file, std::ios::binary) << "2 Brudt\r\n1 2\r\nto tre\r\n";
    EXPECT_FALSE(list.LoadFromFile(file, error));
    EXPECT_NE(error.find("Ugyldig punktlinje 3"), std::string::npos) << error;
    EXPECT_TRUE(list.Regions.empty());
    EXPECT_FALSE(list.LoadFromFile(temp.Path() / "missing.dat", error));
}

TEST(FarmRegions, ScalingRoundsAndAFactorOfOneKeepsEveryPoint) {
    TPolyliste list;
    list.Regions = {Square(10, 11, 20)};
    list.Regions[0].Height = 20;
    list.Regions[0].XOffset = 801;
    list.Scale(1.0);
    EXPECT_EQ(list.Regions[0].Points[0].X, 10);
    EXPECT_EQ(list.Regions[0].Points[0].Y, 11);
    EXPECT_EQ(list.Regions[0].XOffset, 801);
    // Halves round up here: 11 gives 5.5 and then 6, and 801 gives 400.5 and then 401.
    list.Scale(0.5);
    EXPECT_EQ(list.Regions[0].Points[0].X, 5);
    EXPECT_EQ(list.Regions[0].Points[0].Y, 6) << "5.5 rounds";
    EXPECT_EQ(list.Regions[0].XOffset, 401);
    EXPECT_FLOAT_EQ(list.Regions[0].Height, 10);
}

TEST(FarmRegions, TheSignRowFollowsTheHoveredRegion) {
    EXPECT_EQ(SignRow(-1), 7);
    EXPECT_EQ(SignRow(0), 0);
    EXPECT_EQ(SignRow(1), 2);
    EXPECT_EQ(SignRow(2), 1);
    EXPECT_EQ(SignRow(7), 5);
}

} // namespace
} // namespace kv
