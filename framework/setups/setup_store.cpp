// The setup store over the system-setup buffer.
#include "framework/setups/setup_store.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/current_records.h"
#include "framework/setups/setup_database.h"
#include "framework/setups/setup_text_format.h"
#include "platform/delphi_format.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Stops at the first null byte or at the field's end, so a field filled to its last byte without a
// terminator is still read within bounds.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// Clears the whole field first and copies at most size - 1 bytes, so the result is always
// terminated and holds no remains of an older value. A longer value is cut silently: "abcdef" in a
// field of 5 becomes "abcd". The size must be at least 1.
void Put(char* field, size_t size, const std::string& value) {
    std::memset(field, 0, size);
    std::memcpy(field, value.data(), std::min(value.size(), size - 1));
}

} // namespace

// The store keeps a reference, so the buffer must outlive it. Stores made without a buffer share
// the program's one, and rows written through one of them are seen by the others.
TSetupStore::TSetupStore(TSetupIdentity identity, TDBBSysOps* buffer)
    : Identity(identity), buffer_(buffer != nullptr ? *buffer : SetupSysOps()) {}

// The names cross here: OPS_ID is matched with ContextNumber, and OPS_KONTEKST with SetupId.
// RemoveRows and StoreSetup fill the rows by the same pairing.
bool TSetupStore::OfForm(const TSetupRow& row) const {
    return row.OPS_ID == Identity.ContextNumber && row.OPS_KONTEKST == Identity.SetupId &&
           row.OPS_FAG == Identity.Fag;
}

// Returns copies in buffer order, so the result stays valid when the buffer is changed or reread.
// Records are numbered from 1.
std::vector<TSetupRow> TSetupStore::Rows() {
    std::vector<TSetupRow> rows;
    const int32_t count = buffer_.RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        const auto* row = static_cast<const TSetupRow*>(buffer_.GetRecPtr(i));
        if (OfForm(*row))
            rows.push_back(*row);
    }
    return rows;
}

// Answers the OPS_TYPE of the first row with that name, not a position in the list; -1 when the
// form has no such setup.
int32_t TSetupStore::SetupIndex(const std::string& name) {
    for (const TSetupRow& row : Rows())
        if (Field(row.OPS_NAVN, sizeof row.OPS_NAVN) == name)
            return row.OPS_TYPE;
    return -1;
}

std::vector<std::string> TSetupStore::SetupNames() {
    std::vector<std::string> names;
    // A long setup has several rows with the same name, numbered by OPS_LOBENR from 1, so taking
    // row 1 alone lists each setup once.
    for (const TSetupRow& row : Rows())
        if (row.OPS_LOBENR == 1)
            names.push_back(Field(row.OPS_NAVN, sizeof row.OPS_NAVN));
    return names;
}

bool TSetupStore::SetupExists(const std::string& name) {
    for (const TSetupRow& row : Rows())
        if (Field(row.OPS_NAVN, sizeof row.OPS_NAVN) == name)
            return true;
    return false;
}

bool TSetupStore::IsSystemSetup(const std::string& name) {
    for (const TSetupRow& row : Rows())
        if (Field(row.OPS_NAVN, sizeof row.OPS_NAVN) == name && row.OPS_SYSTEM[0] == 'J')
            return true;
    return false;
}

namespace {

// SQLite goes on writing into a file removed or overwritten under its open connection, and the
// change is lost with it: the file on disk is looked at first.
std::string WorkingCopyProblem() {
    const std::filesystem::path file = ResolvePath(WorkingSetupDatabaseName());
    if (!std::filesystem::exists(file))
        return Translate("¤0 filen findes ikke længere");
    // The array's 16 bytes include the terminating null, which is also part of the signature an
    // SQLite file begins with.
    static constexpr char header[] = "SQLite format 3";
    char start[sizeof header] = {};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than 16 bytes fails the read and counts as damaged. Damage further in is not
    // seen here; it surfaces as an exception inside the transaction.
    if (!in.read(start, sizeof start) || std::memcmp(start, header, sizeof header) != 0)
        return Translate("¤0 filen er beskadiget");
    return {};
}

} // namespace

// The flag lets a caller tell a failing database from a refusal such as a system setup's name,
// since both answer false.
void TSetupStore::ReportDatabaseFailure(const std::string& reason) {
    DatabaseFailed = true;
    KvError(Format(Translate("¤0 Opsætningen kan ikke gemmes i opsætningsdatabasen %0:s: %1:s. "
                             "Skærmbilledet er som før; luk programmet og start det igen."),
                   {ResolvePath(WorkingSetupDatabaseName()).string(), reason}));
}

template <class Change> bool TSetupStore::Transaction(Change change) {
    // Both the connection variable and the pointer it holds may be null; either way there is no
    // open database.
    ODBCdbCl* db = buffer_.GetConnVar() != nullptr ? buffer_.GetConnVar()->get() : nullptr;
    if (db == nullptr)
        throw EKvFatalErr("The setup database opsdb is not open");
    // Cleared for each transaction, so the flag speaks of the latest one run.
    DatabaseFailed = false;
    if (db->DBMSName() == "SQLite") {
        if (const std::string problem = WorkingCopyProblem(); !problem.empty()) {
            ReportDatabaseFailure(problem);
            return false;
        }
    }
    // Declared outside the try block, so the lock also covers the rereading of the buffer after a
    // failure.
    const TUserDatabaseLock lock(CurrentUserInitials());
    bool done = false;
    try {
        // Lives inside the try block, so it is gone, and uncommitted changes rolled back, before a
        // handler or the check below rereads the buffer.
        TODBCTransaction transaction(*db);
        done = change() && transaction.Commit();
    } catch (const EKvFatalErr&) {
        // The database's own error (ODBC fejl sted ...) tells the user nothing to act on.
        try {
            buffer_.Load();
        } catch (const std::exception&) {
            // The rows as they were read stay; nothing more can be read now.
        }
        ReportDatabaseFailure(Translate("¤0 databasen kan ikke skrives (filen kan være beskadiget)"));
        return false;
    } catch (...) {
        // Other exceptions go on to the caller, but first the buffer drops the changes that were
        // rolled back.
        buffer_.Load();
        throw;
    }
    // Reached with false when the change gave up or the commit failed; the buffer may then hold
    // changes the database does not.
    if (!done)
        buffer_.Load();
    return done;
}

// Deletes rows 1, 2, 3 and so on until a number is not found, so it depends on the numbers being
// unbroken. A setup of two rows ends at the lookup of 3. An unknown name ends at 1 and still
// answers true, which lets StoreSetup use it for new names. Call it within Transaction, as a false
// answer can leave some rows deleted.
bool TSetupStore::RemoveRows(const std::string& name) {
    TSetupRow search{};
    search.OPS_ID = Identity.ContextNumber;
    search.OPS_KONTEKST = Identity.SetupId;
    search.OPS_FAG = Identity.Fag;
    Put(search.OPS_BRUGER, sizeof search.OPS_BRUGER, CurrentUserInitials());
    Put(search.OPS_NAVN, sizeof search.OPS_NAVN, name);
    for (int32_t k = 1;; ++k) {
        TSetupRow row = search;
        row.OPS_LOBENR = k;
        int32_t index = 0;
        if (!FindSetupRow(buffer_, row, index))
            return true;
        if (!buffer_.SQLDelete(index))
            return false;
    }
}

// Sets the mark on the named setup's rows and clears it on the form's other rows in the same pass,
// leaving one last-used setup among the user's own. System rows are skipped, so naming a system
// setup only clears the marks of the others.
void TSetupStore::MarkRows(const std::string& name) {
    const int32_t count = buffer_.RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        TSetupRow row = *static_cast<const TSetupRow*>(buffer_.GetRecPtr(i));
        if (!OfForm(row) || row.OPS_SYSTEM[0] == 'J')
            continue;
        row.OPS_SIDSTE[0] = Field(row.OPS_NAVN, sizeof row.OPS_NAVN) == name ? 'J' : 'N';
        row.OPS_SIDSTE[1] = 0;
        // Throws rather than answering false, so that Transaction rolls back even though its
        // callers return true after this call.
        if (!buffer_.SQLUpdate(&row, i))
            throw EKvFatalErr("The last used setup cannot be marked");
    }
}

bool TSetupStore::RemoveSetup(const std::string& name, bool isDelete) {
    if (IsSystemSetup(name)) {
        KvInformation(Translate(isDelete ? "¤0 Det er ikke muligt at slette en system opsætning"
                                         : "¤0 Det er ikke muligt at overskive en system opsætning"));
        return false;
    }
    // Checked for deletion only: with isDelete false the current setup may be removed.
    if (isDelete && name == CurrentName) {
        KvInformation(Translate("¤0 Det er ikke muligt at slette den aktuelle opsætning"));
        return false;
    }
    return Transaction([&] { return RemoveRows(name); });
}

bool TSetupStore::StoreSetup(const std::string& name) {
    // A text of exactly the room's size is accepted.
    if (static_cast<int>(Text.size()) > SetupTextRoom) {
        KvInformation(Translate("¤0 Opsætningen kan ikke gemmes, da den fylder mere end 6000 tegn"));
        return false;
    }
    if (IsSystemSetup(name)) {
        KvInformation(Translate("¤0 Det er ikke muligt at overskive en system opsætning"));
        return false;
    }
    return Transaction([&] {
        // The old rows go first because the new text may need fewer: going from 401 characters to
        // 400 would otherwise leave the old row 2 behind. The shared transaction brings them back
        // if an insert fails.
        if (!RemoveRows(name))
            return false;
        TSetupRow row{};
        // Konsekvens counts towards the rows, so there can be more rows than pieces of text: 400
        // characters with a Konsekvens of 1 make two rows, the second with an empty OPS_SATOP.
        row.OPS_NUMOPSAET = SetupRowCount(static_cast<int>(Text.size()) + Konsekvens);
        row.OPS_ID = Identity.ContextNumber;
        row.OPS_KONTEKST = Identity.SetupId;
        row.OPS_FAG = Identity.Fag;
        // Each row carries the length of the whole text, not of its own piece; LoadSetupText cuts
        // by it.
        row.OPS_TABELLAENGDE = static_cast<int32_t>(Text.size());
        row.OPS_KONSEKVENS = Konsekvens;
        row.OPS_TYPE = SetupType;
        Put(row.OPS_BRUGER, sizeof row.OPS_BRUGER, CurrentUserInitials());
        Put(row.OPS_NAVN, sizeof row.OPS_NAVN, name);
        row.OPS_SIDSTE[0] = 'J';
        row.OPS_SYSTEM[0] = 'N';
        const std::vector<std::string> parts = SplitSetupRows(Text);
        for (int32_t k = 1; k <= row.OPS_NUMOPSAET; ++k) {
            row.OPS_LOBENR = k;
            Put(row.OPS_SATOP, sizeof row.OPS_SATOP,
                static_cast<size_t>(k) <= parts.size() ? parts[static_cast<size_t>(k - 1)] : std::string());
            if (!buffer_.SQLInsert(&row))
                return false;
        }
        // The new rows already carry the mark; this call takes it from the setup that had it
        // before.
        MarkRows(name);
        return true;
    });
}

// Puts each piece at the place its number gives, so the order of the rows does not matter: row 2
// starts at offset 400. An unknown name leaves Text empty.
void TSetupStore::LoadSetupText(const std::string& name) {
    std::string text;
    int32_t length = 0;
    for (const TSetupRow& row : Rows()) {
        // A number below 1 would give a negative offset, which wraps to a huge size_t.
        if (Field(row.OPS_NAVN, sizeof row.OPS_NAVN) != name || row.OPS_LOBENR < 1)
            continue;
        const size_t at = static_cast<size_t>(row.OPS_LOBENR - 1) * SetupRowChars;
        const std::string part = Field(row.OPS_SATOP, sizeof row.OPS_SATOP);
        // Spaces fill the gap left by a piece that is missing, shorter than a full row or not
        // reached yet.
        if (text.size() < at + part.size())
            text.resize(at + part.size(), ' ');
        text.replace(at, part.size(), part);
        length = row.OPS_TABELLAENGDE;
    }
    // Only ever shortens; a stored length beyond the pieces found adds nothing.
    if (length >= 0 && static_cast<size_t>(length) < text.size())
        text.resize(static_cast<size_t>(length));
    Text = text;
    // Text is set before the marking, so a database that can no longer be written still lets the
    // setup be loaded from the buffer.
    MarkLastUsed(name);
}

void TSetupStore::MarkLastUsed(const std::string& name) {
    Transaction([&] {
        MarkRows(name);
        return true;
    });
}

// Searches one snapshot of the rows in order of preference, so a mark on a later row wins over a
// system setup on an earlier one.
std::string TSetupStore::StartSetupName() {
    const std::vector<TSetupRow> rows = Rows();
    for (const TSetupRow& row : rows)
        if (row.OPS_SIDSTE[0] == 'J')
            return Field(row.OPS_NAVN, sizeof row.OPS_NAVN);
    for (const TSetupRow& row : rows)
        if (row.OPS_SYSTEM[0] == 'J')
            return Field(row.OPS_NAVN, sizeof row.OPS_NAVN);
    return rows.empty() ? std::string() : Field(rows.front().OPS_NAVN, sizeof rows.front().OPS_NAVN);
}

} // namespace kv
