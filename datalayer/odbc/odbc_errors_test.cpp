// Error reports, their console form, the code replacement and the binders' checked calls.
#include "datalayer/odbc/odbc_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/fake_odbc_fixture.h"

namespace kv {
namespace {

using Boxes = std::vector<std::string>;

// One record to queue in the fake, with the fields in the order PushDiagnostic takes them.
struct Diag {
    const char* state;
    int native;
    const char* message;
};

// One row serves both forms of the report: the same records go through ReportODBCError, checked
// against boxes, and through ODBCErrorText, checked against consoleText. The code must end the
// same in both.
struct ReportCase {
    const char* name;
    RETCODE code;
    std::vector<Diag> records;
    // The boxes in the order shown; empty when nothing may be shown, as for a lone truncation
    // warning.
    Boxes boxes;
    // Differs from code only where a record has native error -1605 or -1613.
    RETCODE codeAfter;
    // Each collected record ends in two line breaks, which the boxes do not have, so the two
    // expectations cannot share their strings.
    std::string consoleText;
};

// The rows mark where the two forms part. After a leading 01004 the boxes lose the head line but
// the console text keeps it. After a -1605 the boxes go on with the later records, while the
// console text stops: "duplicate" and "more" give two boxes but only "ODBC RETCODE: SQL_ERROR" as
// text.
const std::vector<ReportCase>& ReportCases() {
    static const std::vector<ReportCase> cases = {
        {"no record", ODBCError, {}, {"ODBC RETCODE: SQL_ERROR"}, ODBCError, "ODBC RETCODE: SQL_ERROR"},
        {"truncation only",
         ODBCSuccessWithInfo,
         {{"01004", 0, "String data, right truncated"}},
         {},
         ODBCSuccessWithInfo,
         "ODBC RETCODE: Success With Info"},
        {"one info record",
         ODBCSuccessWithInfo,
         {{"01000", 5, "note"}},
         {"ODBC RETCODE: Success With Info\r\nSqlstate: 01000\r\nNative Error: 5\r\nError message: note"},
         ODBCSuccessWithInfo,
         "ODBC RETCODE: Success With Info\r\nSqlstate: 01000\r\nNative Error: 5\r\nError message: "
         "note\r\n\r\n"},
        {"two records",
         ODBCError,
         {{"42000", 1, "first"}, {"HY000", 2, "second"}},
         {"ODBC RETCODE: SQL_ERROR\r\nSqlstate: 42000\r\nNative Error: 1\r\nError message: first",
          "\r\nSqlstate: HY000\r\nNative Error: 2\r\nError message: second"},
         ODBCError,
         "ODBC RETCODE: SQL_ERROR\r\nSqlstate: 42000\r\nNative Error: 1\r\nError message: first\r\n\r\n"
         "\r\nSqlstate: HY000\r\nNative Error: 2\r\nError message: second\r\n\r\n"},
        {"truncation first hides the head line",
         ODBCSuccessWithInfo,
         {{"01004", 0, "cut"}, {"01000", 7, "other"}},
         {"\r\nSqlstate: 01000\r\nNative Error: 7\r\nError message: other"},
         ODBCSuccessWithInfo,
         "ODBC RETCODE: Success With Info\r\nSqlstate: 01000\r\nNative Error: 7\r\nError message: "
         "other\r\n\r\n"},
        {"native -1605 gives 101, the box names the code passed in",
         ODBCError,
         {{"23000", -1605, "duplicate"}, {"HY000", 3, "more"}},
         {"ODBC RETCODE: SQL_ERROR\r\nSqlstate: 23000\r\nNative Error: -1605\r\nError message: duplicate",
          "\r\nSqlstate: HY000\r\nNative Error: 3\r\nError message: more"},
         ODBCNative1605Code,
         "ODBC RETCODE: SQL_ERROR"},
        {"a later record replaces the replacement",
         ODBCError,
         {{"23000", -1605, "a"}, {"HY000", -1613, "b"}},
         {"ODBC RETCODE: SQL_ERROR\r\nSqlstate: 23000\r\nNative Error: -1605\r\nError message: a",
          "\r\nSqlstate: HY000\r\nNative Error: -1613\r\nError message: b"},
         ODBCNative1613Code,
         "ODBC RETCODE: SQL_ERROR"},
        {"records before the replacing one stay in the console text",
         ODBCError,
         {{"HY000", 4, "kept"}, {"23000", -1613, "dropped"}},
         {"ODBC RETCODE: SQL_ERROR\r\nSqlstate: HY000\r\nNative Error: 4\r\nError message: kept",
          "\r\nSqlstate: 23000\r\nNative Error: -1613\r\nError message: dropped"},
         ODBCNative1613Code,
         "ODBC RETCODE: SQL_ERROR\r\nSqlstate: HY000\r\nNative Error: 4\r\nError message: kept\r\n\r\n"},
        {"an unnamed code is its number",
         ODBCNoDataFound,
         {},
         {"ODBC RETCODE: 100"},
         ODBCNoDataFound,
         "ODBC RETCODE: 100"},
        {"a password in a driver message is masked",
         ODBCError,
         {{"08001", 0, "bad DRIVER=x;UID=admin;PWD=geheim;Server=y"}},
         {"ODBC RETCODE: SQL_ERROR\r\nSqlstate: 08001\r\nNative Error: 0\r\nError message: bad "
          "DRIVER=x;UID=admin;PWD=***;Server=y"},
         ODBCError,
         "ODBC RETCODE: SQL_ERROR\r\nSqlstate: 08001\r\nNative Error: 0\r\nError message: bad "
         "DRIVER=x;UID=admin;PWD=***;Server=y\r\n\r\n"},
    };
    return cases;
}

// The base fixture supplies the fake driver manager, a layer of its own and the list of boxes
// shown, so the switches set here do not reach the layer other code uses.
class ODBCErrors : public test::FakeOdbcTest {
protected:
    // Records come back in the order queued. A report reads until none is left, so each case
    // starts with an empty queue.
    void Push(const std::vector<Diag>& records) {
        for (const Diag& d : records)
            fake.PushDiagnostic(d.state, d.native, d.message);
    }
};

TEST_F(ODBCErrors, ReportShowsOneBoxPerRecordAndReplacesAccessCodes) {
    for (const ReportCase& c : ReportCases()) {
        SCOPED_TRACE(c.name);
        // Boxes pile up across the loop, so they are cleared before each case to compare only its
        // own.
        boxes.clear();
        Push(c.records);
        // A copy, because the function writes the replaced code back through its reference and the
        // case is const.
        RETCODE code = c.code;
        ReportODBCError(nullptr, nullptr, nullptr, code, layer);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(code, c.codeAfter);
    }
}

TEST_F(ODBCErrors, ConsoleTextCollectsTheSameRecordsAndShowsNothing) {
    for (const ReportCase& c : ReportCases()) {
        SCOPED_TRACE(c.name);
        Push(c.records);
        RETCODE code = c.code;
        // Starting with some text proves that the function overwrites it; no expected text
        // contains "old".
        std::string text = "old";
        ODBCErrorText(nullptr, nullptr, nullptr, code, text, layer);
        EXPECT_EQ(text, c.consoleText);
        EXPECT_EQ(code, c.codeAfter);
    }
    // Checked once after the loop, so a box from whichever case would fail it.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ODBCErrors, ShowSwitchOffHidesBoxesButStillReplacesCodes) {
    SetShowODBCErrors(false, layer);
    fake.PushDiagnostic("23000", -1605, "duplicate");
    RETCODE code = ODBCError;
    ReportODBCError(nullptr, nullptr, nullptr, code, layer);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(code, ODBCNative1605Code);
    // One call delivers the record and the second finds none, which ends the reading loop.
    EXPECT_EQ(fake.Calls("SQLError"), 2) << "the records are still read";
}

TEST_F(ODBCErrors, SwitchesArePlainFlags) {
    SetRaiseODBCErrors(false, layer);
    // Switching off twice and on once must leave the switch on: the setters store a value and do
    // not count nested calls.
    SetRaiseODBCErrors(false, layer);
    SetRaiseODBCErrors(true, layer);
    EXPECT_TRUE(ODBCErrorRaises(ODBCError, layer));
    SetRaiseODBCErrors(false, layer);
    // Another code than above, since the answer depends on the switch and not on the code.
    EXPECT_FALSE(ODBCErrorRaises(ODBCNative1605Code, layer));
    // The layer used by default must still raise, which shows that the setters changed only the
    // copy passed to them.
    EXPECT_TRUE(ODBCLayer().RaiseODBCErrors) << "another copy's switches stay as they were";
}

TEST_F(ODBCErrors, CheckODBCAnswersSuccessAfterShowingInfo) {
    fake.PushDiagnostic("01000", 9, "info");
    EXPECT_TRUE(CheckODBC(ODBCSuccessWithInfo, nullptr, layer));
    EXPECT_EQ(boxes.size(), 1u);
    boxes.clear();
    fake.PushDiagnostic("01004", 0, "cut");
    // The truncation warning is read but not shown, and the answer is still true: what is shown
    // and what counts as success are separate.
    EXPECT_TRUE(CheckODBC(ODBCSuccessWithInfo, nullptr, layer));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(CheckODBC(ODBCSuccess, nullptr, layer));
    // Each of the two reports takes two SQLError calls, one for the record and one that finds no
    // more: 2 + 2 = 4. ODBCSuccess skips the report and adds none.
    EXPECT_EQ(fake.Calls("SQLError"), 4) << "success itself is not reported";
}

TEST_F(ODBCErrors, CheckODBCRaisesTheTranslatedTextWithTheReplacedCode) {
    std::vector<std::string> translated;
    // Replacing the hook records the raw text before the prefix is stripped, so the test sees
    // exactly which key CheckODBC asks to have translated.
    layer.Translate = [&](const std::string& text) {
        translated.push_back(text);
        return StripTranslationPrefix(text);
    };
    fake.PushDiagnostic("23000", -1605, "a");
    // The second record has an ordinary native error, so the 101 set by the first must survive it
    // and reach the exception text.
    fake.PushDiagnostic("HY000", 1, "b");
    try {
        CheckODBC(ODBCError, nullptr, layer);
        // Reached only if CheckODBC returns instead of throwing.
        FAIL() << "no EKvFatalErr";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "ODBC struktur-fejl sted: 1 kode: 101");
    }
    // The key holds neither the blank nor the code; both are added afterwards.
    EXPECT_EQ(translated, std::vector<std::string>{"¤0 ODBC struktur-fejl sted: 1 kode:"});
    // Both records were shown before the exception was thrown, so raising does not cost the user
    // the driver's details.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ODBCErrors, CheckedBindsReturnTheDriverManagersOwnCode) {
    // With raising on, the first failed bind would throw and there would be no return value to
    // compare.
    SetRaiseODBCErrors(false, layer);
    fake.SetResult("SQLSetParam", ODBCError);
    fake.SetResult("SQLBindCol", ODBCError);
    fake.PushDiagnostic("23000", -1605, "a");
    int32_t value = 0;
    // The record would turn the code into 101, but that happens in CheckODBC's own copy, so the
    // caller still gets SQL_ERROR.
    EXPECT_EQ(SetParamChecked(nullptr, 1, SQL_C_LONG, SQL_INTEGER, 10, 0, &value, nullptr, layer), ODBCError);
    fake.PushDiagnostic("23000", -1613, "b");
    EXPECT_EQ(BindColChecked(nullptr, 1, SQL_C_LONG, &value, 4, nullptr, layer), ODBCError);
    // One box for each failed bind, each with its single queued record.
    EXPECT_EQ(boxes.size(), 2u);

    SetShowODBCErrors(false, layer);
    boxes.clear();
    // No record is queued, so only the head line could be shown, and the switch holds that back as
    // well; the failure is visible in the return value alone.
    EXPECT_FALSE(CheckODBC(ODBCError, nullptr, layer));
    EXPECT_TRUE(boxes.empty()) << "both switches off: nothing at all is visible";

    SetRaiseODBCErrors(true, layer);
    // The result set for SQLBindCol above still applies. Showing is still off, so this also proves
    // that raising does not depend on it.
    EXPECT_THROW(BindColChecked(nullptr, 1, SQL_C_LONG, &value, 4, nullptr, layer), EKvFatalErr);
}

TEST(ODBCErrorsPlain, SucceededAndCodeNames) {
    EXPECT_TRUE(ODBCSucceeded(0));
    EXPECT_TRUE(ODBCSucceeded(1));
    // No data (100) and need data (99) are not failures in ODBC's sense, yet they do not count as
    // success here: only 0 and 1 do.
    for (RETCODE code : {ODBCNoDataFound, ODBCNeedData, ODBCError, ODBCInvalidHandle, ODBCNative1605Code})
        EXPECT_FALSE(ODBCSucceeded(code)) << code;
    EXPECT_EQ(ODBCRetCodeName(-2), "Invalid Handle");
    EXPECT_EQ(ODBCRetCodeName(99), "Need Data");
    // The replacement codes have no name, so a report on one would show the number.
    EXPECT_EQ(ODBCRetCodeName(102), "102");
}

// The prefix goes only when it stands at the start and a blank follows it: "¤d Fejl" loses three
// characters, while "¤0" alone and a mark in the middle stay.
TEST(ODBCErrorsPlain, DefaultTranslationDropsTheCategoryPrefixOnly) {
    EXPECT_EQ(StripTranslationPrefix("¤0 ODBC fejl sted: 2"), "ODBC fejl sted: 2");
    EXPECT_EQ(StripTranslationPrefix("¤d Fejl"), "Fejl");
    EXPECT_EQ(StripTranslationPrefix("¤0"), "¤0") << "no blank: unchanged";
    EXPECT_EQ(StripTranslationPrefix("Fejl ¤0 x"), "Fejl ¤0 x");
}

} // namespace
} // namespace kv
