/*
 * Exercises the export and the two kinds of import on real databases and zip files in a temporary
 * folder. Each test starts from a fresh norm and property database, usually exports one, changes
 * the local copy so that old and imported data can be told apart, and then imports. Archives the
 * export would not make are written directly with libzip or patched byte by byte. After a refusal
 * the tests check both that the database still holds its own data and that no working file is left
 * beside it.
 */
#include "evledger/import/property_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "evledger/schema/ev_schema.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/platform_errors.h"
#include "testing/disk_space_override.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The two databases lie in separate folders, so a test can limit the disk space of one, or look
// for leftovers in it, without the other interfering.
class PropertyArchiveTest : public ::testing::Test {
protected:
    PropertyArchiveTest() {
        fs::create_directories(normDir);
        fs::create_directories(out);
        fs::create_directories(workDir);
        std::string error;
        // The expectation does not stop the constructor, but it prints the reason, so a database
        // that could not be made is reported here and not only by the failures that follow.
        EXPECT_TRUE(CreateEvDatabase(EvDatabase::Norm, normDb, error)) << error;
        EXPECT_TRUE(CreateEvDatabase(EvDatabase::Property, propertyDb, error)) << error;
    }
    // Opens the file for this one call and lets the destructor close it, since the archive
    // functions work on closed files. One call may hold several statements separated by
    // semicolons.
    static void Exec(const fs::path& file, const std::string& sql) {
        TDAODatabase db;
        db.DatabaseName = file;
        db.Open();
        db.Execute(sql);
    }
    static std::string Scalar(const fs::path& file, const std::string& sql) {
        TDAODatabase db;
        db.DatabaseName = file;
        db.Open();
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "<none>" : q.Fields(0).AsString();
    }
    static std::vector<std::string> Entries(const fs::path& archive) {
        int code = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
        std::vector<std::string> names;
        // An archive that cannot be opened gives an empty list, which then fails the comparison
        // with the expected names.
        if (!z) {
            return names;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            names.emplace_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
        }
        zip_discard(z);
        return names;
    }
    // An archive of our own making, with the entries given (name, file to store).
    static void WriteZip(const fs::path& archive,
                         const std::vector<std::pair<std::string, fs::path>>& entries) {
        int code = 0;
        // Goes round ExportDatabase so that entry names and contents can be chosen freely, such as
        // a name with a path or a file that is no database.
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(z, nullptr);
        for (const auto& [name, file] : entries) {
            // The files are read in zip_close, so they must still exist and be unchanged at the
            // end of this function.
            zip_source_t* s = zip_source_file(z, file.c_str(), 0, -1);
            ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE), 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared.
    kvtest::TempFolder dir{"kv_archive_"};
    fs::path normDir = dir / "normer" / "EvLedger";
    fs::path normDb = normDir / "Ev_NORM.MDB";
    fs::path workDir = dir / "arbejd" / "EvLedger";
    fs::path propertyDb = workDir / "Ev.MDB";
    fs::path out = dir / "ud";
};

TEST_F(PropertyArchiveTest, EachArchiveHoldsItsCompactedDatabaseAloneWithoutAPath) {
    Exec(normDb, "INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_niv_id, f_enh_enhed) VALUES (1, 1, 'kg')");
    // The member number 123 is passed for the norm database too, and must leave no trace in its
    // archive's name.
    EXPECT_EQ(ExportDatabase(normDb, TArchiveKind::Norm, "123", out), out / "Ev_NORM.zip");
    EXPECT_EQ(ExportDatabase(propertyDb, TArchiveKind::Property, "123", out), out / "Ev_123.zip");
    EXPECT_EQ(Entries(out / "Ev_NORM.zip"), std::vector<std::string>{"Ev_NORM.MDB"});
    EXPECT_EQ(Entries(out / "Ev_123.zip"), std::vector<std::string>{"Ev.MDB"});
    // A second export replaces the archive, and the database is still whole.
    Exec(normDb, "INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_niv_id, f_enh_enhed) VALUES (7, 1, 'FE')");
    ExportDatabase(normDb, TArchiveKind::Norm, "123", out);
    // Read from the database itself and not from the archive: repair and compact worked on it in
    // place twice, and both rows must have survived.
    EXPECT_EQ(Scalar(normDb, "SELECT group_concat(f_enh_enhed) FROM tbl_norm_enheder"), "kg,FE");
    EXPECT_EQ(Entries(out / "Ev_NORM.zip").size(), 1u);
    // The number would give "Ev_../x.zip", so it is refused as a name; the last check makes sure
    // nothing was written outside the export folder.
    EXPECT_THROW(ExportDatabase(propertyDb, TArchiveKind::Property, "../x", out), Exception);
    // A valid name but a folder that does not exist: the failure comes from writing the archive
    // and so has the type for input and output errors.
    EXPECT_THROW(ExportDatabase(propertyDb, TArchiveKind::Property, "1", dir / "ingen" / "mappe"),
                 EInOutError);
    EXPECT_FALSE(fs::exists(dir / "x.zip"));
}

TEST_F(PropertyArchiveTest, AWholeImportReplacesTheDatabaseOrLeavesItAsItWas) {
    Exec(propertyDb, "INSERT INTO tbl_medlem (f_med_kom_id, f_med_nr) VALUES (4, '77')");
    ExportDatabase(propertyDb, TArchiveKind::Property, "77", out);
    // Emptied after the export, so the row found after the import can only have come from the
    // archive.
    Exec(propertyDb, "DELETE FROM tbl_medlem");
    // The folder holds only Ev_77.zip. No archive for 78 is an ordinary answer, false, and not an
    // exception.
    EXPECT_FALSE(ImportArchive(propertyDb, TArchiveKind::Property, "78", out));
    ASSERT_TRUE(ImportArchive(propertyDb, TArchiveKind::Property, "77", out));
    EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_kom_id FROM tbl_medlem"), "4");
    EXPECT_FALSE(fs::exists(workDir / "TempEv.MDB"));

    // Archives whose content is not the expected database: nothing changes, nothing is left.
    Exec(propertyDb, "DELETE FROM tbl_medlem");
    std::ofstream(dir / "junk.bin") << "ikke en database";
    const struct {
        // In the first case the stored file is a sound property database, so only the entry names
        // can be the cause of refusal. In the last case the name is right and the database is
        // sound, and only the missing tbl_diverse gives it away.
        std::vector<std::pair<std::string, fs::path>> entries;
        const char* why;
    } bad[] = {
        {{{"../Ev.MDB", propertyDb}, {"sub/Ev.MDB", propertyDb}}, "an entry with a path"},
        {{{"Ev.MDB", dir / "junk.bin"}}, "no database"},
        {{{"Ev.MDB", normDb}}, "a norm database under the property name"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.why);
        WriteZip(out / "Ev_77.zip", b.entries);
        EXPECT_THROW(ImportArchive(propertyDb, TArchiveKind::Property, "77", out), Exception);
        EXPECT_EQ(Scalar(propertyDb, "SELECT count(*) FROM tbl_medlem"), "0");
        EXPECT_FALSE(fs::exists(workDir / "TempEv.MDB"));
        // This is where "../Ev.MDB" would land if its path were followed from the folder of the
        // property database.
        EXPECT_FALSE(fs::exists(dir / "arbejd" / "Ev.MDB"));
    }
}

TEST_F(PropertyArchiveTest, AnotherMembersPropertyIsTakenOnlyWhenTheUserSaysSo) {
    Exec(propertyDb, "INSERT INTO tbl_medlem (f_med_kom_id, f_med_nr) VALUES (4, '2002')");
    // Renamed so that the file name says 1001 while the database inside says 2002. The question
    // must follow the content.
    fs::rename(ExportDatabase(propertyDb, TArchiveKind::Property, "2002", out), out / "Ev_1001.zip");
    Exec(propertyDb, "UPDATE tbl_medlem SET f_med_nr = '1001', f_med_kom_id = 5");
    std::vector<std::string> asked;
    // The refusal has to be tried first, because the accepted import leaves 2002's database in
    // place and there would be nothing left to protect.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        asked.clear();
        const auto accept = [&](const std::string& owner) {
            asked.push_back(owner);
            return answer;
        };
        if (!answer) {
            EXPECT_THROW(ImportArchive(propertyDb, TArchiveKind::Property, "1001", out, accept), Exception);
            EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_nr FROM tbl_medlem"), "1001")
                << "1001's database stays";
            EXPECT_FALSE(fs::exists(workDir / "TempEv.MDB"));
        } else {
            EXPECT_TRUE(ImportArchive(propertyDb, TArchiveKind::Property, "1001", out, accept));
            EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_nr FROM tbl_medlem"), "2002");
        }
        // Checks that the question is put exactly once, and with the owner found in the archive,
        // not the member asked for.
        EXPECT_EQ(asked, std::vector<std::string>{"2002"}) << "asked, with whose property it is";
    }
    // Without anyone to ask, another member's property is refused.
    Exec(propertyDb, "UPDATE tbl_medlem SET f_med_nr = '1001'");
    EXPECT_THROW(ImportArchive(propertyDb, TArchiveKind::Property, "1001", out), Exception);
    EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_nr FROM tbl_medlem"), "1001");

    // A property that names no member gets the same question.
    Exec(propertyDb, "UPDATE tbl_medlem SET f_med_nr = NULL, f_med_kom_id = 6");
    fs::remove(out / "Ev_1001.zip");
    ExportDatabase(propertyDb, TArchiveKind::Property, "1001", out);
    Exec(propertyDb, "UPDATE tbl_medlem SET f_med_nr = '1001', f_med_kom_id = 5");
    asked.clear();
    EXPECT_THROW(ImportArchive(propertyDb, TArchiveKind::Property, "1001", out,
                               [&](const std::string& owner) {
                                   asked.push_back(owner);
                                   return false;
                               }),
                 Exception);
    // The callback gets an empty string for a NULL member number, and it is still called.
    EXPECT_EQ(asked, std::vector<std::string>{""});
    EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_kom_id FROM tbl_medlem"), "5") << "1001's database stays";
}

TEST_F(PropertyArchiveTest, AnArchiveThatHoldsMoreThanItDeclaresIsStoppedAndLeavesNothing) {
    // 100 000 zero bytes deflated into a few hundred, their declared size then changed to 10.
    std::ofstream(dir / "zeros.bin", std::ios::binary) << std::string(100000, '\0');
    WriteZip(out / "Ev_77.zip", {{"Ev.MDB", dir / "zeros.bin"}});
    std::ifstream in(out / "Ev_77.zip", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const uint32_t declared = 10;
    // "PK\x03\x04" begins the entry's local header and "PK\x01\x02" its record in the central
    // directory. The zip format stores the unpacked size in both.
    const std::size_t local = bytes.find("PK\x03\x04");
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // The size is a four-byte field at offset 22 of the local header and offset 24 of the central
    // record. Both are changed, so that the two headers agree with each other and only the data
    // contradicts them.
    std::memcpy(bytes.data() + local + 22, &declared, 4);
    std::memcpy(bytes.data() + central + 24, &declared, 4);
    std::ofstream(out / "Ev_77.zip", std::ios::binary | std::ios::trunc) << bytes;
    Exec(propertyDb, "INSERT INTO tbl_medlem (f_med_kom_id) VALUES (4)");
    // The archive now claims 10 bytes, less than its own size, so neither the space needed nor the
    // unpacking ratio looks suspicious. The excess comes to light while the entry is read.
    EXPECT_THROW(ImportArchive(propertyDb, TArchiveKind::Property, "77", out), Exception);
    EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_kom_id FROM tbl_medlem"), "4");
    EXPECT_FALSE(fs::exists(workDir / "TempEv.MDB"));
}

// An archive that would unpack into far more than a database packs into is refused before
// anything is written.
TEST_F(PropertyArchiveTest, AnArchiveThatUnpacksFarBeyondItsSizeIsRefusedAndLeavesNothing) {
    // 20 << 20 is 20 971 520 zero bytes, which deflate shrinks to a small fraction. Here the
    // declared size is true, unlike in the test above.
    std::ofstream(dir / "zeros.bin", std::ios::binary) << std::string(std::size_t(20) << 20, '\0');
    WriteZip(out / "Ev_77.zip", {{"Ev.MDB", dir / "zeros.bin"}});
    Exec(propertyDb, "INSERT INTO tbl_medlem (f_med_kom_id, f_med_nr) VALUES (4, '77')");
    try {
        ImportArchive(propertyDb, TArchiveKind::Property, "77", out);
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        // An exception alone would not show which check refused the archive, as zeros are no
        // database either. The text must name the archive and say that nothing was written, which
        // points to the refusal before unpacking.
        EXPECT_NE(std::string(e.what()).find("Ev_77.zip"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("intet er skrevet"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_kom_id FROM tbl_medlem"), "4");
    EXPECT_FALSE(fs::exists(workDir / "TempEv.MDB"));
}

// The folder an import writes in has a disk of its own: the unpacked database must fit there, and
// for a level import the copy of the norm database it works in beside it. A byte short is refused
// with nothing written; at the bound the import goes through.
TEST_F(PropertyArchiveTest, AnImportMustFitTheDiskOfTheFolderItWritesIn) {
    Exec(propertyDb, "INSERT INTO tbl_medlem (f_med_kom_id, f_med_nr) VALUES (4, '77')");
    ExportDatabase(propertyDb, TArchiveKind::Property, "77", out);
    ExportDatabase(normDb, TArchiveKind::Norm, {}, out);
    // The archive holds 4 and the local database now 5, so each check below can tell whether an
    // import went through.
    Exec(propertyDb, "UPDATE tbl_medlem SET f_med_kom_id = 5");
    const auto unpacked = [](const fs::path& archive) {
        int code = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
        zip_stat_t st;
        // Entry 0 is enough because an exported archive holds a single entry. This is the same
        // declared size the import bases its demand on.
        zip_stat_index(z, 0, 0, &st);
        zip_discard(z);
        return uint64_t(st.size);
    };
    const uint64_t property = unpacked(out / "Ev_77.zip");
    // Measured after the export, which compacts the norm database in place and may change its
    // size. The import needs room for the unpacked archive and for Target.MDB, a copy of that
    // file.
    const uint64_t level = unpacked(out / "Ev_NORM.zip") + fs::file_size(normDb);
    const struct {
        fs::path folder;
        uint64_t freeBytes;
        bool taken;
        // Each import is wrapped in a function and run only in the loop, when the disk override is
        // in force. The order counts: the accepted property import comes last, because the refused
        // cases expect the value 5.
        std::function<void()> import;
        const char* why;
    } cases[] = {
        {normDir, level - 1, false, [&] { ImportNormLevel(normDb, 1, out); }, "a level and its copy, a byte short"},
        {normDir, level, true, [&] { ImportNormLevel(normDb, 1, out); }, "a level and its copy, at the bound"},
        {workDir, property - 1, false, [&] { ImportArchive(propertyDb, TArchiveKind::Property, "77", out); },
         "a property, a byte short"},
        {workDir, property, true, [&] { ImportArchive(propertyDb, TArchiveKind::Property, "77", out); },
         "a property, at the bound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Lives for one round of the loop, so each case has its own limit for its own folder.
        const kvtest::DiskSpaceOverride disk({{c.folder, c.freeBytes}});
        if (c.taken) {
            EXPECT_NO_THROW(c.import());
            continue;
        }
        try {
            c.import();
            ADD_FAILURE() << "imported";
        } catch (const Exception& e) {
            // The limit is one byte below the need in the refused cases, so the need named in the
            // message must be exactly freeBytes + 1.
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.freeBytes + 1) + " bytes"), std::string::npos)
                << e.what();
        }
        // The one file left is the database itself; a Temp file or Target.MDB would make it two.
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(c.folder), {}).size(), 1u) << "nothing beside it";
        EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_kom_id FROM tbl_medlem"), "5") << "the property as it was";
    }
    EXPECT_EQ(Scalar(propertyDb, "SELECT f_med_kom_id FROM tbl_medlem"), "4");
}

TEST_F(PropertyArchiveTest, ALevelImportReplacesThatLevelAndKeepsTheOthers) {
    // Level 1 holds the rows to be replaced, and level 2 has ids above a million that must stay.
    // The row with id 40 in the stable-system table belongs to level 1 and should go too.
    Exec(normDb,
         "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede) VALUES"
         " (1, 1, 'Gammel hvede'), (2, 1, 'Gammel byg'), (1000001, 2, 'Rådgivers hvede');"
         "INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_id, f_hsasta_niv_id) VALUES (40, 1),"
         " (1000002, 2)");
    // The archive's norm database, made by another program: an extra column, a table this
    // database lacks, and a stable-system manure row without an id.
    const fs::path other = dir / "anden" / "Ev_NORM.MDB";
    // The second norm database needs a folder of its own, because the export stores it under its
    // own file name and the import looks for "Ev_NORM.MDB".
    fs::create_directories(other.parent_path());
    {
        std::string error;
        ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, other, error)) << error;
    }
    // The stable-system table is made anew with plain columns so that it can hold rows whose id is
    // NULL. The crop row at level 2 is there to show that only the chosen level is taken from the
    // archive.
    Exec(
        other,
        "DELETE FROM tbl_norm_afgroeder; ALTER TABLE tbl_norm_afgroeder ADD COLUMN f_afg_nyt INTEGER;"
        "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede, f_afg_nyt) VALUES"
        " (1, 1, 'Ny hvede', 5), (3, 1, 'Ny rug', 5), (1000009, 2, 'Andens rådgiver', 5);"
        "CREATE TABLE tbl_norm_ukendt (f_ukd_id INTEGER, f_ukd_niv_id INTEGER);"
        "DROP TABLE tbl_norm_husdyrart_tbl_norm_staldsystem;"
        "CREATE TABLE tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_id INTEGER, f_hsasta_niv_id INTEGER);"
        "INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem VALUES (NULL, 1), (NULL, 1)");
    ExportDatabase(other, TArchiveKind::Norm, {}, out);

    const std::vector<std::string> failures = ImportNormLevel(normDb, 1, out);
    // Id 1 has the archive's text, 2 is gone and 3 is new. The local 1000001 stays and the
    // archive's 1000009 is not taken. The extra column f_afg_nyt did not keep its rows from being
    // copied.
    EXPECT_EQ(Scalar(normDb, "SELECT group_concat(f_afg_id || ':' || f_afg_afgroede, ';') FROM "
                             "(SELECT * FROM tbl_norm_afgroeder ORDER BY f_afg_id)"),
              "1:Ny hvede;3:Ny rug;1000001:Rådgivers hvede");
    // With 40 removed first, the highest id left is 1000002, so the two rows without an id get
    // 1000003 and 1000004.
    EXPECT_EQ(Scalar(normDb, "SELECT group_concat(f_hsasta_id) FROM (SELECT f_hsasta_id FROM "
                             "tbl_norm_husdyrart_tbl_norm_staldsystem ORDER BY 1)"),
              "1000002,1000003,1000004");
    const auto has = [&](const std::string& text) {
        return std::any_of(failures.begin(), failures.end(),
                           [&](const std::string& f) { return f.find(text) != std::string::npos; });
    };
    // The message names Target.MDB because the rows are written to the working copy, not directly
    // to Ev_NORM.MDB.
    EXPECT_TRUE(
        has("Feltet: f_afg_nyt kunne ikke opdateres, da det ikke eksistere i tabellen: tbl_norm_afgroeder "
            "i databasen: Target.MDB"));
    EXPECT_TRUE(has("Tabellen: tbl_norm_ukendt findes ikke i Target.MDB"));
    // The table of levels is passed over before anything is compared, so it cannot give a failure.
    EXPECT_FALSE(has("tbl_norm_niveau"));
    for (const char* left : {"Target.MDB", "TempEv_NORM.MDB", "Backup.MDB"}) {
        EXPECT_FALSE(fs::exists(normDir / left)) << left;
    }
}

// An archive of the same structure: both levels come in without a single failure, and the levels
// table keeps its one row a level.
TEST_F(PropertyArchiveTest, ALevelImportOfTheSameStructureHasNoFailures) {
    const fs::path other = dir / "anden" / "Ev_NORM.MDB";
    fs::create_directories(other.parent_path());
    // Copied instead of created anew, so the archive's structure and level rows match the local
    // ones exactly.
    fs::copy_file(normDb, other);
    Exec(other, "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede) VALUES"
                " (1, 1, 'Ny hvede'), (1000001, 2, 'Rådgivers hvede')");
    ExportDatabase(other, TArchiveKind::Norm, {}, out);
    const std::string levels = Scalar(normDb, "SELECT COUNT(*) FROM tbl_norm_niveau");
    // The second round runs on the result of the first, so the list of ids below also shows that
    // importing level 2 left level 1 in place.
    for (int level : {1, 2}) {
        EXPECT_THAT(ImportNormLevel(normDb, level, out), ::testing::IsEmpty()) << level;
    }
    EXPECT_EQ(Scalar(normDb, "SELECT group_concat(f_afg_id) FROM (SELECT f_afg_id FROM tbl_norm_afgroeder "
                             "ORDER BY 1)"),
              "1,1000001");
    // Compared with the count taken before the imports, since copying the archive's level rows as
    // well would have added to it.
    EXPECT_EQ(Scalar(normDb, "SELECT COUNT(*) FROM tbl_norm_niveau"), levels);
}

TEST_F(PropertyArchiveTest, AFailedLevelImportLeavesTheNormDatabaseAsItWas) {
    Exec(normDb,
         "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede) VALUES (1, 1, 'Hvede')");
    try {
        // No archive has been exported yet. This failure comes before any file is touched, and its
        // text reaches the caller word for word, without the prefix given to later ones.
        ImportNormLevel(normDb, 1, out);
        ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Indlæsning af normer kunne ikke gennemføres, da filen: Ev_NORM.ZIP ikke kunne åbnes.");
    }
    std::ofstream(dir / "junk.bin") << "ikke en database";
    // The odd spelling of the archive's name also exercises the search without regard to case. The
    // content is no database, so the import has to stop before it reaches the level's rows.
    WriteZip(out / "EV_norm.ZIP", {{"Ev_NORM.MDB", dir / "junk.bin"}});
    EXPECT_THROW(ImportNormLevel(normDb, 2, out), Exception);
    EXPECT_EQ(Scalar(normDb, "SELECT f_afg_afgroede FROM tbl_norm_afgroeder"), "Hvede");
    // Both working files are looked for, as the handler has to clear away whatever was made before
    // the failure.
    EXPECT_FALSE(fs::exists(normDir / "Target.MDB"));
    EXPECT_FALSE(fs::exists(normDir / "TempEv_NORM.MDB"));
}

} // namespace
} // namespace kv
