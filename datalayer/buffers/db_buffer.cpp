// The database table buffer: loading on first use, the writes in database-first order and the modified marks.
#include "datalayer/buffers/db_buffer.h"

#include <algorithm>
#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Keeps a database table's records in memory and writes changes to the database before memory
// follows. Reads through RecCount and Data load the table on first use, while the writes take a
// copy of the record, run one statement, and touch memory only when it succeeded. Beside the
// records runs a list of modified marks, one for each allocated slot, which must move whenever
// records move. The marks and a flag for structural changes decide whether there is something to
// notify about and let a caller step through the changed records.
int32_t RecordSizeOf(const TODBCLayer& layer, ODBCTableNo tableNo) {
    const int32_t size = layer.Catalogue.RecordSize(tableNo);
    if (size <= 0)
        throw ERangeError("TDBBuffer: table " + std::to_string(uint16_t(tableNo)) +
                          " is not in the program's table set");
    return size;
}

} // namespace

// The record size is found while the base is being built, so a table outside the catalogue raises
// before there is a buffer.
TDBBuffer::TDBBuffer(TConnVar connVar, ODBCTableNo tableNo, std::string_view name, uint16_t blockSize,
                     TODBCLayer& layer, TRAMTableReg* registry)
    : TKvBuffer(RecordSizeOf(layer, tableNo), name, blockSize, registry), tableNo_(tableNo),
      connVar_(connVar), layer_(layer), catalogue_(layer.Catalogue),
      layout_(layer.Catalogue.Layout(tableNo)) {
    SetMode(RAMTableModeDatabase);
}

// Keeps the rule that slots behind the last record carry no mark. Otherwise a record added there
// later would look modified from the start.
void TDBBuffer::ClearMarksFromCount() {
    const size_t from = std::min(static_cast<size_t>(RawCount()), modified_.size());
    std::fill(modified_.begin() + static_cast<std::ptrdiff_t>(from), modified_.end(), false);
}

void TDBBuffer::Resize(int32_t bytes) {
    TKvBuffer::Resize(bytes);
    // The marks follow the allocated bytes and not the count: 40 bytes of 4-byte records give 10
    // marks. Code that appends a record can then set its mark without growing the list.
    modified_.resize(static_cast<size_t>(GetAllocBytes() / GetRecSize()), false);
    // A shrink may have cut records whose marks would otherwise stay behind the count.
    ClearMarksFromCount();
}

void TDBBuffer::Allocate(int32_t bytes) {
    TKvBuffer::Allocate(bytes);
    modified_.resize(static_cast<size_t>(GetAllocBytes() / GetRecSize()), false);
    ClearMarksFromCount();
}

void TDBBuffer::Clear() {
    TKvBuffer::Clear();
    modified_.clear();
    // The next access through RecCount or Data loads the table again.
    loaded_ = false;
    structureChanged_ = false;
}

void TDBBuffer::InitWithRec(const void* rec, int32_t capacity) {
    TKvBuffer::InitWithRec(rec, capacity);
    // Without this the next RecCount would load from the database over the record just placed
    // here.
    loaded_ = true;
}

int32_t TDBBuffer::RecCount() {
    EnsureLoaded();
    return TKvBuffer::RecCount();
}

void* TDBBuffer::Data() {
    EnsureLoaded();
    return TKvBuffer::Data();
}

bool TDBBuffer::AutoNotify() {
    // Tested first, so that asking about a buffer not yet in use never makes it load.
    if (!loaded_)
        return false;
    if (structureChanged_)
        return true;
    const auto n = static_cast<std::ptrdiff_t>(std::min(static_cast<size_t>(RawCount()), modified_.size()));
    return std::find(modified_.begin(), modified_.begin() + n, true) != modified_.begin() + n;
}

// The marks keep their number and only lose their values, whereas Clear drops them together with
// the records.
void TDBBuffer::ClearModified() {
    structureChanged_ = false;
    std::fill(modified_.begin(), modified_.end(), false);
}

void TDBBuffer::RaiseFor(const char* operation, const char* what) const {
    KvSysError(std::string("TDBBuffer.") + operation + ": " + what + GetTableName());
}

// The checks run in this order because each needs the one before: the variable must hold an object
// before its generation or state can be read. RaiseFor must not return, since the dereference
// after the first check depends on it.
ODBCdbCl& TDBBuffer::Connection(const char* operation) const {
    // An empty variable (a connection closed or never opened) is as good as none.
    if (connVar_ == nullptr || *connVar_ == nullptr)
        RaiseFor(operation, "The following table does not have an ODBC-connection: ");
    ODBCdbCl& db = **connVar_;
    // A connection of another generation would bind records of another size to this one's.
    if (db.Layer().Catalogue.Generation() != catalogue_.Generation())
        RaiseFor(operation,
                 "The connection's schema generation differs from the buffer's for the following table: ");
    // A connect that failed leaves its object in the variable; no statement can work on it.
    if (!db.Succeeded())
        RaiseFor(operation, "Could not access ODBC-reference for the following table: ");
    return db;
}

// Turns the row count of a statement into success or failure. No row gives false, one row is
// committed when a transaction is active, and several rows are reported and never committed here.
// The report either raises or gives false, as ODBCErrorRaises decides.
bool TDBBuffer::ChangedOneRow(const ODBCSTMT& stmt, TODBCTransaction& transaction,
                              const char* operation) const {
    // Accepted but finding no row is not what the caller asked for either.
    if (!stmt.Succeeded() || stmt.RowsChanged() == 0)
        return false;
    // A failing commit also gives false, so the caller leaves memory unchanged.
    if (stmt.RowsChanged() == 1)
        return !transaction.Active() || transaction.Commit();
    // Rows that share the record's key (the index is not unique): the write meant one of them.
    const std::string text = Format(
        layer_.Translate(transaction.Active()
                             ? "¤0 TDBBuffer.%0:s: %1:s rækker i %2:s har postens nøgle; intet er ændret"
                             : "¤0 TDBBuffer.%0:s: %1:s rækker i %2:s har postens nøgle og er ændret"),
        {operation, std::to_string(stmt.RowsChanged()), GetTableName()});
    ShowODBCError(text, layer_);
    if (ODBCErrorRaises(ODBCError, layer_))
        throw EKvFatalErr(text);
    return false;
}

// True means refused and reported, and the callers then return false before any statement is made.
bool TDBBuffer::RefuseKeyless(const char* operation) const {
    if (!layout_->KeyCondition.empty())
        return false;
    // Its where text would be empty: the statement would change every row of the table.
    const std::string text =
        Format(layer_.Translate("¤0 TDBBuffer.%0:s: Tabellen %1:s har ingen nøgle, så en "
                                "enkelt række kan ikke findes; intet er ændret"),
               {operation, GetTableName()});
    ShowODBCError(text, layer_);
    if (ODBCErrorRaises(ODBCError, layer_))
        throw EKvFatalErr(text);
    return true;
}

void TDBBuffer::CheckStatement(const ODBCSTMT& stmt, const char* operation) const {
    if (!stmt.Succeeded())
        RaiseFor(operation, "Could not access ODBC-reference for the following table: ");
}

std::vector<uint8_t> TDBBuffer::WorkCopy(const void* rec) const {
    const auto* p = static_cast<const uint8_t*>(rec);
    return std::vector<uint8_t>(p, p + GetRecSize());
}

void TDBBuffer::StampAndNotify() {
    // The content is stamped before the subscribers are called, so a subscriber already sees the
    // new stamp, and one that raises cannot prevent it.
    ContentChanged();
    Notify();
}

void TDBBuffer::ReadODBC(const std::string& where, int32_t delta) {
    // Checked before loading, so that a missing connection raises with this operation's name and
    // leaves the records alone.
    Connection("ReadODBC");
    LoadODBC(connVar_, tableNo_, where, delta);
    // Set last: a load that raises does not mark the buffer as loaded.
    loaded_ = true;
}

void TDBBuffer::ReadBinFile(TBinFile& file) {
    LoadFromBinFile(file);
    loaded_ = true;
}

void TDBBuffer::Load() {
    Clear();
    // Must follow Clear, which resets the flag. This version reads nothing and leaves an empty
    // buffer that counts as loaded.
    loaded_ = true;
}

std::string TDBBuffer::GetWhere(char) {
    return {};
}

void TDBBuffer::FirstModified(void* rec, int32_t& index) {
    // Restarts the scan that NextModified continues. Both share scanPos_, so a buffer can serve
    // one scan at a time.
    scanPos_ = 0;
    NextModified(rec, index);
}

void TDBBuffer::NextModified(void* rec, int32_t& index) {
    // This value stays when no further mark is found, and rec is then left untouched. It is the
    // caller's sign to stop.
    index = MissingInt;
    for (int32_t i = std::max(scanPos_, 0); i < RecCount() && static_cast<size_t>(i) < modified_.size();
         ++i) {
        if (modified_[static_cast<size_t>(i)]) {
            index = i + 1;
            // The position counts from 0 and index from 1, so the same number means the next
            // record: after record 3 is found at i = 2, the scan resumes at i = 3.
            scanPos_ = i + 1;
            FindRec(rec, index);
            return;
        }
    }
}

void TDBBuffer::IndexChanged() {}

void TDBBuffer::FindRec(void* rec, int32_t index) {
    // Counting loads the table when needed, so the range is that of the loaded records.
    const int32_t count = RecCount();
    if (index < 1 || index > count)
        throw ERangeError("TDBBuffer.FindRec (" + GetTableName() + "): Rec.no. " + std::to_string(index) +
                          " is out of range (1-" + std::to_string(count) + ")");
    GetRec(rec, index);
}

std::string TDBBuffer::GetTableName() const {
    return layout_->Name;
}

void TDBBuffer::StoreRec(const void* rec, int32_t index) {
    PutRec(rec, index);
}

// Removes a record from memory only, without a statement or a notification. An index without a
// record changes nothing.
void TDBBuffer::TakeOutRec(int32_t index) {
    void* stored = GetRecPtr(index);
    if (stored == nullptr)
        return;
    DeleteRecAt(stored);
    modified_.erase(modified_.begin() + (index - 1));
    // Keeps one mark for each slot. Taking out record 1 from marks no, yes, no leaves yes, no, no.
    modified_.push_back(false);
    structureChanged_ = true;
}

int32_t TDBBuffer::DeleteRecs(const std::vector<bool>& marked) {
    // Taken before the removal, because the loop below must cover the records that were there and
    // not those that remain.
    const int32_t count = RawCount();
    const int32_t removed = TKvBuffer::DeleteRecs(marked);
    if (removed == 0)
        return 0;
    size_t kept = 0;
    // Moves the kept marks forward in step with the records. With marks yes, no, yes and the
    // second record removed, the first two become yes, yes and the third is cleared. Records
    // beyond the end of marked are kept.
    for (size_t i = 0; i < static_cast<size_t>(count) && i < modified_.size(); ++i)
        if (i >= marked.size() || !marked[i])
            modified_[kept++] = modified_[i];
    std::fill(modified_.begin() + static_cast<std::ptrdiff_t>(std::min(kept, modified_.size())),
              modified_.end(), false);
    structureChanged_ = true;
    return removed;
}

void TDBBuffer::AppendModifiedRec(const void* rec) {
    // An empty buffer is started with this record, which also marks it as loaded. Nothing is
    // written to the database or notified on either path.
    if (RawCount() == 0)
        InitWithRec(rec, 10);
    else
        AddRec(rec);
    modified_[static_cast<size_t>(RawCount() - 1)] = true;
}

// A failed statement returns before memory is touched, so the two cannot differ by a row that the
// database refused.
bool TDBBuffer::SQLInsert(const void* rec) {
    // The statement prepares the record for writing (texts trimmed and padded); memory keeps
    // the record as the database got it.
    std::vector<uint8_t> work = WorkCopy(rec);
    {
        ODBCSTMT stmt(Connection("SQLInsert"));
        CheckStatement(stmt, "SQLInsert");
        stmt.SQLInsert(tableNo_, work.data());
        if (!stmt.Succeeded())
            return false;
    }
    AddRec(work.data());
    modified_[static_cast<size_t>(RawCount() - 1)] = true;
    StampAndNotify();
    return true;
}

bool TDBBuffer::SQLInsertAt(const void* rec, int32_t index) {
    return ChangingPositions([&] {
        EnsureLoaded();
        // One past the last record is allowed and appends: with three records, 1 to 4 are valid.
        if (index < 1 || index > RawCount() + 1)
            return false;
        std::vector<uint8_t> work = WorkCopy(rec);
        {
            ODBCSTMT stmt(Connection("SQLInsertAt"));
            CheckStatement(stmt, "SQLInsertAt");
            stmt.SQLInsert(tableNo_, work.data());
            if (!stmt.Succeeded())
                return false;
        }
        InsertRec(work.data(), index);
        // The marks move with their records; the one that fell off the end was clear.
        modified_.insert(modified_.begin() + (index - 1), true);
        modified_.pop_back();
        structureChanged_ = true;
        StampAndNotify();
        return true;
    });
}

bool TDBBuffer::SQLDelete(int32_t index) {
    return ChangingPositions([&] {
        // The pointer is used again after the statement, so nothing in between may move the
        // buffer's records.
        void* stored = GetRecPtr(index);
        if (stored == nullptr || RefuseKeyless("SQLDelete"))
            return false;
        {
            ODBCdbCl& db = Connection("SQLDelete");
            // Declared before the statement, so that the statement is destroyed first and the
            // transaction ends after it.
            TODBCTransaction transaction(db);
            ODBCSTMT stmt(db);
            CheckStatement(stmt, "SQLDelete");
            stmt.SQLDelete(tableNo_, stored);
            if (!ChangedOneRow(stmt, transaction, "SQLDelete"))
                return false;
        }
        DeleteRecAt(stored);
        modified_.erase(modified_.begin() + (index - 1));
        modified_.push_back(false);
        structureChanged_ = true;
        StampAndNotify();
        return true;
    });
}

bool TDBBuffer::SQLUpdate(const void* rec, int32_t index) {
    // Checked against RawCount and not the loading RecCount: an update concerns a record the
    // caller already has here.
    if (index < 1 || index > RawCount() || RefuseKeyless("SQLUpdate"))
        return false;
    std::vector<uint8_t> work = WorkCopy(rec);
    {
        ODBCdbCl& db = Connection("SQLUpdate");
        TODBCTransaction transaction(db);
        ODBCSTMT stmt(db);
        CheckStatement(stmt, "SQLUpdate");
        // The statement gets only the new record, so its key must be the stored one. The index
        // merely says which record in memory is replaced; a changed key belongs in SQLUpdateUnik.
        stmt.SQLUpdate(tableNo_, work.data());
        if (!ChangedOneRow(stmt, transaction, "SQLUpdate"))
            return false;
    }
    // The prepared copy is stored and not the caller's record, so memory holds what was sent to
    // the database.
    StoreRec(work.data(), index);
    modified_[static_cast<size_t>(index - 1)] = true;
    StampAndNotify();
    return true;
}

bool TDBBuffer::SQLUpdateUnik(const void* newRec, int32_t index) {
    if (index < 1 || index > RawCount() || RefuseKeyless("SQLUpdateUnik"))
        return false;
    std::vector<uint8_t> work = WorkCopy(newRec);
    {
        ODBCdbCl& db = Connection("SQLUpdateUnik");
        TODBCTransaction transaction(db);
        ODBCSTMT stmt(db);
        CheckStatement(stmt, "SQLUpdateUnik");
        // The record still in memory supplies the old key, so it must not be overwritten before
        // the statement has run. For index 2 it starts one record size into the data; the 64-bit
        // product cannot overflow in a large buffer.
        const uint8_t* stored = RawData() + static_cast<int64_t>(index - 1) * GetRecSize();
        stmt.SQLUpdateKeyed(tableNo_, work.data(), stored);
        if (!ChangedOneRow(stmt, transaction, "SQLUpdateUnik"))
            return false;
    }
    StoreRec(work.data(), index);
    modified_[static_cast<size_t>(index - 1)] = true;
    StampAndNotify();
    return true;
}

} // namespace kv
