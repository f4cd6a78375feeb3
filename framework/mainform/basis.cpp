// The module side of the menu's services.
#include "framework/mainform/basis.h"

#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <optional>

#include "datalayer/general/user_message_hooks.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/message_link.h"
#include "platform/code_page.h"

namespace kv {

// Carries a module's questions to the menu program as copy-data. OkTilStart takes its answer from
// the reply to the send itself; BasisPopUp gets only an acceptance there and waits in a local
// event loop until the menu posts the result. A failed call counts as 0 and so as false.
// SetWindows must have given both windows before a proxy's first call. TBasisImp answers yes
// without asking anyone.
void TBasis::SetWindows(ipc::WindowId, ipc::WindowId) {}

bool TBasisImp::OkTilStart(int32_t) {
    return true;
}

bool TBasisImp::BasisPopUp(int32_t, const std::string&) {
    return true;
}

TBasisProxy::TBasisProxy(TKvMessageLink& link, int timeoutMs) : link_(link), timeoutMs_(timeoutMs) {}

void TBasisProxy::SetWindows(ipc::WindowId menuWindow, ipc::WindowId ownWindow) {
    if (menuWindow != 0)
        menuWindow_ = menuWindow;
    if (ownWindow != 0)
        ownWindow_ = ownWindow;
}

bool TBasisProxy::OkTilStart(int32_t value) {
    BasisCallBlock block;
    block.FunctionNo = BasisFunctionOkTilStart;
    block.Value = value;
    // Only FunctionNo and Value are sent, four bytes each; this function has no text.
    return CallFunction(true, &block, 8) == 1;
}

bool TBasisProxy::BasisPopUp(int32_t value, const std::string& text) {
    // The limit counts bytes in Windows-1252, so the text is converted before it is measured: "æ"
    // is two bytes in UTF-8 but one here.
    const std::string ansi = Utf8ToCp1252(text);
    if (ansi.size() > BasisTextLimit) {
        KvError("Stien til svarfilen er for lang til menuprogrammet (højst " +
                std::to_string(BasisTextLimit) + " tegn): " + text);
        return false;
    }
    BasisCallBlock block;
    block.FunctionNo = BasisFunctionPopUp;
    block.Value = value;
    std::memcpy(block.Text, ansi.data(), ansi.size());
    return CallFunction(false, &block, sizeof block) == 1;
}

int64_t TBasisProxy::CallFunction(bool synchronous, const void* block, std::size_t cbData) {
    const uint64_t dwData = static_cast<uint64_t>(ownWindow_);
    const std::string id = std::to_string(dwData);
    if (!ipc::WindowExists(menuWindow_)) {
        KvError("Error calling the function: " + id + " - window does not exist");
        return 0;
    }
    ipc::Message call;
    call.msg = WM_COPYDATA_MSG;
    // Tells the menu how to answer: the synchronous mark asks for it in the reply, a window asks
    // for it to be posted there.
    call.wParam = synchronous ? BasisSynchronousCall : ownWindow_;
    call.hasData = true;
    call.dwData = dwData;
    call.data.assign(static_cast<const char*>(block), cbData);

    // Watch for the result before the call goes out: the menu may post it at once.
    QEventLoop loop;
    std::optional<int64_t> result;
    const int filter = link_.AddPostedFilter([&](const ipc::Message& m) {
        // Only the first result is taken; a later one is left to other filters.
        if (m.msg != KV_BASISMSG || result)
            return false;
        result = m.lParam;
        loop.quit();
        return true;
    });
    // The filter refers to loop and result on this stack, so it must go on every way out. The
    // guard is declared after both and is therefore destroyed before them.
    struct FilterGuard {
        TKvMessageLink& link;
        int id;
        ~FilterGuard() { link.RemovePostedFilter(id); }
    } guard{link_, filter};

    const ipc::SendResult sent = link_.Window().Send(menuWindow_, call, timeoutMs_);
    if (!sent.Ok()) {
        KvError("Menu is not responding in function: " + id);
        return 0;
    }
    if (sent.reply == BasisReplyBusy) {
        KvError("CallFunction - function is already executing");
        return 0;
    }
    if (synchronous)
        return sent.reply;
    // 1 means that the menu has taken the call and will post a result. After anything else none is
    // to be waited for.
    if (sent.reply != 1)
        return 0;

    // No time limit while the menu lives (its dialog waits for the user), but a menu that has
    // gone sends nothing any more.
    bool menuGone = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Delivered before the window is looked for, so that a result posted just before the menu
        // closed still counts.
        link_.Deliver();
        if (!result && !ipc::WindowExists(menuWindow_)) {
            menuGone = true;
            loop.quit();
        }
    });
    watch.start(250);
    link_.Deliver(); // a result queued while the call was under way
    // Quitting a loop that is not yet running has no effect. If the result is already here, exec
    // would wait on, as the watch ends the loop only while there is no result.
    if (!result)
        loop.exec();
    if (!result) {
        // The loop can also end because the program is quitting; that gives 0 without a box.
        if (menuGone)
            KvError("Menu is not responding in function: " + id);
        return 0;
    }
    return *result;
}

} // namespace kv
