// The program's parts on its main form: the norm modules in their slots, and the three banner
// pages made inside it when they are first shown.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/import/pages/frm_ejendom.h"
#include "evledger/import/pages/frm_ejendom_medlemsoplysninger.h"
#include "evledger/main/evledger_parts.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/norms/pages/frm_normer.h"
#include "evledger/norms/pages/frm_oversaet_tabel.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/pending_exit_reset.h"

namespace kv {
namespace {

// The pictures are drawn at 96 dpi whatever the machine's screen.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

class EvLedgerPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        kvtest::EvBaseFolder::Exec(base.NormDb(),
                                   "INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, "
                                   "f_kom_niv_id, f_kom_kommune) VALUES (7, '2000-01-01 00:00:00', 1, "
                                   "'Viborg')");
        // The user's scaling comes with the start file, as the menu hands it over.
        base.WriteStartFile(menu.Id(), {{"START", "menuvalg", "evledger1"},
                                        {"BRUGER", "skalering", std::to_string(UserScaling())}});
        InitProgramSwitches({"/menu", "-C", "evledger"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"/menu", "-C", "evledger"}, false, std::string("tester")});
        app = std::make_unique<TEvApplication>();
        RegisterEvLedgerParts(registries, *app);
        form = &kvtest::AdoptLoggedMainForm(*app, registries, log, false);
        ASSERT_TRUE(form->Start());
        form->show();
        QElapsedTimer t;
        t.start();
        while (!form->StartWorkDone() && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    void TearDown() override {
        app.reset();
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
        SetScalePercent(scalingFound);
    }
    virtual int UserScaling() const { return 100; }
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // The whole main form as the user sees it, written to the render folder and checked.
    void Picture(const std::string& name) {
        Settle();
        kvtest::SaveCheckedPicture(form, KV_EV_RENDER_DIR, name, {}, 4);
    }
    // The titles of the main menu bar as the user sees them.
    std::vector<std::string> ShownMenus() const {
        std::vector<std::string> shown;
        for (QAction* a : form->MainMenu()->actions()) {
            if (a->isVisible()) {
                shown.push_back(a->text().remove('&').toStdString());
            }
        }
        return shown;
    }
    void ChooseMunicipality() {
        auto* ejendom = qobject_cast<TfrmEjendom*>(form->PageForm(2));
        ASSERT_NE(ejendom, nullptr);
        TfrmEjendomMedlemsoplysninger* member = ejendom->MemberPage();
        ASSERT_NE(member, nullptr);
        ASSERT_EQ(member->cbxKommune->count(), 1);
        member->cbxKommune->SetItemIndex(0);
        member->cbxKommuneChange();
    }

    kvtest::EvBaseFolder base;
    kvtest::TestMenu menu{kvtest::TestMenu::Options{}, "Korvane - MENU", ipc::WindowId(::getpid()) + 1000000};
    TEvRegistries registries;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* form = nullptr;
    std::vector<std::string> log;
    int scalingFound = ScalePercent();

    // Every page in the program's own main form, at the size an adviser's laptop gives it (1024 x
    // 768 at 100 %): the property page, each tables page and every area of the registration tree.
    void PictureEveryPage(int percent) {
        ASSERT_TRUE(fontDpiPinned);
        ASSERT_EQ(ScalePercent(), percent);
        const auto name = [percent](const std::string& picture) { return kvtest::PictureAtScale(picture, percent); };
        // A screen that wants 125 % has the pixels for it: the window grows with the scaling.
        form->showNormal();
        form->resize(ScaleSize(1024), ScaleSize(768));
        ASSERT_EQ(form->BannerPages()->currentIndex(), 2);
        Picture(name("evledger_main_ejendom.png"));
        ASSERT_NO_FATAL_FAILURE(ChooseMunicipality());

        form->BannerPages()->setCurrentIndex(1);
        Settle();
        auto* normer = qobject_cast<TfrmNormer*>(form->PageForm(1));
        ASSERT_NE(normer, nullptr);
        for (int page = 0; page < 4; ++page) {
            normer->nbNormer->SelectByKvIndex(page);
            Picture(name("evledger_main_tabeller_" + std::to_string(page) + ".png"));
        }

        form->BannerPages()->setCurrentIndex(0);
        Settle();
        auto* registrering = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
        ASSERT_NE(registrering, nullptr);
        ASSERT_NE(registrering->DataPage(), nullptr);
        for (int node = 0; node < AreaNodeCount; ++node) {
            if (AreaNodes()[std::size_t(node)].PageKind < 0 && node != 0) {
                continue;
            }
            SCOPED_TRACE(AreaNodes()[std::size_t(node)].Text);
            registrering->DataPage()->SelectNode(node);
            Picture(name("evledger_main_registrering_" + std::string(node < 10 ? "0" : "") + std::to_string(node) +
                         ".png"));
        }
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("fejl", 0) == 0; }),
            0)
            << (log.empty() ? "" : log.back());
    }
};

// The program of a user who set the scaling to 125 %.
class EvLedgerPartsAt125Test : public EvLedgerPartsTest {
protected:
    int UserScaling() const override { return 125; }
};

TEST_F(EvLedgerPartsTest, TheMemberChoosesAMunicipalityAndTheOtherPagesOpen) {
    ASSERT_NO_THROW(NormModulesOf(*app));
    // The balances are made with the program and read its databases.
    auto* balances = app->As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
    ASSERT_NE(balances, nullptr);
    ASSERT_NO_THROW(balances->OpenDataSets());
    EXPECT_EQ(balances->PeriodeId(1), form->Session.CurrentPeriodId);
    balances->CloseDataSets();
    auto* udskrifter = app->As<TdmUdskrifter>(EvSlot::dmUdskrifter);
    ASSERT_NE(udskrifter, nullptr);
    ASSERT_NO_THROW(udskrifter->cdsNSBedriftUdskrift.Open());
    udskrifter->cdsNSBedriftUdskrift.Close();
    // Without a municipality the program opens on the property page.
    ASSERT_EQ(form->BannerPages()->currentIndex(), 2);
    Settle();
    ASSERT_NO_FATAL_FAILURE(ChooseMunicipality());
    EXPECT_TRUE(form->dmGrundoplysninger()->MemberHasMunicipality());

    form->BannerPages()->setCurrentIndex(1);
    Settle();
    auto* normer = qobject_cast<TfrmNormer*>(form->PageForm(1));
    ASSERT_NE(normer, nullptr);
    EXPECT_TRUE(form->Session.TablesPageShown);
    EXPECT_FALSE(form->PeriodBox()->isEnabled());

    form->BannerPages()->setCurrentIndex(0);
    Settle();
    EXPECT_EQ(form->BannerPages()->currentIndex(), 0);
    auto* registrering = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
    ASSERT_NE(registrering, nullptr);
    EXPECT_FALSE(form->Session.TablesPageShown);
    EXPECT_TRUE(form->PeriodBox()->isEnabled());
    ASSERT_NE(registrering->DataPage(), nullptr);
    EXPECT_TRUE(registrering->DataPage()->SelectNode(34));
    // The data page's menu is merged between the main menu's own.
    const std::vector<std::string> shown = ShownMenus();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Rediger"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Funktioner"), shown.end());
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("fejl", 0) == 0; }),
        0)
        << (log.empty() ? "" : log.back());
}

// The program ends on an area of the registration page: -1 the area it opens on.
class EvLedgerPartsEndTest : public EvLedgerPartsTest, public ::testing::WithParamInterface<int> {};

// Only the page in view has its menus merged, and the end of the program takes every merge back in
// the reverse order: no internal box, whichever area the user ended on.
TEST_P(EvLedgerPartsEndTest, ThePageInViewHoldsTheMergedMenusAndTheEndTakesThemBackInOrder) {
    const kvtest::PendingExitReset pendingExit; // the program's end outside its own loop
    std::vector<std::string> shown;
    const auto kept = FrameworkHooks().applicationException;
    FrameworkHooks().applicationException = [&shown](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            shown.push_back(e.what());
        }
    };
    Settle();
    ASSERT_NO_FATAL_FAILURE(ChooseMunicipality());
    const std::vector<std::string> onEjendom = ShownMenus();
    form->BannerPages()->setCurrentIndex(0);
    Settle();
    auto* registrering = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
    ASSERT_NE(registrering, nullptr);
    if (GetParam() >= 0) {
        ASSERT_TRUE(registrering->DataPage()->SelectNode(GetParam()));
        Settle();
    }
    const std::vector<std::string> onRegistrering = ShownMenus();
    EXPECT_NE(onRegistrering, onEjendom);
    form->BannerPages()->setCurrentIndex(2);
    Settle();
    EXPECT_EQ(ShownMenus(), onEjendom) << "the property page shows its own menus only";
    form->BannerPages()->setCurrentIndex(0);
    Settle();
    EXPECT_EQ(ShownMenus(), onRegistrering) << "the registration page merges its menus again";

    form->TerminateModule();
    Settle();
    EXPECT_EQ(form->MergedMenuCount(), 0);
    app.reset();
    EXPECT_EQ(shown, std::vector<std::string>{});
    FrameworkHooks().applicationException = kept;
}

// The area the page opens on, "Foder opfodret" and "Udbragt husdyrgødning".
INSTANTIATE_TEST_SUITE_P(Areas, EvLedgerPartsEndTest, ::testing::Values(-1, 26, 29));

TEST_F(EvLedgerPartsTest, AnUnchangedNormCopyOnTheGridIsDroppedWhenTheUserSaysNo) {
    kvtest::EvBaseFolder::Exec(base.NormDb(),
                               "INSERT INTO tbl_norm_husdyr (f_hsd_id, f_hsd_startdato, f_hsd_niv_id, "
                               "f_hsd_husdyr) VALUES (1, '2000-01-01 00:00:00', 1, 'Kalve')");
    form->BannerPages()->setCurrentIndex(1);
    Settle();
    auto* normer = qobject_cast<TfrmNormer*>(form->PageForm(1));
    ASSERT_NE(normer, nullptr);
    normer->nbNormer->SelectByKvIndex(2);
    Settle();
    TfrmNormerSide* livestock = normer->LivestockPage();
    ASSERT_NE(livestock, nullptr);
    livestock->cbxNormer->SetItemIndex(2);
    livestock->ChooserChanged();
    auto* grid = qobject_cast<TKvChildDetailForm*>(livestock->Grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(livestock->Page().Shown()->cds.Name, "cdsNormHusdyr") << (log.empty() ? "" : log.back());
    grid->DetailCDS()->First();
    grid->NewNormFromCurrentRow();
    ASSERT_EQ(grid->DetailCDS()->State(), TDataSetState::dsInsert);
    bool accept = true;
    grid->grdChildDetailEntityValue(grid->RowRecordCount(), accept);
    EXPECT_EQ(log.back(), "spørgsmål: Der er ikke ændret i kopien af landsnormen, ønsker du at gemme den");
    EXPECT_EQ(grid->DetailCDS()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(kvtest::EvBaseFolder::Scalar(base.NormDb(), "SELECT count(*) FROM tbl_norm_husdyr"), "1");
}

TEST_F(EvLedgerPartsTest, TheNormAdministratorsFourthTablesPageIsTheTranslationPage) {
    form->Session.NormAdministrator = true;
    form->BannerPages()->setCurrentIndex(1);
    Settle();
    auto* normer = qobject_cast<TfrmNormer*>(form->PageForm(1));
    ASSERT_NE(normer, nullptr);
    normer->nbNormer->SelectByKvIndex(4);
    Settle();
    auto* translation = normer->findChild<TfrmOversaetTabel*>();
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation->cbxOversaettelsestabel->itemText(0), QStringLiteral("Enheder"));
    // This workstation holds no translation right: the field program's norms stay closed.
    EXPECT_FALSE(translation->FieldNormsOpen());
    EXPECT_FALSE(form->dmEvMain()->dbMarkLNormer.Connected());
}

TEST_F(EvLedgerPartsTest, EveryPageAsTheUserSeesItInsideTheMainForm) {
    PictureEveryPage(100);
}

TEST_F(EvLedgerPartsAt125Test, EveryPageAsTheUserSeesItInsideTheMainForm) {
    PictureEveryPage(125);
}

} // namespace
} // namespace kv
