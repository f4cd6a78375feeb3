// The record-to-XML dictionary: element texts by column type, missing values, and every table of
// generation 6 read back by an XML reader.
#include "transfer/pdabridge/record_to_xml.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/test_records.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

using test::D;
using test::NullRec;

// Pins down the exact text RecordToXml gives for each column type, which values count as missing,
// and what is left after an error. Most cases change one field of a small record, run it through
// Xml and pick the element out with Element, where no element at all stands for a missing value.
// Xml starts from a string with old content, so the comparisons also show that the result is
// replaced and not appended to. The last test fills a record of every generation 6 table and reads
// the fragment back with QXmlStreamReader.
std::string Xml(ODBCTableNo table, const void* rec, bool lineBreaks = false) {
    std::string s = "left over";
    RecordToXml(table, rec, lineBreaks, s);
    return s;
}

// A unit with a value in the four columns the expected texts name; tests overwrite the one field
// they are about.
gen6::TRec_M_ENHEDER Unit() {
    auto r = NullRec<gen6::TRec_M_ENHEDER>(M_ENHEDER);
    r.ENH_ID = 3;
    std::strcpy(r.ENH_BETEGNELSE, "kg");
    r.ENH_FAKTOR = 1;
    r.ENH_ENHANVTIL = 1;
    return r;
}

TEST(RecordToXml, AUnitWithAndWithoutLineBreaks) {
    const gen6::TRec_M_ENHEDER r = Unit();
    EXPECT_EQ(Xml(M_ENHEDER, &r, true),
              "<ENH>\r\n<ID>3</ID>\r\n<BETEGNELSE>kg</BETEGNELSE>\r\n<FAKTOR>1</FAKTOR>\r\n"
              "<ENHANVTIL>1</ENHANVTIL>\r\n</ENH>\r\n");
    EXPECT_EQ(Xml(M_ENHEDER, &r), "<ENH><ID>3</ID><BETEGNELSE>kg</BETEGNELSE><FAKTOR>1</FAKTOR>"
                                  "<ENHANVTIL>1</ENHANVTIL></ENH>");
}

// A missing column leaves no trace, not even an empty line, so only the outer tags and their own
// line breaks remain.
TEST(RecordToXml, ARecordWithEveryColumnMissingIsItsTagsAlone) {
    const auto r = NullRec<gen6::TRec_M_ENHEDER>(M_ENHEDER);
    EXPECT_EQ(Xml(M_ENHEDER, &r), "<ENH></ENH>");
    EXPECT_EQ(Xml(M_ENHEDER, &r, true), "<ENH>\r\n</ENH>\r\n");
}

// The value of a column's element; none when the column is left out.
std::optional<std::string> Element(const std::string& xml, const std::string& name) {
    const size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos)
        return std::nullopt;
    const size_t end = xml.find("</" + name + ">", start);
    // The 2 stands for the angle brackets of the opening tag. In <ENH><ID>3</ID> the ID tag starts
    // at 5 and its closing tag at 10, so the value begins at 5 + 2 + 2 = 9 and is 10 - 5 - 2 - 2 =
    // 1 character long.
    return xml.substr(start + name.size() + 2, end - start - name.size() - 2);
}
std::optional<std::string> Expected(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// The Norm values are written like other numbers, while the Missing ones leave the element out.
// For doubles missing is a range and not one value: -9e124 is already left out, but -1E123 is
// written. The cases also mark where the exponent form begins: 0.0001 is written plainly and 1e-5
// is not, and 999999999999999 keeps its 15 digits where 1e15 becomes 1E15.
TEST(RecordToXml, IntegersAndDoubles) {
    struct {
        int32_t id;
        const char* text; // nullptr: no element
    } ints[] = {
        {NormInt, "-2147483646"}, {MissingInt, nullptr}, {0, "0"}, {-7, "-7"}, {2147483647, "2147483647"}};
    for (const auto& c : ints) {
        auto r = Unit();
        r.ENH_ID = c.id;
        const std::string xml = Xml(M_ENHEDER, &r);
        EXPECT_EQ(Element(xml, "ID"), Expected(c.text)) << c.id;
    }
    struct {
        double value;
        const char* text;
    } doubles[] = {{NormFloat, "-1E123"}, {0, "0"},           {1e-5, "1E-5"},
                   {0.0001, "0,0001"},    {1.5e20, "1,5E20"}, {-1e125, nullptr},
                   {-1.1e125, nullptr},   {-9e124, nullptr},  {2.5, "2,5"},
                   {-0.5, "-0,5"},        {1e15, "1E15"},     {999999999999999, "999999999999999"}};
    for (const auto& c : doubles) {
        auto r = Unit();
        r.ENH_FAKTOR = c.value;
        const std::string xml = Xml(M_ENHEDER, &r);
        EXPECT_EQ(Element(xml, "FAKTOR"), Expected(c.text)) << c.value;
    }
}

TEST(RecordToXml, DoublesTakeTheSeparatorOfTheSettingsPassed) {
    auto r = Unit();
    r.ENH_FAKTOR = 37622.5;
    FormatSettings dot;
    dot.decimalSeparator = '.';
    std::string xml;
    // Called directly, since Xml uses the default settings, whose decimal separator is the comma
    // seen in the other tests.
    RecordToXml(M_ENHEDER, &r, false, xml, dot);
    EXPECT_EQ(Element(xml, "FAKTOR"), "37622.5");
}

// Day 0 is 30 December 1899, so earlier dates are negative and 1 January 2003 is 37622. The date 1
// January 1901 stands for a missing value and gives no element, though its day number would be
// 367.
TEST(RecordToXml, DatesAndTimestampsAreDayNumbers) {
    struct {
        TDateRec date;
        const char* text;
    } dates[] = {{D(2003, 1, 1), "37622"},
                 {D(1899, 12, 30), "0"},
                 {D(1899, 12, 29), "-1"},
                 {D(1901, 1, 1), nullptr},
                 {D(1901, 1, 2), "368"}};
    for (const auto& c : dates) {
        auto r = NullRec<gen6::TRec_M_UDBTYPE>(M_UDBTYPE);
        r.UDB_NORMTID = c.date;
        const std::string xml = Xml(M_UDBTYPE, &r);
        EXPECT_EQ(Element(xml, "NORMTID"), Expected(c.text)) << c.date.year;
    }
    // The time is the fraction of the day: 12:00 gives ,5 and 6:00 gives ,25, with the 999 in the
    // fraction field not showing. A stamp is missing only if its fraction is 0 too: 1 January 1901
    // with fraction 1 is written as 367.
    struct {
        TTimeStampRec stamp;
        const char* text;
    } stamps[] = {{{2003, 1, 1, 12, 0, 0, 0}, "37622,5"},
                  {{2003, 1, 1, 6, 0, 0, 999}, "37622,25"},
                  {{1901, 1, 1, 0, 0, 0, 1}, "367"},
                  {{1901, 1, 1, 0, 0, 0, 0}, nullptr}};
    for (const auto& c : stamps) {
        auto r = NullRec<gen6::TRec_M_UDBTYPE>(M_UDBTYPE);
        r.UDB_OPTID = c.stamp;
        const std::string xml = Xml(M_UDBTYPE, &r);
        EXPECT_EQ(Element(xml, "OPTID"), Expected(c.text)) << c.stamp.hour;
    }
}

// Only the ampersand and the angle brackets are escaped; quotes and bytes above 127 pass
// unchanged. Control characters become blanks, except tab, carriage return and line feed. A text
// of blanks still counts as a value, an empty one does not. The literal with \x01 is split because
// the b after it would otherwise be read as a further hex digit.
TEST(RecordToXml, TextsAreWrittenAsStoredWithTheirMarkupEscaped) {
    struct {
        std::string bytes; // the field's bytes up to its zero
        const char* text;  // nullptr: no element
    } cases[] = {
        {"A&B<C>", "A&amp;B&lt;C&gt;"},
        {"Say \"hi\" 'x'", "Say \"hi\" 'x'"},
        {"   ", "   "},
        {"", nullptr},
        {std::string(30, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"\xE6\xF8\xE5", "\xE6\xF8\xE5"},
        {"a\x01"
         "b\x1F"
         "c",
         "a b c"},
        {"a\tb\r\nc", "a\tb\r\nc"},
    };
    for (const auto& c : cases) {
        auto r = Unit();
        // Clears the kg from Unit first; the copied bytes bring no closing zero of their own.
        std::memset(r.ENH_BETEGNELSE, 0, sizeof r.ENH_BETEGNELSE);
        std::memcpy(r.ENH_BETEGNELSE, c.bytes.data(), c.bytes.size());
        const std::string xml = Xml(M_ENHEDER, &r);
        EXPECT_EQ(Element(xml, "BETEGNELSE"), Expected(c.text)) << c.bytes;
    }
}

// The reader must stop at the field's width, as a completely filled field has no zero to stop at.
// The later bytes do not matter once the first is 0.
TEST(RecordToXml, ATextWithoutAZeroByteIsReadToTheFieldsFullWidth) {
    auto r = Unit();
    std::memset(r.ENH_BETEGNELSE, 'y', sizeof r.ENH_BETEGNELSE);
    EXPECT_EQ(Element(Xml(M_ENHEDER, &r), "BETEGNELSE"), std::string(sizeof r.ENH_BETEGNELSE, 'y'));
    r.ENH_BETEGNELSE[0] = 0;
    EXPECT_EQ(Element(Xml(M_ENHEDER, &r), "BETEGNELSE"), std::nullopt) << "a first byte 0 is an empty text";
}

TEST(RecordToXml, AnInvalidDateOrTimeRaisesAndLeavesNoFragment) {
    std::vector<gen6::TRec_M_UDBTYPE> records;
    // Month 13, 29 February in a year that is not a leap year, and month 0.
    for (const TDateRec& bad : {D(2003, 13, 1), D(2003, 2, 29), D(2003, 0, 1)}) {
        auto r = NullRec<gen6::TRec_M_UDBTYPE>(M_UDBTYPE);
        r.UDB_SLUTTID = bad;
        records.push_back(r);
    }
    // Hour 24, minute 60 and month 13: the time part is checked as well as the date.
    for (const TTimeStampRec& bad :
         {TTimeStampRec{2003, 1, 1, 24, 0, 0, 0}, TTimeStampRec{2003, 1, 1, 1, 60, 0, 0},
          TTimeStampRec{2003, 13, 1, 0, 0, 0, 0}}) {
        auto r = NullRec<gen6::TRec_M_UDBTYPE>(M_UDBTYPE);
        r.UDB_OPTID = bad;
        records.push_back(r);
    }
    for (const auto& r : records) {
        // Old content in the string shows that it is emptied even when the call throws.
        std::string xml = "left over";
        EXPECT_THROW(RecordToXml(M_UDBTYPE, &r, true, xml), EConvertError);
        EXPECT_EQ(xml, "");
    }
}

// Covers a named table that generation 6 lacks, the number just past the last table and one far
// beyond it. The zeroed buffer merely gives the call a valid pointer.
TEST(RecordToXml, ATableOutsideGeneration6GivesNothing) {
    std::vector<char> rec(8192, 0);
    EXPECT_EQ(Xml(M_SORTSINDEKS, rec.data()), "");
    EXPECT_EQ(Xml(static_cast<ODBCTableNo>(ODBCTableCount), rec.data()), "");
    EXPECT_EQ(Xml(static_cast<ODBCTableNo>(0xFFFF), rec.data()), "");
}

// A record of the layout with a value in every column.
std::vector<char> FilledRecord(const TTableLayout& layout) {
    std::vector<char> rec(static_cast<size_t>(layout.RecordSize), 0);
    for (const TColumnDesc& c : layout.Columns) {
        char* p = rec.data() + c.Offset;
        switch (c.Type) {
        case TColumnType::Char:
        case TColumnType::Memo:
            // The rest of the field is already zero, so the text is the single letter x.
            p[0] = 'x';
            break;
        case TColumnType::Integer: {
            const int32_t v = 7;
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case TColumnType::Double: {
            const double v = 1.5;
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case TColumnType::Date: {
            const TDateRec v = D(2003, 1, 1);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case TColumnType::Timestamp: {
            const TTimeStampRec v{2003, 1, 1, 12, 0, 0, 0};
            std::memcpy(p, &v, sizeof v);
            break;
        }
        }
    }
    return rec;
}

TEST(RecordToXml, EveryTableOfGeneration6ReadsBackAsItsColumnsInRecordOrder) {
    const TCatalogueGeneration catalogue{TSchemaGeneration::Gen6};
    // Without tables the loop below would pass without checking anything.
    ASSERT_FALSE(catalogue.Tables().empty());
    for (ODBCTableNo t : catalogue.Tables()) {
        const TTableLayout& layout = *catalogue.Layout(t);
        const std::vector<char> rec = FilledRecord(layout);
        std::string xml;
        RecordToXml(t, rec.data(), true, xml);
        QXmlStreamReader reader(QByteArray::fromStdString(xml));
        ASSERT_TRUE(reader.readNextStartElement()) << layout.Name;
        EXPECT_EQ(reader.name().toString().toStdString(), layout.Prefix);
        const std::string prefix = std::string(layout.Prefix) + "_";
        for (const TColumnDesc& c : layout.Columns) {
            ASSERT_TRUE(reader.readNextStartElement()) << layout.Name << " " << c.Name;
            // The element name lacks the prefix, so it is put back before the comparison with the
            // catalogue's column name.
            EXPECT_EQ(prefix + reader.name().toString().toStdString(), c.Name);
            // Moves past the column's end tag, so that the next read finds the next column and not
            // something inside this one.
            reader.skipCurrentElement();
        }
        // False here means that the table's own end tag came next, so no column was written twice
        // or added.
        EXPECT_FALSE(reader.readNextStartElement()) << layout.Name << ": an element too many";
        EXPECT_FALSE(reader.hasError()) << layout.Name << ": " << reader.errorString().toStdString();
    }
}

} // namespace
} // namespace kv
