// What Xferev holds from its first call to its unload: the data layer, the key-figure engine, and
// the transfer run that saveToBin makes of a member's harvest year.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fieldplan/keyfigures/key_figure_engine.h"
#include "transfer/common/library_data_layer.h"

namespace kv {

class TXferevSession {
public:
    // The suite configuration must be readable (the caller's HOME); nothing is opened yet.
    TXferevSession();
    // Resets the key figures, then the data layer goes; never throws.
    ~TXferevSession();
    TXferevSession(const TXferevSession&) = delete;
    TXferevSession& operator=(const TXferevSession&) = delete;

    // One transfer run: the six files of member's harvest year in <ejendomdir><member>\evledger\.
    // -1 on success, else the failure's code (0 for one without); message is the last failure's
    // text (UTF-8), empty on success. Never throws.
    int32_t SaveToBin(int32_t harvestYear, const std::string& member, std::string& message);

private:
    int32_t Run(int32_t harvestYear, const std::string& member, std::string& message);
    int32_t RunWriters(int32_t harvestYear, const std::string& member, const std::string& folder,
                       std::string& message);

    TLibraryDataLayer data_;
    TKeyFigureEngine engine_;
    bool installationChecked_ = false;
};

} // namespace kv
