// The menu's services as a module calls them: whether the module may start, and the menu's
// Administration dialog on the module's behalf. TBasisProxy carries each call to the menu's window
// as copy-data; TBasisImp, for a module that runs without the menu, answers at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ipc/ipc_folder.h"

namespace kv {

class TKvMessageLink;

class TBasis {
public:
    virtual ~TBasis() = default;
    virtual void SetWindows(ipc::WindowId menuWindow, ipc::WindowId ownWindow);
    virtual bool OkTilStart(int32_t value) = 0;
    virtual bool BasisPopUp(int32_t value, const std::string& text) = 0;
};

class TBasisImp : public TBasis {
public:
    bool OkTilStart(int32_t value) override;
    bool BasisPopUp(int32_t value, const std::string& text) override;
};

class TBasisProxy : public TBasis {
public:
    // Calls go out through link's window; a call waits at most timeoutMs for the menu to take it.
    explicit TBasisProxy(TKvMessageLink& link, int timeoutMs = 10000);

    // Keeps the stored window for a 0.
    void SetWindows(ipc::WindowId menuWindow, ipc::WindowId ownWindow) override;
    // Function 1, synchronous: true when the menu answers 1.
    bool OkTilStart(int32_t value) override;
    // Function 2, asynchronous: the program goes on (its messages and input are handled) until
    // the menu posts the result; true when that is 1. A text of more than 145 bytes in
    // Windows-1252 is refused with an error, as the menu would cut it.
    bool BasisPopUp(int32_t value, const std::string& text) override;

    ipc::WindowId MenuWindow() const { return menuWindow_; }
    ipc::WindowId OwnWindow() const { return ownWindow_; }

private:
    // The call in block (cbData bytes); its answer, 0 after an error shown.
    int64_t CallFunction(bool synchronous, const void* block, std::size_t cbData);

    TKvMessageLink& link_;
    int timeoutMs_;
    ipc::WindowId menuWindow_ = 0;
    ipc::WindowId ownWindow_ = 0;
};

} // namespace kv
