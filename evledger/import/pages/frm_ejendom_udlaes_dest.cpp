// The folder dialog of the export and import pages.
#include "evledger/import/pages/frm_ejendom_udlaes_dest.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include "framework/controls/kv_button.h"
#include "platform/win_path.h"

namespace kv {

TfrmEjendomUdlaesDest::TfrmEjendomUdlaesDest(QWidget* owner) : TKvModalPopupDialog(owner) {
    setObjectName(QStringLiteral("frmEjendomUdlaesDest"));
    setWindowTitle(QStringLiteral("Vælg placering"));
    resize(320, 300);
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The whole file system: removable media are mounted outside the home folder.
    model_->setRootPath(QStringLiteral("/"));
    RzDirectoryListBox1 = new QTreeView(this);
    RzDirectoryListBox1->setObjectName(QStringLiteral("RzDirectoryListBox1"));
    RzDirectoryListBox1->setModel(model_);
    RzDirectoryListBox1->setRootIndex(model_->index(QStringLiteral("/")));
    // The list reads its folders in the background: the chosen one is kept in view as they come.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString&) {
        RzDirectoryListBox1->scrollTo(RzDirectoryListBox1->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    for (int c = 1; c < model_->columnCount(); ++c) {
        RzDirectoryListBox1->hideColumn(c);
    }
    RzDirectoryListBox1->header()->hide();
    // The form layout measures its suite controls alone and would move the buttons up over the
    // folder list, which is none: the dialog places them itself.
    btnAnnuller = new TKvButton(this);
    btnAnnuller->setObjectName(QStringLiteral("btnAnnuller"));
    btnAnnuller->SetCaption(QStringLiteral("Annuller"));
    btnAnnuller->resize(80, 25);
    btnAnnuller->SetKvExplosion(exOutside);
    btnAnnuller->SetModalResult(mrCancel);
    btnOK = new TKvButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("Vælg"));
    btnOK->SetDefault(true);
    btnOK->resize(80, 25);
    btnOK->SetKvExplosion(exOutside);
    btnOK->SetModalResult(mrOk);
    SetFolder(HomeFolder());
    AfterConstruction();
}

void TfrmEjendomUdlaesDest::showEvent(QShowEvent* event) {
    TKvModalPopupDialog::showEvent(event);
    // Laid out now: the chosen folder is brought into view.
    RzDirectoryListBox1->scrollTo(RzDirectoryListBox1->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TfrmEjendomUdlaesDest::resizeEvent(QResizeEvent* event) {
    TKvModalPopupDialog::resizeEvent(event);
    constexpr int margin = 8;
    const int buttonTop = height() - margin - btnOK->height();
    btnOK->move(width() - margin - btnOK->width(), buttonTop);
    btnAnnuller->move(btnOK->x() - margin - btnAnnuller->width(), buttonTop);
    RzDirectoryListBox1->setGeometry(margin, margin, width() - 2 * margin, buttonTop - 2 * margin);
}

std::filesystem::path TfrmEjendomUdlaesDest::Folder() const {
    const QModelIndex index = RzDirectoryListBox1->currentIndex();
    return index.isValid() ? std::filesystem::path(model_->filePath(index).toStdString()) : HomeFolder();
}

void TfrmEjendomUdlaesDest::SetFolder(const std::filesystem::path& folder) {
    const QModelIndex index = model_->index(QString::fromStdString(folder.string()));
    // The folders above it open, so that the user sees where it is.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        RzDirectoryListBox1->expand(up);
    }
    RzDirectoryListBox1->setCurrentIndex(index);
    RzDirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

std::optional<std::filesystem::path> TfrmEjendomUdlaesDest::Choose(const std::filesystem::path& offered) {
    SetFolder(offered);
    if (ShowModal() != mrOk) {
        return std::nullopt;
    }
    return Folder();
}

} // namespace kv
