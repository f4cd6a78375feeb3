// The export page.
#include "evledger/import/pages/frm_ejendom_udlaes.h"

#include <QApplication>
#include <QCursor>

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

// Builds the export page and writes the checked databases as archives into one chosen folder. The
// check boxes and the destination list feed one enabling rule, and the button starts the export
// only while that rule holds. An export asks for the folder, closes the databases, archives the
// norm tables and then the property data, opens the databases again and reports the result. The
// folder must be known before anything is closed, and the closing must come before the archiving.
template <class T> T* Make(QWidget* parent, const char* name, QRect bounds) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

// The position is the meaning: 0 is no choice, 1 and 2 are the drives and 3 is a free folder. The
// enabling rule and Destination compare against these numbers, so a new or moved entry must be
// followed there and in the loop that fills the list.
const char* kDestinations[] = {"- Ikke valgt -", "Diskettedrev A", "Diskettedrev B", "Anden placering"};

} // namespace

TfrmEjendomUdlaes::TfrmEjendomUdlaes(QWidget* owner, QWidget* parentWindow, TEvSession& session,
                                     TEjendomHost& host)
    : TKvChildForm(owner, parentWindow), session_(session), host_(host) {
    setObjectName(QStringLiteral("frmEjendomUdlaes"));
    // The design size: the layout measures the controls against it.
    resize(420, 220);
    grpUdlaes = Make<TKvGroupPanel>(this, "grpUdlaes", {8, 8, 280, 84});
    auto* lblUdlaes = Make<TKvLabel>(grpUdlaes, "lblUdlaes", {8, 4, 200, 16});
    lblUdlaes->SetCaption(QStringLiteral("Udlæs"));
    chkUdlaesTabeller = Make<TKvCheckBox>(grpUdlaes, "chkUdlaesTabeller", {16, 26, 200, 20});
    chkUdlaesTabeller->SetCaption(QStringLiteral("T&abeller"));
    chkUdlaesEjendom = Make<TKvCheckBox>(grpUdlaes, "chkUdlaesEjendom", {16, 52, 200, 20});
    chkUdlaesEjendom->SetCaption(QStringLiteral("E&jendomsdata"));
    GrpUdlaesTil = Make<TKvGroupPanel>(this, "GrpUdlaesTil", {8, 100, 280, 60});
    auto* lblUdlaesTil = Make<TKvLabel>(GrpUdlaesTil, "lblUdlaesTil", {8, 4, 200, 16});
    lblUdlaesTil->SetCaption(QStringLiteral("U&dlæs til"));
    cbxUdlaesDestination = Make<TKvComboBox>(GrpUdlaesTil, "cbxUdlaesDestination", {16, 26, 180, 21});
    for (int i = 0; i < 4; ++i) {
        cbxUdlaesDestination->AddItem(QString::fromUtf8(kDestinations[i]), i);
    }
    cbxUdlaesDestination->SetItemIndex(0);
    btnUdfoer = Make<TKvButton>(this, "btnUdfoer", {8, 170, 90, 25});
    btnUdfoer->SetCaption(QStringLiteral("Udlæs"));
    btnUdfoer->SetDefault(true);
    lblMeddelelse = Make<TKvLabel>(this, "lblMeddelelse", {110, 174, 200, 16});
    lblMeddelelse->SetVisible(false);
    // All three inputs share one handler, which recomputes the state from scratch, so the order in
    // which the user sets them does not matter.
    auto change = [this](QObject*) { actEnableDisableUdlaesExecute(); };
    chkUdlaesTabeller->OnChange = change;
    chkUdlaesEjendom->OnChange = change;
    cbxUdlaesDestination->OnChange = change;
    btnUdfoer->OnClick = [this](QObject*) {
        // The flag is tested again at the click, so the export does not start from here while its
        // conditions are unmet.
        if (udlaesEnabled_) {
            actUdlaesExecute();
        }
    };
    // Nothing is checked and item 0 is selected at this point, so the page starts with the button
    // disabled.
    actEnableDisableUdlaesExecute();
    // The page's controls keep their place from its upper left corner whatever its size.
    SetChildControlsExplosion(this, exUpperLeft);
    AfterConstruction();
}

void TfrmEjendomUdlaes::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    FormShow();
}

// Runs at each show event, and puts the focus on the first check box.
void TfrmEjendomUdlaes::FormShow() {
    chkUdlaesTabeller->setFocus();
    actEnableDisableUdlaesExecute();
}

// A checked box with item 0 leaves the button disabled, and with item 3 it is enabled. An index of
// -1, no selection, counts as no destination too.
void TfrmEjendomUdlaes::actEnableDisableUdlaesExecute() {
    udlaesEnabled_ = (chkUdlaesTabeller->Checked() || chkUdlaesEjendom->Checked()) &&
                     cbxUdlaesDestination->ItemIndex() > 0;
    btnUdfoer->setEnabled(udlaesEnabled_);
    btnUdfoer->update();
}

// The export runs in the user interface thread, so pending events are processed here to let the
// new text appear before the next long step. The callback is optional.
void TfrmEjendomUdlaes::Message(const QString& text) {
    lblMeddelelse->SetCaption(text);
    lblMeddelelse->SetVisible(true);
    if (session_.Dialogs.ProcessMessages) {
        session_.Dialogs.ProcessMessages();
    }
}

// Without a folder callback the result is the same as for a cancelled dialog, and the caller then
// exports nothing.
std::optional<std::filesystem::path> TfrmEjendomUdlaes::Destination() {
    if (!host_.ChooseFolder) {
        return std::nullopt;
    }
    // There are no diskette drives: a drive is a folder the user chooses, the drive's own folder
    // or a removable medium offered first.
    const int item = cbxUdlaesDestination->ItemIndex();
    // Every item but 1 gives drive B here, which does no harm for item 3: the next line offers the
    // home folder for it and ignores the drive.
    const std::filesystem::path drive = item == 1 ? host_.DriveA : host_.DriveB;
    return host_.ChooseFolder(item == 3 ? HomeFolder() : OfferedDriveFolder(host_, drive));
}

// Kind 0 is the norm database and kind 1 the property database. A failed attempt shows as an
// exception, and the user decides whether to try again, up to MaxTries attempts. The result is
// true only when an archive was written without an exception.
bool TfrmEjendomUdlaes::ExportOne(int kind, const std::filesystem::path& folder) {
    const std::filesystem::path db = kind == 0 ? host_.NormDb : host_.WorkPropertyDb;
    for (int i = 0; i < MaxTries; ++i) {
        try {
            ExportDatabase(db, kind == 0 ? TArchiveKind::Norm : TArchiveKind::Property, session_.MemberNumber,
                           folder);
            return true;
        } catch (const std::exception&) {
            if (!session_.Dialogs.Ask(
                    "Der er ikke plads på disketten, eller disketten er skrivebeskyttet\n\r\n\rVil du "
                    "prøve igen?")) {
                return false;
            }
        }
    }
    return false;
}

void TfrmEjendomUdlaes::actUdlaesExecute() {
    // Asked while the databases are still open, so that giving up needs no cleaning up.
    const std::optional<std::filesystem::path> folder = Destination();
    if (!folder) {
        session_.Dialogs.Inform(NothingExported);
        return;
    }
    Message(QStringLiteral("Lukker database(r)"));
    if (host_.CloseDatabases) {
        host_.CloseDatabases();
    }
    Message(QStringLiteral("Komprimerer database(r)"));
    // Message processes events during the export, and the disabled button keeps a click from
    // starting a second one. The enabling rule is applied again at the end.
    btnUdfoer->setEnabled(false);
    // Override cursors are stacked, so this call needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int chosen = 0;
    int exported = 0;
    for (int kind : {0, 1}) {
        if (!(kind == 0 ? chkUdlaesTabeller : chkUdlaesEjendom)->Checked()) {
            continue;
        }
        // Counts what was asked for against what succeeded. With both boxes checked and only the
        // norm archive written, chosen is 2 and exported is 1, which gives the message that not
        // all data was exported.
        ++chosen;
        Message(QStringLiteral("Gemmer database(r)"));
        exported += ExportOne(kind, *folder) ? 1 : 0;
    }
    lblMeddelelse->SetVisible(false);
    QApplication::restoreOverrideCursor();
    // The program goes on working after an export: both databases are opened again.
    if (host_.OpenDatabases) {
        host_.OpenDatabases();
    }
    actEnableDisableUdlaesExecute();
    // Equality is tested first and relies on at least one checked box, which the enabling rule
    // demands before the button can start an export.
    session_.Dialogs.Inform(exported == chosen ? "Valgte data er udlæst"
                            : exported == 0    ? NothingExported
                                               : "Ikke alle valgte data er udlæst.");
}

} // namespace kv
