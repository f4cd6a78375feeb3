// The folder dialog "Vælg placering" of the export and import pages: a folder list over the file
// system, the home folder ("drive C") or the folder offered chosen, "Annuller" and "Vælg".
#pragma once

#include <filesystem>
#include <optional>

#include "framework/forms/kv_popup_dialogs.h"

class QFileSystemModel;
class QTreeView;

namespace kv {

class TKvButton;

class TfrmEjendomUdlaesDest : public TKvModalPopupDialog {
    Q_OBJECT

public:
    explicit TfrmEjendomUdlaesDest(QWidget* owner = nullptr);

    QTreeView* RzDirectoryListBox1;
    TKvButton* btnAnnuller;
    TKvButton* btnOK;

    // The folder the list shows chosen; the home folder at creation.
    std::filesystem::path Folder() const;
    void SetFolder(const std::filesystem::path& folder);

    // Shows the dialog modally with offered chosen; the chosen folder, nothing when cancelled.
    std::optional<std::filesystem::path> Choose(const std::filesystem::path& offered);

protected:
    // The folder list fills the dialog above the buttons at its lower right.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QFileSystemModel* model_;
};

} // namespace kv
