// Mendkit's progress dialog: the tidy-up runs when it first shows and lists every correction.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <string>

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvButton;
class TKvLabel;
class TKvListBox;
class TRydop;

class TRydOp : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // The tidy-up has been opened for a member (OpenRydop answered true).
    // The tidy-up's report lines come here while the dialog lives.
    TRydOp(QWidget* owner, TRydop& rydop);
    ~TRydOp() override;

    // The tidy-up's report sink: the next line of the list, shown a few times a second.
    void AddLine(const QString& text);
    bool Finished() const { return finished_; }

    void Activated(bool active, bool first) override;
    void AdjustLayout() override;
    void FormCloseQuery(QObject* sender, bool& canClose) override;

    TKvLabel* Heading() const { return KvLabel1; }
    TKvListBox* List() const { return KvListBox1; }
    TKvButton* CloseButton() const { return KvButton1; }
    TKvButton* HelpButton() const { return KvButton2; }

private:
    void ShowLatestLine();

    TRydop& rydop_;
    std::function<void(const std::string& text)> previousSink_;
    TKvLabel* KvLabel1;
    TKvListBox* KvListBox1;
    TKvButton* KvButton1;
    TKvButton* KvButton2;
    int lineCounter_ = 0;
    QElapsedTimer shownLately_;
    bool finished_ = false;
};

} // namespace kv
