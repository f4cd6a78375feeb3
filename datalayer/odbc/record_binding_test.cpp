// The generic binder on the stand-in driver manager: what each column type is declared as, and
// the stop at the first failing call.
#include "datalayer/odbc/record_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/fake_odbc_fixture.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv {
namespace {

// Checks which calls the binder makes against a fake driver manager whose log and scripted results
// stand in for a database. Each test hands a layout and the shared record buffer to ForParams or
// ForColumns, then lets BindParams or BindColumns run on the statement's handle and compares the
// logged arguments, call counts and reported boxes. StageParams and DeliverRow are not called, so
// the record's contents play no part. A take must come before its bind, which reads the layout and
// buffers the take set up.
class RecordBinder : public test::FakeOdbcTest {
protected:
    RecordBinder() : db("x", "admin", "", layer), stmt(db) {}

    // The table must belong to the layer's generation, as the looked-up pointer is dereferenced
    // unchecked.
    const TTableLayout& Layout(ODBCTableNo table) const { return *layer.Catalogue.Layout(table); }

    // The logged lines of one entry, without the entry's name.
    std::vector<std::string> Calls(const std::string& entry) const {
        std::vector<std::string> lines;
        std::istringstream log(fake.Log());
        // The blank after the name keeps out entries that merely begin with the same letters.
        for (std::string line; std::getline(log, line);)
            if (line.rfind(entry + " ", 0) == 0)
                lines.push_back(line.substr(entry.size() + 1));
        return lines;
    }

    // Declared before stmt, which is built from it and so must be destroyed first.
    ODBCdbCl db;
    ODBCSTMT stmt;
    TRecordBinding binding;
    std::vector<char> rec = std::vector<char>(13920, 0);
};

TEST_F(RecordBinder, EachColumnTypeIsDeclaredByTheBinderRule) {
    // M_BIMAAL: timestamp, two dates, an integer, four reals and a memo of 700.
    binding.ForParams(Layout(M_BIMAAL), rec.data(), 17);
    EXPECT_EQ(binding.BindParams(stmt.StatementHandle(), layer), 0);
    EXPECT_EQ(Calls("SQLSetParam"),
              (std::vector<std::string>{"1 11 11 19 0", // a timestamp keeps its seconds: column size 19
                                        "2 9 11 6 0",   // a date goes out as SQL_TIMESTAMP of size 6
                                        "3 9 11 6 0", "4 4 4 4 0", "5 8 8 8 0", "6 8 8 8 0", "7 8 8 8 0",
                                        "8 8 8 8 0", "9 1 -1 701 0"}));
    // The layout is the same but the direction is not, so the buffers are laid out anew. The
    // memo's 2801 is 4 * (701 - 1) + 1.
    binding.ForColumns(Layout(M_BIMAAL), rec.data());
    EXPECT_EQ(binding.BindColumns(stmt.StatementHandle(), layer), 0);
    // Texts arrive in UTF-8 buffers of four bytes a character; every column has an indicator.
    EXPECT_EQ(Calls("SQLBindCol"),
              (std::vector<std::string>{"1 11 16 indicator", "2 9 6 indicator", "3 9 6 indicator",
                                        "4 4 4 indicator", "5 8 8 indicator", "6 8 8 indicator",
                                        "7 8 8 indicator", "8 8 8 indicator", "9 1 2801 indicator"}));

    binding.ForParams(*FindTableLayout(TSchemaGeneration::Gen2, M_RISSIK), rec.data(), 17);
    binding.BindParams(stmt.StatementHandle(), layer);
    // The log still holds the nine earlier lines, so only the last one is compared.
    EXPECT_EQ(Calls("SQLSetParam").back(), "2 1 1 149 0") << "char(148): SQL_CHAR of n+1";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordBinder, TheFirstFailureEndsTheBinding) {
    // Without raising, the failure comes back as a return code and BindParams reaches its closing
    // CheckODBC, hence the second box.
    SetRaiseODBCErrors(false, layer);
    fake.SetResultAt("SQLSetParam", 3, SQL_ERROR);
    binding.ForParams(Layout(M_STDBEHANDLING), rec.data(), 17);
    EXPECT_EQ(binding.BindParams(stmt.StatementHandle(), layer), SQL_ERROR);
    EXPECT_EQ(fake.Calls("SQLSetParam"), 3) << "no column after the failing one";
    EXPECT_EQ(boxes, (std::vector<std::string>(2, "ODBC RETCODE: SQL_ERROR"))) << "reported twice";

    boxes.clear();
    SetRaiseODBCErrors(true, layer);
    fake.SetResultAt("SQLBindCol", 2, SQL_ERROR);
    binding.ForColumns(Layout(M_STDBEHANDLING), rec.data());
    try {
        binding.BindColumns(stmt.StatementHandle(), layer);
        FAIL() << "no EKvFatalErr";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "ODBC struktur-fejl sted: 1 kode: -1");
    }
    EXPECT_EQ(fake.Calls("SQLBindCol"), 2);
    // The exception leaves before the closing CheckODBC, so there is one box only.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RecordBinder, InformationIsReportedAndTheBindingGoesOn) {
    fake.SetResultAt("SQLBindCol", 2, SQL_SUCCESS_WITH_INFO);
    binding.ForColumns(Layout(M_STDBEHANDLING), rec.data());
    // Column 3's plain success overwrites the information code of column 2, so the last result is
    // 0.
    EXPECT_EQ(binding.BindColumns(stmt.StatementHandle(), layer), 0);
    EXPECT_EQ(fake.Calls("SQLBindCol"), 8);
    EXPECT_EQ(boxes, std::vector<std::string>{"ODBC RETCODE: Success With Info"});

    binding.ForParams(Layout(M_STRUKVERS), rec.data(), 17);
    fake.SetResultAt("SQLSetParam", 1, SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(binding.BindParams(stmt.StatementHandle(), layer), SQL_SUCCESS_WITH_INFO)
        << "one column: one call and the final check on its code";
    // One box from the columns above, then two for the single parameter.
    EXPECT_EQ(boxes.size(), 3u);
}

} // namespace
} // namespace kv
