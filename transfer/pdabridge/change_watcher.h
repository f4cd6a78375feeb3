// The change watcher of an import run: tells the run whether anything was written to the field
// database, so that only a run that changed data saves it.
#pragma once

#include <array>
#include <memory>

#include "datalayer/buffers/notifier.h"
#include "datalayer/catalogue/odbc_table_no.h"
#include "transfer/pdabridge/record_stamp.h"

namespace kv {

class TNotificationSystem;

// The 60 field-database buffers an import may write to.
extern const std::array<ODBCTableNo, 60> WatchedTables;

class TNotifdbb {
public:
    // Listens to the buffers of WatchedTables, which must exist (EKvFatalErr otherwise).
    explicit TNotifdbb(TNotificationSystem* system);
    ~TNotifdbb();
    TNotifdbb(const TNotifdbb&) = delete;
    TNotifdbb& operator=(const TNotifdbb&) = delete;

    // Set by a change of any watched buffer, with the stamp of the last one; the change goes on
    // to the buffer's other listeners.
    bool Changed = false;
    const TRecordStamp& Stamp() const { return stamp_; }
    TNotifier& Notifier() { return *notifier_; }

private:
    std::unique_ptr<TNotifier> notifier_;
    TRecordStamp stamp_{};
};

} // namespace kv
