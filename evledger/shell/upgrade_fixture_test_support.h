// Databases of older structure versions for the upgrade's tests, made by reverse: the current
// template (plus the registration areas' tables the steps touch) with the effect of every step
// from the last one back to a given one undone. Also the schema of a database as comparable text.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "evledger/shell/structure_upgrade.h"

namespace kv {

class TDAODatabase;

struct TableShape {
    // lower-case column name -> "TYPE notnull pk"
    std::map<std::string, std::string> columns;
    // "name unique (col, col)" in lower case; SQLite's own indexes left out
    std::set<std::string> indexes;
    bool autoIncrement = false;
    bool operator==(const TableShape&) const = default;
};
using SchemaShape = std::map<std::string, TableShape>;

SchemaShape ShapeOf(TDAODatabase& db);
// The differences, one a line ("+tbl.col TYPE", "-index ...", "~tbl.col OLD -> NEW").
std::vector<std::string> ShapeDiff(const SchemaShape& before, const SchemaShape& after);

// The current database of the kind: the template, and for the property database the areas'
// tables of testdata/area_tables.schema.
void CreateCurrentDatabase(TUpgradeKind kind, const std::filesystem::path& file);
// The current database with every step from the list's index `firstUndone` on undone.
void CreateDatabaseBeforeStep(TUpgradeKind kind, int firstUndone, const std::filesystem::path& file);
// The database as the given version left it.
void CreateDatabaseAtVersion(TUpgradeKind kind, int version, const std::filesystem::path& file);
// The shape of the current database of the kind, made at file.
SchemaShape CurrentShape(TUpgradeKind kind, const std::filesystem::path& file);

// The statements of a built-in script.
std::vector<std::string> ScriptStatements(const std::string& step);

// The first column of the query's first row as text, "<null>" for no row or NULL.
std::string ScalarText(TDAODatabase& db, const std::string& sql);
// Runs the built-in script of the step on the database, logging to logFile; a failed statement
// fails the test with the log's text.
void ExpectScriptRunsClean(TDAODatabase& db, const std::string& step, const std::filesystem::path& logFile);
// The lines that contain part.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part);

} // namespace kv
