// Evledger's databases as data: the parser of the schema files and empty databases made from them.
#include "evledger/schema/ev_schema.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <system_error>

#include "platform/file_error_reason.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_file_failure.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr int BusyTimeoutMs = 10000;

// Folds case byte by byte, so "TBL_PERIODE" equals "tbl_periode". The sizes are compared first
// because std::equal with three iterators would read past the end of a shorter b. The unsigned
// char parameters keep the argument within the range std::tolower accepts.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A name that passes here holds no quote mark, which is why Quote can wrap it without escaping
// anything.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string Quote(const std::string& identifier) {
    return "\"" + identifier + "\"";
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are those that start a
// character. "Vårbyg" takes 7 bytes but counts as 6, so a column's Size limits characters and not
// bytes.
size_t Utf8Length(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// The tokens of one line: blanks separate them, a single-quoted text keeps its blanks, '#'
// outside a text ends the line.
class Line {
public:
    // Splits the text in one pass with two flags: inToken while a token is being gathered, quoted
    // while inside a text. The quote marks stay in the token, so ParseValue can still tell '12'
    // from 12. From a='it''s #1' comes one single token, blank and '#' included. Fail may be
    // called from this body because file_ and number_ are already set.
    Line(const std::string& file, int number, const std::string& text) : file_(file), number_(number) {
        std::string token;
        bool inToken = false, quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                token += c;
                if (c == '\'') {
                    // Two quote marks in a row stand for one inside the text. Both are taken here
                    // together; otherwise the second would be seen as the opening of a new text.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        token += text[++i];
                    } else {
                        quoted = false;
                    }
                }
                continue;
            }
            // A '#' starts a comment only where a token could start. Directly after another
            // character of a token, as in a#b, it is kept as part of that token.
            if (c == '#' && !inToken) {
                break;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                if (inToken) {
                    tokens.push_back(token);
                    token.clear();
                    inToken = false;
                }
                continue;
            }
            inToken = true;
            token += c;
            quoted = c == '\'';
        }
        // The caller has already cut the file at its line ends, so a text cannot continue on the
        // next line and must be closed by now.
        if (quoted) {
            Fail("a text without its closing quote");
        }
        if (inToken) {
            tokens.push_back(token);
        }
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw EvSchemaError(file_ + ":" + std::to_string(number_) + ": " + what);
    }
    // Checks that token i exists before looking at it, so the parser can ask for a name without
    // counting the tokens first. The what text only serves the message.
    std::string Identifier(size_t i, const char* what) const {
        if (i >= tokens.size()) {
            Fail(std::string("missing ") + what);
        }
        if (!IsIdentifier(tokens[i])) {
            Fail(std::string("not a name for ") + what + ": " + tokens[i]);
        }
        return tokens[i];
    }
    std::vector<std::string> tokens;

private:
    std::string file_;
    int number_;
};

EvColumnType ParseType(const Line& line, const std::string& t, int& size) {
    static const std::pair<const char*, EvColumnType> plain[] = {
        {"counter", EvColumnType::Counter},   {"integer", EvColumnType::Integer},
        {"smallint", EvColumnType::Smallint}, {"byte", EvColumnType::Byte},
        {"double", EvColumnType::Double},     {"boolean", EvColumnType::Boolean},
        {"datetime", EvColumnType::DateTime}, {"memo", EvColumnType::Memo}};
    size = 0;
    for (const auto& [name, type] : plain) {
        if (t == name) {
            return type;
        }
    }
    // For text(40), first points at the 4 and last at the closing bracket. Requiring p == last
    // means that the whole inside was read as a number: text() and text(4x) are refused, and so
    // are 0 and 256 by the range.
    if (t.rfind("text(", 0) == 0 && t.back() == ')') {
        const char* first = t.data() + 5;
        const char* last = t.data() + t.size() - 1;
        auto [p, ec] = std::from_chars(first, last, size);
        if (ec == std::errc() && p == last && size >= 1 && size <= 255) {
            return EvColumnType::Text;
        }
    }
    line.Fail("not a column type: " + t);
}

bool IsDateText(const std::string& s) {
    auto digits = [&](size_t from, size_t n) {
        return std::all_of(s.begin() + long(from), s.begin() + long(from + n),
                           [](unsigned char c) { return std::isdigit(c); });
    };
    // The length must be settled before the digits and separators are looked up, since they are
    // read at fixed positions up to index 18.
    if (s.size() != 10 && s.size() != 19) {
        return false;
    }
    bool ok = digits(0, 4) && s[4] == '-' && digits(5, 2) && s[7] == '-' && digits(8, 2);
    if (s.size() == 19) {
        ok = ok && s[10] == ' ' && digits(11, 2) && s[13] == ':' && digits(14, 2) && s[16] == ':' &&
             digits(17, 2);
    }
    return ok;
}

// Turns the raw text after the '=' into the alternative of EvValue that suits the column: a string
// for Text, Memo and DateTime, a double for Double, an integer for the other types. Fail does not
// return, so each path ends in a value or an EvSchemaError.
EvValue ParseValue(const Line& line, const EvColumn& c, const std::string& text) {
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        std::string s;
        // The loop runs between the outer quote marks. At a quote mark inside, one is copied and
        // its twin skipped, so 'it''s' gives it's, and '' gives an empty text.
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            s += text[i];
            if (text[i] == '\'') {
                ++i; // the second quote of a doubled one
            }
        }
        if (c.Type == EvColumnType::Text && Utf8Length(s) > size_t(c.Size)) {
            line.Fail("a text longer than " + std::to_string(c.Size) + " characters for " + c.Name);
        }
        if (c.Type == EvColumnType::DateTime && !IsDateText(s)) {
            line.Fail("not a date (YYYY-MM-DD or YYYY-MM-DD hh:mm:ss) for " + c.Name + ": " + s);
        }
        if (c.Type != EvColumnType::Text && c.Type != EvColumnType::Memo &&
            c.Type != EvColumnType::DateTime) {
            line.Fail("a text for the number column " + c.Name);
        }
        return s;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::int64_t i = 0;
    auto [p, ec] = std::from_chars(first, last, i);
    // Comparing p with last demands that the whole text is an integer. 2.5 stops at the point and
    // goes on to the reading as a double below, as does an integer too large for 64 bits. A whole
    // number for a Double column is converted here, so that 2 is stored as 2.0 and later bound as
    // a double.
    if (ec == std::errc() && p == last) {
        if (c.Type == EvColumnType::Double) {
            return double(i);
        }
        if (c.Type == EvColumnType::Text || c.Type == EvColumnType::Memo ||
            c.Type == EvColumnType::DateTime) {
            line.Fail("a number for the text column " + c.Name + " (texts go in single quotes)");
        }
        return i;
    }
    double d = 0;
    auto [q, ed] = std::from_chars(first, last, d);
    if (ed == std::errc() && q == last && c.Type == EvColumnType::Double) {
        return d;
    }
    line.Fail("not a value for " + c.Name + ": " + text);
}

// Both plain column lines and the columns of a levels line are added through here, which keeps
// three rules for a parsed table: no name twice, at most one key, and a counter is always that
// key. CreateTableSql relies on the single key when it writes PRIMARY KEY behind the column
// itself.
void AddColumn(const Line& line, EvTable& t, EvColumn c) {
    if (t.FindColumn(c.Name)) {
        line.Fail("column " + c.Name + " twice in " + t.Name);
    }
    if (c.Key && std::any_of(t.Columns.begin(), t.Columns.end(), [](const EvColumn& x) { return x.Key; })) {
        line.Fail("a second key in " + t.Name);
    }
    if (c.Type == EvColumnType::Counter && !c.Key) {
        line.Fail("counter " + c.Name + " must be the key of " + t.Name);
    }
    t.Columns.push_back(std::move(c));
}

const char* SqlType(const EvColumn& c) {
    switch (c.Type) {
    case EvColumnType::Counter:
        // SQLite allows AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY. The
        // key is therefore part of the type here, and CreateTableSql adds no key clause of its own
        // for a counter.
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case EvColumnType::Integer:
        // INT, not INTEGER: a key that is no rowid alias refuses a NULL id as the suite expects.
        return c.Key ? "INT" : "INTEGER";
    case EvColumnType::Smallint:
        return "SMALLINT";
    case EvColumnType::Byte:
        return "TINYINT";
    case EvColumnType::Double:
        return "DOUBLE";
    case EvColumnType::Boolean:
        return "BIT";
    case EvColumnType::DateTime:
        return "DATETIME";
    case EvColumnType::Text:
        return "VARCHAR";
    case EvColumnType::Memo:
        return "MEMO";
    }
    return "";
}

// The parameter number i starts at 1, as SQLite counts them. The last branch can take the string
// without a test because it is the only alternative left.
void Bind(SqliteStatement& st, int i, const EvValue& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        st.BindInt64(i, *n);
    } else if (const auto* d = std::get_if<double>(&v)) {
        st.BindDouble(i, *d);
    } else {
        st.BindText(i, std::get<std::string>(v));
    }
}

} // namespace

const char* EvDatabaseFolder(EvDatabase db) {
    return db == EvDatabase::Property ? "ev" : "ev_norm";
}

const EvColumn* EvTable::FindColumn(const std::string& name) const {
    for (const EvColumn& c : Columns) {
        if (SameName(c.Name, name)) {
            return &c;
        }
    }
    return nullptr;
}

// The pointer leads into Tables, so it holds only until that vector grows or is moved from. Null
// means that no table has the name.
const EvTable* EvSchema::FindTable(const std::string& name) const {
    for (const EvTable& t : Tables) {
        if (SameName(t.Name, name)) {
            return &t;
        }
    }
    return nullptr;
}

// Looks through the delivered rows, not through a database. The columns may stand in either order
// in the row, so both are collected before the name is tested. Table and column names ignore case,
// but the text STRUKTURVERSION must match exactly.
int EvSchema::StructureVersion() const {
    for (const EvRow& r : Rows) {
        if (!SameName(r.Table, "tbl_diverse") && !SameName(r.Table, "tbl_norm_diverse")) {
            continue;
        }
        const EvValue* name = nullptr;
        const EvValue* value = nullptr;
        for (const auto& [column, v] : r.Values) {
            if (SameName(column, "f_div_beskrivelse")) {
                name = &v;
            } else if (SameName(column, "f_div_vaerdi")) {
                value = &v;
            }
        }
        if (name && value && std::get_if<std::string>(name) &&
            *std::get_if<std::string>(name) == "STRUKTURVERSION") {
            // The value must be held as a text, since std::get throws for a number. A text that
            // does not begin with digits leaves version at 0, the same answer as for no such row.
            const std::string& s = std::get<std::string>(*value);
            int version = 0;
            std::from_chars(s.data(), s.data() + s.size(), version);
            return version;
        }
    }
    return 0;
}

// Works in two passes. The first reads the lines of all files, builds tables and indexes and sets
// the rows aside with raw values; the second checks and converts those rows. A row may thus stand
// before its table or in another file, while an index needs its columns to be defined above it.
EvSchema ParseEvSchema(const std::vector<EvSchemaFile>& files) {
    EvSchema schema;
    struct PendingRow {
        // The line is kept with the row so that a fault found in the second pass can still name
        // the file and line it came from.
        Line line;
        EvRow row;
    };
    std::vector<PendingRow> rows;
    for (const EvSchemaFile& f : files) {
        const std::string text = f.Text;
        EvTable* table = nullptr;
        int number = 0;
        // The bound is <= so that a last line without a line end is read too. A text that ends in
        // a line end gives one more, empty line, which is skipped; after it, at is size + 1 and
        // the loop stops.
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) {
                end = text.size();
            }
            Line line(std::string(f.Database) + "/" + f.Name, ++number, text.substr(at, end - at));
            at = end + 1;
            if (line.tokens.empty()) {
                continue;
            }
            const std::string& word = line.tokens[0];
            if (word == "table") {
                const std::string name = line.Identifier(1, "the table");
                if (line.tokens.size() > 2) {
                    line.Fail("more after the table's name");
                }
                if (const EvTable* other = schema.FindTable(name)) {
                    line.Fail("table " + name + " is defined in " + other->File + " already");
                }
                schema.Tables.push_back({name, std::string(f.Database) + "/" + f.Name, {}, {}});
                // Points into the vector, which may move its elements when it grows. That does no
                // harm because the next push_back is followed at once by a new assignment here,
                // and each file starts with null.
                table = &schema.Tables.back();
            } else if (word == "row") {
                PendingRow p{line, {line.Identifier(1, "the row's table"), {}}};
                for (size_t i = 2; i < line.tokens.size(); ++i) {
                    const size_t eq = line.tokens[i].find('=');
                    if (eq == std::string::npos) {
                        line.Fail("not column=value: " + line.tokens[i]);
                    }
                    p.row.Values.emplace_back(line.tokens[i].substr(0, eq), line.tokens[i].substr(eq + 1));
                }
                if (p.row.Values.empty()) {
                    line.Fail("a row without values");
                }
                rows.push_back(std::move(p));
                // A row closes the table above it: a column, index or levels line after it is
                // refused until a new table line comes.
                table = nullptr;
            } else if (!table) {
                line.Fail("'" + word + "' outside a table");
            } else if (word == "levels") {
                const std::string tag = line.Identifier(1, "the level tag");
                if (line.tokens.size() > 2) {
                    line.Fail("more after the level tag");
                }
                // One levels line stands for four columns. The tag afg gives f_afg_id,
                // f_afg_startdato, f_afg_slutdato and f_afg_niv_id, in this order. The id is the
                // key, so such a table can have no other key column.
                const std::string p = "f_" + tag + "_";
                AddColumn(line, *table, {p + "id", EvColumnType::Integer, 0, true, true});
                AddColumn(line, *table, {p + "startdato", EvColumnType::DateTime, 0, false, false});
                AddColumn(line, *table, {p + "slutdato", EvColumnType::DateTime, 0, false, false});
                AddColumn(line, *table, {p + "niv_id", EvColumnType::Integer, 0, false, false});
            } else if (word == "index") {
                EvIndex index;
                index.Name = line.Identifier(1, "the index");
                size_t i = 2;
                if (i < line.tokens.size() && line.tokens[i] == "unique") {
                    index.Unique = true;
                    ++i;
                }
                // Exactly one token must remain, the column list. As blanks separate tokens, "a,
                // b" counts as two and is refused; a line without a list also ends here, before
                // tokens[i] is read.
                if (i + 1 != line.tokens.size()) {
                    line.Fail("an index takes its columns as one list: a,b,c");
                }
                const std::string& list = line.tokens[i];
                // Runs once for each part between commas. With "a," the last part is empty; as no
                // column has an empty name, FindColumn returns null and the line is refused.
                for (size_t from = 0; from <= list.size();) {
                    size_t comma = list.find(',', from);
                    if (comma == std::string::npos) {
                        comma = list.size();
                    }
                    const std::string column = list.substr(from, comma - from);
                    if (!table->FindColumn(column)) {
                        line.Fail("index " + index.Name + " names no column of " + table->Name + ": " +
                                  column);
                    }
                    index.Columns.push_back(column);
                    from = comma + 1;
                }
                // The name is compared with the indexes of all tables, because SQLite keeps index
                // names in one namespace for the whole database and not per table.
                for (const EvTable& t : schema.Tables) {
                    for (const EvIndex& x : t.Indexes) {
                        if (SameName(x.Name, index.Name)) {
                            line.Fail("index " + index.Name + " twice (also on " + t.Name + ")");
                        }
                    }
                }
                table->Indexes.push_back(std::move(index));
            } else {
                // A line whose first word is none of the four keywords is a column. Inside a
                // table, the words table, row, levels and index can therefore not serve as column
                // names.
                EvColumn c;
                c.Name = line.Identifier(0, "the column");
                if (line.tokens.size() < 2) {
                    line.Fail("column " + c.Name + " without a type");
                }
                c.Type = ParseType(line, line.tokens[1], c.Size);
                for (size_t i = 2; i < line.tokens.size(); ++i) {
                    if (line.tokens[i] == "notnull") {
                        c.NotNull = true;
                    } else if (line.tokens[i] == "key") {
                        c.Key = true;
                    } else {
                        line.Fail("not a column flag: " + line.tokens[i]);
                    }
                }
                AddColumn(line, *table, std::move(c));
            }
        }
    }
    // All tables are known now and the vector no longer grows, so the pointers from FindTable stay
    // good. The new row takes table and column names as the schema spells them, not as the row
    // line did.
    for (PendingRow& p : rows) {
        const EvTable* t = schema.FindTable(p.row.Table);
        if (!t) {
            p.line.Fail("a row of the unknown table " + p.row.Table);
        }
        EvRow row{t->Name, {}};
        for (auto& [column, value] : p.row.Values) {
            const EvColumn* c = t->FindColumn(column);
            if (!c) {
                p.line.Fail(t->Name + " has no column " + column);
            }
            if (std::any_of(row.Values.begin(), row.Values.end(),
                            [&](const auto& v) { return SameName(v.first, c->Name); })) {
                p.line.Fail("column " + c->Name + " twice in the row");
            }
            row.Values.emplace_back(c->Name, ParseValue(p.line, *c, std::get<std::string>(value)));
        }
        for (const EvColumn& c : t->Columns) {
            // An exact comparison is enough here, because the values were stored under the
            // column's own spelling.
            const bool given = std::any_of(row.Values.begin(), row.Values.end(),
                                           [&](const auto& v) { return v.first == c.Name; });
            // A key needs a value even without notnull, since its column is created NOT NULL. A
            // counter may be left out because the database then numbers the row itself.
            if (!given && (c.NotNull || (c.Key && c.Type != EvColumnType::Counter))) {
                p.line.Fail("the row of " + t->Name + " needs a value for " + c.Name);
            }
        }
        schema.Rows.push_back(std::move(row));
    }
    return schema;
}

// Both schemas are parsed at the first call, whichever database is asked for, and kept until the
// program ends. If parsing throws, the static stays uninitialised, so the error reaches the caller
// and the next call tries again.
const EvSchema& EvDatabaseSchema(EvDatabase db) {
    static const std::unique_ptr<EvSchema> schemas[2] = {
        [] {
            std::vector<EvSchemaFile> files;
            for (const EvSchemaFile& f : EmbeddedEvSchemaFiles()) {
                if (std::string(f.Database) == "ev") {
                    files.push_back(f);
                }
            }
            return std::make_unique<EvSchema>(ParseEvSchema(files));
        }(),
        [] {
            std::vector<EvSchemaFile> files;
            for (const EvSchemaFile& f : EmbeddedEvSchemaFiles()) {
                if (std::string(f.Database) == "ev_norm") {
                    files.push_back(f);
                }
            }
            return std::make_unique<EvSchema>(ParseEvSchema(files));
        }()};
    return *schemas[db == EvDatabase::Property ? 0 : 1];
}

// Writes each column with its key and collation in place, so nothing follows the column list. A
// text(9) column a that is not null becomes "a" VARCHAR(9) NOT NULL COLLATE NOCASE.
std::string CreateTableSql(const EvTable& table) {
    std::string sql = "CREATE TABLE " + Quote(table.Name) + " (";
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        const EvColumn& c = table.Columns[i];
        sql += (i ? ", " : "") + Quote(c.Name) + " " + SqlType(c);
        if (c.Type == EvColumnType::Text) {
            sql += "(" + std::to_string(c.Size) + ")";
        }
        if (c.Type != EvColumnType::Counter) {
            if (c.NotNull || c.Key) {
                sql += " NOT NULL";
            }
            if (c.Key) {
                sql += " PRIMARY KEY";
            }
        }
        if (c.Type == EvColumnType::Text || c.Type == EvColumnType::Memo) {
            // Jet compares texts without regard to case.
            sql += " COLLATE NOCASE";
        }
    }
    return sql + ")";
}

std::vector<std::string> CreateIndexSql(const EvTable& table) {
    std::vector<std::string> out;
    for (const EvIndex& x : table.Indexes) {
        std::string sql = std::string("CREATE ") + (x.Unique ? "UNIQUE " : "") + "INDEX " + Quote(x.Name) +
                          " ON " + Quote(table.Name) + " (";
        for (size_t i = 0; i < x.Columns.size(); ++i) {
            sql += (i ? ", " : "") + Quote(x.Columns[i]);
        }
        out.push_back(sql + ")");
    }
    return out;
}

// Builds the database under the name with .tmp added, and renames it only after the commit and the
// close. Until then nothing exists under the final name, so a half-made database cannot be taken
// for a finished one.
bool CreateEvDatabase(const EvSchema& schema, const fs::path& file, std::string& error) {
    std::error_code ec;
    if (fs::exists(file, ec)) {
        error = file.string() + " findes allerede";
        return false;
    }
    fs::path tmp = file;
    tmp += ".tmp";
    // A file left from an interrupted run would already hold tables, and the CREATE TABLE
    // statements would fail on them.
    fs::remove(tmp, ec);
    bool ok = true;
    try {
        // Closed at the end of the block: only a closed file is renamed into place.
        SqliteDatabase db(tmp, SqliteOpenMode::Create, BusyTimeoutMs);
        // With a rollback journal that is deleted at commit, the closed database is one single
        // file, which the rename moves as a whole. In WAL mode, part of the content could lie in a
        // second file.
        db.Exec("PRAGMA journal_mode=DELETE");
        // One transaction spans all tables and rows; without it, SQLite would commit after each
        // statement.
        db.Exec("BEGIN");
        for (const EvTable& t : schema.Tables) {
            db.Exec(CreateTableSql(t));
            for (const std::string& sql : CreateIndexSql(t)) {
                db.Exec(sql);
            }
        }
        for (const EvRow& r : schema.Rows) {
            std::string names, marks;
            for (const auto& [column, value] : r.Values) {
                names += (names.empty() ? "" : ", ") + Quote(column);
                marks += marks.empty() ? "?" : ", ?";
            }
            // The values go in as parameters, so a text with quote marks needs no escaping; only
            // the names are written into the statement. Names and marks are built in the same
            // loop, which keeps parameter i + 1 on column i.
            SqliteStatement st(db,
                               "INSERT INTO " + Quote(r.Table) + " (" + names + ") VALUES (" + marks + ")");
            for (size_t i = 0; i < r.Values.size(); ++i) {
                Bind(st, int(i + 1), r.Values[i].second);
            }
            st.Step();
        }
        db.Exec("COMMIT");
    } catch (const SqliteError& e) {
        // When this runs, leaving the try block has already destroyed db, so the temporary file is
        // no longer held open by it when it is removed below.
        error = "kan ikke oprette " + file.string() + ": " + SqliteFileFailure(e, file);
        ok = false;
    }
    if (ok) {
        fs::rename(tmp, file, ec);
        if (ec) {
            error = "kan ikke omdøbe " + tmp.string() + " til " + file.string() + ": " +
                    FileErrorReason(ec.value());
            ok = false;
        }
    }
    if (!ok) {
        fs::remove(tmp, ec);
    }
    return ok;
}

// Turns a fault in the built-in schema files into the same false and error text as a failed
// creation, so that the caller has one way to handle both.
bool CreateEvDatabase(EvDatabase db, const fs::path& file, std::string& error) {
    try {
        return CreateEvDatabase(EvDatabaseSchema(db), file, error);
    } catch (const EvSchemaError& e) {
        error = e.what();
        return false;
    }
}

} // namespace kv
