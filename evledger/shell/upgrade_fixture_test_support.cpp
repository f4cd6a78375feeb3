// Older databases for the upgrade's tests.
#include "evledger/shell/upgrade_fixture_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "evledger/schema/ev_schema.h"
#include "evledger/shell/upgrade_log.h"
#include "evledger/shell/upgrade_resources.h"
#include "platform/dao/dao_database.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// SQLite ignores case in names, so they are folded before they are compared. The lambda takes
// unsigned char because std::tolower is undefined for negative values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Used for declared types, so that "integer" and "INTEGER" count as the same.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Binary mode keeps the line ends as they are; a file that cannot be opened gives an empty text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Undoes what the generic statements of a step did: added columns, created tables and indexes.
std::vector<std::string> GenericUndo(const std::vector<std::string>& statements) {
    // A name is the text up to the next white space: "ALTER TABLE t ADD COLUMN b REAL;" is undone
    // by "ALTER TABLE t DROP COLUMN b". A script must therefore have a blank between a table's
    // name and "(".
    static const std::regex addColumn(R"(^\s*ALTER TABLE\s+(\S+)\s+ADD COLUMN\s+(\S+))", std::regex::icase);
    // The optional UNIQUE is group 1, so the index name is group 2.
    static const std::regex createIndex(R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+(\S+))", std::regex::icase);
    static const std::regex createTable(R"(^\s*CREATE TABLE\s+(\S+))", std::regex::icase);
    std::vector<std::string> undo;
    // Goes backwards, since later statements build on earlier ones. SQLite refuses to drop a
    // column that an index uses, so an index made after its column has to go first.
    for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
        std::smatch m;
        // A statement that fits none of the patterns, such as an UPDATE, adds nothing to the undo
        // list: the schema is taken back, the data is not.
        if (std::regex_search(*it, m, addColumn)) {
            undo.push_back("ALTER TABLE " + m[1].str() + " DROP COLUMN " + m[2].str());
        } else if (std::regex_search(*it, m, createIndex)) {
            undo.push_back("DROP INDEX " + m[2].str());
        } else if (std::regex_search(*it, m, createTable)) {
            undo.push_back("DROP TABLE " + m[1].str());
        }
    }
    return undo;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tables dropped when ResEjd6 is undone, so that none of them is in the way when the
// statements of ResEjd4 run again.
const char* const kRawTables[] = {"tbl_xferev_afgroeder",
                                  "tbl_xferev_aktivstof",
                                  "tbl_xferev_areal_og_produktion",
                                  "tbl_xferev_behandlingsindex",
                                  "tbl_xferev_besaetning",
                                  "tbl_xferev_husdyrgdn_udbragt",
                                  "tbl_xferev_jordtype",
                                  "tbl_xferev_koeb_og_beh_handelsg",
                                  "tbl_xferev_koeb_og_beh_udsaed",
                                  "tbl_xferev_koeb_org_goedn",
                                  "tbl_xferev_kvaelstoffiksering",
                                  "tbl_xferev_markvanding",
                                  "tbl_xferev_referencetal",
                                  "tbl_xferev_salg_og_beh_org_goedn"};

// Steps that rebuild, drop or change a column: undone by hand.
std::vector<std::string> Undo(const std::string& step) {
    // The step must have a script, so callers leave code steps out.
    const std::vector<std::string> forward = ScriptStatements(step);
    if (step == "ResEjd6") {
        std::vector<std::string> undo;
        for (const char* t : kRawTables) {
            undo.push_back(std::string("DROP TABLE ") + t);
        }
        return Join(undo, ScriptStatements("ResEjd4"));
    }
    if (step == "ResEjd7") {
        // GenericUndo reverses additions only, so the unique index that belongs to the time before
        // this step is written out by hand.
        return Join(GenericUndo(forward),
                    {"CREATE UNIQUE INDEX XPKtbl_xferev_besaetning ON tbl_xferev_besaetning "
                     "(f_xferevbes_husdyrart, f_xferevbes_staldsystem)"});
    }
    if (step == "ResEjd8") {
        // SQLite cannot change the type of a column in place, so it is dropped and added again as
        // INTEGER. It ends up last in the table and without values, which ShapeOf does not notice,
        // as it files columns by name.
        return {"ALTER TABLE tbl_xferev_kvaelstoffiksering DROP COLUMN f_xferevnfix_afg_areal_n_fik",
                "ALTER TABLE tbl_xferev_kvaelstoffiksering ADD COLUMN f_xferevnfix_afg_areal_n_fik INTEGER"};
    }
    if (step == "ResEjd9") {
        std::vector<std::string> undo = GenericUndo(forward);
        // The columns to put back cannot be read from the additions in the script, so they are
        // listed here.
        for (const char* c : {"f_pbd_behindex_kvik", "f_pbd_behindex_flyvehavre",
                              "f_pbd_gns_behindex_bedrift", "f_pbd_referencetal_bedrift"}) {
            undo.push_back(std::string("ALTER TABLE tbl_pesticider_beh_index_detail ADD COLUMN ") + c +
                           " DOUBLE");
        }
        return undo;
    }
    if (step == "ResEjd13") {
        std::vector<std::string> undo;
        for (const std::string& s : GenericUndo(forward)) {
            // The besaetning table is replaced whole below, and its indexes go with it, so generic
            // undo statements that name it are left out, as are those with kv_ny_ in them.
            if (s.find("kv_ny_") == std::string::npos &&
                s.find("tbl_xferev_besaetning") == std::string::npos) {
                undo.push_back(s);
            }
        }
        undo.push_back("DROP TABLE tbl_xferev_besaetning");
        // Created without an index. If the undoing goes back as far as ResEjd7, that step's undo
        // adds the unique one.
        undo.push_back("CREATE TABLE tbl_xferev_besaetning (f_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "f_xferevbes_husdyrart INTEGER NOT NULL, f_xferevbes_staldsystem INTEGER NOT NULL, "
                       "f_xferevbes_antal_aarsdyr INTEGER, f_xferevbes_indgangs_vaegt DOUBLE, "
                       "f_xferevbes_afgangs_vaegt DOUBLE, f_xferevbes_graespct_pr_husdyrh INTEGER)");
        return undo;
    }
    if (step == "ResNorm13") {
        // Dropping a table takes its indexes along, so both are created again with it.
        return {"DROP TABLE tbl_xferev_norm_staldsystem",
                "CREATE TABLE tbl_xferev_norm_staldsystem (f_xferevnss_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "f_xferevnss_markid INTEGER NOT NULL, f_xferevnss_evid INTEGER NOT NULL)",
                "CREATE UNIQUE INDEX idx_xferevnss_par ON tbl_xferev_norm_staldsystem (f_xferevnss_markid, "
                "f_xferevnss_evid)",
                "CREATE INDEX idx_xferevnss_evid ON tbl_xferev_norm_staldsystem (f_xferevnss_evid)"};
    }
    if (step == "ResNorm22") {
        // Running the script of an earlier step again brings back what this step replaced.
        return ScriptStatements("ResNorm20");
    }
    if (step == "ResNorm23") {
        // Each piece begins with a comma because it follows the last fixed column; "n" gives ",
        // f_hsasta_kg_n_pr_DE_ab_lager DOUBLE". The primary key comes after them, since SQL wants
        // table constraints behind all columns.
        std::string cols;
        for (const char* n : {"n", "p", "k", "mg", "s", "cu", "zn"}) {
            cols += std::string(", f_hsasta_kg_") + n + "_pr_DE_ab_lager DOUBLE";
        }
        return {"DROP TABLE tbl_norm_husdyrart_tbl_norm_staldsystem",
                "CREATE TABLE tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_startdato DATETIME, "
                "f_hsasta_slutdato DATETIME, f_hsasta_niv_id INTEGER, f_hsasta_sta_id INTEGER, "
                "f_hsasta_hsa_id INTEGER" +
                    cols + ", PRIMARY KEY (f_hsasta_hsa_id, f_hsasta_sta_id))"};
    }
    if (step == "ResNorm24") {
        // An index cannot be altered, so it is dropped and created under the same name.
        return {"DROP INDEX idx_hsasta_hsa_id",
                "CREATE UNIQUE INDEX idx_hsasta_hsa_id ON "
                "tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_hsa_id, f_hsasta_sta_id)"};
    }
    if (step == "ResNorm26") {
        std::vector<std::string> undo;
        // Two indexes for each tag, for example idx_xferevneh_id and idx_xferevneh_markid.
        for (const char* tag : {"xferevneh", "xferevngn", "xferevnha", "xferevnsm"}) {
            undo.push_back(std::string("DROP INDEX idx_") + tag + "_id");
            undo.push_back(std::string("DROP INDEX idx_") + tag + "_markid");
        }
        return undo;
    }
    if (step == "ResNorm28") {
        // The order matters: idx_xferevnha_par is first replaced by one on markid and evid alone,
        // because SQLite would refuse to drop the two staldsystem columns while an index used
        // them.
        return {"DROP TABLE tbl_norm_kvaelstoffiks_afgr_type",
                "ALTER TABLE tbl_norm_kvaelstoffiks_afgr DROP COLUMN f_kva_fikseret_andel_pct_2",
                "DROP INDEX idx_xferevnha_par",
                "CREATE UNIQUE INDEX idx_xferevnha_par ON tbl_xferev_norm_husdyrart (f_xferevnha_markid, "
                "f_xferevnha_evid)",
                "ALTER TABLE tbl_xferev_norm_husdyrart DROP COLUMN f_xferevnha_ev_staldsystem_id",
                "ALTER TABLE tbl_xferev_norm_husdyrart DROP COLUMN f_xferevnha_mark_staldsystem_id",
                "ALTER TABLE tbl_norm_afgroeder DROP COLUMN f_afg_BI_afgr"};
    }
    // A step not named above is taken to consist of additions that GenericUndo can reverse.
    return GenericUndo(forward);
}

// The whole list of a kind, code steps included, because a position in it must mean the same as an
// index from StartIndex. Empty lines take no position.
std::vector<std::string> AllSteps(TUpgradeKind kind) {
    std::vector<std::string> steps;
    // Kept in a variable because, before C++23, a loop straight over the dereferenced temporary
    // would read a vector that is already destroyed.
    const std::vector<std::string> lines = *LoadUpgradeResource(StepListName(kind));
    for (const std::string& line : lines) {
        if (!line.empty()) {
            steps.push_back(line);
        }
    }
    return steps;
}

} // namespace

// Splits by the same rule as RunScript: a statement ends with the first line that holds ";",
// wherever in the line it stands, and lines after the last such line are dropped. Two statements
// on one line stay together as one text.
std::vector<std::string> ScriptStatements(const std::string& step) {
    std::vector<std::string> statements;
    std::string current;
    const std::vector<std::string> lines = *LoadUpgradeResource(step);
    for (const std::string& line : lines) {
        current += line + "\n";
        if (line.find(';') != std::string::npos) {
            statements.push_back(current);
            current.clear();
        }
    }
    return statements;
}

// Reduces a database to what ShapeDiff compares. Names are in lower case and columns are filed by
// name, so neither case nor column order counts as a difference.
SchemaShape ShapeOf(TDAODatabase& db) {
    SchemaShape shape;
    for (const std::string& table : db.TableNames()) {
        TableShape& t = shape[Lower(table)];
        for (const TDAOColumn& c : db.Columns(table)) {
            // Type and flags become one text, such as "INTEGER notnull pk", so a change in any of
            // them shows as a changed type.
            t.columns[Lower(c.Name)] =
                Upper(c.DeclType) + (c.NotNull ? " notnull" : "") + (c.PrimaryKey ? " pk" : "");
        }
        t.autoIncrement = db.IsAutoIncrement(table);
        SqliteStatement list(db.Connection(), "SELECT name, \"unique\", origin FROM pragma_index_list(?)");
        list.BindText(1, table);
        while (list.Step()) {
            // The index SQLite makes for a primary key is left out, as the key is already marked
            // on its columns.
            if (list.ColumnText(2) == "pk") {
                continue;
            }
            std::string name(list.ColumnText(0));
            // An index becomes one text, for example "idx_xferevnss_par unique
            // (f_xferevnss_markid, f_xferevnss_evid)". A change in its columns or uniqueness thus
            // shows as one index gone and another come.
            std::string text = Lower(name) + (list.ColumnInt64(1) ? " unique (" : " (");
            // Sorted by place in the index, since an index on (a, b) is not the same as one on (b,
            // a).
            SqliteStatement cols(db.Connection(), "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
            cols.BindText(1, name);
            bool first = true;
            while (cols.Step()) {
                text += (first ? "" : ", ") + Lower(std::string(cols.ColumnText(0)));
                first = false;
            }
            t.indexes.insert(text + ")");
        }
    }
    return shape;
}

// Lists the differences as lines: "+" for what only after has, "-" for what only before has and
// "~" for a changed column. Equal shapes give an empty list.
std::vector<std::string> ShapeDiff(const SchemaShape& before, const SchemaShape& after) {
    std::vector<std::string> diff;
    for (const auto& [name, t] : after) {
        const auto b = before.find(name);
        if (b == before.end()) {
            diff.push_back("+table " + name);
            // A new table is a single line; its columns and indexes are not listed as well.
            continue;
        }
        for (const auto& [col, type] : t.columns) {
            const auto c = b->second.columns.find(col);
            if (c == b->second.columns.end()) {
                diff.push_back("+" + name + "." + col + " " + type);
            } else if (c->second != type) {
                // For example "~t.b INTEGER -> DOUBLE".
                diff.push_back("~" + name + "." + col + " " + c->second + " -> " + type);
            }
        }
        for (const auto& [col, type] : b->second.columns) {
            if (!t.columns.count(col)) {
                diff.push_back("-" + name + "." + col);
            }
        }
        for (const std::string& x : t.indexes) {
            if (!b->second.indexes.count(x)) {
                diff.push_back("+index " + name + " " + x);
            }
        }
        for (const std::string& x : b->second.indexes) {
            if (!t.indexes.count(x)) {
                diff.push_back("-index " + name + " " + x);
            }
        }
        if (t.autoIncrement != b->second.autoIncrement) {
            diff.push_back((t.autoIncrement ? "+autoincrement " : "-autoincrement ") + name);
        }
    }
    for (const auto& [name, t] : before) {
        if (!after.count(name)) {
            diff.push_back("-table " + name);
        }
    }
    return diff;
}

// Creates the database as the present schema has it. A property database also gets the tables of
// area_tables.schema that the schema itself did not create.
void CreateCurrentDatabase(TUpgradeKind kind, const fs::path& file) {
    std::string error;
    if (!CreateEvDatabase(kind == TUpgradeKind::Norm ? EvDatabase::Norm : EvDatabase::Property, file,
                          error)) {
        throw std::runtime_error(error);
    }
    if (kind == TUpgradeKind::Property) {
        // Held in a variable because ParseEvSchema is given only a pointer into it.
        const std::string text = ReadText(fs::path(KV_EV_SHELL_TESTDATA) / "area_tables.schema");
        const EvSchema areas = ParseEvSchema({{"ev", "area_tables.schema", text.c_str()}});
        SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
        for (const EvTable& t : areas.Tables) {
            // An area that has come brings its own table.
            if (SqliteStatement(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + t.Name + "'")
                    .Step()) {
                continue;
            }
            db.Exec(CreateTableSql(t));
            for (const std::string& sql : CreateIndexSql(t)) {
                db.Exec(sql);
            }
        }
    }
}

// Builds an old database by creating a current one and undoing steps from the last back to
// firstUndone, which is an index into the full list. For property version 7 that is 12, so
// ResEjd13 is undone and then ResEjd12. An index past the end undoes nothing.
void CreateDatabaseBeforeStep(TUpgradeKind kind, int firstUndone, const fs::path& file) {
    CreateCurrentDatabase(kind, file);
    const std::vector<std::string> steps = AllSteps(kind);
    SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
    // The counter is signed because it has to reach -1 to end the loop when firstUndone is 0; an
    // unsigned one would wrap round.
    for (int i = static_cast<int>(steps.size()) - 1; i >= firstUndone; --i) {
        // Code steps have no script to reverse, so what they did stays in place.
        if (steps[i].find("Res") == std::string::npos) {
            continue;
        }
        for (const std::string& sql : Undo(steps[i])) {
            try {
                db.Exec(sql);
            } catch (const std::exception& e) {
                // SQLite's message alone does not tell which step was being undone, so the step
                // and the statement are put before it.
                throw std::runtime_error("undoing " + steps[i] + ": " + sql + ": " + e.what());
            }
        }
    }
}

void CreateDatabaseAtVersion(TUpgradeKind kind, int version, const fs::path& file) {
    // Looked up first, so a version without an entry raises before a file is created.
    const int first = StartIndex(*LoadUpgradeResource(VersionIndexName(kind)), version);
    CreateDatabaseBeforeStep(kind, first, file);
    SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
    const char* table = kind == TUpgradeKind::Norm ? "tbl_norm_diverse" : "tbl_diverse";
    // Sets the value in the row that is already there; an UPDATE would not create a missing one.
    db.Exec(std::string("UPDATE ") + table + " SET f_div_vaerdi = '" + std::to_string(version) +
            "' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
}

// The shape an upgraded database can be held against. It creates a whole database at file, so the
// path must not be that of the database under test.
SchemaShape CurrentShape(TUpgradeKind kind, const fs::path& file) {
    CreateCurrentDatabase(kind, file);
    TDAODatabase current;
    current.DatabaseName = file;
    current.Open();
    return ShapeOf(current);
}

// Gives "<null>" both for a NULL and for no row at all. Step comes first in the condition, so the
// column is not read without a row.
std::string ScalarText(TDAODatabase& db, const std::string& sql) {
    SqliteStatement st(db.Connection(), sql);
    return st.Step() && !st.ColumnIsNull(0) ? std::string(st.ColumnText(0)) : "<null>";
}

// Calls RunScript directly, without the transaction of RunUpgradeSteps, so the statements that
// worked stay even when another fails. The log is read back to show the failing statement in the
// test's output.
void ExpectScriptRunsClean(TDAODatabase& db, const std::string& step, const fs::path& logFile) {
    TUpgradeLog log(logFile);
    const TUpgradeResult r = RunScript(db, *LoadUpgradeResource(step), nullptr, log);
    std::string text;
    ReadWholeFile(log.File(), text);
    EXPECT_EQ(r.failures, 0) << text;
}

// Matches with regard to case and keeps the order, which suits picking one table's lines out of a
// ShapeDiff.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.find(part) != std::string::npos) {
            out.push_back(l);
        }
    }
    return out;
}

} // namespace kv
