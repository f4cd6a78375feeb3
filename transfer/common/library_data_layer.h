// The data layer of an export library from its first call to its unload: the ODBC layer on the
// suite configuration's connect strings, the notification hub and the buffer connections, behind
// the norm environment at level E. A library shows nothing: message boxes go nowhere.
#pragma once

#include <memory>

#include "datalayer/odbc/odbc_layer.h"

namespace kv {

class TBufferConnections;
class TNotificationSystem;

class TLibraryDataLayer {
public:
    // The suite configuration must be readable (the caller's HOME).
    TLibraryDataLayer();
    // Frees the buffers, closes the field database and puts the norm environment back; never
    // throws.
    ~TLibraryDataLayer();
    TLibraryDataLayer(const TLibraryDataLayer&) = delete;
    TLibraryDataLayer& operator=(const TLibraryDataLayer&) = delete;

private:
    TODBCLayer layer_;
    std::unique_ptr<TNotificationSystem> notifications_;
    std::unique_ptr<TBufferConnections> connections_;
};

} // namespace kv
