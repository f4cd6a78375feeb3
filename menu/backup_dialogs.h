// The backup dialog (the five backup folders zipped into korvanew.zip in a chosen folder) and the
// restore dialog (korvanew.zip of a chosen folder unpacked into the five folders). While either
// is open the menu's connections to files in those folders are closed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "framework/forms/kv_popup_dialogs.h"
#include "menu/backup_archive.h"

namespace kv {

class TKvButton;
class TKvFreeText;
class TKvLabel;
class TKvProgressBar;

// Closing and reopening the menu database connection and the start dialog's member table.
struct TBackupConnections {
    std::function<void()> close;
    std::function<void()> reopen;
};

class TBackupDialog : public TKvModalPopupDialog {
    Q_OBJECT

public:
    ~TBackupDialog() override;

    TKvFreeText* FolderField() const { return folder_; }
    TKvProgressBar* ProgressBar() const { return progress_; }
    TKvButton* OkButton() const { return ok_; }
    TKvButton* CancelButton() const { return cancel_; }
    // The highest value the bar showed since the dialog opened.
    int HighestProgress() const { return highest_; }

    // The OK button's work.
    virtual void btnOKClick() = 0;

protected:
    TBackupDialog(QWidget* owner, TBackupConnections connections, const char* name, const char* caption,
                  const char* fieldName, const char* browseName);

    // The bar at value; waiting events are processed so that the window stays responsive.
    void SetProgress(int value);
    TZipEvents Events(int divisor);
    void ReportError(TZipSide side, int code, const std::string& detail);
    // The box with the normal cursor; the wait cursor comes back afterwards.
    int AskWithDefaultCursor(const std::string& text);
    void ErrorWithDefaultCursor(const std::string& text);
    std::string Comment() const;

    int counter_ = 0;               // the archive in progress (backup) or the stage (restore)
    std::filesystem::path zipFile_; // the archive in work, for the messages

private:
    TBackupConnections connections_;
    TKvLabel* placement_ = nullptr;
    TKvFreeText* folder_ = nullptr;
    TKvButton* browse_ = nullptr;
    TKvLabel* share_ = nullptr;
    TKvProgressBar* progress_ = nullptr;
    TKvButton* ok_ = nullptr;
    TKvButton* cancel_ = nullptr;
    TKvButton* help_ = nullptr;
    int highest_ = 0;
};

class TSikUd_ME_udlaes : public TBackupDialog {
    Q_OBJECT

public:
    explicit TSikUd_ME_udlaes(QWidget* owner, TBackupConnections connections = {});
    void btnOKClick() override;
};

class TSikInd_ME_indlaes : public TBackupDialog {
    Q_OBJECT

public:
    explicit TSikInd_ME_indlaes(QWidget* owner, TBackupConnections connections = {});
    // Closes with 1 only when every folder was restored, else 5.
    void btnOKClick() override;
};

} // namespace kv
