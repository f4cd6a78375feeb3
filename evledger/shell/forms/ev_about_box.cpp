// The about box.
#include "evledger/shell/forms/ev_about_box.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QString VersionText(const char* what, int version) {
    return QString::fromUtf8(what) + (version == 0 ? QStringLiteral("Ukendt") : QString::number(version));
}

} // namespace

TfrmEvAboutbox::TfrmEvAboutbox(QWidget* owner, int propertyVersion, int normVersion)
    : TKvModalPopupDialog(owner) {
    setObjectName("frmEvAboutbox");
    setWindowTitle(QStringLiteral("Om Evledger"));
    resize(271, 128);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Evledger"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Versionsnummer: 1.2.0 build 118"), this));
    layout->addWidget(new QLabel(QStringLiteral("Versionsdato: 19. april 2004"), this));
    lblEjendom_ = new QLabel(VersionText("Strukturversion for ejendomsdata: ", propertyVersion), this);
    lblEjendom_->setObjectName("lblStrukturEjendom");
    lblNorm_ = new QLabel(VersionText("Strukturversion for normdata: ", normVersion), this);
    lblNorm_->setObjectName("lblStrukturNorm");
    layout->addWidget(lblEjendom_);
    layout->addWidget(lblNorm_);
    layout->addWidget(new QLabel(QStringLiteral("Udviklingsmiljø: 4.31"), this));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(1); });
    layout->addWidget(ok, 0, Qt::AlignRight);
}

} // namespace kv
