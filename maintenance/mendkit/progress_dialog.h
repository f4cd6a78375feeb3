// Mendkit's progress dialog: the tidy-up runs when it first shows and lists every correction; the
// window answers while it runs, and "Afbryd" stops the run with nothing changed.
#pragma once

#include <QString>
#include <QStringList>

#include "framework/forms/kv_popup_dialogs.h"
#include "maintenance/tidyup/rydop_hooks.h"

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

    // The tidy-up's report sink: the next line of the list.
    void AddLine(const QString& text);
    bool Finished() const { return finished_; }

    void Activated(bool active, bool first) override;
    void AdjustLayout() override;
    void FormCloseQuery(QObject* sender, bool& canClose) override;

    TKvLabel* Heading() const { return KvLabel1; }
    TKvListBox* List() const { return KvListBox1; }
    TKvButton* CloseButton() const { return KvButton1; }
    TKvButton* HelpButton() const { return KvButton2; }
    TKvButton* AbortButton() const { return KvButton3; }

private:
    // The lines added since the last time join the list, all at once, and the list shows the last.
    void ShowLatestLine();
    // The tidy-up's call while it works: the list shows its latest line and the window answers
    // what is pending (only "Afbryd" can act then). False once "Afbryd" is pressed.
    bool KeepRunning();

    TRydop& rydop_;
    TRydopHooks previousHooks_;
    TKvLabel* KvLabel1;
    TKvListBox* KvListBox1;
    TKvButton* KvButton1;
    TKvButton* KvButton2;
    TKvButton* KvButton3;
    int lineCounter_ = 0;
    // The lines not yet in the list, and the number of the first of them.
    QStringList pendingLines_;
    int firstPendingLine_ = 0;
    bool started_ = false;
    bool abortPressed_ = false;
    bool finished_ = false;
};

} // namespace kv
