// The installation logs shown read-only in a window of the menu's own.
#pragma once

#include <filesystem>

#include "framework/forms/kv_popup_dialogs.h"

class QPlainTextEdit;

namespace kv {

class TKvButton;

class TInstallationLogViewer : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // The file's text (Windows-1252), or a line saying why it cannot be read.
    TInstallationLogViewer(const std::filesystem::path& file, QWidget* owner = nullptr);

    QPlainTextEdit* Text() const { return text_; }
    TKvButton* CloseButton() const { return close_; }

    bool NoScrollBars() override { return false; }

protected:
    // The log fills the window above the button, which keeps to the lower right corner.
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* text_ = nullptr;
    TKvButton* close_ = nullptr;
};

} // namespace kv
