// The link dialog.
#include "transfer/pocksync/forms/relation_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "transfer/pocksync/forms/sync_box.h"

namespace kv::pocksync {

// Lets the user choose a property and a span of harvest years, and hands the choice back through
// the dialog's public fields. A caller sets the fields, the clock and the property list before
// showing; showEvent fills the widgets from them, the signal handlers write the user's choices
// back, and GemClick checks the fields before accepting. The year lists and a new link's years
// start from HarvestYear, where 31 August 2026 gives 2026 and 1 September 2026 gives 2027.
int HarvestYear(const QDate& day) {
    return day.month() > 8 ? day.year() + 1 : day.year();
}

TfmNewEditRelationData::TfmNewEditRelationData(QWidget* parent) : QDialog(parent) {
    setFixedSize(330, 150);
    auto* label = new QLabel("Bedrift:", this);
    label->setGeometry(12, 16, 60, 18);
    selBedrift_ = new QComboBox(this);
    selBedrift_->setGeometry(80, 14, 238, 22);
    // Shares its place with the combo box; showEvent shows one and hides the other.
    fixBedrift_ = new QLabel(this);
    fixBedrift_->setGeometry(80, 16, 238, 18);
    auto* years = new QLabel("Høstår:", this);
    years->setGeometry(12, 50, 60, 18);
    cbStartYear_ = new QComboBox(this);
    cbStartYear_->setGeometry(80, 48, 80, 22);
    auto* to = new QLabel("til", this);
    to->setGeometry(170, 50, 30, 18);
    cbEndYear_ = new QComboBox(this);
    cbEndYear_->setGeometry(204, 48, 80, 22);
    cbIncludeNorms_ = new QCheckBox("Medtag normer ved næste opdatering:", this);
    cbIncludeNorms_->setLayoutDirection(Qt::RightToLeft);
    cbIncludeNorms_->setGeometry(12, 80, 272, 20);
    btnGem_ = new QPushButton("Gem", this);
    btnGem_->setDefault(true);
    btnGem_->setGeometry(146, 114, 80, 25);
    btnAbort_ = new QPushButton("Annuller", this);
    btnAbort_->setGeometry(238, 114, 80, 25);
    connect(btnGem_, &QPushButton::clicked, this, &TfmNewEditRelationData::GemClick);
    connect(btnAbort_, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from a user's choice only, so selecting an entry in code leaves
    // the field alone.
    connect(selBedrift_, &QComboBox::activated, this, [this](int index) {
        const std::string line = selBedrift_->itemText(index).toStdString();
        // Keeps the text before the first space: "1234 - Jens Ærø" gives "1234". A line without a
        // space is kept whole.
        Bedrift = line.substr(0, line.find(' '));
    });
    connect(cbStartYear_, &QComboBox::activated, this, [this](int index) {
        StartYear = cbStartYear_->itemText(index).toInt();
        // A changed year ticks the norms box, and its toggled handler sets IncludeNorm; the user
        // can still untick it afterwards.
        cbIncludeNorms_->setChecked(true);
    });
    connect(cbEndYear_, &QComboBox::activated, this, [this](int index) {
        EndYear = cbEndYear_->itemText(index).toInt();
        cbIncludeNorms_->setChecked(true);
    });
    connect(cbIncludeNorms_, &QCheckBox::toggled, this, [this](bool on) { IncludeNorm = on; });
}

void TfmNewEditRelationData::SetBedriftList(const std::vector<std::string>& list) {
    selBedrift_->clear();
    for (const std::string& line : list)
        selBedrift_->addItem(QString::fromStdString(line));
    // The order is that of text, not of numbers: "1000" comes before "200".
    selBedrift_->model()->sort(0);
    // A filled combo box selects an entry by itself; clearing that makes the user pick one.
    selBedrift_->setCurrentIndex(-1);
}

void TfmNewEditRelationData::SelectYear(QComboBox* list, int year) {
    // A year outside the list gives index -1, so the box shows blank while the year field keeps
    // its value.
    list->setCurrentIndex(list->findText(QString::number(year)));
}

void TfmNewEditRelationData::showEvent(QShowEvent* event) {
    const int h = HarvestYear(Today());
    for (QComboBox* list : {cbStartYear_, cbEndYear_}) {
        list->clear();
        // Harvest year 2026 gives the sixteen entries 2016 to 2031.
        for (int year = h - 10; year <= h + 5; ++year)
            list->addItem(QString::number(year));
    }
    if (!EditMode) {
        setWindowTitle("Ny bedrift til PDA");
        selBedrift_->show();
        fixBedrift_->hide();
        StartYear = EndYear = h;
        IncludeNorm = true;
    } else {
        setWindowTitle("Rediger bedrift til PDA");
        selBedrift_->hide();
        fixBedrift_->show();
        fixBedrift_->setText(QString::fromStdString(Bedrift));
    }
    SelectYear(cbStartYear_, StartYear);
    SelectYear(cbEndYear_, EndYear);
    const bool norm = IncludeNorm;
    cbIncludeNorms_->setChecked(norm);
    IncludeNorm = norm;
    QDialog::showEvent(event);
}

void TfmNewEditRelationData::GemClick() {
    // Equal years pass, as a link may cover a single harvest.
    if (EndYear < StartYear) {
        SyncBox(this, windowTitle(), "Startår skal være mindre end eller lig med slutår!", TSyncButtons::Ok);
        return;
    }
    // Only a new link can lack a property here, since editing offers no choice of one.
    if (!EditMode && Bedrift.empty()) {
        SyncBox(this, windowTitle(), "Du skal vælge en bedrift før du gemmer!", TSyncButtons::Ok);
        return;
    }
    // The fields already hold the choices. Cancelling does not restore them, so a caller must go
    // by the dialog's result.
    accept();
}

} // namespace kv::pocksync
