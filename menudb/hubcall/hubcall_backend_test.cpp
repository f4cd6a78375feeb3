// Hubcall's writes on each database the data tests run on: a fresh SQLite file, and PostgreSQL
// in the build of the tests labelled postgres.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "framework/core/suite_config.h"
#include "menudb/hubcall/hubcall_abi.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/registry.h"

namespace kv {
namespace {

// The layout is that of the C interface: a length byte and then the characters. The text must be
// at most 255 bytes, since the copy does not check it. A temporary lives until the end of its full
// expression, so its bytes can be passed straight into a call.
struct Short {
    explicit Short(const std::string& cp1252 = "") {
        bytes[0] = static_cast<unsigned char>(cp1252.size());
        std::copy(cp1252.begin(), cp1252.end(), bytes + 1);
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
    unsigned char bytes[256] = {};
};

class HubcallBackend : public test::ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be tested here
        // before db is used.
        if (IsSkipped())
            return;
        for (ODBCTableNo table : {MENUDB_MEDLEM, MENUDB_ADGANG, MENUDB_VERSION}) {
            ODBCSTMT stmt(*db);
            ASSERT_EQ(stmt.SQLCreateTable(table), 0);
        }
        Exec("insert into MENUDB_VERSION values (2)");
        Exec("insert into MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN, MED_PLAN_NR) values ('1001', 'Søren', "
             "7)");
        std::filesystem::create_directories(folder / "home");
        std::filesystem::create_directories(folder / "base");
        // The environment, the registry and CONFIG.INI must be in place before the library is
        // opened, because its calls find the database through them: the registry gives the base
        // folder, and the file there gives the connect string.
        SetEnv("HOME", (folder / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (folder / "registry").string());
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (folder / "base").string() + "/"));
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement. flerbruger=J is what makes the locks write rows, and sidstbruger becomes
        // their owner.
        std::ofstream(folder / "base" / "CONFIG.INI", std::ios::binary)
            << "[ARBEJD]\r\narbejddir=" << (folder / "work").string() << "/\r\n[SETUP]\r\nflerbruger=J\r\n"
            << "sidstbruger=ABC\r\n[ODBCConnectStrings]\r\nmenudb=" << connectString << "\r\n";
        std::string error;
        library_ = TDynamicLibrary::Open(HUBCALL_LIBRARY, error);
        ASSERT_TRUE(library_) << error;
    }

    void TearDown() override {
        // The library goes first, while the environment and the database it was using still stand.
        library_.reset();
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        ConnectedBackendTest::TearDown();
    }

    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // nullopt records a variable that was not set at all, so that TearDown removes it and does
        // not leave it empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    template <class F> F Bind(const char* name) { return library_->Bind<F>(name); }

    std::string Text(const std::string& sql) {
        // One byte more than the 63 asked for, so the text stays zero-terminated.
        char value[64] = {};
        TDynSQL query("text", *db);
        query.AddColumn("v", value, 'C', 63);
        query.Execute(sql);
        return Cp1252ToUtf8(value); // the layer hands texts over in Windows-1252
    }

    std::unique_ptr<TDynamicLibrary> library_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(HubcallBackend, MemberFieldsAndLocksAreWritten) {
    Short err, se, kreds, plan, okon;
    auto saet = Bind<decltype(&SaetMedlemsData)>("SaetMedlemsData");
    auto laes = Bind<decltype(&LaesMedlemsData)>("LaesMedlemsData");
    // The literal is split after \xe6 because a hex escape takes in all hex digits that follow,
    // and "123" would become part of it.
    ASSERT_EQ(saet(Short("1001").bytes,
                   Short("\xe6"
                         "123")
                       .bytes,
                   Short("12").bytes, Short("").bytes, Short("4711").bytes, err.bytes, 255),
              -1)
        << err.Text();
    ASSERT_EQ(laes(Short("1001").bytes, se.bytes, 255, kreds.bytes, 255, plan.bytes, 255, okon.bytes, 255,
                   err.bytes, 255),
              -1)
        << err.Text();
    EXPECT_EQ(se.Text(), "\xe6"
                         "123");
    EXPECT_EQ(kreds.Text(), "12");
    // The plan number was written as an empty text and comes back as the missing value.
    EXPECT_EQ(plan.Text(), "-2147483647");
    EXPECT_EQ(okon.Text(), "4711");
    EXPECT_EQ(Text("select MED_SE_NUMMER from MENUDB_MEDLEM"), "æ123");
    EXPECT_EQ(Text("select MED_NAVN from MENUDB_MEDLEM"), "Søren");

    auto saetLaas = Bind<decltype(&SaetLaas)>("SaetLaas");
    auto sletLaas = Bind<decltype(&SletLaas)>("SletLaas");
    // Another user, XYZ, holds module 3 for property 1234, which is what the first lock below must
    // run into.
    Exec("insert into MENUDB_ADGANG (ADG_FAG, ADG_EMNE, ADG_ID, ADG_BRUGER, ADG_TYPE) "
         "values (3, 'E', '1234', 'XYZ', 'Aktiv')");
    // One module's lock is enough to refuse a lock on the whole property.
    EXPECT_EQ(saetLaas(MissingInt, Short("1234").bytes, err.bytes, 255), 1900002);
    // The same module on another property is free, so XYZ's row does not stand in the way.
    EXPECT_EQ(saetLaas(3, Short("1001").bytes, err.bytes, 255), -1) << err.Text();
    EXPECT_EQ(Rows(MENUDB_ADGANG, "where ADG_ID = '1001' and ADG_BRUGER = 'ABC'"), 1);
    EXPECT_EQ(sletLaas(3, Short("1001").bytes, err.bytes, 255), -1) << err.Text();
    // The row left is that of XYZ: the release took only the user's own lock.
    EXPECT_EQ(Rows(MENUDB_ADGANG), 1);
}

} // namespace
} // namespace kv
