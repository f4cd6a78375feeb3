// Filter texts on record fields: ranges, open ranges, lists, texts in any case, the missing
// value, operators the filter dialog would refuse, and values that do not read as the type.
#include "framework/grids/table_grid_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

#pragma pack(push, 4)
struct Row {
    std::int32_t I;
    double R;
    char C[12];
};
#pragma pack(pop)

Row MakeRow(std::int32_t i, double r, const char* c) {
    Row row{};
    row.I = i;
    row.R = r;
    std::strncpy(row.C, c, sizeof row.C - 1);
    return row;
}

TKvGridColumnApp Column(char type, int offset, int decimals = 0) {
    TKvGridColumnApp app;
    app.BaseType = type;
    app.ShowOffset = offset;
    app.BaseDecimal = decimals;
    return app;
}

std::vector<std::int32_t> Kept(const std::string& filter, const std::vector<std::int32_t>& values,
                               int decimals = 0) {
    const auto conditions = ParseFilter(filter);
    const TKvGridColumnApp app = Column('I', offsetof(Row, I), decimals);
    std::vector<std::int32_t> kept;
    for (std::int32_t v : values) {
        const Row row = MakeRow(v, 0, "");
        if (FilterAccepts(conditions, FieldFilterCompare(app, &row)))
            kept.push_back(v);
    }
    return kept;
}

TEST(TableGridFilter, IntegerConditionsKeepTheirRecords) {
    const std::vector<std::int32_t> values = {0, 1, 2, 3, 4, 5, 6, 7, 8, MissingInt};
    struct Case {
        std::string filter;
        std::vector<std::int32_t> kept;
    };
    const std::vector<Case> cases = {
        {"1..3;7", {1, 2, 3, 7}},
        {"<<3", {0, 1, 2, MissingInt}}, // the missing value is below every number
        {"6..", {6, 7, 8}},
        {"6<<", {7, 8}},
        {"..1", {0, 1, MissingInt}},
        {"2<<5", {3, 4}},
        {"2.<5", {3, 4}},                              // another operator is exclusive
        {".<5", {0, 1, 2, 3, 4, 6, 7, 8, MissingInt}}, // ... and alone means "not"
        {" 4 ; 8 ", {4, 8}},
        {"?", {MissingInt}},
        {"?x", {MissingInt}}, // the character after "?" is dropped
        {"..", {}},
        {"abc;5", {5}}, // an unreadable value never holds
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kept(c.filter, values), c.kept) << c.filter;
    EXPECT_EQ(Kept("0,5..1", {4, 5, 10, 11}, 1), (std::vector<std::int32_t>{5, 10}));
}

// The letters the filter page accepts for a yes/no column, on a "J"/"N" character (as the demo
// registration page's Økologisk column holds it) and on a bit of a 32-bit field.
TEST(TableGridFilter, AYesNoColumnIsFilteredByItsLetters) {
    struct Case {
        std::string filter;
        std::string kept; // of the rows J, N, J, and one neither
    };
    const std::vector<Case> cases = {
        {"J", "JJ"}, {"j", "JJ"}, {"N", "N"}, {"?", "?"}, {"J;N", "JNJ"}, {"'N'", "N"}, {"x", ""},
    };
    for (const Case& c : cases) {
        const auto conditions = ParseFilter(c.filter);
        std::string kept;
        for (const char* letter : {"J", "N", "J", ""}) {
            const Row row = MakeRow(0, 0, letter);
            if (FilterAccepts(conditions, FieldFilterCompare(Column('B', offsetof(Row, C)), &row)))
                kept += *letter == '\0' ? "?" : letter;
        }
        EXPECT_EQ(kept, c.kept) << c.filter;
    }
    const TKvGridColumnApp bit = Column('B', offsetof(Row, I), 3);
    const Row set = MakeRow(0b100, 0, "");
    const Row clear = MakeRow(0b011, 0, "");
    EXPECT_TRUE(FilterAccepts(ParseFilter("J"), FieldFilterCompare(bit, &set)));
    EXPECT_FALSE(FilterAccepts(ParseFilter("J"), FieldFilterCompare(bit, &clear)));
    EXPECT_TRUE(FilterAccepts(ParseFilter("N"), FieldFilterCompare(bit, &clear)));
    EXPECT_FALSE(FilterAccepts(ParseFilter("?"), FieldFilterCompare(bit, &clear))) << "a bit is never missing";
}

TEST(TableGridFilter, TextsMatchInAnyCaseAndQuotesProtectSeparators) {
    const TKvGridColumnApp app = Column('C', offsetof(Row, C));
    const auto keeps = [&](const std::string& filter, const char* text) {
        const Row row = MakeRow(0, 0, text);
        return FilterAccepts(ParseFilter(filter), FieldFilterCompare(app, &row));
    };
    EXPECT_TRUE(keeps("'Vest'", "VEST"));
    EXPECT_TRUE(keeps("'Vest'", "vest"));
    EXPECT_FALSE(keeps("'Vest'", "Vestmark"));
    EXPECT_TRUE(keeps("'a;b'", "A;B"));
    EXPECT_TRUE(keeps("'Øst'", "\xF8st")); // ø of code page 1252 against Ø
    EXPECT_TRUE(keeps("'B'..'D'", "C"));
    EXPECT_TRUE(keeps("?", ""));
    EXPECT_FALSE(keeps("?", "x"));
}

TEST(TableGridFilter, RealFieldsReadTheFilterWithADecimalComma) {
    const TKvGridColumnApp app = Column('R', offsetof(Row, R));
    const auto keeps = [&](const std::string& filter, double value) {
        const Row row = MakeRow(0, value, "");
        return FilterAccepts(ParseFilter(filter), FieldFilterCompare(app, &row));
    };
    EXPECT_TRUE(keeps("2,5..3", 2.5));
    EXPECT_FALSE(keeps("2,5..3", 3.01));
    EXPECT_TRUE(keeps("?", MissingFloat));
    EXPECT_FALSE(keeps("?", 0.0));
    EXPECT_FALSE(SupportsFilter(Column('D', 0)));
    const Row row = MakeRow(0, 0, "");
    EXPECT_FALSE(FilterAccepts(ParseFilter("0"), FieldFilterCompare(Column('D', 0), &row)));
    EXPECT_TRUE(SupportsFilter(Column('N', 0)));
}

} // namespace
} // namespace kv
