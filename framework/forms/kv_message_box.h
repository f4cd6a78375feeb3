// The suite's message boxes: information, warning, error and yes/no question, the information and
// warning boxes with "Vis ikke denne besked igen", the exception display, and the error-raising
// calls. In batch mode no box is shown: the message and the default button's answer go to the
// batch log. A hosted library module's boxes are shown by the host's main form.
#pragma once

#include <QPointer>

#include <cstdint>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/trace_hook.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvButton;
class TKvLabel;

enum TKvBoxType : std::uint8_t {
    kbInformation = 0,
    kbWarning = 1,
    kbError = 2,
    kbQuestion = 3,
    kbInformationOnce = 4,
    kbWarningOnce = 5,
};

// The caption of a box type before translation ("¤0 Information" ...); empty above 5.
std::string BoxCaption(int boxType);

class TKvMessageBox : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // Owned by no form; the text wraps inside the box, which grows in height only.
    TKvMessageBox(const std::string& caption, int boxType, const std::string& text);

    TKvLabel* txtCnt;
    TKvButton* OkBut;
    TKvButton* CanBut;
    TKvCheckBox* chkOption;

    bool NoScrollBars() override { return false; }

protected:
    void Activated(bool active, bool first) override;
    // The title bar's close answers as Nej where the box has it, else as its only button.
    bool SystemClose() override;

private:
    const int boxType_;
};

// Kept around a box's modal show: the control that has the framework focus and the focus flag,
// given back when it ends, the control's window active again, so that the user goes on where the
// box interrupted (and not at the window's first control).
class TFocusAroundBox {
public:
    TFocusAroundBox();
    ~TFocusAroundBox();
    TFocusAroundBox(const TFocusAroundBox&) = delete;
    TFocusAroundBox& operator=(const TFocusAroundBox&) = delete;

private:
    QPointer<QWidget> focused_;
    bool focusDone_;
};

// The common core: the recorder line, then the batch log or the box shown modally. Answers the
// modal result, or for the once boxes 1 when the check box was ticked (0 otherwise). The control
// that had the focus has it again afterwards.
int KvMessageDlg(const std::string& caption, const std::string& text, int boxType);

// A box of a type with its translated caption; in a hosted library module the host's main form
// shows it (KV_HOSTMSGBOX).
int ShowTypedBox(int boxType, const std::string& text);

void KvInformation(const std::string& text);
void KvWarning(const std::string& text);
// KvError (the error box) is the general library's, which the framework's box serves once
// InstallFrameworkMessageBoxes has run. KvErrorAbort: KvError, then the silent EAbort that ends
// the current operation.
[[noreturn]] void KvErrorAbort(const std::string& text);
// mrYes (6) or mrNo (7); Enter and Escape answer Nej.
int KvQuestion(const std::string& text);
// Nothing when flag is already true; else the box, and flag := the check box's state.
void KvInformationOnce(const std::string& text, bool& flag);
void KvWarningOnce(const std::string& text, bool& flag);

// The silent exception: it ends the current operation and is shown by nobody.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};
[[noreturn]] void Abort();

// Traces "KvTypedSysError: " + text and raises an exception of class E with text.
template <class E> [[noreturn]] void KvTypedSysError(const std::string& text) {
    Trace("KvTypedSysError: " + text);
    throw E(text);
}

// The application's standard error display of text (an error box); never raises.
void KvShowException(const std::string& text, QObject* sender = nullptr);

// The display of an exception that reached the event loop: an error box with the application's
// name as caption and the message; EAbort shows nothing.
void ShowApplicationException(std::exception_ptr error);

} // namespace kv
