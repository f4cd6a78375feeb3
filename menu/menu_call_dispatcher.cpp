// Running the modules' calls of the menu's services.
#include "menu/menu_call_dispatcher.h"

#include <cstring>
#include <filesystem>

#include "menu/module_number.h"
#include "framework/mainform/menu_protocol.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

TMenuCallDispatcher::TMenuCallDispatcher(TPopupData& popupData, std::function<int(int)> popUp, std::string configDir)
    : popupData_(popupData), popUp_(std::move(popUp)), configDir_(std::move(configDir)) {}

int64_t TMenuCallDispatcher::Receive(const ipc::Message& message, const std::function<void()>& postSelf) {
    if (pending_)
        return BasisReplyBusy;
    if (message.wParam == BasisSynchronousCall)
        return ExecuteCall(message.data);
    pending_ = TPendingCall{static_cast<ipc::WindowId>(message.dwData), message.data};
    postSelf();
    return 1;
}

void TMenuCallDispatcher::RunPending(const std::function<void(ipc::WindowId, int64_t)>& post) {
    if (!pending_)
        return;
    const TPendingCall call = *pending_;
    const int64_t result = ExecuteCall(call.data);
    pending_.reset(); // the next call is taken only once this one's result is out
    post(call.sender, result);
}

int64_t TMenuCallDispatcher::ExecuteCall(const std::string& data) {
    if (data.size() < 4)
        return BasisReplyWrongSize;
    BasisCallBlock block;
    std::memcpy(&block, data.data(), std::min(data.size(), sizeof block));
    switch (block.FunctionNo) {
    case BasisFunctionOkTilStart:
        return data.size() == 8 ? 1 : BasisReplyWrongSize;
    case BasisFunctionPopUp: {
        if (data.size() != sizeof(BasisCallBlock))
            return BasisReplyWrongSize;
        const std::size_t n = strnlen(block.Text, BasisTextLimit);
        return BasisPopUp(block.Value, std::string(block.Text, n)) ? 1 : 0;
    }
    default:
        return BasisReplyUnknownFunction;
    }
}

// The user chosen goes back only into a module's own answer file, "<config dir><key>.RSP": a
// caller cannot have the menu write anywhere else. The folders are compared as the files are
// found, so that "C:\KorvaneW\" and the home's KorvaneW, as a module resolves it, are one.
bool TMenuCallDispatcher::BasisPopUp(int value, const std::string& fileName) {
    std::optional<std::filesystem::path> answer;
    if (!fileName.empty()) {
        const std::filesystem::path file = ResolvePath(fileName);
        const std::string name = file.filename().string();
        const std::size_t dot = name.rfind('.');
        const bool knownModule = dot != std::string::npos && AnsiSameText(name.substr(dot), ".RSP") &&
                                 ModuleNumberOfKey(name.substr(0, dot)) != -2;
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::weakly_canonical(file.parent_path(), error);
        const std::filesystem::path configFolder =
            error ? std::filesystem::path() : std::filesystem::weakly_canonical(ResolvePath(configDir_), error);
        if (!knownModule || error || folder != configFolder)
            return false;
        answer = file;
    }
    const bool confirmed = popUp_ && popUp_(value) == 1;
    if (answer) {
        TIniFile ini(*answer);
        popupData_.User.WriteIni(ini, false);
    }
    return confirmed;
}

} // namespace kv
