// A dataset: fields over records kept in memory in their natural order, a cursor over a view of
// them (filtered, and ordered where a subclass has an index), the edit states and the events in
// the class library's order. TClientDataSet and the DAO query build on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dataset/database_error.h"
#include "platform/dataset/field.h"
#include "platform/dataset/params.h"
#include "platform/dataset/variant.h"

namespace kv {

class TExpression;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

// A column as a data source describes it.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
    bool Required = false;
    unsigned ProviderFlags = pfInUpdate | pfInWhere;
};

// One record: a value per field slot.
struct TRecord {
    std::vector<Variant> values;
};

// What a data source hands a dataset when it opens: a value per def in each row. A provider's
// packet may share its source's rows instead of copying them (rows then empty): def i reads
// column sourceColumns[i] of the source's rows, as a field of the def's type converts it.
struct TDataPacket {
    std::vector<TFieldDef> defs;
    std::vector<std::vector<Variant>> rows;
    std::shared_ptr<const TDataPacket> source;
    std::vector<int> sourceColumns;
};

class TDataSet {
public:
    explicit TDataSet(std::string name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    std::string Name;
    int Tag = 0;
    // Refuses Edit, Insert, Append and Delete with "Cannot modify a read-only dataset".
    bool ReadOnly = false;

    // Persistent fields, declared before the dataset opens; field order is declaration order.
    template <class F, class... A> F& AddField(A&&... args) {
        auto f = std::make_unique<F>(*this, std::forward<A>(args)...);
        F& ref = *f;
        AdoptField(std::move(f));
        return ref;
    }
    // A field of the class that holds the type (TIntegerField for ftInteger, ...).
    TField& AddFieldOfType(TFieldType type, const std::string& name, int size = 0,
                           TFieldKind kind = TFieldKind::fkData);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
    TField* FindField(const std::string& name) const;
    // Raises EDatabaseError "<Name>: Field '<name>' not found".
    TField& FieldByName(const std::string& name) const;
    std::vector<TFieldDef> FieldDefs;

    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    // Moves on whenever the records or the view change (open, close, refresh, post, delete, a
    // filter or an index): equal numbers, the same records in the same order.
    std::uint64_t ContentGeneration() const { return contentGeneration_; }
    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return view_.empty(); }
    // Records in the current view (filter applied).
    int RecordCount() const { return static_cast<int>(view_.size()); }
    // 1-based position in the current view; 0 when empty or inserting.
    int RecNo() const;
    void SetRecNo(int recNo);

    // Finds the first record of the view whose fields ("a;b") equal the values, and moves there.
    bool Locate(const std::string& keyFields, const std::vector<Variant>& values, unsigned options = 0);
    // The result field of the first matching record without moving; NULL when none matches.
    Variant Lookup(const std::string& keyFields, const std::vector<Variant>& values,
                   const std::string& resultField) const;

    void Edit();
    // Before the current record in natural order; at the end (Eof) after the last one.
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();

    const std::string& Filter() const { return filterText_; }
    // Raises EDatabaseError for a filter that cannot be read; the old filter then stays.
    void SetFilter(const std::string& filter);
    bool Filtered() const { return filtered_; }
    // Raises EDatabaseError when the filter names a field the dataset lacks; it then stays off.
    void SetFiltered(bool filtered);
    unsigned FilterOptions = 0;
    TFilterRecordEvent OnFilterRecord;

    bool AutoCalcFields = true;

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;

    // The value of a field in a record of this dataset (lookup fields computed).
    Variant ValueOf(const TField& field, const TRecord& record) const;

    // What a provider copies from this dataset opened and closed again, made without opening it
    // (the rows read shared, not copied): false when that could be told apart, and the provider
    // opens it (an open dataset, declared fields, an event handler, a filter, or a dataset that
    // orders its records).
    bool RowsAsProvided(TDataPacket& packet);
    // The records of the current view, in view order.
    const std::vector<TRecord*>& ViewRecords() const { return view_; }
    // The current record, null when empty or inserting.
    const TRecord* CurrentRecord() const;

    // What a provider asks of its source: its parameters (null without), and a transaction
    // around an apply (the default has none).
    virtual TParams* PSGetParams() { return nullptr; }
    virtual void PSStartTransaction() {}
    virtual void PSEndTransaction(bool commit) { (void)commit; }

protected:
    // Fills the packet the dataset opens on; the default raises "Missing data provider or data packet".
    virtual TDataPacket InternalOpen();
    // The rows an open or a refresh loads: InternalOpen's by default. A dataset that keeps rows
    // it read gives those, shared rather than copied.
    virtual std::shared_ptr<const TDataPacket> OpenRows();
    // Stores a posted buffer in the data source before the dataset takes it: existing is null for
    // an insert. May change the buffer (a key given by the database). Raises to refuse the post.
    virtual void InternalPost(const TRecord* existing, std::vector<Variant>& buffer);
    // Removes a record from the data source before the dataset drops it; raises to refuse.
    virtual void InternalDelete(const TRecord& record);
    // Orders the view (an index); the default keeps natural order.
    virtual void SortView(std::vector<TRecord*>& view) const;
    // True for a dataset whose view is its records in the order read, whatever it is set to.
    virtual bool ViewIsNaturalOrder() const { return false; }
    // Called after the records changed (open, post, delete, cancel of a change log).
    virtual void DataChanged() {}
    // Change-log hooks: a record posted (before = its values before the edit, null for an insert)
    // and a record removed (the dataset gives it up).
    virtual void RecordPosted(TRecord& record, const std::vector<Variant>* before);
    virtual void RecordRemoved(std::unique_ptr<TRecord> record, std::size_t naturalIndex);
    // Called when the dataset closes, after its records are gone.
    virtual void InternalClose() {}
    // A field's value before its change and its recorded new value (a change-log delta
    // overrides these; by default both are the current value and a new value cannot be set).
    virtual Variant GetOldValue(const TField& field) const;
    virtual std::optional<Variant> GetNewValue(const TField& field) const;
    virtual void SetNewValueOf(const TField& field, const Variant& value);

    // Records in natural order.
    std::vector<std::unique_ptr<TRecord>>& Records() { return records_; }
    const std::vector<std::unique_ptr<TRecord>>& Records() const { return records_; }
    // Rebuilds the view and puts the cursor on keep when it is in the view, else on the same
    // position clamped.
    void RebuildView(const TRecord* keep);
    [[noreturn]] void RaiseError(const std::string& message) const;
    // Puts the cursor on a record of the view; no events.
    void SetCursor(const TRecord* record);
    // Where a stored field's value lies in a record's values; -1 for lookup fields.
    static int SlotOf(const TField& field) { return field.slot_; }
    // Computes the calculated fields of a buffer.
    void CalculateFields(std::vector<Variant>& buffer);
    void CheckActive() const;
    // Rebinds the records to a fresh packet, as on open, without events.
    void LoadPacket(const TDataPacket& packet);
    // True when loading packet would give the records the dataset holds, but for the fields its
    // handler computes: it shares the very rows the last load shared, the same way.
    bool HoldsRowsOf(const TDataPacket& packet) const;
    // The fields the handler computes, computed again for the records held, the view rebuilt and
    // the cursor on its first record: what a load of the rows they hold gives, without reading
    // the rows into records again. What is kept of the records stands when nothing changed.
    void CalculateHeldRecords();

private:
    friend class TField;
    void AdoptField(std::unique_ptr<TField> field);
    std::unique_ptr<TField> MakeField(TFieldType type, const std::string& name, int size, TFieldKind kind);
    Variant GetFieldValue(const TField& field) const;
    void SetFieldValue(TField& field, const Variant& value);
    const std::vector<Variant>* ActiveBuffer() const;
    void StartInsert(bool append);
    void CheckRequiredFields();
    void CheckCanModify() const;
    bool PassesFilter(TRecord& record);
    // Rebuilds the view for a changed filter, keeping the current record; when the filter fails
    // the view is rebuilt unfiltered and the error goes on.
    void RefilterView();
    // The data fields an open makes for columns the dataset does not declare.
    std::vector<std::unique_ptr<TField>> MakeDynamicFields(const std::vector<TFieldDef>& defs);
    void BindFields(const std::vector<TFieldDef>& defs, std::vector<int>& columnOfSlot);
    std::size_t NaturalIndexOf(const TRecord* record) const;

    // Names to fields, built at the first look-up after the fields changed: values are read by
    // field name throughout, and a dataset has tens of fields.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct TNameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
    };
    void FieldsChanged() { byName_.clear(); }

    std::vector<std::unique_ptr<TField>> fields_;
    // By the fields' own names, which live as long as the fields.
    mutable std::unordered_map<std::string_view, TField*, TNameHash, TNameEqual> byName_;
    std::vector<std::unique_ptr<TRecord>> records_;
    // The rows the records were loaded from, when the packet shared them; else null.
    std::shared_ptr<const TDataPacket> loadedRows_;
    std::vector<int> loadedColumns_;
    std::vector<TRecord*> view_;
    int cur_ = -1;
    std::uint64_t contentGeneration_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<Variant> editBuffer_;
    std::vector<Variant>* calcBuffer_ = nullptr;
    const TRecord* insertBefore_ = nullptr;
    bool modified_ = false;
    std::size_t slotCount_ = 0;
    std::string filterText_;
    std::unique_ptr<TExpression> filterExpr_;
    bool filtered_ = false;
    bool filterBound_ = false;
};

} // namespace kv
