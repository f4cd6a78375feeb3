// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/main/evledger_parts.h"

#include <QMenu>

#include <memory>
#include <vector>

#include "evledger/balances/balance_factories.h"
#include "evledger/import/pages/frm_ejendom.h"
#include "evledger/import/pages/frm_ejendom_udlaes_dest.h"
#include "evledger/import/xferev_library.h"
#include "evledger/import/xferev_raadata.h"
#include "evledger/import/xferev_transfer.h"
#include "evledger/norms/dm_oversaettelse.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/norms/pages/frm_normer.h"
#include "evledger/norms/pages/frm_oversaet_tabel.h"
#include "evledger/norms/pages/norm_grid_page.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/area_totals.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/registration/pages/area_page_registry.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"
#include "evledger/shell/forms/frm_konverterings_status.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_page_book.h"
#include "framework/core/suite_config.h"
#include "framework/forms/kv_child_form.h"
#include "platform/platform_errors.h"
#include "platform/removable_media.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// An empty slot is an error here, not a null result, so callers can use the reference at once. It
// follows that nothing may call this before main has adopted the form into its slot.
TfrmEvMain& MainOf(TEvApplication& app) {
    auto* main = app.As<TfrmEvMain>(EvSlot::frmEvMain);
    if (!main) {
        throw Exception("frmEvMain mangler");
    }
    return *main;
}

// The same contract as MainOf, for the module that holds both databases.
TdmEvMain& EvMainOf(TEvApplication& app) {
    auto* dm = app.As<TdmEvMain>(EvSlot::dmEvMain);
    if (!dm) {
        throw Exception("dmEvMain mangler");
    }
    return *dm;
}

// What the area, norm, balance and feed factories are handed: the databases of dmEvMain and
// the main form's session.
TDAODatabase& PropertyDatabaseOf(TEvApplication& app) {
    return EvMainOf(app).dbEvEjendom;
}

// This and its two neighbours are passed on as functions, not called at registration. Each call
// looks the module up again, so no reference is kept from before the databases existed.
TDAODatabase& NormDatabaseOf(TEvApplication& app) {
    return EvMainOf(app).dbEvNormer;
}

TEvSession& SessionOf(TEvApplication& app) {
    return MainOf(app).Session;
}

// A name the main form does not know is passed over silently, so a misspelt action shows up only
// as an item that does not change state.
void Enable(TfrmEvMain& m, const char* action, bool on) {
    if (TKvMenuItem* item = m.Action(action)) {
        item->setEnabled(on);
    }
}

// Switches the setup chooser together with the period controls. The norm page needs the two apart
// and therefore has its own pair of functions in TBannerHosts::Wire.
void SetPeriodControls(TfrmEvMain& m, bool on) {
    Enable(m, "actMainRedVaelgForrigePeriode", on);
    Enable(m, "actMainRedVaelgNaestePeriode", on);
    m.PeriodBox()->setEnabled(on);
    m.SetupBox()->setEnabled(on);
}

void SetLayoutActions(TfrmEvMain& m, bool on) {
    for (const char* a :
         {"actMainOpsVaelg", "actMainOpsRediger", "actMainOpsGem", "actMainOpsGemSom", "actMainOpsSlet"}) {
        Enable(m, a, on);
    }
}

// A page's menu of the main form's actions: its top items with their group index, each with
// its entries ("-" a separator, ">Caption" a submenu of the entries up to "<"). An action the
// main form does not have is left out.
struct TMenuTop {
    // UTF-8 text that is not copied, like the entries below; the lists in this file point to
    // string literals, which last for the whole run.
    const char* Caption;
    int Group;
    std::vector<const char*> Entries;
};

// The position i is shared with the nested calls. For ">&Vælg", three actions and "<", the outer
// call opens the submenu at 0 and the inner one starts at 1 and returns with i at 4, on the "<";
// the outer loop's ++i then steps past it. A submenu without its "<" would swallow the rest of the
// list, and a "<" outside a submenu ends the menu there.
void FillMenu(TfrmEvMain& m, QMenu* menu, const std::vector<const char*>& entries, std::size_t& i) {
    for (; i < entries.size(); ++i) {
        // Made a std::string so that the comparisons below compare text and not pointers.
        const std::string e = entries[i];
        if (e == "<") {
            return;
        }
        if (e == "-") {
            menu->addSeparator();
        } else if (e[0] == '>') {
            QMenu* sub = menu->addMenu(QString::fromUtf8(e.c_str() + 1));
            ++i;
            FillMenu(m, sub, entries, i);
        } else if (TKvMenuItem* action = m.Action(e)) {
            // The main form's own action is added, not a copy, so switching it through Enable
            // shows in the page menus at once.
            menu->addAction(action);
        }
    }
}

// The submenus are children of the new menu and go when it goes.
TKvMainMenu* PageMenu(TfrmEvMain& m, QWidget* owner, const std::vector<TMenuTop>& tops) {
    auto* menu = new TKvMainMenu(owner);
    for (const TMenuTop& top : tops) {
        auto* item = new TKvMenuItem(QString::fromUtf8(top.Caption), menu);
        item->SetGroupIndex(top.Group);
        auto* sub = new QMenu(menu);
        // Each top item has a list of its own, so the position starts again at 0.
        std::size_t i = 0;
        FillMenu(m, sub, top.Entries, i);
        item->setMenu(sub);
        menu->addAction(item);
    }
    return menu;
}

// Opens and closes its own submenu, so it can be joined in anywhere between complete entries.
const std::vector<const char*> kPeriodChoice = {
    ">&Vælg", "actMainRedVaelgPeriode", "actMainRedVaelgForrigePeriode", "actMainRedVaelgNaestePeriode", "<"};
const std::vector<const char*> kFieldClipboard = {"actMainRedKlipFelt", "actMainRedKopierFelt",
                                                  "actMainRedIndsaetFelt"};

// Lets the menus share fragments. The order of the parts is the order in the menu, and a submenu
// may begin in one part and end in another, as the markers are read only after joining.
std::vector<const char*> Join(std::initializer_list<std::vector<const char*>> parts) {
    std::vector<const char*> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The menus of the banner pages' forms.
void BuildPageMenu(TfrmEvMain& m, TKvBasisForm& form, const std::string& name) {
    // The name given by the page chooses the menu; the entries are resolved to actions first in
    // PageMenu.
    std::vector<TMenuTop> tops;
    if (name == "mnuIndtastData") {
        // The copy submenu holds three actions and closes before actMainRedSletLinie. The field
        // clipboard and the period choice follow as shared fragments, each set off by a separator.
        tops = {{"&Rediger", 5,
                 Join({{"actMainRedFortrydLinie", "actMainRedBasisvaerdi", "-", ">K&opiér",
                        "actMainRedKopierTilAndenPeriode", "actMainRedKopierLinie", "-",
                        "actKopierFraForrigePeriode", "<", "actMainRedSletLinie", "-"},
                       kFieldClipboard,
                       {"-"},
                       kPeriodChoice})},
                {"&Vis",
                 10,
                 {"actMainVisVaerktoejslinie", "actMainVisRefSymb", "actMainVisEnheder", "-",
                  "actMainVisListerSortAlfa", "actMainVisListerSortNiv"}},
                {"&Funktioner",
                 15,
                 {"actMainFunkOverfFraMark", "actOvfFoderIndkTilOpfodret", "actOvfGrovfoderIndkTilOpfodret",
                  "-", "actMainFunkOpdaterBeholdninger"}}};
    } else if (name == "mnuIndtastTekst") {
        // The text page has no lines, so the line actions are left out and undo works on the text
        // instead.
        tops = {{"&Rediger", 5,
                 Join({{"actMainRedFortrydTekst", "-", ">K&opiér", "actMainRedKopierTilAndenPeriode", "-",
                        "actKopierFraForrigePeriode", "<", "-"},
                       kFieldClipboard,
                       {"-"},
                       kPeriodChoice})},
                {"&Vis", 10, {"actMainVisVaerktoejslinie"}}};
    } else if (name == "mnuTabeller") {
        // No period choice here, unlike the two registration menus.
        tops = {{"&Rediger", 5,
                 Join({{"actMainRedFortrydLinie", "-", "actMainRedNyNorm", "actMainRedSletLinie", "-"},
                       kFieldClipboard})},
                {"&Vis", 10, {"actMainVisVaerktoejslinie"}}};
    } else if (name == "mnuEjendom") {
        tops = {{"&Rediger", 5,
                 Join({{"actMainRedFortrydLinie", "actMainRedBasisvaerdi", "-", ">K&opiér",
                        "actMainRedKopierLinie", "<", "actMainRedSletLinie", "-"},
                       kFieldClipboard})},
                {"&Vis",
                 10,
                 {"actMainVisVaerktoejslinie", "-", "actMainVisListerSortAlfa", "actMainVisListerSortNiv"}}};
    } else {
        // An unknown name leaves the form with the menu it had.
        return;
    }
    TKvMainMenu* menu = PageMenu(m, &form, tops);
    menu->setObjectName(QString::fromStdString(name));
    form.SetMenu(menu);
}

// What the three banner pages ask of the main form; made with the first page and kept as long
// as the registries.
struct TBannerHosts {
    TRegistreringHost registrering;
    TNormerHost normer;
    TEjendomHost ejendom;
    // All three page factories call Wire, and the first one to run does the work for the others.
    bool wired = false;

    // The functions set here keep a pointer to the main form of the first call, so they may be
    // used only while that form lives. A later call with another form would change nothing.
    void Wire(TfrmEvMain& m) {
        if (wired) {
            return;
        }
        wired = true;
        TfrmEvMain* main = &m;
        registrering.SetPeriodControlsEnabled = [main](bool on) { SetPeriodControls(*main, on); };
        registrering.SetLayoutActionsEnabled = [main](bool on) { SetLayoutActions(*main, on); };
        registrering.SetCopyFromPreviousEnabled = [main](bool on) {
            Enable(*main, "actKopierFraForrigePeriode", on);
        };
        registrering.ClearActiveDetailForm = [main] { main->SetActiveDetailForm(nullptr); };
        // The areas with pages of their own.
        RegisterAreaPages(registrering, m);
        // Written out instead of using SetPeriodControls, because that would switch the setup
        // chooser as well, which the norm page controls separately in the next member.
        normer.SetPeriodControlsEnabled = [main](bool on) {
            Enable(*main, "actMainRedVaelgForrigePeriode", on);
            Enable(*main, "actMainRedVaelgNaestePeriode", on);
            main->PeriodBox()->setEnabled(on);
        };
        normer.SetSetupChooserEnabled = [main](bool on) { main->SetupBox()->setEnabled(on); };
        // The norm pages show their tables in the generic grid page.
        normer.GridPage = [main](TNormPage& page, QWidget* parent) -> QWidget* {
            return MakeNormGridPage(*main, page, parent);
        };
        // Without the translation module the page still gets a widget, an empty child form, so the
        // caller need not handle a null.
        normer.TranslationPage = [main](QWidget* owner, QWidget* parent) -> QWidget* {
            auto* translations = main->App().As<TdmOversaettelse>(EvSlot::dmOversaettelse);
            if (!translations) {
                return new TKvChildForm(owner, parent);
            }
            return new TfrmOversaetTabel(*main, *translations, owner, parent);
        };
        normer.TableChanged = ShowNormTable;
        TdmEvMain* dm = main->dmEvMain();
        // Since Wire runs only once, dmEvMain has to exist by the time the first page is asked
        // for. Otherwise these four members stay unset for the rest of the run.
        if (dm) {
            ejendom.NormDb = dm->NormDbName;
            ejendom.WorkPropertyDb = dm->WorkPropertyDbName;
            // Both databases are closed and opened as a pair, so the property page can work on
            // their files in between.
            ejendom.CloseDatabases = [dm] {
                dm->dbEvNormer.Close();
                dm->dbEvEjendom.Close();
            };
            ejendom.OpenDatabases = [dm] {
                dm->dbEvNormer.Open();
                dm->dbEvEjendom.Open();
            };
        }
        ReadDiskDrives(ejendom, ResolvePath(GetModuleDir("evledger")) / "evledger.ini");
        ejendom.ChooseFolder = [main](const std::filesystem::path& offered) {
            return TfrmEjendomUdlaesDest(main).Choose(offered);
        };
        ejendom.RemovableMedia = [] { return RemovableMediaMountPoints(); };
        ejendom.Restart = [main] { main->Restart(); };
        // Tab 0 is the registration page, the same index as in registries.BannerPages.
        ejendom.SetRegistrationEnabled = [main](bool on) { main->BannerPages()->setTabEnabled(0, on); };
        ejendom.SetPeriodControlsEnabled = [main](bool on) { SetPeriodControls(*main, on); };
        ejendom.SetLayoutActionsEnabled = [main](bool on) { SetLayoutActions(*main, on); };
        // One function serves all three hosts, as the name each page passes in picks its menu.
        auto menus = [main](TKvBasisForm& form, const char* name) { BuildPageMenu(*main, form, name); };
        registrering.BuildMenu = menus;
        normer.BuildMenu = menus;
        ejendom.BuildMenu = menus;
    }
};

// Gives null both when page 0 has no form yet and when its form is of another type, so callers
// must test the result.
TfrmRegistrering* Registrering(TfrmEvMain& m) {
    return qobject_cast<TfrmRegistrering*>(m.PageForm(0));
}

// Answers the text page only while it is the one in view, which is index 2 of the registration
// notebook. The text commands below rely on this to do nothing when another page is shown.
TfrmRegistreringTekst* ShownTextPage(TfrmEvMain& m) {
    TfrmRegistrering* r = Registrering(m);
    return r && r->nbRegistrering->ActivePageIndex() == 2 ? r->TextPage() : nullptr;
}

} // namespace

// Only stores functions; the modules, pages and dialogs are made when these are called. That
// matters because main calls this before the main form exists and then moves the registries into
// the form. Work that needs the form or the databases therefore belongs inside the functions and
// not directly in this body.
void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app) {
    // The translation tables to the field program's norms.
    app.SetFactory(EvSlot::dmOversaettelse, [](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
        TdmEvMain* dm = a.As<TdmEvMain>(EvSlot::dmEvMain);
        if (!dm) {
            throw Exception("Databaserne er ikke åbne");
        }
        return std::make_unique<TdmOversaettelse>(*dm);
    });
    // The ordering dialog of the printed accounts, on the report module (made below).
    registries.ReportDialog = [](TfrmEvMain& m) {
        // Without a report module the command does nothing.
        if (auto* reports = m.App().As<TdmUdskrifter>(EvSlot::dmUdskrifter)) {
            TfrmUdskriftBestilBasis dialog(&m, *reports, m.Session);
            dialog.UseTreeCommands(*m.TreePopupMenu(), [&m](QTreeWidget* tree) { m.RegisterTree(tree); });
            dialog.ShowModalDialog();
        }
    };
    // The structure upgrade with its status window.
    registries.StructureUpgrade = [](TfrmEvMain& main, bool norms, int from, int to) {
        TdmEvMain* dm = main.dmEvMain();
        if (!dm) {
            throw Exception("Databaserne er ikke åbne");
        }
        // Has to be set before RunUpgrade, so that the upgrade can open its status window.
        dm->UpgradeProgressFactory = [](const std::string& caption) {
            return std::make_unique<TfrmKonverteringsStatus>(caption);
        };
        dm->RunUpgrade(norms ? dm->dbEvNormer : dm->dbEvEjendom, from, to);
    };
    // The field program's transfer library is bound once, for the whole run.
    auto library = std::make_shared<TXferevLibrary>(GetModuleDir("mark"));
    // Runs in a fixed order: the raw tables are filled from the library, the transfer turns them
    // into the period's lines, and the area totals are worked out again from those lines. The
    // library is held by a shared pointer because a std::function must be copyable.
    registries.FieldImport = [library](TfrmEvMain& main, int harvestYear, const std::string& memberNumber) {
        TdmEvMain* dm = main.dmEvMain();
        // The null test comes first, as the import itself takes a database from dm. A failed
        // import returns before the progress display is started, so there is nothing to close.
        if (!dm ||
            !ImportFromXferev(library.get(), dm->dbEvEjendom, harvestYear, memberNumber, GetEjendomDir())) {
            return;
        }
        const TEvUserDialogs& dialogs = main.Session.Dialogs;
        // The progress functions are optional, and calling an empty std::function throws, hence
        // the test before each one.
        if (dialogs.ProgressStart) {
            dialogs.ProgressStart("Dataoverførsel fra mark", 15);
        }
        // The period is read from the session at the moment of the import. The transfer object is
        // a temporary that lives until TransferToRegistration has returned.
        const bool done = TXferevTransfer(dm->dbEvEjendom, dm->dbEvNormer,
                                          {main.Session.CurrentPeriodId, main.Session.CurrentPeriodStart,
                                           main.Session.CurrentPeriodEnd})
                              .TransferToRegistration([&dialogs](const std::string&) {
                                  // The step's caption is dropped; only the progress moves on. It
                                  // is called before a step is written, so the display runs
                                  // slightly ahead of the work.
                                  if (dialogs.ProgressStep) {
                                      dialogs.ProgressStep();
                                  }
                                  if (dialogs.ProcessMessages) {
                                      dialogs.ProcessMessages();
                                  }
                              });
        // Comes before the result is tested, so the progress display is closed after a failed
        // transfer too.
        if (dialogs.ProgressEnd) {
            dialogs.ProgressEnd();
        }
        // The lines went straight into the areas' tables: their totals follow them.
        if (done && RecomputeAreaTotals(main.App(), dialogs)) {
            // Reached only when both the transfer and the totals succeeded. A failed transfer has
            // already shown its own message and also skips the totals, as the period's lines are
            // then unchanged.
            dialogs.Inform("     Overførsel af data fra Zuzi afsluttet.");
        }
    };
    // The accessors are handed over uncalled; calling them here would throw, since the main form
    // is not in its slot yet.
    SetNormFactories(app, NormDatabaseOf, SessionOf);
    // The registration areas work on the property database and the main form's session.
    SetAreaFactories(app, PropertyDatabaseOf, SessionOf);
    // The report module with the farm-gate dataset, on the property database of dmEvMain and the
    // main form's session.
    app.SetFactory(EvSlot::dmUdskrifter, [](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
        auto dm = std::make_unique<TdmUdskrifter>(a);
        // Points at the main form's session rather than copying it, so a change of period is seen
        // at once. SessionOf throws without the main form, so the module cannot be made before it.
        dm->Env.Session = &SessionOf(a);
        return dm;
    });
    // The balance engine, which the reports and the manure-applied area read.
    SetBalanceFactories(app, PropertyDatabaseOf, NormDatabaseOf, SessionOf);
    // These areas take the property database and the session only, not the norm database.
    SetFeedAreaFactories(app, PropertyDatabaseOf, SessionOf);

    // The base information looks its texts up in the other norms; the grid pages show the units
    // of the current period. The norm modules read the session itself, so a change needs no copy.
    registries.NormTexts = [](TfrmEvMain& m) -> TClientDataSet* {
        auto* andet = m.App().As<TdmNormerAndet>(EvSlot::dmNormerAndet);
        // Points into the norm module, which keeps ownership; the caller must expect null when the
        // module is missing.
        return andet ? &andet->cdsNormTekster : nullptr;
    };
    registries.UnitNames = [](TfrmEvMain& m) {
        std::vector<std::string> names;
        if (auto* andet = m.App().As<TdmNormerAndet>(EvSlot::dmNormerAndet)) {
            // A failure to load is reported through the session's dialogs and does not stop the
            // page: the names the module holds at that point are still returned.
            try {
                andet->LoadUnitNames();
            } catch (const std::exception& e) {
                m.Session.Dialogs.Fail(e.what());
            }
            // Copied, so the caller's list does not change when the module loads its names again.
            names.assign(andet->UnitNames.begin(), andet->UnitNames.end());
        }
        return names;
    };

    // Shared by the three page factories below, which keep it alive after this function has
    // returned.
    auto hosts = std::make_shared<TBannerHosts>();
    registries.BannerPages[0] = [hosts](TfrmEvMain& m, QWidget* parent) -> QWidget* {
        // Wired before the page is made, because the page is given its host in the constructor.
        hosts->Wire(m);
        TdmEvMain* dm = m.dmEvMain();
        TdmGrundoplysninger* g = m.dmGrundoplysninger();
        if (!dm || !g) {
            // No page without both modules; the constructor takes them by reference.
            return nullptr;
        }
        return new TfrmRegistrering(parent, parent, m.Session, hosts->registrering, *dm, *g,
                                    NormModulesOf(m.App()).dmNormerAndet);
    };
    registries.BannerPages[1] = [hosts](TfrmEvMain& m, QWidget* parent) -> QWidget* {
        hosts->Wire(m);
        TdmEvMain* dm = m.dmEvMain();
        // This page depends on dmEvMain alone, whereas the property page below asks for the base
        // information instead.
        return dm ? new TfrmNormer(parent, parent, m.Session, NormModulesOf(m.App()), *dm, hosts->normer)
                  : nullptr;
    };
    registries.BannerPages[2] = [hosts](TfrmEvMain& m, QWidget* parent) -> QWidget* {
        hosts->Wire(m);
        TdmGrundoplysninger* g = m.dmGrundoplysninger();
        return g ? new TfrmEjendom(parent, parent, m.Session, hosts->ejendom,
                                   NormModulesOf(m.App()).dmNormerAndet, *g)
                 : nullptr;
    };
    registries.RefreshRegistreringForPeriode = [](TfrmEvMain& m) {
        // The registration page may not have been opened yet, and then there is nothing to
        // refresh.
        if (TfrmRegistrering* r = Registrering(m)) {
            r->RefreshRegistreringForPeriode();
        }
    };
    registries.TextPageShown = [](TfrmEvMain& m) { return ShownTextPage(m) != nullptr; };
    registries.SaveTextPage = [](TfrmEvMain& m) {
        // Saves only when the text page is in view; otherwise the call has no effect.
        if (TfrmRegistreringTekst* t = ShownTextPage(m)) {
            t->actOpdaterClientDataSetExecute();
        }
    };
    registries.CopyTextsFromPreviousPeriod = [](TfrmEvMain& m) {
        if (TfrmRegistreringTekst* t = ShownTextPage(m)) {
            t->CopyTextsFromPreviousPeriod();
        }
    };
    registries.TextClipboard = [](TfrmEvMain& m, int operation) {
        if (TfrmRegistreringTekst* t = ShownTextPage(m)) {
            // Operation 0 cuts and 1 copies; every other value pastes.
            operation == 0 ? t->CutText() : operation == 1 ? t->CopyText() : t->PasteText();
        }
    };
    registries.TextPageHelpContext = [](TfrmEvMain& m) -> std::uint32_t {
        TfrmRegistreringTekst* t = ShownTextPage(m);
        // 0 stands for no help topic when the text page is not in view.
        return t ? static_cast<std::uint32_t>(t->TopicHelpContext()) : 0;
    };
}

} // namespace kv
