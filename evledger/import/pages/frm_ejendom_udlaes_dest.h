// The folder dialog "Vælg placering" of the export and import pages: a folder list over the
// user's folders ("drive C" is the home folder), "Annuller" and "Vælg".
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

    // Shows the dialog modally; the chosen folder, nothing when cancelled.
    std::optional<std::filesystem::path> Choose();

protected:
    // The folder list fills the dialog above the buttons at its lower right.
    void resizeEvent(QResizeEvent* event) override;

private:
    QFileSystemModel* model_;
};

} // namespace kv
