// DAO queries: parameters, forward reading, and keyed writes of posted records.
#include "platform/dao/dao_query.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cctype>
#include <optional>
#include <unordered_map>

#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_numeric_text.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace {

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The cast keeps bytes above 127, as in UTF-8 text, from reaching isalnum as negative numbers,
// which would be undefined behaviour.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Words of the text outside quotes and brackets, upper-cased, with "(" ")" "," as words.
std::vector<std::string> TopLevelWords(const std::string& sql) {
    // Words keep the case of the text, so callers compare them through Upper. For example "SELECT
    // [My Col] FROM t WHERE a = 'x, y'" gives SELECT, My Col, FROM, t, WHERE, a, = and a lone
    // quote mark.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = sql.find(close, i + 1);
            // An unclosed quote or bracket runs to the end of the text, so the loop still ends.
            j = j == std::string::npos ? sql.size() : j;
            // A string literal becomes a single quote mark, so a comma or a FROM inside it can't
            // be taken for SQL. A quoted or bracketed name comes in without its marks, ready to be
            // used as a table or column name.
            words.push_back(c == '\'' ? "'" : sql.substr(i + 1, j - i - 1));
            i = j + 1;
        } else if (IsNameChar(c)) {
            std::size_t j = i;
            // The dot is taken into the word so that a qualified name such as main.t stays one
            // word.
            while (j < sql.size() && (IsNameChar(sql[j]) || sql[j] == '.')) {
                ++j;
            }
            words.push_back(sql.substr(i, j - i));
            i = j;
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) {
                words.emplace_back(1, c);
            }
            ++i;
        }
    }
    return words;
}

// The type is asked for each value and not for each column, because SQLite may store values of
// different types in the same column.
Variant ReadColumn(const SqliteStatement& st, int c) {
    switch (st.ColumnType(c)) {
    case SqliteType::Null:
        return {};
    case SqliteType::Integer:
        return Variant::Int(st.ColumnInt64(c));
    case SqliteType::Float:
        return Variant::Float(st.ColumnDouble(c));
    case SqliteType::Text:
        return Variant::Text(std::string(st.ColumnText(c)));
    case SqliteType::Blob: {
        const auto bytes = st.ColumnBlob(c);
        // Blob bytes travel as text with an explicit length, so zero bytes inside them are kept.
        return Variant::Text(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    }
    return {};
}

// Counterpart of ReadColumn for values on their way in. Indexes count from 1, as SQLite numbers
// its parameters. A Boolean is stored as 1 or 0 and therefore comes back from ReadColumn as an
// integer.
void BindValue(SqliteStatement& st, int index, const Variant& v) {
    switch (v.Kind()) {
    case VariantKind::Null:
        st.BindNull(index);
        break;
    case VariantKind::Integer:
        st.BindInt64(index, v.AsInt());
        break;
    case VariantKind::Boolean:
        st.BindInt64(index, v.AsBool() ? 1 : 0);
        break;
    case VariantKind::Float:
        st.BindDouble(index, v.AsFloat());
        break;
    case VariantKind::String:
    case VariantKind::DateTime:
        // Date-times as "YYYY-MM-DD HH:MM:SS", so text comparison orders them.
        st.BindText(index, v.AsString());
        break;
    }
}

// The one table a plain select reads, empty for any other text.
std::string TableOfSelect(const std::string& sql) {
    const std::vector<std::string> w = TopLevelWords(sql);
    if (w.empty() || Upper(w[0]) != "SELECT") {
        return {};
    }
    // Only a FROM outside parentheses counts. In "SELECT id, (SELECT MAX(x) FROM b) FROM a" the
    // inner FROM is met at depth 1 and passed over, and the result is a.
    int depth = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "(") {
            ++depth;
        } else if (w[i] == ")") {
            --depth;
        } else if (depth == 0 && Upper(w[i]) == "FROM" && i + 1 < w.size()) {
            if (w[i + 1] == "(") {
                return {}; // a sub-select
            }
            // The words after the table name must not bring in a second source or a grouping,
            // since a row would then no longer stand for one row of the table. "FROM a, b" gives
            // an empty name and so a read-only query. The scan stops at WHERE or ORDER, so a
            // sub-select in a condition doesn't count against the table.
            for (std::size_t j = i + 2; j < w.size(); ++j) {
                const std::string u = Upper(w[j]);
                if (u == "WHERE" || u == "ORDER") {
                    break;
                }
                if (u == "," || u == "JOIN" || u == "UNION" || u == "GROUP" || u == "(") {
                    return {};
                }
            }
            return w[i + 1];
        }
    }
    return {};
}

} // namespace

// Looks for parts of the declared type in a fixed order, and the first hit decides. The order
// matters where one name holds another: SMALLINT and TINYINT also contain INT, and so does
// "INTEGER AUTOINCREMENT", so those tests stand before the plain INT test. Size is set only for
// strings and is 0 for the other types.
TFieldType FieldTypeOfDecl(const std::string& declType, int& size) {
    const std::string t = Upper(declType);
    size = 0;
    auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
    if (has("SMALLINT") || has("TINYINT")) {
        return TFieldType::ftSmallint;
    }
    if (has("COUNTER") || has("AUTOINC")) {
        return TFieldType::ftAutoInc;
    }
    if (has("BIT") || has("BOOL") || has("YESNO") || has("LOGICAL")) {
        return TFieldType::ftBoolean;
    }
    if (has("INT")) {
        return TFieldType::ftInteger;
    }
    if (has("DATE") || has("TIME")) {
        return TFieldType::ftDateTime;
    }
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("CURRENCY") ||
        has("MONEY") || has("SINGLE")) {
        return TFieldType::ftFloat;
    }
    if (has("MEMO") || has("LONGTEXT") || has("LONGCHAR")) {
        return TFieldType::ftMemo;
    }
    const std::size_t open = t.find('(');
    // "varchar(50)" gives 50, a type without parentheses gives 255, and a length that reads as 0
    // is raised to 1. An empty declared type, as an expression column has, also ends here as a
    // string of 255.
    size = open == std::string::npos ? 255 : std::max(1, std::atoi(t.c_str() + open + 1));
    return TFieldType::ftString;
}

TDAOQuery::TDAOQuery(std::string name) : TDataSet(std::move(name)) {}

// The query doesn't own the database; it only takes itself off the database's list, so that no
// pointer to a destroyed query stays there.
TDAOQuery::~TDAOQuery() {
    try {
        Close();
    } catch (...) {
        // A destructor never raises.
    }
    if (database_) {
        database_->Detach(this);
    }
}

// The dataset is closed and the kept statement freed while the old database is still set, because
// a prepared statement belongs to the connection that made it. Null is allowed and leaves the
// query without a database; Db then raises on the next use.
void TDAOQuery::SetDatabase(TDAODatabase* database) {
    Close();
    Unprepare();
    if (database_) {
        database_->Detach(this);
    }
    database_ = database;
    if (database_) {
        database_->Attach(this);
    }
}

TDAODatabase& TDAOQuery::Db() const {
    if (!database_) {
        RaiseError("Ingen database er angivet");
    }
    return *database_;
}

void TDAOQuery::Unprepare() { prepared_.reset(); }

// What SetSQL reads off a text: its parameters in order of appearance, every spelling of each,
// the one table a plain select reads, and whether it changes nothing but rows.
struct TDAOQuery::TParsedSql {
    std::vector<std::string> names;
    // Pairs of the name without its colon and the exact text with it. For ":Id" and ":id" in one
    // text, names holds one entry and spellings two.
    std::vector<std::pair<std::string, std::string>> spellings;
    std::string table;
    // Judged by the first word alone; ExecSQL uses it to decide whether the kept reads must be
    // forgotten.
    bool changesRowsOnly = false;
};

// Scans the text once, jumping over quoted and bracketed parts so that a colon in '12:30' starts
// no parameter. The result is constant and shared, so it can be handed to several queries and
// outlives the clearing of the cache. The cache belongs to the thread and needs no lock.
std::shared_ptr<const TDAOQuery::TParsedSql> TDAOQuery::Parse(const std::string& sql) {
    // A look-up made once per line sets the same text again and again.
    thread_local std::unordered_map<std::string, std::shared_ptr<const TParsedSql>> parsed;
    if (const auto known = parsed.find(sql); known != parsed.end()) {
        return known->second;
    }
    auto p = std::make_shared<TParsedSql>();
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '[') {
            const std::size_t j = sql.find(c == '[' ? ']' : c, i + 1);
            i = j == std::string::npos ? sql.size() : j + 1;
            continue;
        }
        // A colon counts only when a name character follows it and no other colon stands before
        // it, so "::x" yields no parameter.
        if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1]) && (i == 0 || sql[i - 1] != ':')) {
            std::size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j])) {
                ++j;
            }
            const std::string name = sql.substr(i + 1, j - i - 1);
            if (std::none_of(p->names.begin(), p->names.end(), [&](const std::string& n) { return SameName(n, name); })) {
                p->names.push_back(name);
            }
            // The exact spelling is kept beside the name because SQLite tells parameters apart by
            // case: ":Par" and ":par" get an index each, and both must be bound or one of them
            // would stay NULL.
            const std::string spelling = sql.substr(i, j - i);
            if (std::none_of(p->spellings.begin(), p->spellings.end(), [&](const auto& sp) { return sp.second == spelling; })) {
                p->spellings.emplace_back(name, spelling);
            }
            i = j;
            continue;
        }
        ++i;
    }
    p->table = TableOfSelect(sql);
    const std::vector<std::string> words = TopLevelWords(sql);
    const std::string first = words.empty() ? std::string() : Upper(words.front());
    p->changesRowsOnly = first == "SELECT" || first == "INSERT" || first == "UPDATE" || first == "DELETE" ||
                         first == "REPLACE" || first == "WITH";
    // Bounds the memory for programs that build their texts with values in them. The whole cache
    // is dropped at 4096 texts; results still held elsewhere live on through their shared
    // pointers.
    if (parsed.size() >= 4096) {
        parsed.clear();
    }
    parsed.emplace(sql, p);
    return p;
}

// Closes the dataset and drops the kept statement first, since both belong to the old text. The
// parameters are then built anew in order of appearance, and the copy of the old ones gives its
// values back by name, so a caller may change the text without setting every parameter again.
void TDAOQuery::SetSQL(const std::string& sql) {
    Close();
    Unprepare();
    const std::shared_ptr<const TParsedSql> p = Parse(sql);
    TParams old = Params;
    Params.Clear();
    for (const std::string& name : p->names) {
        Params.CreateParam(TFieldType::ftUnknown, name);
    }
    spellings_ = p->spellings;
    Params.AssignValues(old);
    sql_ = sql;
    tableOfSql_ = p->table;
    changesRowsOnly_ = p->changesRowsOnly;
}

// Goes through the spellings and not the parameters, so one value is bound at every index SQLite
// gave it. It runs before the first step on both paths, Read and ExecSQL, and a refused value
// therefore stops the statement before it has touched a row.
void TDAOQuery::BindParams(SqliteStatement& st) const {
    for (const auto& [name, spelling] : spellings_) {
        const Variant& value = Params.FindParam(name)->Value;
        // No field holds NaN or an infinity (SQLite would keep NaN as NULL and an infinity as it is,
        // and a number column reads "1e999" as one).
        if (value.Kind() == VariantKind::Float && !std::isfinite(value.AsFloat())) {
            throw EDAOError("Parameter '" + name + "' holds " + value.AsString() +
                            ", which no field can hold");
        }
        if (value.Kind() == VariantKind::String && SqliteReadsAsInfinity(value.TextRef())) {
            throw EDAOError("Parameter '" + name + "' holds '" + value.TextRef() +
                            "', which no field can hold");
        }
        BindValue(st, st.ParameterIndex(spelling), value);
    }
}

std::string TDAOQuery::TableName() const {
    return UpdateTable.empty() ? tableOfSql_ : UpdateTable;
}

// Builds a key that is equal only when the same text would be run with the same bound values. Each
// value follows a zero byte and a letter for its type, so the integer 1 ("I1") and the text "1"
// ("T1") differ, as they may in an SQLite comparison. True and 1 share "I1" because BindValue
// binds them alike.
std::string TDAOQuery::ReadKey() const {
    std::string key = sql_;
    for (const auto& [name, spelling] : spellings_) {
        const Variant& v = Params.FindParam(name)->Value;
        key += '\0';
        switch (v.Kind()) {
        case VariantKind::Null:
            key += 'N';
            break;
        case VariantKind::Integer:
        case VariantKind::Boolean:
            key += 'I' + std::to_string(v.Kind() == VariantKind::Boolean ? (v.AsBool() ? 1 : 0) : v.AsInt());
            break;
        case VariantKind::Float: {
            // Every bit of the value, as it is bound.
            const double d = v.AsFloat();
            char bits[sizeof d];
            std::memcpy(bits, &d, sizeof d);
            key += 'F';
            key.append(bits, sizeof bits);
            break;
        }
        case VariantKind::String:
        case VariantKind::DateTime:
            key += 'T' + v.AsString();
            break;
        }
    }
    return key;
}

// When the database keeps reads, the rows are looked up by text, values and change stamp, and a
// hit is returned without running a statement. The packet is constant because several datasets may
// share it.
std::shared_ptr<const TDataPacket> TDAOQuery::OpenRows() {
    TDAODatabase& db = Db();
    TKeptReads* kept = db.KeptReads();
    if (!kept) {
        return TDataSet::OpenRows();
    }
    std::string key = ReadKey();
    // Taken before the read, so a change that arrives while the rows are being read leaves them
    // filed under the older stamp and not under the new one.
    const TDatabaseChangeStamp stamp = db.ChangeStamp();
    if (std::shared_ptr<const TDataPacket> rows = kept->Find(key, stamp)) {
        return rows;
    }
    bool readOnly = false;
    auto rows = std::make_shared<const TDataPacket>(Read(&readOnly));
    // Only a text that writes nothing is read again from what it read.
    if (readOnly) {
        kept->Keep(std::move(key), stamp, rows, db.TablesOfARead(sql_));
    }
    return rows;
}

TDataPacket TDAOQuery::InternalOpen() { return Read(nullptr); }

// Shared by InternalOpen and OpenRows. It binds the parameters, steps once to learn the columns,
// then reads all rows into memory, so the statement is free again when the method returns and the
// dataset never holds a cursor open.
TDataPacket TDAOQuery::Read(bool* readOnly) {
    TDAODatabase& db = Db();
    TDataPacket packet;
    try {
        // Holds a statement only when none is kept from an earlier open. If an error leaves the
        // method, the borrowed statement is given up with it and never becomes the kept one.
        std::optional<TBorrowedStatement> made;
        if (!prepared_) {
            made.emplace(db.Statement(sql_));
        }
        SqliteStatement& st = made ? **made : *prepared_;
        BindParams(st);
        const std::string table = TableName();
        std::string key;
        // A query may name an UpdateTable or read something that isn't a table; the key column is
        // asked for only when the table exists, and otherwise no field is marked as key here.
        if (!table.empty() && db.TableExists(table)) {
            key = db.KeyColumn(table);
        }
        // The columns are read after the first step: a statement prepared before the table's
        // structure changed is prepared again by that step, and only then shows the new columns.
        bool more = st.Step();
        const int n = st.ColumnCount();
        // Columns with a declared type count as settled from the start. The others, such as
        // COUNT(*), wait for their first value that isn't null; a column that gives only nulls
        // stays a string.
        std::vector<bool> typed(static_cast<std::size_t>(n), false);
        for (int c = 0; c < n; ++c) {
            TFieldDef d;
            d.Name = st.ColumnName(c);
            const std::string decl = st.ColumnDeclType(c);
            typed[static_cast<std::size_t>(c)] = !decl.empty();
            d.DataType = FieldTypeOfDecl(decl, d.Size);
            // The key is a plain integer field here, so that a resolver can store a key the
            // client chose (norm rows); the client's own key field may be an autonumber field.
            if (!key.empty() && SameName(d.Name, key)) {
                d.ProviderFlags |= pfInKey;
            }
            packet.defs.push_back(d);
        }
        for (; more; more = st.Step()) {
            std::vector<Variant> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                row.push_back(ReadColumn(st, c));
                // An expression column takes its type from the first value it gives.
                if (!typed[static_cast<std::size_t>(c)] && !row.back().IsNull()) {
                    typed[static_cast<std::size_t>(c)] = true;
                    const VariantKind k = row.back().Kind();
                    packet.defs[static_cast<std::size_t>(c)].DataType =
                        k == VariantKind::Integer ? TFieldType::ftInteger
                        : k == VariantKind::Float ? TFieldType::ftFloat
                                                  : TFieldType::ftString;
                }
            }
            packet.rows.push_back(std::move(row));
        }
        // Ends the read before the statement is kept or returned, since a statement that hasn't
        // been reset could hold its read lock on the file.
        st.Reset();
        if (KeepPrepared && made) {
            prepared_ = made->Release();
        }
        if (readOnly) {
            *readOnly = st.IsReadOnly();
        }
    } catch (const SqliteError& e) {
        // A kept statement that failed isn't trusted again; the next open prepares a new one.
        Unprepare();
        db.Fail(Name.empty() ? "Forespørgslen kunne ikke åbnes" : Name + " kunne ikke åbnes", e);
    }
    return packet;
}

// Steps to the end and throws away any rows, because SQLite carries out a statement only as far as
// it is stepped. The guard object lives until the method returns and so covers both the run and
// the reading of the row count.
void TDAOQuery::ExecSQL() {
    TDAODatabase& db = Db();
    const TDAODatabase::TWriteBesideSnapshot write(db);
    // A change of rows moves the change stamp; one of structure does not.
    if (!changesRowsOnly_) {
        db.ForgetKeptReads();
    }
    try {
        std::optional<TBorrowedStatement> made;
        if (!prepared_) {
            made.emplace(db.Statement(sql_));
        }
        SqliteStatement& st = made ? **made : *prepared_;
        BindParams(st);
        while (st.Step()) {
        }
        // Read straight after the last step, before another statement on the same connection can
        // change the count.
        rowsAffected_ = db.Connection().Changes();
        st.Reset();
        if (KeepPrepared && made) {
            prepared_ = made->Release();
        }
    } catch (const SqliteError& e) {
        Unprepare();
        db.Fail(Name.empty() ? "Sætningen kunne ikke udføres" : Name + " kunne ikke udføres", e);
    }
}

// Finds the field whose value identifies the row in posts and deletes. A data field flagged
// pfInKey goes first, normally the one Read flagged; failing that, the table's key column is
// looked up among the fields. A query that leaves the key out of its select can be read but not
// written.
const TField& TDAOQuery::KeyField() const {
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i).FieldKind() == TFieldKind::fkData && (Fields(i).ProviderFlags & pfInKey)) {
            return Fields(i);
        }
    }
    const std::string table = TableName();
    const std::string key = table.empty() ? std::string() : Db().KeyColumn(table);
    if (TField* f = key.empty() ? nullptr : FindField(key)) {
        return *f;
    }
    RaiseError("Tabellen " + (table.empty() ? std::string("i forespørgslen") : table) +
               " har ingen nøgle, så posten kan ikke gemmes");
}

// Saves one record: an UPDATE by key when existing is given, an INSERT when it is null. Table and
// key are settled before any SQL is built, so a read-only query or a missing key raises without
// touching the database.
void TDAOQuery::InternalPost(const TRecord* existing, std::vector<Variant>& buffer) {
    TDAODatabase& db = Db();
    const TDAODatabase::TWriteBesideSnapshot write(db);
    const std::string table = TableName();
    if (table.empty()) {
        RaiseError("Forespørgslen kan kun læses");
    }
    const TField& key = KeyField();
    std::vector<std::string> tableColumns;
    for (const TDAOColumn& c : db.Columns(table)) {
        tableColumns.push_back(c.Name);
    }
    // Keeps out what the table can't store, such as calculated fields and expression columns. With
    // "SELECT id, qty, qty * 2 AS total FROM t", total is a field but no column of t and is left
    // out of the SQL.
    auto isColumn = [&](const TField& f) {
        return f.FieldKind() == TFieldKind::fkData && (f.ProviderFlags & pfInUpdate) &&
               std::any_of(tableColumns.begin(), tableColumns.end(), [&](const std::string& c) { return SameName(c, f.FieldName()); });
    };
    TRecord now{buffer};
    std::vector<const TField*> cols;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (!isColumn(f)) {
            continue;
        }
        if (existing) {
            // Every column, not only the changed ones: the row then equals the record even
            // where another program changed a column this record still holds the old value of.
            if (&f != &key) {
                cols.push_back(&f);
            }
        } else if (!ValueOf(f, now).IsNull()) {
            cols.push_back(&f);
        }
    }
    try {
        if (existing) {
            // The key comes from the stored record and not from the buffer, so the row is found by
            // the key it was read with. The key is also kept out of SET, so an UPDATE never
            // renumbers a row.
            const Variant keyValue = ValueOf(key, *existing);
            if (keyValue.IsNull()) {
                RaiseError("Posten i " + table + " har ingen nøgle og kan ikke gemmes");
            }
            // With no column to set the UPDATE would have an empty SET list, which SQLite rejects.
            if (cols.empty()) {
                return;
            }
            std::string sql = "UPDATE " + QuoteIdentifier(table) + " SET ";
            for (std::size_t i = 0; i < cols.size(); ++i) {
                sql += (i ? ", " : "") + QuoteIdentifier(cols[i]->FieldName()) + " = ?";
            }
            sql += " WHERE " + QuoteIdentifier(key.FieldName()) + " = ?";
            TBorrowedStatement st = db.Statement(sql);
            // Values are bound in the order the marks were written. For the columns name and qty
            // the SQL ends in "SET name = ?, qty = ? WHERE id = ?", so 1 and 2 take the values and
            // 3 the key.
            int p = 1;
            for (const TField* f : cols) {
                BindValue(*st, p++, ValueOf(*f, now));
            }
            BindValue(*st, p, keyValue);
            st->Step();
            // SQLite counts a matched row even when its new values equal the old ones, so 0 means
            // that the row is gone and not that nothing changed.
            if (db.Connection().Changes() != 1) {
                RaiseError("Posten med " + key.FieldName() + " = " + keyValue.AsString() + " findes ikke i " + table);
            }
            return;
        }
        std::string sql = "INSERT INTO " + QuoteIdentifier(table);
        if (cols.empty()) {
            // An INSERT can't have an empty column list; this form makes a row of defaults only.
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (std::size_t i = 0; i < cols.size(); ++i) {
                names += (i ? ", " : "") + QuoteIdentifier(cols[i]->FieldName());
                marks += i ? ", ?" : "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
        TBorrowedStatement st = db.Statement(sql);
        int p = 1;
        for (const TField* f : cols) {
            BindValue(*st, p++, ValueOf(*f, now));
        }
        st->Step();
        if (ValueOf(key, now).IsNull()) {
            // The database gave the key.
            buffer[static_cast<std::size_t>(SlotOf(key))] = Variant::Int(db.Connection().LastInsertRowid());
        }
    } catch (const SqliteError& e) {
        db.Fail("Posten kunne ikke gemmes i " + table, e);
    }
}

// Deletes by key alone, so changes made to the row's other columns since it was read don't stop
// the delete.
void TDAOQuery::InternalDelete(const TRecord& record) {
    TDAODatabase& db = Db();
    const TDAODatabase::TWriteBesideSnapshot write(db);
    const std::string table = TableName();
    if (table.empty()) {
        RaiseError("Forespørgslen kan kun læses");
    }
    const TField& key = KeyField();
    const Variant keyValue = ValueOf(key, record);
    if (keyValue.IsNull()) {
        RaiseError("Posten i " + table + " har ingen nøgle og kan ikke slettes");
    }
    try {
        TBorrowedStatement st =
            db.Statement("DELETE FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier(key.FieldName()) + " = ?");
        BindValue(*st, 1, keyValue);
        st->Step();
    } catch (const SqliteError& e) {
        db.Fail("Posten kunne ikke slettes i " + table, e);
    }
    // A delete that hit no row is reported as an error, as in InternalPost, so the caller learns
    // that the row had already gone.
    if (db.Connection().Changes() != 1) {
        RaiseError("Posten med " + key.FieldName() + " = " + keyValue.AsString() + " findes ikke i " + table);
    }
}

// Starts a transaction only when none is open, and remembers whether it did, so that updates
// inside a caller's transaction become part of it.
void TDAOQuery::PSStartTransaction() {
    ownTransaction_ = !Db().InTransaction();
    if (ownTransaction_) {
        Db().StartTransaction();
    }
}

void TDAOQuery::PSEndTransaction(bool commit) {
    // In a caller's transaction nothing happens here, not even on failure; commit or rollback is
    // left to whoever started it.
    if (!ownTransaction_) {
        return;
    }
    // Cleared before the commit, so an error raised there doesn't leave the query believing it
    // still owns a transaction.
    ownTransaction_ = false;
    if (commit) {
        Db().Commit();
    } else {
        Db().Rollback();
    }
}

} // namespace kv
