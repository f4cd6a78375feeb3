// Every window and dialog Evledger shows, opened as its user opens them in the program on the demo
// base folder's property, pictured at its own size and layout-checked: the main form with its
// banner pages and their sub-pages, the period and ordering dialogs, the preview, the setups, the
// help, the about box and the boxes. The registration tree's pages are checked node by
// node inside the main form by the typed-through test.
#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "evledger/import/pages/frm_ejendom.h"
#include "evledger/import/pages/frm_ejendom_indlaes.h"
#include "evledger/import/pages/frm_ejendom_medlemsoplysninger.h"
#include "evledger/import/pages/frm_ejendom_udlaes.h"
#include "evledger/norms/pages/frm_normer.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/reports/dialog/choice_images.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/dialog/frm_udskrift_status.h"
#include "evledger/reports/main_road/evledger_program_test_support.h"
#include "evledger/shell/forms/frm_konverterings_status.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/core/suite_config.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/show_active.h"
#include "framework/testing/window_cases.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// "Køb af dyr", a Detail/Sum area, and "Natur- og kulturværdier", an area not in this version.
constexpr int AnimalsNode = 8;
constexpr int NatureNode = 41;

class EvledgerWindows : public EvledgerProgramTest {
public:
    void SetUp() override {
        ASSERT_TRUE(fontDpiPinned);
        EvledgerProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        const fs::path help = GetModuleDir("evledger") + "HELP/EVLEDGER";
        fs::create_directories(help);
        std::ofstream(help / "index.html")
            << "<html><head><title>Indhold</title></head><body>Evledger</body></html>";
        std::ofstream(help / "100.html")
            << "<html><head><title>Registrering</title></head><body>Registrering af data</body></html>";
        // A screen of 1024 by 768, the window taking all of it.
        form->setWindowState(Qt::WindowNoState);
        form->resize(1024, 768);
        kvtest::ShowAndWaitActive(form);
        kvtest::GridUser::Settle();
    }

    void Trigger(const char* action) {
        TKvMenuItem* item = form->Action(action);
        ASSERT_NE(item, nullptr) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    }

    // The banner page shown; answers its form.
    QWidget* Banner(int index) {
        form->BannerPages()->setCurrentIndex(index);
        kvtest::GridUser::Settle();
        return form->PageForm(index);
    }

    TfrmNormerSide* NormPage(int kvIndex) {
        auto* tables = qobject_cast<TfrmNormer*>(Banner(1));
        if (tables == nullptr)
            return nullptr;
        tables->nbNormer->SelectByKvIndex(kvIndex);
        kvtest::GridUser::Settle();
        TfrmNormerSide* pages[] = {tables->CropPage(), tables->LivestockPage(), tables->OtherPage()};
        return pages[kvIndex - 1];
    }

    TfrmEjendom* Ejendom(int kvIndex) {
        auto* ejendom = qobject_cast<TfrmEjendom*>(Banner(2));
        if (ejendom != nullptr) {
            ejendom->nbEjendom->SelectByKvIndex(kvIndex);
            kvtest::GridUser::Settle();
        }
        return ejendom;
    }

    // The registration page's data sub-page, or its text sub-page (2).
    TfrmRegistrering* Registration(int kvIndex = 1) {
        auto* registration = qobject_cast<TfrmRegistrering*>(Banner(0));
        if (registration != nullptr) {
            registration->nbRegistrering->SelectByKvIndex(kvIndex);
            kvtest::GridUser::Settle();
        }
        return registration;
    }

    // The text sub-page with the topic clicked in its tree.
    QWidget* TextTopic(const QString& topic) {
        TfrmRegistreringTekst* page = Registration(2)->TextPage();
        const QList<QTreeWidgetItem*> found = page->trvTekstredigering->findItems(topic, Qt::MatchExactly);
        if (found.isEmpty())
            return nullptr;
        QTest::mouseClick(page->trvTekstredigering->viewport(), Qt::LeftButton, {},
                          page->trvTekstredigering->visualItemRect(found.front()).center());
        kvtest::GridUser::Settle();
        return page;
    }

    // The node's item of the registration tree clicked as the user does; the page it shows.
    QWidget* Node(int node) {
        TfrmRegistrering* registration = Registration();
        if (registration == nullptr)
            return nullptr;
        QTreeWidget& tree = *registration->DataPage()->trvData;
        QTreeWidgetItem* item = NodeItem(tree, node);
        for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent())
            p->setExpanded(true);
        tree.scrollToItem(item);
        kvtest::GridUser::Settle();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
        kvtest::GridUser::Settle();
        return registration->DataPage()->CurrentAreaIndex() == node ? registration->DataPage()->Page().Form
                                                                    : nullptr;
    }

    // A node's Detail/Sum page with its sub-page (0 the details, 1 the sums) shown.
    QWidget* DetailSum(int node, int subPage) {
        auto* container = qobject_cast<TfrmRegistreringDetailSum*>(Node(node));
        if (container == nullptr)
            return nullptr;
        container->nbpDetailSum->SelectByKvIndex(subPage);
        kvtest::GridUser::Settle();
        return subPage == 1 ? static_cast<QWidget*>(container->SumPage()) : container->DetailPage();
    }

    // The first area of the registration tree whose grid keeps setups.
    QWidget* PageWithSetups() {
        for (int node = 0; node < AreaNodeCount; ++node) {
            if (AreaNodes()[std::size_t(node)].PageKind >= 0 && Node(node) != nullptr &&
                form->Action("actMainOpsGemSom")->isEnabled())
                return Registration()->DataPage()->Page().Form;
        }
        return nullptr;
    }
};

TEST_F(EvledgerWindows, EveryWindowShownWithTheDemoPropertyPassesTheLayoutCheck) {
    const auto modal = kvtest::ModalWindow;
    const auto item = [&](const char* className, const char* picture, const char* action) {
        return modal(className, picture, [this, action] { Trigger(action); });
    };
    // A page inside the main form: pictured as the form shows it, and left there.
    const auto hosted = [](const char* className, const char* picture, std::function<QWidget*()> open) {
        return kvtest::ModelessWindow(className, picture, std::move(open), kvtest::TAfterPicture::KeepOpen);
    };
    kvtest::CheckEachWindow(
        {
            hosted("TfrmEvMain", "evwindows_main.png", [this] { return static_cast<QWidget*>(form); }),
            hosted("TfrmRegistrering", "evwindows_registrering.png", [this] { return Banner(0); }),
            hosted("TfrmRegistreringData", "evwindows_registrering_data.png",
                   [this]() -> QWidget* { return Registration(1)->DataPage(); }),
            hosted("TfrmRegistreringTekst", "evwindows_registrering_tekst.png",
                   [this]() -> QWidget* { return TextTopic("Ekstern erklæring"); }),
            // An area not in this version; the tree's other areas are pictured by the typed-through test.
            hosted("TfrmRegistreringTom", "evwindows_registrering_tom.png",
                   [this] { return Node(NatureNode); }),
            hosted("TfrmDetailKons", "evwindows_koeb_af_dyr_detail.png",
                   [this] { return DetailSum(AnimalsNode, 0); }),
            hosted("TfrmSumKons", "evwindows_koeb_af_dyr_sum.png",
                   [this] { return DetailSum(AnimalsNode, 1); }),
            hosted("TfrmNormer", "evwindows_normer.png", [this] { return Banner(1); }),
            hosted("TfrmNormerSide", "evwindows_normer_afgroeder.png", [this] { return NormPage(1); }),
            hosted("TfrmNormerSide", "evwindows_normer_husdyr.png", [this] { return NormPage(2); }),
            hosted("TfrmNormerSide", "evwindows_normer_andet.png", [this] { return NormPage(3); }),
            hosted("TfrmEjendomMedlemsoplysninger", "evwindows_ejendom_medlem.png",
                   [this]() -> QWidget* { return Ejendom(1)->MemberPage(); }),
            hosted("TfrmEjendomIndlaes", "evwindows_ejendom_indlaes.png",
                   [this]() -> QWidget* { return Ejendom(2)->ImportPage(); }),
            hosted("TfrmEjendomUdlaes", "evwindows_ejendom_udlaes.png",
                   [this]() -> QWidget* { return Ejendom(3)->ExportPage(); }),
            hosted("TfrmEjendom", "evwindows_ejendom.png", [this]() -> QWidget* { return Ejendom(1); }),
            item("TfrmPeriodeBasis", "evwindows_periode.png", "actMainRedVaelgPeriode"),
            item("TfrmUdskriftBestilBasis", "evwindows_bestil_udskrift.png", "actMainHovedmenuUdskriv"),
            modal("TfrmEvAboutbox", "evwindows_om.png",
                  [this] { form->findChild<TKvMenuItem*>("mnuMainHjaelpOm")->trigger(); }),
            kvtest::ModelessWindow("THelpWindow", "evwindows_hjaelp.png",
                                   [this]() -> QWidget* {
                                       Trigger("actMainHjaelpSoeg");
                                       return HelpWindow();
                                   }),
            modal("TSetupDialog", "evwindows_gem_opsaetning.png",
                  [this] {
                      ASSERT_NE(PageWithSetups(), nullptr);
                      Trigger("actMainOpsGemSom");
                  }),
            item("TKvWorkBlockSetup", "evwindows_arbejdsblok.png", "actMainOpsRediger"),
            kvtest::ModalDialog("TQRKvPreview", "evwindows_vis_udskrift.png",
                                [this] {
                                    kvtest::Inside("TfrmUdskriftBestilBasis", [](QWidget* window) {
                                        auto& dialog = *static_cast<TfrmUdskriftBestilBasis*>(window);
                                        // The front page alone, ticked as the user clicks it.
                                        if (dialog.Tree()[0].Image != imgChosen)
                                            dialog.ToggleNode(0);
                                        dialog.btnVis->Click();
                                    });
                                    Trigger("actMainHovedmenuUdskriv");
                                }),
            modal("TfrmEjendomUdlaesDest", "evwindows_udlaes_placering.png",
                  [this] {
                      TfrmEjendomUdlaes& page = *Ejendom(3)->ExportPage();
                      page.chkUdlaesEjendom->Click();
                      page.cbxUdlaesDestination->SetItemIndex(3);
                      page.cbxUdlaesDestination->Change();
                      ASSERT_TRUE(page.btnUdfoer->isEnabled());
                      page.btnUdfoer->click();
                  }),
            // Shown while the structure upgrade runs and while a job prints.
            kvtest::ModelessWindow("TfrmKonverteringsStatus", "evwindows_konvertering.png",
                                   [] {
                                       return kvtest::ShowMade(
                                           new TfrmKonverteringsStatus("Konvertering af ejendomsdatabasen"));
                                   }),
            kvtest::ModelessWindow("TfrmUdskriftStatus", "evwindows_udskrift_status.png",
                                   [] { return kvtest::ShowMade(new TfrmUdskriftStatus(nullptr)); }),
            // The program's boxes go to the log in this process; one as the user sees it.
            kvtest::ModelessWindow("TKvMessageBox", "evwindows_spoergsmaal.png",
                                   [] {
                                       return kvtest::ShowMade(new TKvMessageBox(
                                           "Evledger", kbQuestion,
                                           "Der er ændringer i perioden 2004, som ikke er gemt. Vil du gemme "
                                           "dem, før du skifter periode?"));
                                   }),
        },
        KV_EV_REPORTS_RENDER);
}

} // namespace
} // namespace kv
