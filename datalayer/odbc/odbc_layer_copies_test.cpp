// Each library deliverable that links the layer keeps its own switches, environment and
// statement registry: one library loaded twice beside this host shares nothing with either.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_layer.h"
#include "platform/dynamic_library.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Loads one probe library from two file names and checks that neither copy shares layer state with
// the other or with the host. A Probe opens its library, binds the exported functions and calls
// them through plain pointers, which are valid only while the library is loaded. The fixture
// supplies the two library files and a database. The test opens statements in both copies, flips
// one switch, then closes one copy, looking each time at the others.
struct Probe {
    explicit Probe(const std::filesystem::path& file) {
        std::string error;
        library = TDynamicLibrary::Open(file.string(), error);
        if (!library)
            throw std::runtime_error(error);
        Open = library->Bind<int (*)(const char*, int)>("ProbeOpenStatements");
        Count = library->Bind<int (*)()>("ProbeStatementCount");
        EnvUsers = library->Bind<int (*)()>("ProbeEnvironmentUsers");
        Raise = library->Bind<int (*)()>("ProbeRaiseSwitch");
        SetRaise = library->Bind<void (*)(int)>("ProbeSetRaiseSwitch");
        CloseAll = library->Bind<void (*)()>("ProbeCloseAll");
    }
    // The body runs before the members are destroyed, so CloseAll is called while the library is
    // still loaded.
    ~Probe() { CloseAll(); }

    std::unique_ptr<TDynamicLibrary> library;
    int (*Open)(const char*, int);
    int (*Count)();
    int (*EnvUsers)();
    int (*Raise)();
    void (*SetRaise)(int);
    void (*CloseAll)();
};

class LayerCopies : public ::testing::Test {
protected:
    void SetUp() override {
        // Two files, so the loader gives two copies (one path would give the same one twice).
        std::filesystem::copy_file(KV_ODBC_LAYER_PROBE, folder / "FIRST.so");
        std::filesystem::copy_file(KV_ODBC_LAYER_PROBE, folder / "SECOND.so");
        database = folder / "shared.mdb";
        // An empty file will do as a database, but it has to exist: the connect string used here
        // does not create a missing one.
        std::ofstream(database).close();
    }

    kvtest::TempFolder temp{"kv_odbc_copies_"};
    const std::filesystem::path folder = temp.Path();
    std::filesystem::path database;
};

TEST_F(LayerCopies, TwoCopiesAndTheHostShareNoLayerState) {
    // The host's values are noted first and compared later, so the test assumes no particular
    // starting state.
    const bool hostRaise = ODBCLayer().RaiseODBCErrors;
    const int32_t hostStatements = ODBCLayer().ODBCStmtRegistry.Count();
    {
        Probe first(folder / "FIRST.so");
        Probe second(folder / "SECOND.so");
        // Differing addresses for the same export prove that two images were loaded; with one
        // image the checks below would mean nothing.
        ASSERT_NE(first.Count, second.Count) << "two copies of the library";

        const std::string connect = SQLiteConnectString(database);
        EXPECT_EQ(first.Open(connect.c_str(), 2), 2);
        EXPECT_EQ(second.Open(connect.c_str(), 1), 1);
        // Open answers the copy's running total: 2 from the first call and 1 more make 3.
        EXPECT_EQ(first.Open(connect.c_str(), 1), 3);
        EXPECT_EQ(second.Count(), 1);
        EXPECT_EQ(first.EnvUsers(), 1);
        EXPECT_EQ(second.EnvUsers(), 1);
        EXPECT_EQ(ODBCLayer().ODBCStmtRegistry.Count(), hostStatements);

        first.SetRaise(0);
        EXPECT_EQ(first.Raise(), 0);
        EXPECT_EQ(second.Raise(), 1);
        EXPECT_EQ(ODBCLayer().RaiseODBCErrors, hostRaise);

        first.CloseAll();
        EXPECT_EQ(first.Count(), 0);
        EXPECT_EQ(first.EnvUsers(), 0);
        EXPECT_EQ(second.Count(), 1);
    }
}

} // namespace
} // namespace kv
