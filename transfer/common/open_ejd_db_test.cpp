// Opening a member's field database: each fault of the fixture raises its code, the first fault
// alone when there are several, and success leaves the member's sources and rows.
#include "transfer/common/open_ejd_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "framework/membertesting/member_base_folder.h"
#include "framework/membertesting/member_norm_environment.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

// Runs OpenEjdDb on a member folder and checks the code and text it raises, or the sources, level
// and rows it leaves. Faults are made by changing the files or tables before the open. The Open
// helper turns an exception into a pair, so that a test can compare values and go on to look at
// the connections. The folder is declared before the norm environment, so it is made first and
// destroyed last.
class OpenEjdDbTest : public ::testing::Test {
protected:
    // The fault's code and text; 0 and empty when the open succeeds.
    std::pair<int, std::string> Open(const std::string& member = "1234") {
        try {
            OpenEjdDb(member);
        } catch (const Exception& e) {
            // The checks put their code in the help context. A plain fatal error gives 0 here too,
            // so a 0 means success only together with an empty text.
            return {e.HelpContext(), e.Message()};
        }
        return {0, {}};
    }

    MemberBaseFolder folder;
    kvtest::MemberNormEnvironment data;
};

// One way to spoil a fresh folder, with the code and the full text that the open must then raise.
struct TFault {
    const char* name;
    std::function<void(MemberBaseFolder&)> make;
    int code;
    const char* text;
};

TEST_F(OpenEjdDbTest, EachFaultRaisesItsOwnCodeAndText) {
    const TFault faults[] = {
        {"no M_ADMEJDDATA row",
         [](MemberBaseFolder& f) { f.Execute(f.PropertyMarkdb(), "delete from M_ADMEJDDATA"); }, 900001,
         "Markdatabasen indeholder ingen strukturinformation"},
        {"no m_lnorm.bin", [](MemberBaseFolder& f) { fs::remove(f.ClosedNormFile()); }, 900002,
         "Kan ikke læse lukkede normer til markmodulet"},
        {"empty M_STRUKVERS",
         [](MemberBaseFolder& f) { f.Execute(f.NormDatabase(), "delete from M_STRUKVERS"); }, 900003,
         "Markmodulets åbne normer (mdb-fil) indeholder ingen strukturinformation"},
        {"no m_aan07.bin", [](MemberBaseFolder& f) { fs::remove(f.AdviserNormFile()); }, 900004,
         "Kan ikke finde/læse bin-fil med åbne normer til markmodulet"},
        {"closed norms 13", [](MemberBaseFolder& f) { f.SetClosedNormVersion(f.ClosedNormFile(), 13); },
         900005,
         "Lukkede normer til markmodulet har strukturversion 13, dette program forventer strukturversion 14"},
        {"m_norm 8",
         [](MemberBaseFolder& f) { f.Execute(f.NormDatabase(), "update M_STRUKVERS set STV_STRUKVERS = 8"); },
         900006,
         "Åbne normer (mdb-fil) til markmodulet har strukturversion 8, dette program forventer "
         "strukturversion 9"},
        {"field database 18",
         [](MemberBaseFolder& f) {
             // One below the expected 19, so the check for equality fails with both numbers in the
             // text.
             f.Execute(f.PropertyMarkdb(), "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
         },
         900007, "Markdatabasens strukturversion er 18, dette program forventer strukturversion 19"},
        {"m_aan07.bin 10", [](MemberBaseFolder& f) { f.SetOpenNormVersion(f.AdviserNormFile(), 'V', 10); },
         900008,
         "Åbne normer (bin-fil) til markmodulet har strukturversion 10, dette program forventer "
         "strukturversion 9"},
        {"AE2_GDN_BEREGN 1",
         [](MemberBaseFolder& f) {
             // The row carries the member's own number, because Open looks for the flag by member.
             f.Execute(f.PropertyMarkdb(), "insert into M_ADMEJDDATA2 (AE2_EJENDOM_ID, AE2_GDN_BEREGN) "
                                           "values ('1234', 1)");
         },
         900009, "Markdatabase er ikke opdateret"},
        {"closed 13 and field database 18",
         [](MemberBaseFolder& f) {
             // Two faults at once: the closed norms are checked before the field database is
             // opened, so 900005 is raised and 900007 is not reached.
             f.SetClosedNormVersion(f.ClosedNormFile(), 13);
             f.Execute(f.PropertyMarkdb(), "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
         },
         900005,
         "Lukkede normer til markmodulet har strukturversion 13, dette program forventer strukturversion 14"},
    };
    for (const TFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault gets its own folder and environment, made in the same order as the fixture's,
        // so that no damage carries over to the next one. Open() takes neither as an argument and
        // reaches them through shared state.
        MemberBaseFolder fresh;
        kvtest::MemberNormEnvironment env;
        fault.make(fresh);
        const auto [code, text] = Open();
        EXPECT_EQ(code, fault.code);
        EXPECT_EQ(text, fault.text);
    }
}

TEST_F(OpenEjdDbTest, SuccessSetsTheMembersSourcesAndLoadsOnlyItsRows) {
    // Another member's field in the same database must not reach the buffers.
    folder.Execute(folder.PropertyMarkdb(),
                   "insert into M_ADMEJDDATA2 (AE2_EJENDOM_ID, AE2_GDN_BEREGN) values ('9999', 1);"
                   "insert into M_MARK (MAR_EJENDOM_ID, MAR_ID, MAR_MARKNR) values ('9999', 990001, 99);");
    // The 9999 row has AE2_GDN_BEREGN 1 and would raise 900009 if the look-up were not limited to
    // the member.
    ASSERT_EQ(Open(), (std::pair<int, std::string>{0, {}}));
    // OpenEjdDb puts back the level it finds, so this E was there before the call.
    EXPECT_EQ(GetNiveau(), 'E');
    EXPECT_EQ(GetKilde('L'), "QV");
    // The norm set comes from the member's M_ADMEJDDATA row, by way of the second setting of the
    // sources.
    EXPECT_EQ(GetKilde('V'), "ABC03");
    EXPECT_EQ(GetKilde('E'), "1234");
    auto* fields = BufferOf<TDBBMark>(SlotOfTable(M_MARK));
    ASSERT_NE(fields, nullptr);
    // Without rows the loop below would pass without having checked anything, so this has to stop
    // the test.
    ASSERT_GT(fields->RecCount(), 0);
    // Records are numbered from 1 up to and including RecCount().
    for (int32_t i = 1; i <= fields->RecCount(); ++i)
        EXPECT_EQ(FieldText(static_cast<const fr::TRec_M_MARK*>(fields->GetRecPtr(i))->MAR_EJENDOM_ID),
                  "1234");
    EXPECT_TRUE(fs::exists(folder.WorkingMarkdb()));
}

TEST_F(OpenEjdDbTest, AFailedCopyRaisesBeforeAnOldWorkingCopyIsRead) {
    // A good working copy from an earlier open stays behind while the property's database goes.
    ASSERT_EQ(Open().first, 0);
    // Closes the database but leaves the working file, which is what the next open must not fall
    // back on.
    CloseEjdDb();
    fs::remove(folder.PropertyMarkdb());
    const auto [code, text] = Open();
    EXPECT_EQ(code, 900010);
    EXPECT_NE(text.find("Kan ikke kopiere markdatabasen C:\\KorvaneW\\Ejendom\\1234/ZUZI/markdb.mdb til "
                        "arbejdsbiblioteket"),
              std::string::npos)
        << text;
    // The old connection was closed and no new one was made, so nothing can have been read from
    // the copy left behind.
    EXPECT_EQ(data.Connections().MarkdbConn, nullptr);
}

TEST_F(OpenEjdDbTest, AReadOnlyWorkingCopyIsNotOverwrittenAndRaisesTheCopyFault) {
    ASSERT_EQ(Open().first, 0);
    CloseEjdDb();
    // With no write permission left on the target, the copy cannot replace it.
    fs::permissions(folder.WorkingMarkdb(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Tells the outcomes apart: had the changed database been copied and read, the version 18
    // would raise 900007 instead of 900010.
    folder.Execute(folder.PropertyMarkdb(), "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
    EXPECT_EQ(Open().first, 900010);
    // The failed open must not have given the file its write permission back in order to replace
    // it.
    EXPECT_EQ(fs::status(folder.WorkingMarkdb()).permissions() & fs::perms::owner_write, fs::perms::none);
    // Undoes the change to the file before the fixture is taken down.
    fs::permissions(folder.WorkingMarkdb(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(OpenEjdDbTest, AnUnsafeMemberNumberIsRefusedBeforeAnyPathOrSql) {
    // Covers an empty name, the two dot folders, nine digits, both path separators, a drive prefix
    // and two control characters.
    for (const std::string& member :
         std::initializer_list<std::string>{"", ".", "..", "123456789", "12/34", "12\\34", "C:12",
                                            std::string("12\t4"), std::string("12\n4")}) {
        SCOPED_TRACE(member);
        const auto [code, text] = Open(member);
        // The refusal is a fatal error without a help context, so the text is what tells it from a
        // success.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(text, "Ugyldigt medlemsnummer: '" + member + "'");
        // Both stay null because the name is checked before any connection is opened.
        EXPECT_EQ(data.Connections().MarkdbConn, nullptr);
        EXPECT_EQ(data.Connections().MNormConn, nullptr);
    }
}

TEST_F(OpenEjdDbTest, AQuoteInTheMemberNumberReachesSqlAsText) {
    // The folder exists, so the copy succeeds and the member's rows are looked up with the quote.
    const std::string member = "12'4";
    fs::create_directories(folder.Base() / "Ejendom" / member / "ZUZI");
    fs::copy_file(folder.PropertyMarkdb(), folder.Base() / "Ejendom" / member / "ZUZI" / "markdb.mdb");
    // The version check passes on the copied database's first row, which is another member's, so
    // the open gets as far as the look-ups with the quoted number.
    const auto [code, text] = Open(member);
    // Without an admin row of its own the member has no norm set to name.
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("Kunne ikke finde navn til binær fil på V-niveau"), std::string::npos) << text;
    // The member is set as source before its admin row is sought, so it stands here, with its
    // single quote, although the open failed.
    EXPECT_EQ(GetKilde('E'), "12'4");
}

TEST_F(OpenEjdDbTest, ACorruptFieldDatabaseRaisesTheDriversTextAndNoVersionCode) {
    // Truncating leaves a file that can still be copied but not read as a database, so the fault
    // comes after the copy.
    std::ofstream(folder.PropertyMarkdb(), std::ios::trunc) << "dette er ingen database\n";
    const auto [code, text] = Open();
    // A failed read raises a fatal error instead of counting as an empty table, which would have
    // given 900001.
    EXPECT_EQ(code, 0);
    // These are the driver's own words, which the collector added to the raised message.
    EXPECT_NE(text.find("not a database"), std::string::npos) << text;
}

} // namespace
} // namespace kv
