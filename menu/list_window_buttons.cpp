/*
 * Creates both buttons as children of the form, which therefore deletes them and outlives the
 * reference held by the help button's click handler.
 */
#include "menu/list_window_buttons.h"

#include "framework/controls/kv_button.h"
#include "framework/forms/kv_basis_form.h"

namespace kv {

void AddCloseAndHelpButtons(TKvBasisForm& form, const QRect& close, int closeHelpContext, int helpHelpContext) {
    auto* luk = new TKvButton(&form);
    luk->setObjectName("btnLuk");
    luk->SetCaption(QStringLiteral("&Luk"));
    luk->SetDefault(true);
    luk->SetCancel(true);
    luk->SetModalResult(mrOk);
    luk->SetHelpContext(closeHelpContext);
    luk->setGeometry(close);
    luk->setVisible(true);
    auto* help = new TKvButton(&form);
    help->setObjectName("KvHelp");
    help->SetCaption(QStringLiteral("&Hjælp"));
    help->SetHelpContext(helpHelpContext);
    // Only y moves: a close button at y 235 gives a help button at y 267 of equal size.
    help->setGeometry(close.translated(0, 32));
    help->setVisible(true);
    help->OnClick = [&form](QObject*) { form.ShowHelp(); };
}

} // namespace kv
