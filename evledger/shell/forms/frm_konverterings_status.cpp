// The structure upgrade's status window.
#include "evledger/shell/forms/frm_konverterings_status.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

namespace kv {

TfrmKonverteringsStatus::TfrmKonverteringsStatus(const std::string& caption, QWidget* owner)
    : TKvModelessPopupDialog(owner) {
    // The object names let findChild and style sheets reach the window and its bars.
    setObjectName("frmKonverteringsStatus");
    setWindowTitle(QString::fromStdString(caption));
    SetBorderStyle(bsDialog);
    setFixedSize(425, 112);
    barKonverteringsStatus = new QProgressBar(this);
    barKonverteringsStatus->setObjectName("barKonverteringsStatus");
    barKonverteringsStatus->setGeometry(16, 8, 393, 25);
    barScriptStatus = new QProgressBar(this);
    barScriptStatus->setObjectName("barScriptStatus");
    barScriptStatus->setGeometry(16, 48, 393, 25);
    for (QProgressBar* bar : {barKonverteringsStatus, barScriptStatus}) {
        bar->setTextVisible(false);
        // Qt shows a bar with the range 0 to 0 as a busy indicator, so both bars look busy until
        // StartSteps or StartScript sets a real maximum.
        bar->setRange(0, 0);
        bar->setValue(0);
    }
    // Without a screen the pointer is null and the window keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    ProcessMessages();
}

void TfrmKonverteringsStatus::StartSteps(int maximum) {
    // Qt resets a bar whose old value lies outside the new range, so the range is set first and
    // the value then put at 0.
    barKonverteringsStatus->setRange(0, maximum);
    barKonverteringsStatus->setValue(0);
}

void TfrmKonverteringsStatus::StepDone() {
    // Before StartSteps the maximum is 0, so an early call gives min(1, 0) and the bar stays at 0.
    barKonverteringsStatus->setValue(
        std::min(barKonverteringsStatus->value() + 1, barKonverteringsStatus->maximum()));
}

void TfrmKonverteringsStatus::StartScript(int maximum) {
    barScriptStatus->setRange(0, maximum);
    barScriptStatus->setValue(0);
}

void TfrmKonverteringsStatus::LineDone() {
    barScriptStatus->setValue(std::min(barScriptStatus->value() + 1, barScriptStatus->maximum()));
}

void TfrmKonverteringsStatus::ProcessMessages() {
    // Draws at once, then handles waiting events, which may run other handlers before the upgrade
    // goes on.
    repaint();
    QApplication::processEvents();
}

} // namespace kv
