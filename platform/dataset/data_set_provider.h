// A provider: hands a client dataset the records of its source dataset, and sends the client's
// change packet back through its handlers, one change at a time, inside the source's transaction.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/client_data_set.h"

namespace kv {

class TDeltaDataSet;

class TDataSetProvider {
public:
    explicit TDataSetProvider(std::string name = {}) : Name(std::move(name)) {}

    std::string Name;
    TDataSet* DataSet = nullptr;

    // Once per apply, with the whole change packet.
    std::function<void(TDataSetProvider&, TClientDataSet& delta)> OnUpdateData;
    // Per change, the packet on its record. A handler that stores the change sets applied; one
    // that raises fails the change.
    std::function<void(TDataSetProvider&, TDataSet& source, TClientDataSet& delta, TUpdateKind kind, bool& applied)>
        BeforeUpdateRecord;

    // Opens the source with the client's parameter values, reads its columns and records, and
    // closes it again when it was closed before.
    TDataPacket GetRecords(const TParams& params);

    struct ApplyResult {
        std::vector<std::optional<std::string>> errors; // one per change: the error, if it failed
        int errorCount = 0;
        bool committed = false;
    };
    ApplyResult ApplyUpdates(TDeltaDataSet& delta, int maxErrors);

private:
    TDataSet& Source() const;
};

} // namespace kv
