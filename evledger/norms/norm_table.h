// One norm table of the norm database as its data module holds it: the query, the provider that
// stores through the hand resolver and the client dataset with its persistent fields, and the
// mechanics every levelled norm table shares (the period filter, new ids by level, the lock of
// the level column, the period date check, closing the look-ups it uses).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "evledger/shell/ev_session.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"

namespace kv {

class TDAODatabase;

enum class TNormLevels {
    // Rows of levels 1 and 2: a new row is level 2; ids from the "_l" and "_v" counters; the
    // level column's lock flag is set again on post and cancel.
    Both,
    // National rows only: a new row is level 1; ids from the "_l" counter alone.
    NationalOnly,
    // No level columns; an empty id on post takes the one counter named by the table.
    None,
};

struct TNormTableDef {
    // The stem of the component names: "NormAfgroeder" gives qryNormAfgroeder, prvNormAfgroeder
    // and cdsNormAfgroeder.
    std::string Stem{};
    std::string Table{};
    // The column tag: f_<tag>_id, f_<tag>_startdato, ...
    std::string ColumnTag{};
    // The query's ORDER BY, empty for none.
    std::string OrderBy{};
    TNormLevels Levels = TNormLevels::Both;
    // The query selects the rows valid in :par_periode_startdato .. :par_periode_slutdato.
    bool PeriodFilter = true;
    // Only the norm administrator changes the table.
    bool DeclaredReadOnly = false;
    // The level look-up's Tag: 1000011 locked, 11 not.
    int LevelLookupTag = 1000011;
    // A new row clears the level column's lock flag.
    bool ClearLockOnNew = false;
    bool StartRequired = true;
    std::string StartMessage = "Startdato skal udfyldes";
    bool LevelIdRequired = true;
    // A new row starts today at 00:00 instead of now.
    bool NewRowToday = false;
    bool CheckDates = true;
    std::string IdLabel = "ID";
    int IdTag = 10000000;
    int EndTag = 11;
    // The id is the database's autonumber (no counter).
    bool AutoNumberId = false;
    // AfterClose switches the filter off, so the next user starts unfiltered.
    bool UnfilterAfterClose = false;
};

class TNormTable {
public:
    // levelLookup is the levels dataset (cdsNormNiveau); null for the levels table itself and
    // tables without levels.
    TNormTable(TDAODatabase& db, TEvSession& context, TNormTableDef def, TDataSet* levelLookup);
    TNormTable(const TNormTable&) = delete;
    TNormTable& operator=(const TNormTable&) = delete;

    TDAOQuery qry;
    TDataSetProvider prv;
    TClientDataSet cds;

    const TNormTableDef& Def() const { return def_; }
    TEvSession& Context() const { return context_; }

    // Value fields, in grid order, after the leading fields.
    TField& Str(const std::string& name, int size, const std::string& label, int tag = 1);
    TField& Int(const std::string& name, const std::string& label, const std::string& format = {},
                int tag = 1);
    TField& Real(const std::string& name, const std::string& label, const std::string& format = {},
                 int tag = 1);
    TField& Bool(const std::string& name, const std::string& label, int tag = 1);
    TField& Date(const std::string& name, const std::string& label, int tag = 1);
    // A look-up of keyField in lookup: lookupKey -> result. The key is an invisible integer field
    // that Finish places after the visible fields (required with requiredMessage when one is
    // given). resultType ftString (size) or ftInteger.
    TField& Lookup(const std::string& name, const std::string& label, const std::string& keyField,
                   TDataSet& lookup, const std::string& lookupKey, const std::string& result, int size,
                   const std::string& keyLabel, const std::string& requiredMessage = {}, int tag = 1,
                   TFieldType resultType = TFieldType::ftString);
    // An internal calculated field (kept in the record, computed by OnCalcFields).
    TField& Calc(const std::string& name, TFieldType type, const std::string& label,
                 const std::string& format, int size = 0);
    // Required with its own message.
    static TField& Require(TField& field, const std::string& message);
    // Adds the look-up keys, the id (unless the caller declared it) and the level id, and makes
    // the query's SQL.
    void Finish(bool addId = true);

    // f_<tag>_id, f_<tag>_niv_id (null without levels), lf_<tag>_niveau (null without levels).
    TField& IdField() const;
    TField* LevelField() const;
    TField* LevelLookupField() const;
    // The counter an id of the level comes from; empty when the table allocates none for it.
    std::string CounterFor(int level) const;

    // Sets the query's period parameters.
    void SetPeriod(TDateTime start, TDateTime end);
    // Opens the table on the rows valid in the period; open on the rows of other dates (another
    // period's, or every row as the "Tabeller" page reads them), it is read again.
    void OpenForPeriod(TDateTime start, TDateTime end);
    // Applies the pending changes with at most 0 errors; the errors' texts go into errors.
    // True when everything was stored.
    bool Store(std::vector<std::string>* errors = nullptr);

    // Datasets BeforeClose closes when they are open (the level look-up is always among them).
    std::vector<TDataSet*> CloseAlso;
    // What BeforeOpen does; OpenNormQuery of the query by default.
    std::function<void()> OpenQuery;
    // Runs after the common new-row step.
    std::function<void()> AfterNewRecord;

private:
    void NewRecord();
    void BeforePost();
    void SetLock();
    void CloseLookups();

    TDAODatabase& db_;
    TEvSession& context_;
    TNormTableDef def_;
    TDataSet* levelLookup_;
    struct PendingKey {
        std::string name, label, message;
    };
    std::vector<PendingKey> keys_;
    std::vector<std::string> lastErrors_;
    // The period bounds the open rows were read with.
    Variant readStart_;
    Variant readEnd_;
};

// The message of the first required field (with a message of its own) that is empty, raised
// as EDatabaseError.
void CheckRequiredMessages(TDataSet& ds);

} // namespace kv
