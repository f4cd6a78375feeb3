// The about box.
#include "evledger/shell/forms/ev_about_box.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "framework/controls/font_property.h"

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
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Evledger"), this);
    // The suite's fonts are sized in pixels, so a point size derived from them is none.
    title->setFont(FontOfProperty(kvMediumFontBold, true));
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
    // As wide as designed, and as tall as its lines need.
    resize(sizeHint().expandedTo(QSize(271, 128)));
}

} // namespace kv
