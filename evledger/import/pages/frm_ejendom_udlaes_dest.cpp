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
    model_->setRootPath(QString::fromStdString(HomeFolder().string()));
    RzDirectoryListBox1 = new QTreeView(this);
    RzDirectoryListBox1->setObjectName(QStringLiteral("RzDirectoryListBox1"));
    RzDirectoryListBox1->setModel(model_);
    RzDirectoryListBox1->setRootIndex(model_->index(QString::fromStdString(HomeFolder().string())));
    for (int c = 1; c < model_->columnCount(); ++c) {
        RzDirectoryListBox1->hideColumn(c);
    }
    RzDirectoryListBox1->header()->hide();
    RzDirectoryListBox1->setGeometry(8, 8, 304, 244);
    btnAnnuller = new TKvButton(this);
    btnAnnuller->setObjectName(QStringLiteral("btnAnnuller"));
    btnAnnuller->SetCaption(QStringLiteral("Annuller"));
    btnAnnuller->setGeometry(142, 262, 80, 25);
    btnAnnuller->SetModalResult(mrCancel);
    btnOK = new TKvButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("Vælg"));
    btnOK->SetDefault(true);
    btnOK->setGeometry(230, 262, 80, 25);
    btnOK->SetModalResult(mrOk);
    SetFolder(HomeFolder());
    AfterConstruction();
}

std::filesystem::path TfrmEjendomUdlaesDest::Folder() const {
    const QModelIndex index = RzDirectoryListBox1->currentIndex();
    return index.isValid() ? std::filesystem::path(model_->filePath(index).toStdString()) : HomeFolder();
}

void TfrmEjendomUdlaesDest::SetFolder(const std::filesystem::path& folder) {
    RzDirectoryListBox1->setCurrentIndex(model_->index(QString::fromStdString(folder.string())));
}

std::optional<std::filesystem::path> TfrmEjendomUdlaesDest::Choose() {
    if (ShowModal() != mrOk) {
        return std::nullopt;
    }
    return Folder();
}

} // namespace kv
