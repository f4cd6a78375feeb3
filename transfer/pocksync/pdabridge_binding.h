// pdabridge bound as the synchroniser binds it: found in the mark module's exe/ or
// dll/pdabridge/ folder, its three host callbacks registered, one PDAtoMark call at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "transfer/pdabridge/pdabridge_abi.h"

namespace kv {
class TDynamicLibrary;
}

namespace kv::pocksync {

// The box pdabridge asks the host to show: 1 for OK or Yes, 2 otherwise.
enum class TBridgeButtons { Ok, OkCancel, YesNo };

struct TBridgeHost {
    std::function<int(const std::string& caption, const std::string& text, TBridgeButtons buttons)> Box;
    std::function<void(const std::string& line)> Log;
    std::function<void(int position, int max)> Progress;
};

class TPdaBridgeBinding {
public:
    explicit TPdaBridgeBinding(TBridgeHost host);
    ~TPdaBridgeBinding();
    TPdaBridgeBinding(const TPdaBridgeBinding&) = delete;
    TPdaBridgeBinding& operator=(const TPdaBridgeBinding&) = delete;

    // markFolder: the mark module's folder (a suite path). False when no library with the four
    // entries is found; nothing is then bound.
    bool LoadPdabridge(const std::string& markFolder);
    void UnloadPdabridge();
    bool Loaded() const { return pdaToMark_ != nullptr; }

    // PDAtoMark's result, or 0 when nothing is bound; PdaMsg holds its message (UTF-8).
    std::int32_t RunPDAtoMark(const std::string& user, const std::string& member, std::int32_t flags,
                              std::int32_t planNo);
    std::int32_t PdaResult = -1;
    std::string PdaMsg;

private:
    static std::int32_t OnMsg(const char* caption, const char* text, const char* button1, const char* button2,
                              std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    static void OnLog(const char* text, std::int32_t level);
    static void OnProgress(const char* text, std::int32_t position, std::int32_t max);

    TBridgeHost host_;
    std::unique_ptr<TDynamicLibrary> library_;
    kv_PDAtoMark pdaToMark_ = nullptr;
};

} // namespace kv::pocksync
