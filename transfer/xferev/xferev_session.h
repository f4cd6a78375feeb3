// What Xferev holds from its first call to its unload: the data layer on the suite configuration's
// connect strings, the key-figure engine, and the transfer run that saveToBin makes of a
// member's harvest year.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datalayer/odbc/odbc_layer.h"
#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

class TBufferConnections;
class TNotificationSystem;

class TXferevSession {
public:
    // The suite configuration must be readable (the caller's HOME); nothing is opened yet.
    TXferevSession();
    // Frees the buffers, closes the field database and puts the norm environment back; never
    // throws.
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

    TODBCLayer layer_;
    std::unique_ptr<TNotificationSystem> notifications_;
    std::unique_ptr<TBufferConnections> connections_;
    TKeyFigureEngine engine_;
    bool installationChecked_ = false;
};

} // namespace kv
