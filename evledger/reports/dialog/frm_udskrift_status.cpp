/*
 * Shows a small frameless window with one progress bar that the caller moves on while a long job
 * runs. The constructor lays out the bar, showEvent places the window each time it is shown, and
 * StepIt does the advancing.
 */
#include "evledger/reports/dialog/frm_udskrift_status.h"

#include <QScreen>

#include <algorithm>

#include "framework/controls/kv_progress_bar.h"

namespace kv {

TfrmUdskriftStatus::TfrmUdskriftStatus(QWidget* owner) : TKvModelessPopupDialog(owner) {
    setObjectName("frmUdskriftStatus");
    setWindowTitle(QStringLiteral("      Danner udskrifter"));
    SetBorderStyle(bsNone);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    resize(425, 50);
    barUdskriftStatus = new TKvProgressBar(this);
    barUdskriftStatus->setObjectName("barUdskriftStatus");
    barUdskriftStatus->setGeometry(16, 8, 393, 33);
    barUdskriftStatus->setTextVisible(false);
    // Starting values only; the user of the window sets the range that fits its job.
    barUdskriftStatus->setRange(0, 30);
    barUdskriftStatus->setValue(0);
    barUdskriftStatus->setVisible(true);
}

void TfrmUdskriftStatus::showEvent(QShowEvent* event) {
    // Without a screen the window keeps the position it had.
    if (QScreen* screen = this->screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    TKvModelessPopupDialog::showEvent(event);
}

void TfrmUdskriftStatus::StepIt() {
    // With the bar at 29 of 30 and Step 3, the sum 32 is cut to 30.
    barUdskriftStatus->setValue(std::min(barUdskriftStatus->value() + Step, barUdskriftStatus->maximum()));
}

} // namespace kv
