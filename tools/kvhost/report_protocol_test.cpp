// The report-library protocol as a host sees it, on our test report library.
#include "reports/hostdata/host_data_sets.h"
#include "tools/kvhost/report_library_client.h"

#include "platform/file_bytes.h"
#include "testing/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace kv::kvhost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The order counts: one test compares this array element by element with the requests GetDLLInfo
// names.
const char* const Requests[] = {"EjendomInfo",  "Periode",       "AddresseInfo",
                                "DelMarkListe", "MarkAfgrListe", "Arealsum"};

// Each test loads its own copy of the library, so it starts from the library's loaded state.
class ReportProtocolTest : public ::testing::Test {
protected:
    // A client never unloads its library, and opening the same file again would return the loaded
    // instance, with the previous test's form and last error.
    void SetUp() override {
        const fs::path copy = folder_ / "TestReport.so";
        fs::copy_file(KV_TEST_REPORT, copy);
        std::string error;
        library_ = ReportLibraryClient::Open(copy.string(), error);
        ASSERT_TRUE(library_) << error;
    }
    // The variables belong to the whole process. Cleared here and not in the tests, they are also
    // gone after a test that an ASSERT ended early.
    void TearDown() override {
        unsetenv("KORVANE_REPORT_TRACE");
        unsetenv("KORVANE_PREVIEW_CLOSE");
    }

    // The fixture's data sets, leaving out one request or replacing the year of the period.
    void Load(HostDataSets& data, const std::string& without = {}) {
        // The default is an empty name, which equals no request, so the full fixture is loaded.
        for (const char* request : Requests) {
            if (request != without) {
                ASSERT_TRUE(data.LoadFixture(KV_FIXTURES, request)) << request;
            }
        }
    }
    // SetData needs the form, hence the order. The library works on the host's own lists and even
    // sorts them in place, so data has to live until the last Print or Preview.
    void Allocate(HostDataSets& data) {
        ASSERT_TRUE(library_->AllocateResources());
        ASSERT_TRUE(library_->SetData(data.Strings()));
    }

    kvtest::TempFolder folder_{"kv_protocol_"};
    std::unique_ptr<ReportLibraryClient> library_;
};

TEST_F(ReportProtocolTest, LifeOfTheFormAndTheUntouchedLastError) {
    EXPECT_EQ(library_->Error().code, 0);
    EXPECT_EQ(library_->Error().text, "");
    // 7 is neither answer, so the 0 below must have been written by the call.
    kv_bool allocated = 7;
    EXPECT_TRUE(library_->dllResourcesAllocated(&allocated));
    EXPECT_EQ(allocated, 0);
    ASSERT_TRUE(library_->AllocateResources());
    EXPECT_TRUE(library_->dllResourcesAllocated(&allocated));
    EXPECT_EQ(allocated, 1);
    EXPECT_TRUE(library_->FreeResources());
    // The second call finds no form and still succeeds.
    EXPECT_TRUE(library_->FreeResources());
    EXPECT_TRUE(library_->dllResourcesAllocated(&allocated));
    EXPECT_EQ(allocated, 0);
    // None of the successful calls so far has set a code.
    EXPECT_EQ(library_->Error().code, 0);
    // A call that needs the form fails with its own code while there is none.
    EXPECT_FALSE(library_->Print());
    EXPECT_EQ(library_->Error().code, 9);
    EXPECT_FALSE(library_->SetPort("x.pdf"));
    EXPECT_EQ(library_->Error().code, 30);
}

// With a maximum of 10 the title ends in the middle of a word, and its length byte holds the cut
// length, not the full one.
TEST_F(ReportProtocolTest, InfoGivesTheReportsConstantsAndRequestsCutTitle) {
    int32_t no = 0;
    double from = 0, to = 0;
    kv_short_string title{};
    HostDataSets sets, params;
    ASSERT_TRUE(library_->GetDLLInfo(&no, &from, &to, &title, 10, sets.Strings(), params.Strings()));
    EXPECT_EQ(no, 9001);
    EXPECT_EQ(title.length, 10);
    EXPECT_EQ(std::string(title.text, 10), "Testrappor");
    EXPECT_EQ(sets.Requests(), (std::vector<std::string>(std::begin(Requests), std::end(Requests))));
    EXPECT_EQ(params.Requests(), std::vector<std::string>{"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"});
}

// The list lacks one name, so its lookup gives -1. That index turns up in the error text, and
// SetData reports it under its own code.
TEST_F(ReportProtocolTest, SetDataMissingOneRequestStringFailsWithCode6) {
    HostDataSets data;
    Load(data, "Arealsum");
    ASSERT_TRUE(library_->AllocateResources());
    EXPECT_FALSE(library_->SetData(data.Strings()));
    EXPECT_EQ(library_->Error().code, 6);
    EXPECT_EQ(library_->Error().text, "List index out of bounds (-1)");
}

// The period is 2010 to 2011 while the field list holds 2003 and 2004, so SetData succeeds but no
// record is left to print.
TEST_F(ReportProtocolTest, PrintWithoutDataGives52AndALaterSuccessLeavesIt) {
    HostDataSets empty;
    for (const char* request : Requests) {
        if (std::string(request) != "Periode") {
            ASSERT_TRUE(empty.LoadFixture(KV_FIXTURES, request));
        }
    }
    kv_list& periode = empty.AddList("Periode");
    // Built by hand through the layout, as the fixture's own period would match records.
    uint8_t* record = empty.AddRecord(periode, *FindLayout("Periode"));
    empty.SetField(record, *FindField(*FindLayout("Periode"), "FraAar"), "2010");
    empty.SetField(record, *FindField(*FindLayout("Periode"), "TilAar"), "2011");
    Allocate(empty);
    const fs::path pdf = folder_ / "tom.pdf";
    ASSERT_TRUE(library_->SetPort(pdf.string()));
    EXPECT_FALSE(library_->Print());
    EXPECT_EQ(library_->Error().code, 52);
    EXPECT_EQ(library_->Error().text, "No data to print");
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(library_->Preview());
    EXPECT_EQ(library_->Error().code, 52);

    HostDataSets data;
    Load(data);
    ASSERT_TRUE(library_->SetData(data.Strings()));
    EXPECT_TRUE(library_->Print());
    EXPECT_TRUE(fs::exists(pdf));
    // Success does not clear the last error. A host must go by the return value and read the error
    // only after a failure.
    EXPECT_EQ(library_->Error().code, 52);
    EXPECT_EQ(library_->Error().text, "No data to print");
}

TEST_F(ReportProtocolTest, UnwritablePdfGivesCode9WithTheReasonAndMaxLenCutsIt) {
    HostDataSets data;
    Load(data);
    Allocate(data);
    // The folder "mangler" is never created, so the file cannot be opened. SetPort still succeeds,
    // because the path is first used by Print.
    const fs::path pdf = folder_ / "mangler" / "rapport.pdf";
    ASSERT_TRUE(library_->SetPort(pdf.string()));
    EXPECT_FALSE(library_->Print());
    const LastError error = library_->Error();
    EXPECT_EQ(error.code, 9);
    EXPECT_THAT(error.text, HasSubstr("rapport.pdf"));
    // Makes sure there is something to cut, otherwise the comparison with the first 10 bytes would
    // prove nothing.
    ASSERT_GE(error.text.size(), 40u);
    const LastError cut = library_->Error(10);
    EXPECT_EQ(cut.text, error.text.substr(0, 10));
    EXPECT_EQ(library_->Error(0).text, "");
}

// One record means that index 0 is the only valid one, and the report asks for index 1. Print and
// Preview give the same text but each its own code, 9 and 8.
TEST_F(ReportProtocolTest, AYearWithoutARecordEndsPrintAndPreviewWithTheListIndexError) {
    HostDataSets data;
    Load(data, "Arealsum");
    kv_list& sums = data.AddList("Arealsum");
    const HostLayout& layout = *FindLayout("Arealsum");
    data.SetField(data.AddRecord(sums, layout), *FindField(layout, "Aar"), "2003");
    Allocate(data);
    ASSERT_TRUE(library_->SetPort((folder_ / "aar.pdf").string()));
    EXPECT_FALSE(library_->Print());
    EXPECT_EQ(library_->Error().code, 9);
    EXPECT_EQ(library_->Error().text, "List index out of bounds (1)");
    EXPECT_FALSE(library_->Preview());
    EXPECT_EQ(library_->Error().code, 8);
    EXPECT_EQ(library_->Error().text, "List index out of bounds (1)");
}

TEST_F(ReportProtocolTest, PrinterIndexOutOfRangeGivesCode7) {
    HostDataSets data;
    Load(data);
    Allocate(data);
    EXPECT_TRUE(library_->SetPrinterOptions(2, -1, 0));
    // The index is checked in this call already, not when printing, and the text names the refused
    // number.
    EXPECT_FALSE(library_->SetPrinterOptions(1, 100000, 0));
    EXPECT_EQ(library_->Error().code, 7);
    EXPECT_THAT(library_->Error().text, HasSubstr("100000"));
}

TEST_F(ReportProtocolTest, PrintToPdfSortsTheHostsListAndPrintsTheGroupHeaderOnce) {
    HostDataSets data;
    Load(data);
    Allocate(data);
    const fs::path trace = folder_ / "trace.txt";
    // Makes the library write the bands and labels it prints to a text file, which is easier to
    // check than the PDF. It has to be set before Print.
    setenv("KORVANE_REPORT_TRACE", trace.c_str(), 1);
    // The capital letters show that the extension is recognised in either case; otherwise the port
    // would be taken for a printer's name.
    ASSERT_TRUE(library_->SetPort((folder_ / "markplan.PDF").string()));
    ASSERT_TRUE(library_->Print()) << library_->Error().text;
    std::string text;
    ASSERT_EQ(ReadWholeFile(trace, text), 0);
    size_t groups = 0, rows = 0;
    // Each search starts one character after the last hit, so the loop counts the occurrences and
    // ends when none is left.
    for (size_t at = text.find("band grpMarkliste "); at != std::string::npos;
         at = text.find("band grpMarkliste ", at + 1))
        ++groups;
    for (size_t at = text.find("label dtMark: "); at != std::string::npos;
         at = text.find("label dtMark: ", at + 1))
        ++rows;
    EXPECT_EQ(groups, 1u);
    // 90 sub-fields of 2004, of which three have status 3; none of the five of 2003.
    EXPECT_EQ(rows, 87u);
    EXPECT_THAT(text, HasSubstr("label dtMark: 1-0\n"));
    EXPECT_LT(text.find("label dtMark: 1-0\n"), text.find("label dtMark: 1-1\n"));
    // Fields are ordered as numbers: sorted as text, 10-0 would come before 9-1.
    EXPECT_LT(text.find("label dtMark: 9-1\n"), text.find("label dtMark: 10-0\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("label dtMark: 9-2\n"))); // status 3
    EXPECT_THAT(text, HasSubstr("label lblSidenummer: Side 1 af 3\n"));
    EXPECT_THAT(text, HasSubstr("label dtIAlt: 512,25 ha\n"));
    // The host's list is sorted in place: its first record is now field 1-0 of 2003.
    kv_strings* strings = data.Strings();
    // Goes through the list's operations, by name to index to object, the same way as a library
    // does.
    kv_list* list = strings->ops->object_at(strings, strings->ops->index_of(strings, "DelMarkListe"));
    int32_t first[4];
    // The record is raw bytes; copying its first 16 into four integers avoids reading it through a
    // pointer of another type. Here the first integer is the year and the third the field number.
    std::memcpy(first, list->items[0], sizeof first);
    EXPECT_EQ(first[0], 2003);
    EXPECT_EQ(first[2], 1);
}

// A modal preview returns when its window is closed, which nobody could do without a screen, so
// the call has to fail at once.
TEST_F(ReportProtocolTest, PreviewWithoutAScreenFailsWithCode8InsteadOfWaitingForever) {
    HostDataSets data;
    Load(data);
    Allocate(data);
    EXPECT_FALSE(library_->Preview());
    EXPECT_EQ(library_->Error().code, 8);
    EXPECT_EQ(library_->Error().text, "Der er ingen skærm at vise udskriften på");
}

// SetPort accepts a name without looking for the printer; Print is what finds it missing. The
// letters ÆØÅ also go to Windows-1252 and back, so the text shows that both conversions agree.
TEST_F(ReportProtocolTest, APortThatIsNoPdfNamesAPrinter) {
    HostDataSets data;
    Load(data);
    Allocate(data);
    ASSERT_TRUE(library_->SetPort("Kontorprinter ÆØÅ"));
    EXPECT_FALSE(library_->Print());
    EXPECT_EQ(library_->Error().code, 9);
    EXPECT_EQ(library_->Error().text, "Printeren Kontorprinter ÆØÅ findes ikke");
}

TEST_F(ReportProtocolTest, ModalPreviewReturnsOnceClosedUnderTheTestSwitch) {
    HostDataSets data;
    Load(data);
    Allocate(data);
    const fs::path trace = folder_ / "preview.txt";
    setenv("KORVANE_REPORT_TRACE", trace.c_str(), 1);
    // With this switch the preview closes by itself. Without it, this same call fails for want of
    // a screen, as the test above shows.
    setenv("KORVANE_PREVIEW_CLOSE", "1", 1);
    EXPECT_TRUE(library_->Preview()) << library_->Error().text;
    EXPECT_TRUE(fs::exists(trace));
    EXPECT_EQ(library_->Error().code, 0);
}

} // namespace
} // namespace kv::kvhost
