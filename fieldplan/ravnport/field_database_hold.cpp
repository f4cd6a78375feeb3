// Holding a property's field database.
#include "fieldplan/ravnport/field_database_hold.h"

#include <optional>

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/property_files.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_backup.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/win_path.h"

namespace kv {

namespace {

constexpr const char* SubDir = "ZUZI";
constexpr const char* FileName = "markdb.mdb";

std::string Required(const std::optional<std::string>& file, const std::string& member) {
    if (!file)
        throw EKvFatalErr("Ejendom: " + member + " markdata kan ikke findes");
    return *file;
}

} // namespace

TFieldDatabaseHold::TFieldDatabaseHold(const std::string& member) : member_(member) {
    file_ = ResolvePath(Required(PropertyFile(member, SubDir, FileName), member));
    // By its mode bits, which root would write through: its working copy could never come back.
    if (IsReadOnlyFile(file_))
        throw EKvFatalErr("Ejendom: " + member + " markdata er skrivebeskyttet");
    try {
        db_ = std::make_unique<SqliteDatabase>(file_, SqliteOpenMode::ExistingOnly, WaitMs);
        db_->Exec("BEGIN IMMEDIATE");
    } catch (const SqliteError& e) {
        db_.reset();
        if (e.LockedByOther())
            throw EKvFatalErr("Ejendom: " + member + " markdata er låst af et andet program");
        throw EKvFatalErr("Ejendom: " + member + " markdata kan ikke læses: " + e.what());
    }
}

TFieldDatabaseHold::~TFieldDatabaseHold() {
    if (!db_)
        return;
    try {
        db_->Exec("ROLLBACK");
    } catch (const SqliteError&) {
        // Closing the connection lets go of the file all the same.
    }
}

void TFieldDatabaseHold::CopyToWorking() {
    const std::string working = Required(WorkingFile(SubDir, FileName), member_);
    try {
        // A connection that writes cannot be copied from: a second one reads beside the hold.
        SqliteDatabase reader(file_, SqliteOpenMode::ReadOnly, WaitMs);
        CopyDatabaseInto(reader, ResolvePath(working));
    } catch (const Exception& e) {
        throw EKvFatalErr("Kunne ikke kopiere markdata for ejendom " + member_ +
                          " til arbejdsmappen: " + e.what());
    }
}

bool TFieldDatabaseHold::CopyBack() {
    return CopyArbejdToEjd(member_, SubDir, FileName);
}

} // namespace kv
