// What mark holds from its first call to its unload: the data layer, the key-figure engine, the
// economy library and the last error, and the fetch of a member's postings.
#pragma once

#include <cstdint>
#include <string>

#include "fieldplan/keyfigures/key_figure_engine.h"
#include "transfer/common/library_data_layer.h"
#include "transfer/mark/ovf_list.h"

namespace kv {

class TMarkSession {
public:
    // Binds the economy library when it is installed.
    TMarkSession();
    ~TMarkSession();
    TMarkSession(const TMarkSession&) = delete;
    TMarkSession& operator=(const TMarkSession&) = delete;

    struct TFetch {
        TOvfKind Kind;
        std::string Member; // UTF-8
        int32_t Prodgren;
        int32_t HostAar;
        bool EconomyLookup;
        bool BranchSums;
        // The most characters the caller's file name can take; negative without a name buffer.
        int32_t FileNameCapacity;
    };
    // Writes the postings to M_Budget.bin or M_kontrol.bin in the temporary folder: -1 with the
    // file's name and its count; on failure the code (0 for one without), an empty name and 0,
    // the code and text kept as the last error. Never throws.
    int32_t Fetch(const TFetch& fetch, std::string& fileName, int32_t& count);

    int32_t LastErrorCode() const { return lastCode_; }
    const std::string& LastErrorText() const { return lastText_; }

private:
    void Write(const TFetch& fetch, std::string& fileName, int32_t& count);

    TLibraryDataLayer data_;
    TKeyFigureEngine engine_;
    bool installationChecked_ = false;
    int32_t lastCode_ = 0;
    std::string lastText_;
};

} // namespace kv
