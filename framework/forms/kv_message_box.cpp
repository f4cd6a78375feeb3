// The suite's message boxes.
#include "framework/forms/kv_message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>

#include <iostream>
#include <memory>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/event_loop_guard.h"
#include "framework/controls/exe_short_cut.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_link.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_recorder.h"
#include "framework/controls/tab_navigation.h"
#include "framework/core/translate.h"

namespace kv {

namespace {

// With 14 pixels kept free on both sides of a box 520 wide, the text wraps at 520 - 2 * 14 = 492.
constexpr int LabelLeft = 14;
constexpr int LabelTop = 12;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Without buttons a box has no answer.
int DefaultAnswer(int boxType) {
    // The question is taken out first because its type, 3, lies inside the range tested next. The
    // other types from 0 to 5 answer mrOk, anything else mrNone.
    if (boxType == kbQuestion)
        return mrNo;
    return boxType >= kbInformation && boxType <= kbWarningOnce ? mrOk : mrNone;
}

// In batch mode the box is a line of the batch log, answered by its default button (never an
// automatic Yes).
int BatchAnswer(const std::string& caption, const std::string& text, int boxType) {
    const std::string answer = boxType == kbQuestion ? "Nej" : "OK/Ja/Fortsæt";
    // A log that cannot be written must not stop the batch run: the failure and the message go to
    // stderr, and the default answer is still returned.
    try {
        WriteBatchLog("Message <" + caption + ": " + text + "> : Svar = " + answer);
    } catch (const std::exception& e) {
        std::cerr << "batch log: " << e.what() << '\n' << caption << ": " << text << '\n';
    }
    return DefaultAnswer(boxType);
}

} // namespace

int ShowTypedBox(int boxType, const std::string& text) {
    // The host gets the type and the bare text, no caption. The pointer is good only while text
    // lives, so the host must be done with it when the call returns.
    if (!IsLocalApplication())
        return static_cast<int>(PerformOnHostMainForm(KV_HOSTMSGBOX, boxType, ToParam(text.c_str())));
    return KvMessageDlg(Translate(BoxCaption(boxType)), text, boxType);
}

// A once type shares the caption of its plain type. The strings still carry their "¤0 " prefix, so
// callers pass them through Translate before showing them.
std::string BoxCaption(int boxType) {
    switch (boxType) {
    case kbInformation:
    case kbInformationOnce:
        return "¤0 Information";
    case kbWarning:
    case kbWarningOnce:
        return "¤0 Advarsel";
    case kbError:
        return "¤0 Fejl";
    case kbQuestion:
        return "¤0 Spørgsmål";
    default:
        return {};
    }
}

// Makes the same four controls for every type, hidden, then shows those the type needs. The text
// is measured before anything below it is placed, since the other heights follow from it.
TKvMessageBox::TKvMessageBox(const std::string& caption, int boxType, const std::string& text)
    : TKvModalPopupDialog(nullptr), boxType_(boxType) {
    setObjectName(QStringLiteral("KvMessageBox"));
    SetBorderStyle(bsDialog);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(Q(caption));
    resize(520, 113);

    txtCnt = new TKvLabel(this);
    txtCnt->setObjectName(QStringLiteral("txtCnt"));
    txtCnt->SetKvFont(kvSmallFont);
    txtCnt->SetKvExplosion(exUpperLeft);
    txtCnt->hide();
    OkBut = new TKvButton(this);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    OkBut->SetModalResult(mrOk);
    OkBut->SetKvExplosion(exLowerLeft);
    // The check box comes first (0), then OK or Ja (1), then Nej (2); hidden controls take no
    // part.
    SetTabOrder(OkBut, 1);
    OkBut->hide();
    CanBut = new TKvButton(this);
    CanBut->setObjectName(QStringLiteral("CanBut"));
    CanBut->SetCancel(true);
    CanBut->SetModalResult(mrCancel);
    CanBut->SetKvExplosion(exLowerLeft);
    SetTabOrder(CanBut, 2);
    CanBut->hide();
    chkOption = new TKvCheckBox(this);
    chkOption->setObjectName(QStringLiteral("chkOption"));
    chkOption->SetCaption(QStringLiteral("Vis ikke denne besked igen"));
    chkOption->SetAlignment(taRightJustify);
    chkOption->SetKvFont(kvSmallFont);
    chkOption->setGeometry(28, 56, 189, 17);
    // A tab stop, as designed: the focus starts on it and Tab reaches it.
    chkOption->setFocusPolicy(Qt::StrongFocus);
    SetTabOrder(chkOption, 0);
    chkOption->hide();

    const int w = OkBut->width(), h = OkBut->height();
    const int labelWidth = width() - 2 * LabelLeft;
    txtCnt->SetCaption(Q(text));
    // The height of 100000 leaves room for any wrapping, so only the width limits the text.
    // TextShowMnemonic measures an "&" as the accelerator mark it is drawn as.
    const int labelHeight = QFontMetrics(txtCnt->font())
                                .boundingRect(QRect(0, 0, labelWidth, 100000),
                                              Qt::TextWordWrap | Qt::TextShowMnemonic, txtCnt->Caption())
                                .height();
    txtCnt->setGeometry(LabelLeft, LabelTop, labelWidth, labelHeight);
    txtCnt->show();
    // A label 16 high ends at 28 and the buttons stand at 52. In a once box the check box stands
    // at 48, and its 17 pixels plus 12 push the buttons down to 81.
    int y = labelHeight + 36;
    if (boxType == kbInformationOnce || boxType == kbWarningOnce) {
        chkOption->move(LabelLeft, labelHeight + 32);
        y += chkOption->height() + 12;
    }
    CanBut->setGeometry(width() / 2 + 10, y, w, h);
    switch (boxType) {
    case kbInformation:
    case kbWarning:
    case kbInformationOnce:
    case kbWarningOnce:
    case kbError:
        OkBut->SetCaption(Q(Translate(boxType == kbError ? "¤1 Fortsæt" : "¤1 OK")));
        OkBut->SetDefault(true);
        OkBut->setGeometry((width() - w) / 2, y, w, h);
        OkBut->show();
        if (boxType == kbInformationOnce || boxType == kbWarningOnce)
            chkOption->show();
        break;
    case kbQuestion:
        OkBut->SetCaption(Q(Translate("¤1 &Ja")));
        // Replaces the mrOk set above, as mrNo below replaces mrCancel, so that a question ends in
        // mrYes or mrNo.
        OkBut->SetModalResult(mrYes);
        OkBut->setGeometry(width() / 2 - 10 - w, y, w, h);
        OkBut->show();
        CanBut->SetCaption(Q(Translate("¤1 &Nej")));
        CanBut->SetModalResult(mrNo);
        CanBut->SetDefault(true);
        CanBut->show();
        break;
    // An unknown type shows no button at all; SystemClose then returns true instead of answering
    // through one.
    default:
        OkBut->move((width() - w) / 2, y);
        break;
    }
    // Centred on the screen as every dialog is.
    resize(width(), y + h + 12);
}

// A question starts on "Nej", its default: a Space given it without reading answers Nej, as Enter
// and Escape do.
void TKvMessageBox::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // Only the first activation moves the focus; when the user comes back to the box later, it
    // stays where it was. Without this the tab order would put Ja first.
    if (first && boxType_ == kbQuestion)
        SetActiveControl(CanBut);
}

bool TKvMessageBox::SystemClose() {
    // The cancel button of the boxes with only OK is hidden: clicking it would answer nothing.
    TKvButton* answer = CanBut->isVisible() ? CanBut : OkBut->isVisible() ? OkBut : nullptr;
    if (answer == nullptr)
        return true;
    // The answer goes through the button itself, so the modal result is the same as for a click on
    // it. False is returned because the button has already dealt with the close.
    ExeShortCut(answer);
    return false;
}

int KvMessageDlg(const std::string& caption, const std::string& text, int boxType) {
    // Traced before the batch test, so the recorder has the message whether or not a box is shown.
    Trace("MSGBOX: " + caption + ": " + text);
    // What led up to the box is on disk while the box is open.
    FlushRecorder();
    if (IsBatchMode())
        return BatchAnswer(caption, text, boxType);
    // Declared before the box and so destroyed after it: the focus goes back only once the box is
    // gone.
    const TFocusAroundBox focus;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The box has no parent, so this pointer owns it and keeps it alive after ShowModal, while the
    // check box is read.
    auto box = std::make_unique<TKvMessageBox>(caption, boxType, text);
    QApplication::restoreOverrideCursor();
    int result = box->ShowModal();
    // Which button closed a once box does not count; only the check mark is the answer.
    if (boxType == kbInformationOnce || boxType == kbWarningOnce)
        result = box->chkOption->Checked() ? 1 : 0;
    return result;
}

TFocusAroundBox::TFocusAroundBox() : focused_(CurrentControl()), focusDone_(FocusDone()) {}

TFocusAroundBox::~TFocusAroundBox() {
    SetFocusDone(focusDone_);
    // The QPointer is also null when the control was destroyed while the box was open; then only
    // the focus flag is restored.
    if (focused_ == nullptr)
        return;
    // No window manager need give the activation back to the window the box came from.
    if (QWidget* window = focused_->window(); window->isVisible() && !window->isActiveWindow())
        window->activateWindow();
    CSetFocus(focused_, true);
}

void KvInformation(const std::string& text) {
    ShowTypedBox(kbInformation, text);
}

void KvWarning(const std::string& text) {
    ShowTypedBox(kbWarning, text);
}

void KvErrorAbort(const std::string& text) {
    KvError(text);
    Abort();
}

int KvQuestion(const std::string& text) {
    return ShowTypedBox(kbQuestion, text);
}

void KvInformationOnce(const std::string& text, bool& flag) {
    // In batch mode the answer is mrOk, not 0, so the flag becomes true and the message is logged
    // once per flag.
    if (!flag)
        flag = ShowTypedBox(kbInformationOnce, text) != 0;
}

void KvWarningOnce(const std::string& text, bool& flag) {
    if (!flag)
        flag = ShowTypedBox(kbWarningOnce, text) != 0;
}

void Abort() {
    throw EAbort();
}

void KvShowException(const std::string& text, QObject*) {
    // If the display itself throws, the text still reaches stderr and nothing leaves this
    // function.
    try {
        HandleApplicationException(std::make_exception_ptr(Exception(text)));
    } catch (...) {
        std::cerr << text << '\n';
    }
}

void ShowApplicationException(std::exception_ptr error) {
    std::string message;
    try {
        // Rethrowing is the way to reach the exception's type and message; error must not be null.
        // EAbort is caught ahead of the general handlers, which would show it.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    const QString title = QCoreApplication::applicationName();
    // Calls KvMessageDlg directly, as ShowTypedBox would set the caption by type. Without an
    // application name the caption is that of an error box.
    KvMessageDlg(title.isEmpty() ? Translate(BoxCaption(kbError)) : title.toStdString(), message, kbError);
}

} // namespace kv
