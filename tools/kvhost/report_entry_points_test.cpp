// Every report library's exports called as a careless host would: out of order, with null lists,
// lists without objects and lists too short for what the report reads. Each call answers true
// or false with the protocol's code and a text; none takes the host down.
#include "reports/hostdata/host_data_sets.h"
#include "tools/kvhost/report_library_client.h"
#include "tools/kvhost/xml_library_client.h"

#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::kvhost {
namespace {

namespace fs = std::filesystem;

// One library under test; the name serves as file name without ".so" and as the suffix of the
// test's name.
struct Library {
    const char* name;
    const char* fixtures; // below the source tree's root
};

// Libraries may share a fixture folder. A request the folder has no fixture for becomes an empty
// list in LoadAll, so a folder need not cover everything a library asks for.
const Library PrintingLibraries[] = {
    {"TestReport", "tools/kvhost/testdata/markplan"}, {"FrmA001", "reports/frma005/testdata"},
    {"FrmA002", "reports/frma005/testdata"},          {"FrmA005", "reports/frma005/testdata"},
    {"FrmB002", "reports/frmb002/testdata"},          {"FrmB005", "reports/frmb005/testdata"},
    {"FertBud001", "reports/fertbud001/testdata"},    {"FertBud002", "reports/frmb002/testdata"},
    {"FrmD1001", "reports/skemab1/testdata"},         {"FrmD1002", "reports/skemab1/testdata"},
    {"FrmD1005", "reports/skemab1/testdata"},         {"ManRecv001", "reports/manrecv001/testdata"},
    {"Keyfig001", "reports/keyfig001/testdata/base"}, {"Keyfig005", "reports/keyfig001/testdata/base"},
    {"Storage001", "reports/storage001/testdata"},    {"Organic001", "reports/fieldlists/testdata"},
    {"Organic002", "reports/fieldlists/testdata"},    {"EnvSub2004", "reports/fieldlists/testdata"},
    {"Opsig001", "reports/opsig001/testdata"},        {"Phos001", "reports/phos001/testdata"},
    {"Forage001", "reports/forage001/testdata"},
};

// A host list that finds every request but holds no list behind it.
struct ListsWithoutObjects : kv_strings {
    // Both functions that take a name answer 0, a valid position, so a library that checks only
    // for a negative index goes on to ask for the object and gets null.
    ListsWithoutObjects() {
        // Static, because the list keeps just a pointer to the table. The lambdas capture nothing
        // and therefore convert to plain function pointers.
        static const kv_strings_ops noObjects = {[](kv_strings*, const char*) { return 0; },
                                                 [](kv_strings*, int32_t) -> kv_list* { return nullptr; },
                                                 [](kv_strings*, const char*) { return 0; },
                                                 [](kv_strings*, kv_text_handle) { return ""; }};
        ops = &noObjects;
    }
};

// A host list whose operations are missing.
struct ListsWithoutOperations : kv_strings {
    // The table itself is there and only its entries are null, so a library that tests just the
    // ops pointer would still call through null.
    ListsWithoutOperations() {
        static const kv_strings_ops none = {nullptr, nullptr, nullptr, nullptr};
        ops = &none;
    }
};

// The requests the library names, each filled by its fixture or, without one, an empty list.
std::vector<std::string> Requests(LibraryClient& library) {
    int32_t no = 0;
    double from = 0, to = 0;
    kv_short_string title{};
    HostDataSets sets, params;
    EXPECT_TRUE(library.GetDLLInfo(&no, &from, &to, &title, 255, sets.Strings(), params.Strings()));
    return sets.Requests();
}

// The empty list matters: without it the lookup of the request would fail in SetData, and the test
// would never reach the printing.
void LoadAll(HostDataSets& data, const std::vector<std::string>& requests, const fs::path& fixtures) {
    for (const std::string& request : requests)
        if (!data.LoadFixture(fixtures, request))
            data.AddList(request);
}

// Every request with a list of three records that are not there, or whose item array is missing.
void ShortLists(HostDataSets& data, const std::vector<std::string>& requests, bool withoutArray) {
    // Static, because the lists keep pointing at the array after this function has returned.
    static void* nothing[3] = {nullptr, nullptr, nullptr};
    for (const std::string& request : requests) {
        kv_list& list = data.AddList(request);
        // The count says 3 in both variants, so a loop guided by the count alone meets either
        // three null records or no array at all.
        list.count = 3;
        list.items = withoutArray ? nullptr : nothing;
    }
}

// A call that failed left a code and a text saying why.
void ExpectReason(const LibraryClient& library, const std::string& what) {
    const LastError error = library.Error();
    EXPECT_NE(error.code, 0) << what;
    EXPECT_FALSE(error.text.empty()) << what;
}

// Callers write the library call as the result argument. It has therefore run before the body
// reads Error(), and the error read belongs to that call.
void ExpectFailure(const LibraryClient& library, bool result, int32_t code, const std::string& what) {
    EXPECT_FALSE(result) << what;
    EXPECT_EQ(library.Error().code, code) << what << ": " << library.Error().text;
    EXPECT_FALSE(library.Error().text.empty()) << what;
}

class ReportEntryPointsTest : public ::testing::TestWithParam<Library> {
protected:
    // The library is copied to a path of its own because clients never unload. Opening one file
    // twice in a process gives the instance already loaded, with the form, data and last error an
    // earlier test left in it.
    void SetUp() override {
        const fs::path copy = folder_ / (std::string(GetParam().name) + ".so");
        fs::copy_file(fs::path(KV_REPORTS_DIR) / (std::string(GetParam().name) + ".so"), copy);
        std::string error;
        library_ = ReportLibraryClient::Open(copy.string(), error);
        ASSERT_TRUE(library_) << error;
        fixtures_ = fs::path(KV_SOURCE_DIR) / GetParam().fixtures;
    }

    kvtest::TempFolder folder_{"kv_entry_points_"};
    std::unique_ptr<ReportLibraryClient> library_;
    fs::path fixtures_;
};

// The steps build on each other and their order matters: fresh library, calls before the form
// exists, form without data, data, broken lists, and calls after the form is freed.
TEST_P(ReportEntryPointsTest, EveryCallOutOfOrderOrWithBadArgumentsAnswersItsCode) {
    ReportLibraryClient& lib = *library_;
    const std::vector<std::string> requests = Requests(lib);
    HostDataSets full;
    LoadAll(full, requests, fixtures_);

    // Nothing to write into, nothing to read from.
    EXPECT_TRUE(lib.dllResourcesAllocated(nullptr));
    lib.GetLastError(nullptr, nullptr, 255);
    // Starts at -1, so the 0 shows that the code is written even when the text pointer is null and
    // the length negative, and that the calls so far left no error.
    int32_t code = -1;
    lib.GetLastError(&code, nullptr, -7);
    EXPECT_EQ(code, 0);
    ExpectFailure(lib, lib.GetDLLInfo(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr), 1,
                  "GetDLLInfo null");
    ListsWithoutOperations noOps;
    ExpectFailure(lib, lib.GetDLLInfo(nullptr, nullptr, nullptr, nullptr, -1, &noOps, &noOps), 1,
                  "GetDLLInfo without operations");
    {
        HostDataSets sets, params;
        kv_short_string title{};
        // A length left over from earlier use: 0 afterwards shows that a negative maximum gives an
        // empty title and does not leave the old one. The null number pointers do not make the
        // call fail, as long as both lists are real.
        title.length = 99;
        EXPECT_TRUE(lib.GetDLLInfo(nullptr, nullptr, nullptr, &title, -1, sets.Strings(), params.Strings()));
        EXPECT_EQ(title.length, 0);
    }

    // Before AllocateResources every call that needs the form answers its own code.
    ExpectFailure(lib, lib.SetData(full.Strings()), 6, "SetData first");
    ExpectFailure(lib, lib.SetPort((folder_ / "a.pdf").string()), 30, "SetPrinterPort first");
    ExpectFailure(lib, lib.SetPrinterOptions(1, -1, 0), 7, "SetPrinterOptions first");
    ExpectFailure(lib, lib.Print(), 9, "Print first");
    ExpectFailure(lib, lib.Preview(), 8, "Preview first");
    // Freeing a form that was never allocated counts as success.
    EXPECT_TRUE(lib.FreeResources());

    ASSERT_TRUE(lib.AllocateResources());
    const fs::path pdf = folder_ / "rapport.pdf";
    ASSERT_TRUE(lib.SetPort(pdf.string()));
    // A null port is accepted, so the path is set again below; the later check that no PDF was
    // written needs the port to point at that file.
    EXPECT_TRUE(lib.SetPrinterPort(nullptr));
    ASSERT_TRUE(lib.SetPort(pdf.string()));
    ExpectFailure(lib, lib.SetPrinterOptions(1, 9999, 0), 7, "SetPrinterOptions without such a printer");
    // Index -1 passes where 9999 failed, and a negative first argument is no error either.
    EXPECT_TRUE(lib.SetPrinterOptions(-3, -1, 0));

    // Print without a SetData, and after each SetData that failed.
    ExpectFailure(lib, lib.Print(), 52, "Print without SetData");
    ExpectFailure(lib, lib.Preview(), 52, "Preview without SetData");
    HostDataSets empty;
    ListsWithoutObjects noObjects;
    // The lists fail at different depths: no list, no operations, no object behind a found name,
    // and a name that is not found. SetData answers 6 for each.
    const std::pair<const char*, kv_strings*> badLists[] = {{"null list", nullptr},
                                                            {"list without operations", &noOps},
                                                            {"list without objects", &noObjects},
                                                            {"empty list", empty.Strings()}};
    for (const auto& [what, list] : badLists) {
        ExpectFailure(lib, lib.SetData(list), 6, std::string("SetData ") + what);
        ExpectFailure(lib, lib.Print(), 52, std::string("Print after SetData ") + what);
        ExpectFailure(lib, lib.Preview(), 52, std::string("Preview after SetData ") + what);
    }
    // Checked before the first good SetData, because the Print after that writes this very file.
    EXPECT_FALSE(fs::exists(pdf));

    // The fixture prints; a later SetData that fails leaves nothing of it to print from.
    ASSERT_TRUE(lib.SetData(full.Strings())) << lib.Error().text;
    EXPECT_TRUE(lib.Print()) << lib.Error().code << " " << lib.Error().text;
    // The failed call also discards the data that printed a moment ago, so Print answers 52
    // instead of printing the old report again.
    ExpectFailure(lib, lib.SetData(&noObjects), 6, "SetData without objects after data");
    ExpectFailure(lib, lib.Print(), 52, "Print after a failed second SetData");

    // Lists shorter than the records the report reads: a failure with its reason, no crash.
    for (const bool withoutArray : {false, true}) {
        HostDataSets shortLists;
        ShortLists(shortLists, requests, withoutArray);
        const std::string what = withoutArray ? "lists without item arrays" : "lists of missing records";
        // Reports differ in when they read the records, so SetData may accept such a list and
        // leave it to Print to stumble. Either may also succeed; what counts is that a failure
        // gives its reason.
        if (!lib.SetData(shortLists.Strings())) {
            ExpectReason(lib, "SetData " + what);
            continue;
        }
        if (!lib.Print())
            ExpectReason(lib, "Print " + what);
    }

    EXPECT_TRUE(lib.FreeResources());
    // Print answers 9 again, not 52: freeing brings back the state from before AllocateResources.
    ExpectFailure(lib, lib.Print(), 9, "Print after FreeResources");
    ExpectFailure(lib, lib.SetData(full.Strings()), 6, "SetData after FreeResources");
    EXPECT_TRUE(lib.FreeResources());
    // Starts at 1 so that the 0 below must have been written by the library.
    kv_bool allocated = 1;
    EXPECT_TRUE(lib.dllResourcesAllocated(&allocated));
    EXPECT_EQ(allocated, 0);
}

// The library's name becomes the test's suffix. GoogleTest accepts only letters, digits and
// underscores there, and each name once.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, ReportEntryPointsTest, ::testing::ValuesIn(PrintingLibraries),
                         [](const auto& library) { return std::string(library.param.name); });

// This library has no form to allocate: a dump needs a file name and data, and answers 30 when
// either is missing.
TEST(XmlLibraryEntryPointsTest, EveryCallOutOfOrderOrWithBadArgumentsAnswersItsCode) {
    kvtest::TempFolder folder("kv_entry_points_");
    const fs::path copy = folder / "XmlOut2005.so";
    fs::copy_file(fs::path(KV_REPORTS_DIR) / "XmlOut2005.so", copy);
    std::string error;
    std::unique_ptr<XmlLibraryClient> library = XmlLibraryClient::Open(copy.string(), error);
    ASSERT_TRUE(library) << error;
    XmlLibraryClient& lib = *library;
    const std::vector<std::string> requests = Requests(lib);
    const fs::path out = folder / "regnskab.xml";

    ExpectFailure(lib, lib.GetDLLInfo(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr), 1,
                  "GetDLLInfo null");
    ExpectFailure(lib, lib.DoXmlDump(), 30, "DoXmlDump first");
    ASSERT_TRUE(lib.SetFile(out.string()));
    // The file name is set by now, so this 30 comes from the missing data.
    ExpectFailure(lib, lib.DoXmlDump(), 30, "DoXmlDump without SetData");
    ListsWithoutOperations noOps;
    ListsWithoutObjects noObjects;
    HostDataSets empty;
    // The element type is spelled out because null and pointers to different list types have no
    // common type to deduce.
    for (kv_strings* list :
         std::initializer_list<kv_strings*>{nullptr, &noOps, &noObjects, empty.Strings()}) {
        ExpectFailure(lib, lib.SetData(list), 6, "SetData");
        ExpectFailure(lib, lib.DoXmlDump(), 30, "DoXmlDump after a failed SetData");
    }
    // Has to stand before the short lists, since a dump of those may succeed and write the file.
    EXPECT_FALSE(fs::exists(out));
    for (const bool withoutArray : {false, true}) {
        HostDataSets shortLists;
        ShortLists(shortLists, requests, withoutArray);
        if (!lib.SetData(shortLists.Strings()))
            ExpectReason(lib, "SetData of short lists");
        else if (!lib.DoXmlDump())
            ExpectReason(lib, "DoXmlDump of short lists");
    }
    // Good data after the broken lists shows that their failures leave nothing behind that stops a
    // later dump.
    HostDataSets full;
    LoadAll(full, requests, fs::path(KV_SOURCE_DIR) / "reports/xmlout2005/testdata/full");
    ASSERT_TRUE(lib.SetData(full.Strings())) << lib.Error().text;
    EXPECT_TRUE(lib.DoXmlDump()) << lib.Error().text;
    EXPECT_TRUE(fs::exists(out));
    // A null name is accepted and removes the old one, so the next dump fails although the data is
    // still there.
    EXPECT_TRUE(lib.SetFileName(nullptr));
    ExpectFailure(lib, lib.DoXmlDump(), 30, "DoXmlDump without a file name");
}

} // namespace
} // namespace kv::kvhost
