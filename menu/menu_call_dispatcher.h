// The menu's services to its modules: a module's copy-data call is taken one at a time; a
// synchronous one (wParam -1) runs at once, an asynchronous one later, its result posted back
// to the caller's window as KV_BASISMSG.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "menu/popup_data.h"
#include "platform/ipc/ipc_endpoint.h"

namespace kv {

class TMenuCallDispatcher {
public:
    // popUp opens the start dialog with the call's value and answers its modal result;
    // configDir (a suite path) is where a caller's answer file may be written.
    TMenuCallDispatcher(TPopupData& popupData, std::function<int(int value)> popUp, std::string configDir);

    // The copy-data message's answer: 0 while a call is pending; a synchronous call's result;
    // else 1, and the caller gets its result once RunPending has run (postSelf is asked to post
    // KV_BASISMSG to the menu's own window for that).
    int64_t Receive(const ipc::Message& message, const std::function<void()>& postSelf);
    bool HasPending() const { return pending_.has_value(); }
    // Runs the pending call and posts its result to the caller through post.
    void RunPending(const std::function<void(ipc::WindowId target, int64_t result)>& post);

    // 1 or 0 for the two functions, -1 for a block of the wrong size, -2 for another function.
    int64_t ExecuteCall(const std::string& data);

private:
    struct TPendingCall {
        ipc::WindowId sender = 0;
        std::string data;
    };
    bool BasisPopUp(int value, const std::string& fileName);

    TPopupData& popupData_;
    std::function<int(int)> popUp_;
    std::string configDir_;
    std::optional<TPendingCall> pending_;
};

} // namespace kv
