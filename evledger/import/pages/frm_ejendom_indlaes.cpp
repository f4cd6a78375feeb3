// The import page.
#include "evledger/import/pages/frm_ejendom_indlaes.h"

#include <QApplication>

#include "evledger/import/property_archive.h"
#include "evledger/shell/ev_session.h"
#include "framework/controls/child_explosion.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_rc_box.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Lets the user pick a source and what to import, then replaces the property database or the norm
// data from it. A change in any of the choices recomputes indlaesEnabled_, which governs both the
// button and its click handler. actIndlaesExecute finds the source, closes the databases, imports,
// and either opens them again or asks the host for a restart. Its flag restart decides between
// these two ends, so each branch must set it only when new data is in place.
template <class T> T* Make(QWidget* parent, const char* name, QRect bounds) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

TKvLabel* Label(QWidget* parent, const char* name, QRect bounds, const char* text) {
    auto* label = Make<TKvLabel>(parent, name, bounds);
    label->SetCaption(QString::fromUtf8(text));
    return label;
}

// The order is tied to Source(), which switches on the item index: 1 and 2 are the drives, 3 opens
// the folder dialog, and 0 means no choice.
const char* kSources[] = {"- Ikke valgt -", "Diskettedrev A", "Diskettedrev B", "Anden placering"};

// Puts the line break before a line only when there is text already, so "a" and "b" give "a\r\nb"
// with no break at the end, and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += (text.empty() ? "" : "\r\n") + l;
    }
    return text;
}

} // namespace

TfrmEjendomIndlaes::TfrmEjendomIndlaes(QWidget* owner, QWidget* parentWindow, TEvSession& session,
                                       TEjendomHost& host)
    : TKvChildForm(owner, parentWindow), session_(session), host_(host) {
    setObjectName(QStringLiteral("frmEjendomIndlaes"));
    // The design size: the layout measures the controls against it.
    resize(440, 300);
    grpIndlaesFra = Make<TKvGroupPanel>(this, "grpIndlaesFra", {8, 8, 420, 60});
    Label(grpIndlaesFra, "lblIndlaesFra", {8, 4, 200, 16}, "In&dlæs fra");
    cbxIndlaesSource = Make<TKvComboBox>(grpIndlaesFra, "cbxIndlaesSource", {16, 26, 180, 21});
    for (int i = 0; i < 4; ++i) {
        cbxIndlaesSource->AddItem(QString::fromUtf8(kSources[i]), i);
    }
    // Done before OnChange is set, so the handler cannot run while the check boxes it reads are
    // not yet made.
    cbxIndlaesSource->SetItemIndex(0);
    grpIndlaesTabeller = Make<TKvGroupPanel>(this, "grpIndlaesTabeller", {8, 76, 420, 110});
    Label(grpIndlaesTabeller, "lblIndlaesTabeller", {8, 4, 200, 16}, "Indlæs tabeller");
    chkLandsniveau = Make<TKvCheckBox>(grpIndlaesTabeller, "chkLandsniveau", {16, 26, 140, 20});
    chkLandsniveau->SetCaption(QStringLiteral("&Landsniveau"));
    Label(grpIndlaesTabeller, "lblLandsniveau", {16, 46, 400, 16},
          "Ved indlæsning af landsnormer overskrives de eksisterende landsnormer.");
    chkVejlederniveau = Make<TKvCheckBox>(grpIndlaesTabeller, "chkVejlederniveau", {16, 64, 140, 20});
    chkVejlederniveau->SetCaption(QStringLiteral("&Vejlederniveau"));
    Label(grpIndlaesTabeller, "lblVejlederniveau", {16, 84, 400, 16},
          "Ved indlæsning af vejledernormer overskrives de eksisterende vejledernormer.");
    grpIndlaesBesaetning = Make<TKvGroupPanel>(this, "grpIndlaesBesaetning", {8, 194, 420, 56});
    Label(grpIndlaesBesaetning, "lblIndlaesBesaetning", {8, 4, 200, 16}, "Indlæs ejendomsdata");
    chkBesaetning = Make<TKvCheckBox>(grpIndlaesBesaetning, "chkBesaetning", {16, 26, 200, 20});
    chkBesaetning->SetCaption(QStringLiteral("E&jendom"));
    btnIndlaes = Make<TKvButton>(this, "btnIndlaes", {8, 260, 90, 25});
    btnIndlaes->SetCaption(QStringLiteral("Indlæs"));
    btnIndlaes->SetDefault(true);
    auto change = [this](QObject*) { actEnableDisableIndlaesExecute(); };
    cbxIndlaesSource->OnChange = change;
    chkLandsniveau->OnChange = change;
    chkVejlederniveau->OnChange = change;
    chkBesaetning->OnChange = change;
    btnIndlaes->OnClick = [this](QObject*) {
        // Uses the same flag as the button's enabled state, so a click that still gets through
        // does nothing when the choices are incomplete.
        if (indlaesEnabled_) {
            actIndlaesExecute();
        }
    };
    actEnableDisableIndlaesExecute();
    // The page's controls keep their place from its upper left corner whatever its size.
    SetChildControlsExplosion(this, exUpperLeft);
    AfterConstruction();
}

void TfrmEjendomIndlaes::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    FormShow();
}

void TfrmEjendomIndlaes::FormShow() {
    cbxIndlaesSource->setFocus();
    // The caption is built again at each show, so it follows the session's current member number.
    chkBesaetning->SetCaption(QStringLiteral("E&jendom: ") + QString::fromStdString(session_.MemberNumber));
    actEnableDisableIndlaesExecute();
}

void TfrmEjendomIndlaes::actEnableDisableIndlaesExecute() {
    // Index 0 is "- Ikke valgt -" and no selection would be below it, so a source must be chosen
    // and at least one box ticked. Drive A with no box ticked, for example, keeps the button off.
    indlaesEnabled_ = cbxIndlaesSource->ItemIndex() > 0 &&
                      (chkLandsniveau->Checked() || chkVejlederniveau->Checked() || chkBesaetning->Checked());
    btnIndlaes->setEnabled(indlaesEnabled_);
}

// Gives nothing when no source is chosen, when the folder dialog is cancelled or when the host has
// no dialog; the import then ends quietly.
std::optional<std::filesystem::path> TfrmEjendomIndlaes::Source() {
    switch (cbxIndlaesSource->ItemIndex()) {
    case 1:
        return host_.DriveA;
    case 2:
        return host_.DriveB;
    case 3:
        return host_.ChooseFolder ? host_.ChooseFolder(HomeFolder()) : std::nullopt;
    default:
        return std::nullopt;
    }
}

void TfrmEjendomIndlaes::actIndlaesExecute() {
    // The source is settled before the button, the cursor or the databases are touched, so a
    // cancelled folder dialog leaves nothing to undo.
    const std::optional<std::filesystem::path> source = Source();
    if (!source) {
        return;
    }
    // Stays off during the import, so a second click cannot start another;
    // actEnableDisableIndlaesExecute sets it from the choices again on both ways out.
    btnIndlaes->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool restart = false;
    const bool national = chkLandsniveau->Checked();
    const bool adviser = chkVejlederniveau->Checked();
    const TEvUserDialogs& d = session_.Dialogs;
    try {
        // The two norm boxes choose the branch: neither means property data, both mean the whole
        // norm database, and one alone means that level only. Through the button, neither ticked
        // implies that chkBesaetning is, as the enabling rule asks for at least one.
        if (!national && !adviser) {
            if (host_.CloseDatabases) {
                host_.CloseDatabases();
            }
            // Puts the question about whose data this is: an empty owner means the data carries no
            // member number, otherwise both numbers are named. The lambda captures by reference
            // and is used only within the ImportArchive call.
            const auto otherMember = [&](const std::string& owner) {
                return d.Ask((owner.empty() ? "Ejendomsdata det angivne sted har intet medlemsnummer, så det kan "
                                              "ikke ses, om de tilhører medlem " +
                                                  session_.MemberNumber
                                            : "Ejendomsdata det angivne sted tilhører medlem " + owner +
                                                  ", ikke medlem " + session_.MemberNumber) +
                             ".\r\n\r\nØnsker du at indlæse dem alligevel?");
            };
            try {
                restart = ImportArchive(host_.WorkPropertyDb, TArchiveKind::Property, session_.MemberNumber,
                                        *source, otherMember);
                if (!restart) {
                    d.Inform("Der var ingen besætningsdata til denne besætning det angivne sted. "
                             "Besætningsdata er ikke "
                             "opdateret");
                }
            } catch (const std::exception& e) {
                // An exception leaves restart false, so a failed import also reaches the reopening
                // below.
                d.Fail(std::string("Ejendomsdata er ikke opdateret.\r\n") + e.what());
            }
            // Nothing was imported: the program goes on on its databases, open again.
            if (!restart && host_.OpenDatabases) {
                host_.OpenDatabases();
            }
        } else if (national && adviser) {
            // Asked before the databases are closed, so a no leaves them open and restart false.
            if (d.Ask("Advarsel: Alle lands- og vejledernormer vil blive overskrevet. \r\n\r\nØnsker du at "
                      "fortsætte? ")) {
                if (host_.CloseDatabases) {
                    host_.CloseDatabases();
                }
                bool found = false;
                try {
                    // The member number is empty and no owner question is passed, as norms are not
                    // tied to a member.
                    found = ImportArchive(host_.NormDb, TArchiveKind::Norm, {}, *source);
                    if (!found) {
                        d.Inform(
                            "Der var ingen normdata at finde det angivne sted. Normdata er ikke opdateret");
                    }
                } catch (const std::exception& e) {
                    d.Fail(std::string("Normdata er ikke opdateret.\r\n") + e.what());
                }
                // True only when ImportArchive returned true; after an exception found is still
                // false.
                restart = found;
                // Without a restart the program goes on: its databases open again.
                if (!found && host_.OpenDatabases) {
                    host_.OpenDatabases();
                }
            }
        } else {
            // Exactly one of the two boxes is ticked here, so testing national is enough to choose
            // both level and question.
            const int level = national ? 1 : 2;
            const char* question =
                national
                    ? "Advarsel: Alle landsnormer vil blive overskrevet. \r\n\r\nØnsker du at fortsætte? "
                    : "Advarsel: Alle vejledernormer vil blive overskrevet. \r\n\r\nØnsker du at fortsætte? ";
            if (d.Ask(question)) {
                if (host_.CloseDatabases) {
                    host_.CloseDatabases();
                }
                try {
                    const std::vector<std::string> failures = ImportNormLevel(host_.NormDb, level, *source);
                    // Set as soon as the call returns, even when it lists failures: these are
                    // shown to the user, but the program still restarts. Only an exception skips
                    // this line and leads to the reopening.
                    restart = true;
                    if (!failures.empty()) {
                        d.Inform("Normerne er indlæst med disse fejl:\r\n" + Joined(failures));
                    }
                } catch (const std::exception& e) {
                    d.Fail(e.what());
                }
                if (!restart && host_.OpenDatabases) {
                    host_.OpenDatabases();
                }
            }
        }
    } catch (...) {
        // Import errors derived from std::exception are dealt with in the branches; this takes
        // what else escapes, such as an error while the databases are opened. Qt stacks override
        // cursors, so the one set above must be taken off once on this path too.
        QApplication::restoreOverrideCursor();
        actEnableDisableIndlaesExecute();
        throw;
    }
    QApplication::restoreOverrideCursor();
    actEnableDisableIndlaesExecute();
    // On this path the databases were closed and not opened again, so the restart has to follow.
    if (restart) {
        d.Inform("Der er indlæst nye data. Evledger vil nu genstarte.");
        if (host_.Restart) {
            host_.Restart();
        }
    }
}

} // namespace kv
