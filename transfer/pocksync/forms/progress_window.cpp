// The extraction's progress window.
#include "transfer/pocksync/forms/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "transfer/pocksync/forms/copy_animation.h"

namespace kv::pocksync {

// Builds a fixed-size dialog with two progress bars and keeps its own copy of each maximum and
// position beside the values in the widgets. The button and Escape both go through btnAfbrydClick,
// which raises a flag for others to read and leaves the window open. The flag outlives closing and
// is cleared by the next showing, which also restarts the animation.
TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent) {
    setObjectName("frmProgress");
    setWindowTitle("Udtrækker dyrkningsplan");
    // No border icons: the window closes when the extraction ends, and "Afbryd" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(313, 203);

    animation_ = new TCopyAnimation(this);
    animation_->setObjectName("Animate1");
    animation_->move(20, 8);
    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");
    label2_->setGeometry(20, 62, 273, 17);
    prgDetBar_ = new QProgressBar(this);
    prgDetBar_->setObjectName("prgDetBar");
    prgDetBar_->setGeometry(20, 80, 273, 16);
    prgDetBar_->setTextVisible(false);
    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    label1_->setGeometry(20, 102, 273, 17);
    prgBar_ = new QProgressBar(this);
    prgBar_->setObjectName("prgBar");
    prgBar_->setGeometry(20, 120, 273, 16);
    prgBar_->setTextVisible(false);
    btnAfbryd_ = new QPushButton("Afbryd", this);
    btnAfbryd_->setObjectName("btnAfbryd");
    btnAfbryd_->setGeometry(119, 152, 75, 27);
    connect(btnAfbryd_, &QPushButton::clicked, this, [this] { btnAfbrydClick(); });
    // Both bars take the members' initial maximum of 100, so fields and widgets agree before a
    // caller sets a range.
    SetMainMax(mainMax_);
    SetDetailMax(detailMax_);
}

void TfrmProgress::SetMainText(const QString& text) {
    label1_->setText(text);
}

void TfrmProgress::SetDetailText(const QString& text) {
    label2_->setText(text);
}

void TfrmProgress::SetMainMax(int n) {
    mainMax_ = n;
    prgBar_->setRange(0, n);
}

void TfrmProgress::SetDetailMax(int n) {
    detailMax_ = n;
    prgDetBar_->setRange(0, n);
}

void TfrmProgress::SetMainPos(int n) {
    // No clamp here, so the main bar can reach its maximum. QProgressBar ignores a value outside
    // its range, while mainPos_ keeps whatever was asked.
    mainPos_ = n;
    prgBar_->setValue(n);
}

void TfrmProgress::SetDetailPos(int n) {
    // The clamp uses the maximum of this moment, so set the maximum before the position: under the
    // initial 100, a request for 100 becomes 99.
    detailPos_ = n < detailMax_ ? n : detailMax_ - 1;
    prgDetBar_->setValue(detailPos_);
}

void TfrmProgress::btnAfbrydClick() {
    animation_->Stop();
    cancelled_ = true;
}

void TfrmProgress::showEvent(QShowEvent* event) {
    // Clearing the flag here lets one window serve several extractions; captions and bar positions
    // are not reset.
    cancelled_ = false;
    animation_->Play();
    QDialog::showEvent(event);
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    // The flag is left as it is, so a cancel can still be read after the window has closed.
    animation_->Stop();
    QDialog::closeEvent(event);
}

void TfrmProgress::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window under a running extraction: it counts as "Afbryd".
    if (event->key() == Qt::Key_Escape) {
        btnAfbrydClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv::pocksync
