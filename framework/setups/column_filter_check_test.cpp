// The column filter rule: what each column type accepts and the message of what it refuses.
#include "framework/setups/column_filter_check.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Runs the filter check over a table of texts, each with a column type and the message expected,
// and then over the digit limits of type N. Most refused texts break one rule each, which pins
// down the order of the checks as well as the wording. The messages are compared whole and without
// the "¤0 " that the checking code writes in front.
struct TFilterCase {
    const char* text;
    char type;
    const char* message; // "" valid
};

TEST(ColumnFilterCheck, EachTypeAcceptsItsValuesAndRefusesWithItsMessage) {
    const TFilterCase cases[] = {
        {"10..20", 'I', ""},
        {"..20", 'I', ""},
        {"10..", 'I', ""},
        {"?", 'R', ""},
        {"?..5", 'R', ""},
        {"", 'I', ""},
        {"1;2<<3", 'I', ""},
        {"a;;b", 'I', "Ugyldig talværdi: a"},
        {"1;;b", 'I', ""}, // the check stops at the empty condition
        {"10<>20", 'I', "Illegal operator; skal være .. eller <<"},
        {".>20", 'I', "Illegal operator; skal være .. eller << eller <>"},
        {"1 2", 'I', "Ugyldig talværdi: 1 2"},
        {"1..2..3", 'I', "Formatfejl, en betingelse er: Værdi Operator Værdi"},
        {"?5", 'I', "Formatfejl, 2 værdier uden operator er ikke tilladt"},
        {"..", 'I', "Der skal være minimum en værdi (evt. ?) i en betingelse"},
        {"1..?", 'I', "Undefineret 2. værdi har ingen mening"},
        {"<>'Vest'", 'C', ""},
        {"'a;b'", 'C', ""},
        {"'Øst'..'Vest'", 'C', ""},
        {"Vest", 'C', "Strengværdier skal omkranses af citationstegn, fx 'Vest'"},
        {"j", 'B', ""},
        {"x", 'B', "x er ikke en gyldig j/n værdi"},
        {"07-05-2004..31-12-2004", 'D', ""},
        {"31-02-2004", 'D', "31-02-2004 er ikke en gyldig dato"},
        {"12:30", 'T', ""},
        {"25:00", 'T', "25:00 er ikke en gyldig tid"},
        {"07-05-2004 10:30", 'S', ""},
        {"igår", 'S', "igår er ikke et gyldigt tidsstempel"},
        {"hvad som helst", 'X', ""},
    };
    // None of the cases is of type N, so the precision 10 and the decimals 2 passed here affect no
    // result.
    for (const TFilterCase& c : cases)
        EXPECT_EQ(FilterTextError(c.text, c.type, 10, 2), c.message) << c.text;
}

TEST(ColumnFilterCheck, FixedPointNumbersKeepTheirDigitsAndDecimals) {
    // Exactly at both limits: one decimal, and five digits once the sign and the comma are taken
    // away.
    EXPECT_EQ(FilterTextError("-1234,5", 'N', 5, 1), "");
    EXPECT_EQ(FilterTextError("12,34", 'N', 5, 1),
              "Der er flere decimaler i tallet 12,34 end angivet i typen: N,5,1");
    // Without a comma the test of decimals is passed over, so the six digits are what is refused.
    EXPECT_EQ(FilterTextError("123456", 'N', 5, 1),
              "Der er flere cifre i tallet 123456 end angivet i typen: N,5,1");
    // Another user's separator.
    FormatSettings dot;
    dot.decimalSeparator = '.';
    dot.thousandSeparator = ',';
    // The comma is no decimal separator under these settings, so reading the number fails before
    // digits or decimals are counted.
    EXPECT_EQ(FilterTextError("12,5", 'N', 5, 1, dot), "Ugyldig talværdi: 12,5");
}

} // namespace
} // namespace kv
