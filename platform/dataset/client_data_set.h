// The client dataset: records fetched through a provider (or created empty), indexes as ordered
// views over the records kept in natural order, maintained aggregates, and a change log that
// ApplyUpdates sends to the provider and reconciles.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/aggregate.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/params.h"

namespace kv {

class TDataSetProvider;
class TDeltaDataSet;

enum TIndexOption : unsigned { ixDescending = 1, ixCaseInsensitive = 2, ixUnique = 4 };

struct TIndexDef {
    std::string Name;
    std::string Fields;        // "a;b"
    unsigned Options = 0;      // ixDescending: every field descending
    std::string DescFields;    // fields sorted descending
    std::string CaseInsFields; // text fields compared without regard to case
    int GroupingLevel = 0;
};

// Group positions of the current record (a set).
enum TGroupPosInd : unsigned { gbFirst = 1, gbMiddle = 2, gbLast = 4 };

enum class TReconcileAction { raSkip, raAbort, raMerge, raCancel };

class TClientDataSet;
using TReconcileErrorEvent =
    std::function<void(TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction&)>;

class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(std::string name = {});
    ~TClientDataSet() override;

    TParams Params;
    void SetProvider(TDataSetProvider* provider) { provider_ = provider; }
    TDataSetProvider* Provider() const { return provider_; }

    // Opens an empty dataset on the declared fields (or FieldDefs), with no provider.
    void CreateDataSet();

    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    // "a;b" ascending; clears IndexName. Raises for a field the dataset lacks.
    void SetIndexFieldNames(const std::string& names);
    const std::string& IndexName() const { return indexName_; }
    // One of IndexDefs; clears IndexFieldNames. Raises "Index '<name>' not found".
    void SetIndexName(const std::string& name);
    std::vector<TIndexDef> IndexDefs;
    void AddIndex(const std::string& name, const std::string& fields, unsigned options = 0,
                  const std::string& descFields = {}, const std::string& caseInsFields = {}, int groupingLevel = 0);
    // The fields of the current index, in order.
    std::vector<std::string> CurrentIndexFields() const;

    TAggregates Aggregates;
    bool AggregatesActive() const { return aggregatesActive_; }
    void SetAggregatesActive(bool active);
    // gbFirst / gbMiddle / gbLast of the current record within its group of the first `level`
    // fields of the current index (level 0: the whole view).
    unsigned GetGroupState(int level) const;

    // Changes not yet applied.
    int ChangeCount() const { return static_cast<int>(log_.size()); }
    // Posts a pending edit, sends the change log to the provider and reconciles: applied changes
    // leave the log (keys the database gave flow into the records), failed ones stay and are
    // handed to OnReconcileError. maxErrors -1 is no limit; more errors than maxErrors roll the
    // whole apply back. Returns the number of errors.
    int ApplyUpdates(int maxErrors);
    // Undoes every change of the log.
    void CancelUpdates();
    // Fetches the records again, on the same record by key (provider flag in-key) when it is
    // still there. Raises with changes pending.
    void Refresh();
    TReconcileErrorEvent OnReconcileError;

    // The field names that identify a record: those flagged in-key.
    std::vector<const TField*> KeyFields() const;

protected:
    TDataPacket InternalOpen() override;
    void SortView(std::vector<TRecord*>& view) const override;
    void DataChanged() override;
    void RecordPosted(TRecord& record, const std::vector<Variant>* before) override;
    void RecordRemoved(std::unique_ptr<TRecord> record, std::size_t naturalIndex) override;
    void InternalClose() override;
    Variant GetOldValue(const TField& field) const override;

private:
    friend class TAggregate;
    friend class TDeltaDataSet;
    struct ChangeEntry {
        TUpdateKind kind;
        TRecord* record = nullptr;        // insert and modify: the live record
        std::unique_ptr<TRecord> removed; // delete: the record taken out
        std::size_t naturalIndex = 0;     // delete: where it stood
        std::vector<Variant> original;    // modify and delete: the values when last applied
    };
    struct IndexKey {
        const TField* field;
        bool descending;
        bool caseInsensitive;
    };
    std::vector<IndexKey> IndexKeys(const TIndexDef* def, const std::string& fieldNames) const;
    const TIndexDef* FindIndexDef(const std::string& name) const;
    ChangeEntry* FindEntry(const TRecord* record);
    void Revert(ChangeEntry& entry);
    void SetIndex(const std::string& name, const std::string& fields);

    TDataSetProvider* provider_ = nullptr;
    bool creating_ = false;
    std::string indexFieldNames_;
    std::string indexName_;
    bool aggregatesActive_ = false;
    std::vector<ChangeEntry> log_;
};

} // namespace kv
