// The backup and restore dialogs on a base folder of their own: the archives a backup writes,
// its progress, the restore with its question for a newer file, and what happens on bad input.
#include "menu/backup_dialogs.h"

#include <gtest/gtest.h>

#include <utime.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_progress_bar.h"
#include "framework/core/suite_config.h"
#include "menu/admin_test_support.h"
#include "menu/lock_register.h"
#include "menu/text_file_test_support.h"
#include "testing/disk_space_override.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using kvtest::ReadTextFile;
using kvtest::WriteTextFile;

// Entry name → compression method, and the archive's comment.
std::map<std::string, int> Entries(const fs::path& archive, std::string& comment) {
    // Filled while walking the entries; when the archive cannot be opened the map comes back empty
    // and the caller's comment keeps its former text. EXPECT_NE only records the failure, so the
    // null check below is what keeps the later calls from using a null handle.
    std::map<std::string, int> entries;
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(za, nullptr) << archive;
    if (za == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        // Fills st for entry i. Its name points into memory owned by the archive, so it is copied
        // into the map key before the handle goes away.
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        entries[st.name] = st.comp_method;
    }
    // The comment comes with a separate length, and libzip returns null when there is none. The
    // string is built from both, so an absent comment reads as "". It must be copied before
    // zip_discard, which frees the text.
    int length = 0;
    const char* text = zip_get_archive_comment(za, &length, 0);
    comment = text != nullptr ? std::string(text, static_cast<std::size_t>(length)) : "";
    // Closes the handle without writing anything, so looking at an archive cannot change it.
    zip_discard(za);
    return entries;
}

// Sets up a small ejendom folder and an empty target folder for each test, and drives a dialog
// without a user: AnswerBoxes queues the replies, RunOk does the OK work, and Boxes() and
// progress_ hold what was shown. Boxes() goes on growing through a test, so after Backup() the
// next dialog's boxes begin at index 2.
class BackupDialogs : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before files are written under a base folder that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A file of 20000 equal bytes deep in the tree and a short one higher up. The restore test
        // removes the first and compares all its bytes afterwards, which also shows that nested
        // folders are recreated.
        WriteTextFile(base_ / "ejendom" / "1001" / "mark" / "markdb.mdb", std::string(20000, 'm'));
        WriteTextFile(base_ / "ejendom" / "1001" / "noter.txt", "Første note");
        fs::create_directories(target_);
    }

    // Runs the dialog's OK with the folder field set, collecting the bar's values.
    int RunOk(TBackupDialog& dialog, const fs::path& folder) {
        // The field must be set before btnOKClick, which takes its folder from there.
        dialog.FolderField()->setText(QString::fromStdString(folder.string()));
        // Connected before the work starts so that no value is lost. QProgressBar signals only
        // real changes, so a value set twice in a row is recorded once. The values are appended to
        // those of earlier dialogs, so a test with two runs clears progress_ in between.
        QObject::connect(dialog.ProgressBar(), &QProgressBar::valueChanged,
                         [this](int v) { progress_.push_back(v); });
        // Calls the work directly rather than clicking the button, so it has finished when the
        // result is read. The tests see 1 for success, 5 for a refused, declined or failed run,
        // and 0 when the dialog stays open.
        dialog.btnOKClick();
        return dialog.ModalResult();
    }

    bool Shown(int value) const {
        return std::find(progress_.begin(), progress_.end(), value) != progress_.end();
    }

    // Looks at the direct children of the tmp folder for names that begin with korvane_sik_; rfind
    // with position 0 matches at the start only. Tests call it after success and failure alike,
    // since the working folder has to go in both cases.
    bool NoPrivateFolderLeft() const {
        for (const auto& entry : fs::directory_iterator(root_ / "tmp"))
            if (entry.path().filename().string().rfind("korvane_sik_", 0) == 0)
                return false;
        return true;
    }

    // Makes a good backup as the starting point of a restore test. It uses up two answers, the
    // size question and the closing message. An ASSERT here leaves only this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Backup() {
        AnswerBoxes({true, true});
        TSikUd_ME_udlaes dialog(nullptr);
        ASSERT_EQ(RunOk(dialog, target_), 1);
    }

    // Initialised when the fixture is constructed, so root_ must have its value by then and not
    // first in SetUp. The folder itself is created in SetUp.
    const fs::path target_ = root_ / "usb";
    std::vector<int> progress_;
};

#ifndef KV_MENU_TEST_POSTGRES
TEST_F(BackupDialogs, BothDialogsRenderAtEachScale) {
    // The inner braces destroy the backup dialog before the restore dialog is built, so the two
    // are never open together.
    kvtest::AtEachScale([&](int percent) {
        {
            TSikUd_ME_udlaes dialog(nullptr, {[] {}, [] {}});
            ASSERT_NO_FATAL_FAILURE(Render(&dialog, kvtest::PictureAtScale("tsikud_me_udlaes.png", percent)));
        }
        TSikInd_ME_indlaes dialog(nullptr, {[] {}, [] {}});
        ASSERT_NO_FATAL_FAILURE(Render(&dialog, kvtest::PictureAtScale("tsikind_me_indlaes.png", percent)));
    });
}

TEST_F(BackupDialogs, ABackupStoresTheFolderArchivesAndLeavesOutAnUnconfiguredOne) {
    // The counters outlive the dialog, because the reopen callback runs when the dialog is
    // destroyed at the end of the inner block. Closing has already happened once the constructor
    // returns.
    int closed = 0, reopened = 0;
    {
        TSikUd_ME_udlaes dialog(nullptr, {[&] { ++closed; }, [&] { ++reopened; }});
        EXPECT_EQ(closed, 1) << "the connections are closed while the dialog is open";
        EXPECT_EQ(reopened, 0);
        EXPECT_EQ(dialog.FolderField()->text().toStdString(), (root_ / "home").string()) << "starts at home";
        AnswerBoxes({true, true});
        EXPECT_EQ(RunOk(dialog, target_), 1);
    }
    EXPECT_EQ(reopened, 1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].rfind("Ønsker du at tage en sikkerhedskopi af i alt ", 0), 0u) << Boxes()[0];
    EXPECT_EQ(Boxes()[1], "Sikkerhedskopien er udlæst.");

    std::string comment;
    const auto outer = Entries(target_ / "korvanew.zip", comment);
    EXPECT_EQ(comment, "Sikkerhedskopi - Korvane 3.0");
    // The outer archive only stores its entries, since the folder archives inside are deflated
    // already. Comparing the whole map also catches an extra entry, such as one for normer.
    const std::map<std::string, int> stored = {{"admin.zip", ZIP_CM_STORE},
                                               {"arbejd.zip", ZIP_CM_STORE},
                                               {"bruger.zip", ZIP_CM_STORE},
                                               {"ejendom.zip", ZIP_CM_STORE}};
    EXPECT_EQ(outer, stored) << "normer is not configured: no normer.zip";
    // The four folder archives, then the outer one at 100 %: (counter × 100 + pct − 100) / 7.
    for (const int value : {14, 28, 42, 57, 85, 100})
        EXPECT_TRUE(Shown(value)) << value;
    // By the formula above, counter 1 at 100 % gives 100 / 7 = 14, counter 4 gives 400 / 7 = 57
    // and counter 7 gives 100; the divisions round down. Only after the last of these is the bar
    // set back, so 0 has to be the final value.
    EXPECT_EQ(progress_.back(), 0) << "the bar returns to 0";
    EXPECT_TRUE(NoPrivateFolderLeft());

    // The inner archive, out of the outer one: relative paths, deflated, the comment.
    TZipEvents none;
    ASSERT_TRUE(ExtractArchive(target_ / "korvanew.zip", root_ / "check", std::nullopt, none));
    const auto inner = Entries(root_ / "check" / "ejendom.zip", comment);
    EXPECT_EQ(comment, "Sikkerhedskopi - Korvane 3.0");
    // The names start below the ejendom folder, without "ejendom/" itself, so the archive can be
    // unpacked straight into the configured folder. at() throws for an absent name, which fails
    // the test instead of adding an entry.
    EXPECT_EQ(inner.at("1001/mark/markdb.mdb"), ZIP_CM_DEFLATE);
    EXPECT_EQ(inner.at("1001/noter.txt"), ZIP_CM_DEFLATE);
}

TEST_F(BackupDialogs, ARestoreAsksForTheNewerFileOnlyAndKeepsItOnNo) {
    ASSERT_NO_FATAL_FAILURE(Backup());
    const fs::path note = base_ / "ejendom" / "1001" / "noter.txt";
    const fs::path field = base_ / "ejendom" / "1001" / "mark" / "markdb.mdb";
    WriteTextFile(note, "Ændret efter kopien");
    // An hour ahead leaves no doubt that the file is newer than its copy, even with the coarse
    // times a zip entry holds. The time is set after the write, since writing would set it to now
    // again.
    const std::time_t later = std::time(nullptr) + 3600;
    const struct utimbuf times { later, later };
    ASSERT_EQ(::utime(note.c_str(), &times), 0);
    // A file that is gone has nothing to overwrite, so it must come back without a question. The
    // box count below shows that only the note was asked about.
    fs::remove(field);

    progress_.clear();
    int closed = 0, reopened = 0;
    {
        TSikInd_ME_indlaes dialog(nullptr, {[&] { ++closed; }, [&] { ++reopened; }});
        // The first answer is No to overwriting the note, the second closes the final message.
        // Declining one file still counts as a complete restore, so the result is 1.
        AnswerBoxes({false, true});
        EXPECT_EQ(RunOk(dialog, target_), 1);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    ASSERT_EQ(Boxes().size(), 4u);
    EXPECT_EQ(Boxes()[2], "Filen " + note.string() +
                              " er ændret siden sikkerhedkopien blev taget. Skal filen "
                              "overskrives?");
    EXPECT_EQ(Boxes()[3], "Sikkerhedskopien er indlæst. Genstart af menu-prgrammet er nu nødvendig");
    EXPECT_EQ(ReadTextFile(note), "Ændret efter kopien") << "Nej keeps the newer file";
    EXPECT_EQ(ReadTextFile(field), std::string(20000, 'm')) << "the removed file is back";
    // The outer archive (stage 1), then the folders (stages 1 to 4): (stage × 100 + pct − 100) / 6.
    for (const int value : {16, 33, 50, 66})
        EXPECT_TRUE(Shown(value)) << value;
    // With divisor 6, stage 1 at 100 % gives 100 / 6 = 16, stage 2 gives 33, stage 3 gives 50 and
    // stage 4 gives 66.
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(BackupDialogs, AFolderFieldNamingAFileWarnsAndWritesNothing) {
    WriteTextFile(root_ / "a_file", "not a folder");
    AnswerBoxes({true});
    {
        TSikUd_ME_udlaes dialog(nullptr);
        // 0 means that no result was set: the user can correct the folder and press OK again.
        EXPECT_EQ(RunOk(dialog, root_ / "a_file"), 0) << "the dialog stays open";
    }
    AnswerBoxes({true});
    {
        TSikInd_ME_indlaes dialog(nullptr);
        EXPECT_EQ(RunOk(dialog, root_ / "a_file"), 0);
    }
    // The complete list is compared, so each dialog showed its one warning and nothing else; in
    // particular the size question did not come first.
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Der skal angives en sti til sikkerhedskopien.",
                                        "Der skal vælges et drev, hvorfra sikkerhedskopien hentes."}));
    EXPECT_EQ(ReadTextFile(root_ / "a_file"), "not a folder");
    EXPECT_FALSE(fs::exists(root_ / "korvanew.zip"));
    // An empty tmp folder shows that the field is checked before any working folder is made.
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(BackupDialogs, ABackupWithNothingToWriteIsRefusedAndSaysWhatIsMissing) {
    // The two ways to have nothing to back up, each with its own message: no folder is configured
    // at all, or the configured folders hold no files.
    struct Case {
        const char* name;
        std::string value; // every backup folder's setting
        std::string box;
    };
    fs::create_directories(root_ / "tom");
    const std::vector<Case> cases = {
        {"no folder named", "",
         "Der er ingen mapper at tage sikkerhedskopi af: afsnittet [SIKKERHEDSKOPIERING] i CONFIG.INI "
         "angiver "
         "ingen af mapperne admin, arbejd, bruger, ejendom og normer."},
        {"only empty folders", (root_ / "tom").string(),
         "Der er ingen filer at tage sikkerhedskopi af: mapperne i afsnittet [SIKKERHEDSKOPIERING] i "
         "CONFIG.INI er tomme eller findes ikke."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five keys get the same value, which replaces the fixture's own settings. If one kept
        // its folder, there would be something to back up.
        for (const char* key : BackupFolderNames)
            ASSERT_NO_FATAL_FAILURE(Configure("SIKKERHEDSKOPIERING", key, c.value));
        // One answer more than the refusal needs, so that a run which wrongly asks the size
        // question first ends in the checks below.
        AnswerBoxes({true, true});
        TSikUd_ME_udlaes dialog(nullptr);
        EXPECT_EQ(RunOk(dialog, target_), 5);
        EXPECT_EQ(Boxes().back(), c.box) << "asked about 0 bytes first, or said it succeeded";
        EXPECT_EQ(std::count(Boxes().begin(), Boxes().end(), "Sikkerhedskopien er udlæst."), 0);
        EXPECT_TRUE(fs::is_empty(target_));
    }
}

TEST_F(BackupDialogs, ARestoreThatFailsOnALaterFolderLeavesTheEarlierOnesAsTheyWere) {
    const fs::path admin = base_ / "admin" / "note.txt";
    WriteTextFile(admin, "før kopien");
    ASSERT_NO_FATAL_FAILURE(Backup());
    WriteTextFile(admin, "efter kopien");
    // A time in 2001, far older than the backup. Without it the rewritten file would count as
    // newer and raise the overwrite question.
    const struct utimbuf past { 1000000000, 1000000000 };
    ASSERT_EQ(::utime(admin.c_str(), &past), 0); // older than the copy: no question
    // The copy's last folder archive is damaged; admin.zip comes first.
    TZipEvents none;
    // Takes the good backup apart, replaces one folder archive with plain text and packs the parts
    // again under the same name. The outer archive therefore opens normally and the damage shows
    // only when ejendom.zip is read.
    ASSERT_TRUE(ExtractArchive(target_ / "korvanew.zip", root_ / "parts", std::nullopt, none));
    WriteTextFile(root_ / "parts" / "ejendom.zip", "ikke et arkiv");
    std::vector<fs::path> parts;
    for (const char* name : {"admin.zip", "arbejd.zip", "bruger.zip", "ejendom.zip"})
        parts.push_back(root_ / "parts" / name);
    ASSERT_TRUE(ZipFiles(parts, target_ / "korvanew.zip", "", none));

    AnswerBoxes({true, true});
    TSikInd_ME_indlaes dialog(nullptr);
    EXPECT_EQ(RunOk(dialog, target_), 5);
    EXPECT_EQ(Boxes().back(),
              "Indlæsningen af sikkerhedskopien blev afbrudt. Genstart af menu-prgrammet er nu nødvendig");
    // admin.zip is whole and comes before the damaged one, yet its file must not have been
    // written. A restore that unpacked straight into the base folder by folder would fail here.
    EXPECT_EQ(ReadTextFile(admin), "efter kopien") << "the base as it was";
    EXPECT_TRUE(NoPrivateFolderLeft());
}

// The base folder's disk holds a byte less than the backup restores, the temporary folder plenty:
// refused before anything of the base is written, and the box says why.
TEST_F(BackupDialogs, ARestoreBeyondTheBaseFoldersDiskIsRefusedAndWritesNothing) {
    const fs::path note = base_ / "ejendom" / "1001" / "noter.txt";
    ASSERT_NO_FATAL_FAILURE(Backup());
    uint64_t restored = 0; // the whole backup: every file of the five folders
    // Summed before the note is rewritten, because the restore needs room for the sizes in the
    // backup and not for those now on disk.
    for (int i = 0; i < 5; ++i)
        restored += BackupFolderSize(i);
    WriteTextFile(note, "efter kopien");
    const struct utimbuf past { 1000000000, 1000000000 };
    ASSERT_EQ(::utime(note.c_str(), &past), 0); // older than the copy: no question

    // Reports one byte less than needed for the disk of base_, the tightest case that must be
    // refused. The override lasts as long as this object, so it has to be alive during RunOk.
    const kvtest::DiskSpaceOverride disks({{base_, restored - 1}});
    AnswerBoxes({true, true});
    TSikInd_ME_indlaes dialog(nullptr);
    EXPECT_EQ(RunOk(dialog, target_), 5);
    ASSERT_EQ(Boxes().size(), 4u) << "the backup's two, then the restore's";
    EXPECT_NE(Boxes()[2].find("Der skal skrives " + std::to_string(restored) + " bytes, men der er kun " +
                              std::to_string(restored - 1) + " bytes fri"),
              std::string::npos)
        << Boxes()[2];
    EXPECT_EQ(Boxes()[3],
              "Indlæsningen af sikkerhedskopien blev afbrudt. Genstart af menu-prgrammet er nu nødvendig");
    EXPECT_EQ(ReadTextFile(note), "efter kopien") << "the base as it was";
    EXPECT_TRUE(NoPrivateFolderLeft());
}

// The backup folder's disk, the temporary folder's plenty: a backup that does not fit there is
// refused before it is written, with the bytes it needs in the box; one that fits is written and
// takes no more than that.
TEST_F(BackupDialogs, ABackupBeyondItsFoldersDiskIsRefusedAndWritesNothing) {
    // The number of bytes follows directly after this text, so the prefix's length is also the
    // place where the number starts.
    const std::string prefix = "Sikkerhedskopien kan ikke udlæses. Der skal skrives ";
    uint64_t needed = 0;
    {
        // With 0 bytes free the backup is certain to be refused, and the box then tells how much
        // it needs. The test takes its limit from there instead of working out the archive's size
        // itself.
        const kvtest::DiskSpaceOverride disks({{target_, 0}});
        AnswerBoxes({true, true});
        TSikUd_ME_udlaes dialog(nullptr);
        EXPECT_EQ(RunOk(dialog, target_), 5);
        ASSERT_EQ(Boxes().size(), 2u);
        ASSERT_EQ(Boxes()[1].rfind(prefix, 0), 0u) << Boxes()[1];
        // stoull reads the digits and stops at the space before the next word.
        needed = std::stoull(Boxes()[1].substr(prefix.size()));
    }
    EXPECT_GT(needed, 0u);
    const struct Row {
        // Signed, to allow one byte too few. Added to the unsigned need, -1 wraps round to need -
        // 1: a need of 5000 gives 4999. The rows cover both sides of the limit, and exactly the
        // needed space is enough.
        int64_t freeBeyondNeed;
        bool written;
    } rows[] = {{-1, false}, {0, true}, {1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.freeBeyondNeed);
        // Starts each row with an empty folder; otherwise the archive of the row before would
        // upset the emptiness check and take part in the size check.
        fs::remove_all(target_);
        fs::create_directories(target_);
        const kvtest::DiskSpaceOverride disks({{target_, needed + row.freeBeyondNeed}});
        AnswerBoxes({true, true});
        TSikUd_ME_udlaes dialog(nullptr);
        EXPECT_EQ(RunOk(dialog, target_), row.written ? 1 : 5);
        EXPECT_EQ(Boxes().back() == "Sikkerhedskopien er udlæst.", row.written) << Boxes().back();
        // The announced need is an upper bound and not an exact size, so the archive may turn out
        // smaller but not larger.
        if (row.written)
            EXPECT_LE(fs::file_size(target_ / "korvanew.zip"), needed);
        else
            EXPECT_TRUE(fs::is_empty(target_)) << "no half archive";
        EXPECT_TRUE(NoPrivateFolderLeft());
    }
}

TEST_F(BackupDialogs, NoAtTheSizeQuestionWritesNothing) {
    AnswerBoxes({false});
    TSikUd_ME_udlaes dialog(nullptr);
    // Declining ends the dialog with 5, the same result as a failed backup, so a caller cannot
    // tell the two apart by the number.
    EXPECT_EQ(RunOk(dialog, target_), 5);
    EXPECT_TRUE(fs::is_empty(target_));
}

TEST_F(BackupDialogs, AnArchiveThatWouldWriteOutsideItsFolderIsRefusedAndTheRestoreFails) {
    // A backup whose ejendom.zip holds an entry climbing out of the folder.
    fs::create_directories(root_ / "evil");
    {
        int error = 0;
        zip_t* za = zip_open((root_ / "evil" / "ejendom.zip").c_str(), ZIP_CREATE, &error);
        ASSERT_NE(za, nullptr);
        static const char data[] = "evil";
        // The archive takes over the source, but the last argument 0 leaves the buffer with the
        // caller. libzip reads it only in zip_close, which is why data is static and the file
        // exists only after that call.
        zip_file_add(za, "../../escaped.txt", zip_source_buffer(za, data, 4, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    TZipEvents none;
    ASSERT_TRUE(ZipFiles({root_ / "evil" / "ejendom.zip"}, target_ / "korvanew.zip", "", none));

    AnswerBoxes({true, true});
    TSikInd_ME_indlaes dialog(nullptr);
    EXPECT_EQ(RunOk(dialog, target_), 5) << "not every folder was restored";
    // The exact list shows one box for the refused entry and one for the aborted restore, with no
    // message of success.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Kunne ikke udpakke fil",
                                                 "Indlæsningen af sikkerhedskopien blev afbrudt. Genstart af "
                                                 "menu-prgrammet er nu nødvendig"}));
    // From base_/ejendom the two steps up lead to the parent of base_. The folder in between is
    // checked too, in case only one step were removed from the name.
    EXPECT_FALSE(fs::exists(base_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(BackupDialogs, AMissingBackupIsReportedAsNotOpened) {
    AnswerBoxes({true, true});
    // target_ exists but holds no korvanew.zip, so opening the archive is the step that fails. The
    // box names the full path it tried.
    TSikInd_ME_indlaes dialog(nullptr);
    EXPECT_EQ(RunOk(dialog, target_), 5);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0],
              "Kunne ikke åbne sikkerhedskopien " + (target_ / "korvanew.zip").string() +
                  ". Kontrollér evt., om den rigtige diskette er i drevet, og om drevet er lukket.");
}

// A menu database on a server that cannot be reached: the backup says so and writes nothing,
// rather than a backup without it.
TEST_F(BackupDialogs, ABackupWhoseServerCannotBeReachedSaysSoAndWritesNothing) {
    // Port 1 on the local machine normally has no listener, so the connection is refused at once
    // and the test needs no network.
    ASSERT_NO_FATAL_FAILURE(
        Configure("ODBCConnectStrings", "menudb",
                  "DRIVER=PostgreSQL Unicode;Server=127.0.0.1;Port=1;Database=korvane;Uid=x"));
    AnswerBoxes({true, true, true});
    {
        TSikUd_ME_udlaes dialog(nullptr);
        EXPECT_EQ(RunOk(dialog, target_), 5);
    }
    // Only the size question and the refusal are shown; the third answer is spare. Of the refusal
    // just the beginning is compared, so the text after the colon may vary.
    ASSERT_EQ(Boxes().size(), 2u) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Boxes()[1].rfind("Menudatabasen på serveren kan ikke tages med i sikkerhedskopien:", 0), 0u)
        << Boxes()[1];
    EXPECT_FALSE(fs::exists(target_ / "korvanew.zip"));
    EXPECT_TRUE(NoPrivateFolderLeft());
}
// A backup taken while the menu database was on a server, restored where it is a file: the
// server's copy is not laid over the file, and the box says so.
TEST_F(BackupDialogs, AServersCopyRestoredOntoAFileBaseIsLeftOutAndSaidSo) {
    TZipEvents none;
    fs::create_directories(root_ / "old" / "server");
    // The file base's own database serves as content for menudb_server.zip. What matters is the
    // entry's name, which marks the backup as taken from a server.
    fs::copy_file(base_ / "menu" / "data" / "menudb.mdb", root_ / "old" / "server" / "menudb.mdb");
    ASSERT_TRUE(ZipFolder(root_ / "old" / "server", root_ / "old" / "menudb_server.zip", "", none));
    ASSERT_TRUE(ZipFolder(base_ / "ejendom", root_ / "old" / "ejendom.zip", "", none));
    ASSERT_TRUE(ZipFiles({root_ / "old" / "ejendom.zip", root_ / "old" / "menudb_server.zip"},
                         target_ / "korvanew.zip", "", none));
    // Read before the restore, so that the final comparison shows the database file byte for byte
    // as it was.
    const std::string menuDb = ReadTextFile(base_ / "menu" / "data" / "menudb.mdb");
    AnswerBoxes({true, true});
    TSikInd_ME_indlaes dialog(nullptr);
    // Leaving out the server's copy is not a failure: ejendom is restored, the result is 1, and
    // the closing box carries the explanation.
    EXPECT_EQ(RunOk(dialog, target_), 1);
    EXPECT_EQ(Boxes().back(),
              "Sikkerhedskopien er indlæst. Genstart af menu-prgrammet er nu nødvendig\r\n\r\n"
              "Sikkerhedskopien er taget, mens menudatabasen lå på en server. Den kopi af "
              "menudatabasen er ikke lagt ind her, hvor menudatabasen er en fil.");
    EXPECT_EQ(ReadTextFile(base_ / "menu" / "data" / "menudb.mdb"), menuDb);
}
#else
// The menu database on the server: the backup holds a copy of its tables, which the restore puts
// back on the server, every table but the lock register, whose rows stay those of the restore's
// moment.
TEST_F(BackupDialogs, OnAServerBaseTheServersMenuDatabaseIsBackedUpAndRestored) {
    // The record starts zeroed, so unset fields are empty, and SQLInsert returns 0 on success. The
    // ASSERT leaves only the lambda, hence the ASSERT_NO_FATAL_FAILURE around its calls.
    const auto addMember = [](ODBCdbCl& db, const char* number) {
        TRec_MENUDB_MEDLEM member{};
        std::strcpy(member.MED_MEDLEMNUMMER, number);
        std::strcpy(member.MED_NAVN, "Engbakken");
        member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
        ASSERT_EQ(ODBCSTMT(db).SQLInsert(MENUDB_MEDLEM, &member), 0);
    };
    // Empties the lock register and writes two rows, so each call leaves exactly one known state.
    // The B row carries the user as its key and the type Aktiv; the D row has an empty key and the
    // given type.
    const auto setLocks = [](ODBCdbCl& db, const char* user, const char* type) {
        ODBCSTMT(db).SQLExecDirect("DELETE FROM MENUDB_ADGANG");
        for (const char subject : {'B', 'D'}) {
            TAdgang lock(db, {true, false}, MenuLockModule, subject, subject == 'B' ? user : "", user,
                         subject == 'B' ? "Aktiv" : type, {2026, 1, 1, 8, 0, 0, 0});
            lock.ForcerLaas();
        }
    };
    const auto members = [](ODBCdbCl& db) {
        std::vector<std::string> numbers;
        TRec_MENUDB_MEDLEM row{};
        ODBCSTMT stmt(db);
        // Goes on for 0 and 1, ODBC's success and success with information. The code for no more
        // rows, 100, ends the loop, and so does an error.
        for (RETCODE rc = stmt.SQLSelect(MENUDB_MEDLEM, &row, ""); rc == 0 || rc == 1; rc = stmt.SQLFetch())
            numbers.emplace_back(row.MED_MEDLEMNUMMER);
        // Without an order in the query the server may return the rows in any sequence; sorting
        // makes the comparison stable.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    const auto locks = [](ODBCdbCl& db) {
        std::vector<std::string> rows;
        for (const TLockRow& row : ReadAllLocks(db))
            rows.push_back(std::string(row.ADG_EMNE) + " " + row.ADG_BRUGER + " " + row.ADG_TYPE);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    {
        // In a block of its own, so that this connection is gone before the backup opens its own.
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        ASSERT_NO_FATAL_FAILURE(addMember(db, "1002"));
        setLocks(db, "DEM", "Sikkerhedskopi ud");
    }
    ASSERT_NO_FATAL_FAILURE(Backup());
    EXPECT_EQ(Boxes().back(),
              "Sikkerhedskopien er udlæst. Den holder også en kopi af menudatabasen på serveren.");
    std::string comment;
    EXPECT_EQ(Entries(target_ / "korvanew.zip", comment).count("menudb_server.zip"), 1u);

    // After the backup: 1002 deleted, 3003 added, and JEN restoring.
    {
        // Changes both tables after the backup: a member removed, one added, and the locks passed
        // to another user. Each change then shows whether the restore replaced that table or left
        // it alone.
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        ODBCSTMT(db).SQLExecDirect("DELETE FROM MENUDB_MEDLEM WHERE MED_MEDLEMNUMMER = '1002'");
        ASSERT_NO_FATAL_FAILURE(addMember(db, "3003"));
        setLocks(db, "JEN", "Sikkerhedskopi ind");
    }
    AnswerBoxes({true, true, true, true});
    {
        TSikInd_ME_indlaes dialog(nullptr);
        EXPECT_EQ(RunOk(dialog, target_), 1) << ::testing::PrintToString(Boxes());
    }
    EXPECT_EQ(Boxes().back(), "Sikkerhedskopien er indlæst. Genstart af menu-prgrammet er nu nødvendig");
    ODBCdbCl db("menudb", "admin", "", ODBCLayer());
    // 1002 is back and 3003 is gone, so the table is replaced by the backup's rows and not merged
    // with them.
    EXPECT_EQ(members(db), (std::vector<std::string>{"1001", "1002"})) << "the members of the backup";
    // The backup was taken while the other user's locks were in the table. Had they been put back,
    // the locks of the user now restoring would have been lost.
    EXPECT_EQ(locks(db), (std::vector<std::string>{"B JEN Aktiv", "D JEN Sikkerhedskopi ind"}))
        << "the locks of the restore's moment";
    EXPECT_TRUE(NoPrivateFolderLeft());
}

// A backup from before the menu database went onto the server holds no copy of it: the restore
// says that the server's members and users are as they were.
TEST_F(BackupDialogs, OnAServerBaseABackupWithoutTheServersCopySaysSoAndLeavesTheServer) {
    TZipEvents none;
    fs::create_directories(root_ / "old");
    // Built by hand with ejendom.zip alone, so there is no menudb_server.zip to put back.
    ASSERT_TRUE(ZipFolder(base_ / "ejendom", root_ / "old" / "ejendom.zip", "", none));
    ASSERT_TRUE(ZipFiles({root_ / "old" / "ejendom.zip"}, target_ / "korvanew.zip", "", none));
    AnswerBoxes({true, true});
    TSikInd_ME_indlaes dialog(nullptr);
    // The absent copy does not make the restore fail; the result is 1 and the closing box adds
    // what was left unchanged.
    EXPECT_EQ(RunOk(dialog, target_), 1);
    EXPECT_EQ(Boxes().back(),
              "Sikkerhedskopien er indlæst. Genstart af menu-prgrammet er nu nødvendig\r\n\r\n"
              "Sikkerhedskopien holder ingen kopi af menudatabasen på serveren. Medlemmer og "
              "brugere på serveren er, som de var.");
}
#endif

} // namespace
} // namespace kv
