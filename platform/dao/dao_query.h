// A DAO query: SQL with named ":par" parameters, read forward once at open into a dataset whose
// posted changes go back to the one table it selects from, by its key only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/dataset/params.h"

namespace kv {

class TDAODatabase;
class SqliteStatement;

class TDAOQuery : public TDataSet {
public:
    explicit TDAOQuery(std::string name = {});
    ~TDAOQuery() override;

    TDAODatabase* Database() const { return database_; }
    void SetDatabase(TDAODatabase* database);

    const std::string& SQL() const { return sql_; }
    // Sets the text and makes a parameter for every ":name" in it (values kept by name).
    void SetSQL(const std::string& sql);
    TParams Params;
    TParam& ParamByName(const std::string& name) { return Params.ParamByName(name); }

    // The table that posts and deletes write: UpdateTable when set, else the one table a plain
    // "SELECT ... FROM <table> [WHERE ...] [ORDER BY ...]" reads; empty: the query is read-only.
    std::string UpdateTable;
    std::string TableName() const;

    // Keeps the statement prepared between opens, so that a look-up run once per line is only
    // bound and read again. Dropped when the text or the database changes and when the database
    // closes.
    bool KeepPrepared = false;
    // Frees a kept statement (the next open prepares again).
    void Unprepare();

    // Runs a statement that returns no rows; raises EDAOError with SQLite's message.
    void ExecSQL();
    int64_t RowsAffected() const { return rowsAffected_; }

    TParams* PSGetParams() override { return &Params; }
    void PSStartTransaction() override;
    void PSEndTransaction(bool commit) override;

protected:
    TDataPacket InternalOpen() override;
    std::shared_ptr<const TDataPacket> OpenRows() override;
    bool ViewIsNaturalOrder() const override { return true; }
    void InternalPost(const TRecord* existing, std::vector<Variant>& buffer) override;
    void InternalDelete(const TRecord& record) override;

private:
    struct TParsedSql;
    static std::shared_ptr<const TParsedSql> Parse(const std::string& sql);
    void BindParams(SqliteStatement& st) const;
    // The text and the values bound to it, as the reads kept on the database know them.
    std::string ReadKey() const;
    // Runs the text and reads its rows; readOnly, when given, tells whether the text wrote.
    TDataPacket Read(bool* readOnly);
    const TField& KeyField() const;
    TDAODatabase& Db() const;

    TDAODatabase* database_ = nullptr;
    std::string sql_;
    std::string tableOfSql_;
    bool changesRowsOnly_ = false;
    // Every spelling of each parameter in the text, as SQLite names it (":Par", ":par").
    std::vector<std::pair<std::string, std::string>> spellings_;
    std::unique_ptr<SqliteStatement> prepared_;
    int64_t rowsAffected_ = 0;
    bool ownTransaction_ = false;
};

// The type of a column from its declared type ("INTEGER", "varchar(50)", "DATETIME", ...).
TFieldType FieldTypeOfDecl(const std::string& declType, int& size);

} // namespace kv
