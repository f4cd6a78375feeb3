// The change packet a client dataset hands its provider: one record per logged change, with its
// update kind, the values before the change and the values recorded as new.
#pragma once

#include <vector>

#include "platform/dataset/client_data_set.h"

namespace kv {

class TDeltaDataSet : public TClientDataSet {
public:
    // Mirrors the client's data and internal-calculated fields; one record per change, in log
    // order, opened on the first.
    explicit TDeltaDataSet(const TClientDataSet& client);

    TUpdateKind UpdateKind() const;
    // 0-based position of the current record in the change log.
    int EntryIndex() const;

protected:
    Variant GetOldValue(const TField& field) const override;
    std::optional<Variant> GetNewValue(const TField& field) const override;
    void SetNewValueOf(const TField& field, const Variant& value) override;

private:
    TDataPacket InternalOpen() override { return std::move(packet_); }
    struct Info {
        TUpdateKind kind;
        std::vector<Variant> old;  // by delta slot
        std::vector<char> assigned; // a new value is recorded
    };
    int SlotOf(const TField& field) const;
    TDataPacket packet_;
    std::vector<Info> info_;
};

} // namespace kv
