// The property banner page on real databases: the member's municipality, export into a chosen
// folder, import whole or by level, and a picture of the page.
#include "evledger/import/pages/frm_ejendom.h"

#include <QCoreApplication>
#include <QTreeView>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/import/pages/frm_ejendom_indlaes.h"
#include "evledger/import/pages/frm_ejendom_medlemsoplysninger.h"
#include "evledger/import/pages/frm_ejendom_udlaes.h"
#include "evledger/import/pages/frm_ejendom_udlaes_dest.h"
#include "platform/win_path.h"
#include "evledger/import/property_archive.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_template_databases_test_support.h"
#include "evledger/shell/grundoplysninger.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// These tests run the property banner page against real template databases, while every outside
// effect (messages, questions, the folder dialog, closing and opening, restart) goes to a stub
// that the fixture supplies. Most stubs append a line to one shared log, so a test can check both
// what happened and in which order. Tests select a sub-page, set its controls, call its action
// method directly, then look at the log, the archive files and the database rows. The last two
// tests cover the drive settings and the folder dialog without the fixture. The font DPI is pinned
// during static initialization, before a test builds a widget.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// The page and its helpers are built on the session, host and databases held here, so these must
// outlive them. The order of SetUp and TearDown follows from that.
class EjendomPagesTest : public ::testing::Test {
protected:
    // The error hook is installed first, so that a message raised while the databases open already
    // lands in the log. If opening fails, the assertion ends SetUp before the missing databases
    // are used.
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        ASSERT_NO_FATAL_FAILURE(OpenOnTemplateDatabases(base, dm));
        // The session's period is the year 2004. Viborg and Århus have no end date and are valid
        // in it, while Nedlagt ended on 2003-12-31, one day before the period starts.
        dm->dbEvNormer.Execute("INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_slutdato, "
                               "f_kom_niv_id, f_kom_kommune) VALUES"
                               " (1, '2000-01-01 00:00:00', NULL, 1, 'Viborg'), (2, '2000-01-01 00:00:00', "
                               "'2003-12-31 00:00:00', 1, "
                               "'Nedlagt'), (3, '2000-01-01 00:00:00', NULL, 1, 'Århus')");
        // The member number also names the property archive, which is why the tests look for
        // Ev_4711.zip.
        session.MemberNumber = "4711";
        session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
        session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        session.Dialogs.Information = [this](const std::string& t) { log.push_back("info: " + t); };
        // Each Yes uses up one of yesLeft, and at zero the answer is No. After Answer(1) the first
        // question gets Yes and the second No. The question is logged either way.
        session.Dialogs.Question = [this](const std::string& t) {
            log.push_back("spørgsmål: " + t);
            if (yesLeft > 0) {
                --yesLeft;
                return true;
            }
            return false;
        };
        norms = std::make_unique<TEvNormModules>(dm->dbEvNormer, session);
        grund = std::make_unique<TdmGrundoplysninger>(*dm, session);
        host.NormDb = dm->NormDbName;
        host.WorkPropertyDb = dm->WorkPropertyDbName;
        // Neither drive folder is created here. The drive test relies on this, since its first
        // case needs drive B to be absent.
        host.DriveA = base / "drevA";
        host.DriveB = base / "drevB";
        // The stubs really close and open the databases as well as logging it, so the archives are
        // made from closed files and a test can query the data afterwards.
        host.CloseDatabases = [this] {
            log.push_back("luk");
            dm->dbEvNormer.Close();
            dm->dbEvEjendom.Close();
        };
        host.OpenDatabases = [this] {
            log.push_back("åbn");
            dm->dbEvNormer.Open();
            dm->dbEvEjendom.Open();
        };
        // The stub keeps the folder it was offered apart from the one it returns, so a test can
        // check the offer without accepting it.
        host.ChooseFolder = [this](const fs::path& folder) -> std::optional<fs::path> {
            offered = folder;
            log.push_back("vælg mappe");
            return chosen;
        };
        // Restart only leaves a log line. The test process goes on, with the databases in whatever
        // state the import left them.
        host.Restart = [this] { log.push_back("genstart"); };
        host.SetRegistrationEnabled = [this](bool on) {
            log.push_back(on ? "registrering til" : "registrering fra");
        };
        MakePage();
    }
    // The old page is destroyed before the new one is built, so two pages never share the host and
    // session. Both parents are null, which leaves the unique_ptr as the sole owner.
    void MakePage() {
        page.reset();
        page = std::make_unique<TfrmEjendom>(nullptr, nullptr, session, host, norms->dmNormerAndet, *grund);
        page->resize(560, 380);
    }
    // Teardown runs against the order of construction: the page uses grund and norms, and both of
    // those use dm. The hooks are reset last because the error hook captures this fixture, and
    // until then a late message can still be logged.
    void TearDown() override {
        page.reset();
        grund.reset();
        norms.reset();
        dm.reset();
        ResetMessageHooks();
    }
    // Answers the next n questions Yes, the rest No.
    void Answer(int n) { yesLeft = n; }
    // Index 1 is the member page, 2 the import page and 3 the export page. Events are processed in
    // several rounds before and after the selection, because handling one event can post another.
    void Show(int kvIndex) {
        page->show();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        page->nbEjendom->SelectByKvIndex(kvIndex);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // The whole line must match, prefix included, anywhere since the log was last cleared.
    bool Logged(const std::string& text) const {
        return std::find(log.begin(), log.end(), text) != log.end();
    }
    std::string Scalar(TDAODatabase& db, const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "<none>" : q.Fields(0).AsString();
    }

    // Declared first and therefore destroyed last, after the members that work on files inside it.
    kvtest::TempFolder base{"kv_ejendom_"};
    std::unique_ptr<TdmEvMain> dm;
    TEvSession session;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmGrundoplysninger> grund;
    TEjendomHost host;
    std::unique_ptr<TfrmEjendom> page;
    std::vector<std::string> log;
    int yesLeft = 0;
    // What the folder dialog stub returns; an empty value stands for a cancelled dialog.
    std::optional<fs::path> chosen;
    fs::path offered;
};

TEST_F(EjendomPagesTest, TheMemberChoosesAMunicipalityOfThePeriodAndRegistrationOpensAtOnce) {
    Show(1);
    TfrmEjendomMedlemsoplysninger* m = page->MemberPage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(page->hdrEjendom->LowerLeftText(), QStringLiteral("Medlemsoplysninger"));
    // Three municipalities are in the table, but the one that ended in 2003 must not be listed.
    ASSERT_EQ(m->cbxKommune->count(), 2);
    EXPECT_EQ(m->cbxKommune->itemText(0), QStringLiteral("Viborg"));
    EXPECT_EQ(m->cbxKommune->itemText(1), QStringLiteral("Århus"));
    // The member has no municipality yet, so nothing is selected.
    EXPECT_EQ(m->cbxKommune->ItemIndex(), -1);
    m->cbxKommune->SetItemIndex(1);
    m->cbxKommuneChange();
    EXPECT_TRUE(Logged("registrering til"));
    // The stored value is the municipality's id, not its place in the list: Århus is item 1 but
    // has id 3.
    EXPECT_EQ(Scalar(dm->dbEvEjendom, "SELECT f_med_kom_id FROM tbl_medlem"), "3");
    // Filling the list anew must find the selection again from the stored id.
    m->FormShow();
    EXPECT_EQ(m->cbxKommune->Id(), 3);
}

TEST_F(EjendomPagesTest, ExportIsOfferedOnlyWithSomethingToExportAndAPlaceToPutIt) {
    Show(3);
    TfrmEjendomUdlaes* u = page->ExportPage();
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->UdlaesEnabled());
    u->chkUdlaesTabeller->SetChecked(true);
    // The action is called after each change, so the result does not depend on whether setting a
    // control from code fires its OnChange.
    u->actEnableDisableUdlaesExecute();
    EXPECT_FALSE(u->UdlaesEnabled());
    // Item 3 is the free choice of folder. With a checked box it completes the condition, and
    // unchecking the box below breaks it again.
    u->cbxUdlaesDestination->SetItemIndex(3);
    u->actEnableDisableUdlaesExecute();
    EXPECT_TRUE(u->UdlaesEnabled());
    u->chkUdlaesTabeller->SetChecked(false);
    u->actEnableDisableUdlaesExecute();
    EXPECT_FALSE(u->UdlaesEnabled());
}

TEST_F(EjendomPagesTest, BothArchivesGoToTheChosenFolderAndTheDatabasesOpenAgain) {
    Show(3);
    TfrmEjendomUdlaes* u = page->ExportPage();
    chosen = base / "ud";
    fs::create_directories(*chosen);
    u->chkUdlaesTabeller->SetChecked(true);
    u->chkUdlaesEjendom->SetChecked(true);
    u->cbxUdlaesDestination->SetItemIndex(3);
    u->actUdlaesExecute();
    // One folder dialog serves both archives.
    EXPECT_EQ(std::count(log.begin(), log.end(), "vælg mappe"), 1);
    EXPECT_TRUE(fs::exists(*chosen / "Ev_NORM.zip"));
    EXPECT_TRUE(fs::exists(*chosen / "Ev_4711.zip"));
    // The closing message must be the last entry, after the databases have been opened again.
    EXPECT_EQ(log.back(), "info: Valgte data er udlæst");
    EXPECT_TRUE(dm->dbEvNormer.Connected());
    EXPECT_TRUE(dm->dbEvEjendom.Connected());

    // Cancelling the folder dialog exports nothing, and says so.
    log.clear();
    chosen.reset();
    u->actUdlaesExecute();
    // The log holds no "luk" or "åbn": a cancelled dialog ends the export before the databases are
    // touched.
    EXPECT_EQ(log,
              (std::vector<std::string>{"vælg mappe", std::string("info: ") + TfrmEjendomUdlaes::NothingExported}));
}

// There are no diskette drives: "Diskettedrev B" asks for a folder, offering the drive's folder of
// evledger.ini, else the first removable medium, else the home folder; nobody is asked to insert
// a diskette.
TEST_F(EjendomPagesTest, ADriveIsAFolderTheUserChoosesWithTheDriveOrARemovableMediumOffered) {
    Show(3);
    TfrmEjendomUdlaes* u = page->ExportPage();
    u->chkUdlaesEjendom->SetChecked(true);
    u->cbxUdlaesDestination->SetItemIndex(2);
    const fs::path stick = base / "media" / "STICK";
    fs::create_directories(stick);
    std::vector<fs::path> media;
    // The page refers to this host rather than to a copy, so a callback set after the page was
    // built still takes effect. The lambda reads media by reference, which lets a later case
    // change the list.
    host.RemovableMedia = [&media] { return media; };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        fs::path offered;
    };
    // The cases build on each other. The media from the second case are still there in the third,
    // which shows that an existing drive folder goes before a removable medium. Of two media, the
    // first is offered.
    const Case cases[] = {
        {"nothing there", [] {}, HomeFolder()},
        {"a removable medium", [&] { media = {stick, base / "media" / "OTHER"}; }, stick},
        {"the drive's folder", [&] { fs::create_directories(host.DriveB); }, host.DriveB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        log.clear();
        // The user picks the stick whatever was offered, so the archive must follow the choice and
        // not the offer.
        chosen = stick;
        u->actUdlaesExecute();
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(fs::exists(stick / "Ev_4711.zip"));
        // The archive is removed so that the next round cannot pass on the file of this one.
        fs::remove(stick / "Ev_4711.zip");
        // The exact log also shows that no question was put to the user during a successful
        // export.
        EXPECT_EQ(log, (std::vector<std::string>{"vælg mappe", "luk", "åbn", "info: Valgte data er udlæst"}));
    }

    // A medium the archive cannot be written on: the user gives up, and nothing is exported.
    chosen = base / "mangler" / "helt";
    log.clear();
    Answer(0);
    u->actUdlaesExecute();
    // The five entries are the folder choice, closing, one question, opening and the final
    // message. A single No ends the retries. The assertion stops the test here, because the lines
    // below index into the log.
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[2].rfind("spørgsmål: Der er ikke plads på disketten", 0), 0u) << log[2];
    EXPECT_EQ(log[4], std::string("info: ") + TfrmEjendomUdlaes::NothingExported);
}

TEST_F(EjendomPagesTest, AnImportReplacesTheDataAndRestartsOnlyWhenItRan) {
    const fs::path folder = base / "arkiv";
    fs::create_directories(folder);
    // The 9 serves as a marker. It goes into the archive and is then cleared in the live database,
    // so finding it later proves that the data came from the archive.
    dm->dbEvEjendom.Execute("UPDATE tbl_medlem SET f_med_nr = '4711', f_med_kom_id = 9");
    // One row at national level (1) and one at adviser level (2), so that an import of a single
    // level can be told from an import of both.
    dm->dbEvNormer.Execute(
        "INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_niv_id, f_enh_enhed) VALUES (1, 1, 'kg'),"
        " (1000001, 2, 'spand')");
    // The databases are closed while their files are archived, as the export page does it.
    dm->dbEvNormer.Close();
    dm->dbEvEjendom.Close();
    ExportDatabase(dm->WorkPropertyDbName, TArchiveKind::Property, "4711", folder);
    ExportDatabase(dm->NormDbName, TArchiveKind::Norm, {}, folder);
    dm->dbEvNormer.Open();
    dm->dbEvEjendom.Open();
    // The live data now differs from the archives in three ways: no municipality, no "kg" row, and
    // an adviser row with a changed name.
    dm->dbEvEjendom.Execute("UPDATE tbl_medlem SET f_med_kom_id = NULL");
    dm->dbEvNormer.Execute("DELETE FROM tbl_norm_enheder WHERE f_enh_id = 1;"
                           "UPDATE tbl_norm_enheder SET f_enh_enhed = 'egen spand' WHERE f_enh_id = 1000001");

    Show(2);
    TfrmEjendomIndlaes* in = page->ImportPage();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->chkBesaetning->Caption(), QStringLiteral("E&jendom: 4711"));
    chosen = folder;
    in->cbxIndlaesSource->SetItemIndex(3);

    // Both levels and the property: only the norms, and No leaves everything as it was.
    in->chkLandsniveau->SetChecked(true);
    in->chkVejlederniveau->SetChecked(true);
    in->chkBesaetning->SetChecked(true);
    in->actEnableDisableIndlaesExecute();
    ASSERT_TRUE(in->IndlaesEnabled());
    in->actIndlaesExecute();
    EXPECT_FALSE(Logged("genstart"));
    // Only the adviser row is left, so "kg" has not come back: the refused import changed nothing.
    EXPECT_EQ(Scalar(dm->dbEvNormer, "SELECT count(*) FROM tbl_norm_enheder"), "1");

    // The national level alone: the adviser row of this database stays.
    in->chkVejlederniveau->SetChecked(false);
    Answer(1);
    in->actIndlaesExecute();
    EXPECT_TRUE(Logged("genstart"));
    EXPECT_TRUE(Logged("info: Der er indlæst nye data. Evledger vil nu genstarte."));
    // The stubbed restart opens nothing, so the test opens the database itself before reading it.
    dm->dbEvNormer.Open();
    // The inner query sorts by id to give the joined text a fixed order. "kg" has returned from
    // the archive, while "egen spand" shows that the archive's "spand" did not overwrite the
    // adviser row.
    EXPECT_EQ(Scalar(dm->dbEvNormer,
                     "SELECT group_concat(f_enh_enhed) FROM (SELECT * FROM tbl_norm_enheder ORDER BY "
                     "f_enh_id)"),
              "kg,egen spand");

    // The property data whole.
    log.clear();
    in->chkLandsniveau->SetChecked(false);
    in->actIndlaesExecute();
    EXPECT_TRUE(Logged("genstart"));
    dm->dbEvEjendom.Open();
    EXPECT_EQ(Scalar(dm->dbEvEjendom, "SELECT f_med_kom_id FROM tbl_medlem"), "9");
}

TEST_F(EjendomPagesTest, AnotherMembersPropertyIsAskedAboutAndARefusalNeitherRestartsNorClaimsNewData) {
    const fs::path folder = base / "arkiv";
    fs::create_directories(folder);
    // The archive is made while the database belongs to member 2002 and is then renamed to the
    // file name of member 4711. The name fits but the content does not, so the owner has to be
    // read from the data.
    dm->dbEvEjendom.Execute("UPDATE tbl_medlem SET f_med_nr = '2002', f_med_kom_id = 9");
    dm->dbEvNormer.Close();
    dm->dbEvEjendom.Close();
    fs::rename(ExportDatabase(dm->WorkPropertyDbName, TArchiveKind::Property, "2002", folder),
               folder / "Ev_4711.zip");
    dm->dbEvNormer.Open();
    dm->dbEvEjendom.Open();
    // The live database goes back to member 4711 without a municipality, so both columns show
    // whether an import took place.
    dm->dbEvEjendom.Execute("UPDATE tbl_medlem SET f_med_nr = '4711', f_med_kom_id = NULL");

    Show(2);
    TfrmEjendomIndlaes* in = page->ImportPage();
    ASSERT_NE(in, nullptr);
    chosen = folder;
    in->cbxIndlaesSource->SetItemIndex(3);
    in->chkBesaetning->SetChecked(true);
    in->actEnableDisableIndlaesExecute();
    ASSERT_TRUE(in->IndlaesEnabled());
    Answer(0); // Nej
    in->actIndlaesExecute();
    EXPECT_TRUE(
        Logged("spørgsmål: Ejendomsdata det angivne sted tilhører medlem 2002, ikke medlem 4711.\r\n\r\n"
               "Ønsker du at indlæse dem alligevel?"));
    // Only the start of the message is compared, which leaves the rest of its wording free.
    const auto refusal = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("fejl: Ejendomsdata er ikke opdateret.", 0) == 0;
    });
    EXPECT_NE(refusal, log.end());
    EXPECT_FALSE(Logged("info: Der er indlæst nye data. Evledger vil nu genstarte."));
    EXPECT_FALSE(Logged("genstart"));
    EXPECT_TRUE(Logged("åbn")) << "the program goes on on its databases";
    // The query works without an Open in the test because the refused import has opened the
    // databases again.
    EXPECT_EQ(Scalar(dm->dbEvEjendom, "SELECT f_med_nr FROM tbl_medlem"), "4711");

    log.clear();
    // The same import with a Yes must go through, which the 9 from the archive confirms.
    Answer(1); // Ja
    in->actIndlaesExecute();
    EXPECT_TRUE(Logged("genstart"));
    dm->dbEvEjendom.Open();
    EXPECT_EQ(Scalar(dm->dbEvEjendom, "SELECT f_med_kom_id FROM tbl_medlem"), "9");
}

TEST_F(EjendomPagesTest, ThePageAsAUserSeesIt) {
    ASSERT_TRUE(fontDpiPinned);
    kvtest::AtEachScale([&](int percent) {
        // Each scale gets a newly built page, so no layout is carried over from the scale before.
        MakePage();
        Show(3);
        EXPECT_EQ(page->hdrEjendom->LowerLeftText(), QStringLiteral("Udlæs data"));
        kvtest::SaveCheckedPicture(page.get(), KV_EV_RENDER_DIR, kvtest::PictureAtScale("evledger_ejendom.png", percent),
                                   {}, 4);
    });
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST(EjendomHostTest, TheDiskDrivesComeFromEvledgerIni) {
    kvtest::TempFolder dir{"kv_drives_"};
    fs::create_directories(dir / "a");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read. Only drevA is set, and drive B must therefore come out empty.
    std::ofstream(dir / "evledger.ini") << "[Udlaes]\r\ndrevA=" << (dir / "a").string() << "\r\n";
    TEjendomHost host;
    ReadDiskDrives(host, dir / "evledger.ini");
    EXPECT_EQ(host.DriveA, dir / "a");
    EXPECT_TRUE(host.DriveB.empty());
    // Reading a missing file clears the drive set earlier instead of keeping it.
    ReadDiskDrives(host, dir / "mangler.ini");
    EXPECT_TRUE(host.DriveA.empty());
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST(EjendomUdlaesDestTest, TheDialogGivesTheChosenFolder) {
    kvtest::TempFolder dir{"kv_dest_"};
    // The folder must exist on disk, or the file system model has no entry to select.
    fs::create_directories(dir / "ud");
    TfrmEjendomUdlaesDest dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vælg placering"));
    dialog.SetFolder(dir / "ud");
    // The selection can be read before the dialog is shown, since it does not depend on the
    // layout.
    EXPECT_EQ(dialog.Folder(), dir / "ud");
    // Shown, the list has the folder in view, the folders above it open.
    dialog.show();
    QCoreApplication::processEvents();
    QTreeView& list = *dialog.RzDirectoryListBox1;
    const QModelIndex chosen = list.currentIndex();
    // The checks below need a valid index: an invalid one has no parent and no rectangle in the
    // view.
    ASSERT_TRUE(chosen.isValid());
    EXPECT_TRUE(list.isExpanded(chosen.parent()));
    // It is enough that part of the row lies in the visible area. On failure its vertical position
    // is printed.
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualRect(chosen))) << list.visualRect(chosen).y();
}

} // namespace
} // namespace kv
