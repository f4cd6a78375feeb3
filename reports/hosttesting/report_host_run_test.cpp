// The stretched fixture the report libraries' layout checks run on.
#include "reports/hosttesting/report_host_run.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"

#include <gtest/gtest.h>

namespace kv::reports::testing {
namespace {

// The value of field in a data set's file, "<none>" when no line sets it.
std::string Value(const ReportHost& host, const std::string& request, const std::string& field) {
    std::string bytes;
    ReadWholeFile(host.Folder() / (request + ".rec"), bytes);
    const std::string key = "\n" + field + "=";
    const size_t at = ("\n" + bytes).find(key);
    if (at == std::string::npos)
        return "<none>";
    const size_t from = at + key.size() - 1;
    return bytes.substr(from, bytes.find('\n', from) - from);
}

size_t Characters(const std::string& utf8) {
    return Utf8ToCp1252(utf8).size();
}

void WriteFixtures(const kvtest::TempFolder& fixtures) {
    ReplaceFileContents(fixtures / "AddresseInfo.rec", "Navn=Søren Ågård\nAdresse2=\nTlfNr=62 53 11 22\n"
                                                       "SENr=12345678\nPostNr=5960\n");
    ReplaceFileContents(fixtures / "AfsatGdn.rec",
                        "Aar=2005\nAfsatId=3\nModtagerNoegle=A1\nTons=12.5\nKgNPrTon=0\nDE=-1.5\n"
                        "ModtagerNavn=Landbrugscentret i Sønderjylland og Fyn\n");
    ReplaceFileContents(fixtures / "OverdragetForbrug.rec", "Retning=1\nKgN=150\n");
}

TEST(StretchToTheLongestTest, TextsFillTheirColumnsAndFiguresTakeTheLargestOfTheirKind) {
    kvtest::TempFolder fixtures("kv_stretch_");
    WriteFixtures(fixtures);
    ReportHost host("kvhost", "library", fixtures.Path());
    host.StretchToTheLongest();

    // A name fills its 30 characters after its own, æ, ø and å counted as one each; a longer one
    // is cut there; an empty one stays empty.
    const std::string name = Value(host, "AddresseInfo", "Navn");
    EXPECT_EQ(Characters(name), 30u) << name;
    EXPECT_EQ(name.rfind("Søren Ågård ", 0), 0u) << name;
    EXPECT_NE(name.find("æ"), std::string::npos) << name;
    EXPECT_NE(name.back(), ' ') << name;
    EXPECT_EQ(Value(host, "AfsatGdn", "ModtagerNavn"), "Landbrugscentret i Sønderjylla");
    EXPECT_EQ(Value(host, "AddresseInfo", "Adresse2"), "");
    // Numbers held as text fill with digits.
    EXPECT_EQ(Value(host, "AddresseInfo", "TlfNr"), "62 53 11 229");
    EXPECT_EQ(Value(host, "AddresseInfo", "SENr"), "1234567899");

    struct Row {
        const char* request;
        const char* field;
        const char* stretched;
    };
    const Row figures[] = {
        {"AfsatGdn", "Tons", "999999.9"},        // a real at its kind's largest
        {"AfsatGdn", "DE", "-99999.9"},          // with its sign
        {"AfsatGdn", "KgNPrTon", "0"},           // zero stays
        {"OverdragetForbrug", "KgN", "9999999"}, // an integer figure
        {"AfsatGdn", "Aar", "2005"},             // years, keys and codes stay
        {"AfsatGdn", "AfsatId", "3"},
        {"AfsatGdn", "ModtagerNoegle", "A1"},
        {"OverdragetForbrug", "Retning", "1"},
        {"AddresseInfo", "PostNr", "5960"},
    };
    for (const Row& row : figures)
        EXPECT_EQ(Value(host, row.request, row.field), row.stretched) << row.request << "." << row.field;
}

// The other text forms replace the whole name; numbers held as text fill with digits in every form.
TEST(StretchToTheLongestTest, WideWordsAndOneWordFillTheWholeColumn) {
    struct Row {
        const char* fixture;
        const char* name;
        const char* recipient;
    };
    const Row rows[] = {
        {"WideWords", "WWW MMM WWW MMM WWW MMM WWW MM", "WWW MMM WWW MMM WWW MMM WWW MM"},
        {"OneWord", "WMWÆMWØWWMWÆMWØWWMWÆMWØWWMWÆMW", "WMWÆMWØWWMWÆMWØWWMWÆMWØWWMWÆMW"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        kvtest::TempFolder fixtures("kv_stretch_");
        WriteFixtures(fixtures);
        ReportHost host("kvhost", "library", fixtures.Path());
        host.StretchToTheLongest(StretchedFixtureNamed(row.fixture));
        EXPECT_EQ(Value(host, "AddresseInfo", "Navn"), row.name);
        EXPECT_EQ(Characters(row.name), 30u);
        EXPECT_EQ(Value(host, "AfsatGdn", "ModtagerNavn"), row.recipient);
        EXPECT_EQ(Value(host, "AddresseInfo", "Adresse2"), "");
        EXPECT_EQ(Value(host, "AddresseInfo", "TlfNr"), "62 53 11 229");
    }
}

// The negative fixtures turn every figure but zero negative; the empty one leaves every text of a
// widest kind empty and every such figure missing, keys and codes as they were.
TEST(StretchToTheLongestTest, NegativeFiguresAndEmptyOptionalFields) {
    struct Row {
        const char* fixture;
        const char* request;
        const char* field;
        const char* value;
    };
    const Row rows[] = {
        {"OneWordNegative", "AfsatGdn", "Tons", "-999999.9"},
        {"OneWordNegative", "AfsatGdn", "DE", "-99999.9"},
        {"OneWordNegative", "AfsatGdn", "KgNPrTon", "0"},
        {"OneWordNegative", "OverdragetForbrug", "KgN", "-9999999"},
        {"OneWordNegative", "AfsatGdn", "Aar", "2005"},
        {"OneWordNegative", "OverdragetForbrug", "Retning", "1"},
        {"EmptyOptional", "AddresseInfo", "Navn", ""},
        {"EmptyOptional", "AddresseInfo", "TlfNr", ""},
        {"EmptyOptional", "AfsatGdn", "Tons", "missing"},
        {"EmptyOptional", "OverdragetForbrug", "KgN", "missing"},
        {"EmptyOptional", "AfsatGdn", "Aar", "2005"},
        {"EmptyOptional", "AfsatGdn", "ModtagerNoegle", "A1"},
        {"EmptyOptional", "AddresseInfo", "PostNr", "5960"},
    };
    for (const Row& row : rows) {
        kvtest::TempFolder fixtures("kv_stretch_");
        WriteFixtures(fixtures);
        ReportHost host("kvhost", "library", fixtures.Path());
        host.StretchToTheLongest(StretchedFixtureNamed(row.fixture));
        EXPECT_EQ(Value(host, row.request, row.field), row.value)
            << row.fixture << " " << row.request << "." << row.field;
    }
}

} // namespace
} // namespace kv::reports::testing
