/*
 * Builds a sub-menu whose items share one click wrapper. The wrapper asks the form for its setup
 * object at the moment of the click, so nothing is bound to whatever object existed when the menu
 * was built.
 */
#include "menu/list_setup_menu.h"

#include <QPointer>

#include <functional>

#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/setups/kv_setup.h"

namespace kv {

void AddListSetupMenu(TKvPopupMenu& popup, TKvBasisForm& form, QWidget* grid) {
    popup.addSeparator()->setObjectName("N2");
    QMenu* sub = popup.addMenu(QStringLiteral("O&psætning"));
    sub->menuAction()->setObjectName("pmnuOpsaetning");
    // The QPointer turns null if the grid is destroyed before the menu, so the edit item's copy
    // never dangles.
    QPointer<QWidget> target = grid;
    TKvBasisForm* owner = &form;
    const auto add = [&](const char* name, const char* caption, unsigned help,
                         std::function<void(TKvSetup&)> run) {
        auto* item = new TKvMenuItem(QString::fromUtf8(caption), sub);
        item->setObjectName(name);
        item->SetHelpContext(help);
        // Checked here as well as in aboutToShow: trigger() can reach an item before the menu has
        // ever been opened and its items disabled.
        item->OnClick = [owner, run = std::move(run)](QObject*) {
            if (auto* setup = dynamic_cast<TKvSetup*>(owner->Setup()))
                run(*setup);
        };
        sub->addAction(item);
    };
    add("Vlg1", "&Vælg...", 570425401u, [](TKvSetup& s) { s.SelectSetup(s.CurrentName(), true); });
    add("Redigr1", "&Redigér...", 570425402u, [owner, target](TKvSetup&) { owner->EditGridSetup(target, nullptr); });
    add("Gem1", "&Gem...", 570425403u, [](TKvSetup& s) { s.SaveSetup(s.CurrentName()); });
    add("Gemsom1", "Gem &som...", 570425404u, [](TKvSetup& s) { s.SaveSetupAs(); });
    add("Slet1", "S&let...", 570425405u, [](TKvSetup& s) { s.DeleteSetup(s.CurrentName(), true); });
    // Renewed before each opening, as the form's setup object may come or go between two.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [owner, sub] {
        const bool has = dynamic_cast<TKvSetup*>(owner->Setup()) != nullptr;
        for (QAction* action : sub->actions())
            action->setEnabled(has);
    });
}

} // namespace kv
