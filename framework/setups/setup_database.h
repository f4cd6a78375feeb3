// The setup database: the user's working copy admin\opsdb.mdb reached as "opsdb", the module's
// system setups in data\sysop.bin, the three setup-table buffers, the start check of a module
// and the conversion of stored setup texts to the current format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {

class TSetupDatabase;

// The records of OPSDB_OPSAET and OPSDB_VERSION as data\sysop.bin holds them.
using TSetupRow = TRec_OPSDB_OPSAET;
using TVersionRow = TRec_OPSDB_VERSION;
static_assert(sizeof(TSetupRow) == 464);
static_assert(offsetof(TSetupRow, OPS_ID) == 4 && offsetof(TSetupRow, OPS_KONSEKVENS) == 28);
static_assert(offsetof(TSetupRow, OPS_SYSTEM) == 32 && offsetof(TSetupRow, OPS_SIDSTE) == 34);
static_assert(offsetof(TSetupRow, OPS_NAVN) == 36 && offsetof(TSetupRow, OPS_SATOP) == 57);
static_assert(offsetof(TSetupRow, OPS_FAG) == 460);
static_assert(sizeof(TVersionRow) == 8 && offsetof(TVersionRow, VER_BRUGERVERSION) == 4);

// The setups the running module may use: the system setups of data\sysop.bin, then the user's
// own rows of the database.
class TDBBSysOps : public TDBBuffer {
public:
    TDBBSysOps(TSetupDatabase& owner, int moduleNumber, std::string userInitials);
    void Load() override;
    const int ModuleNumber;
    const std::string UserInitials; // Windows-1252

private:
    TSetupDatabase& owner_;
};

// Every row of OPSDB_VERSION.
class TDBBVersionOps : public TDBBuffer {
public:
    TDBBVersionOps(TSetupDatabase& owner, int moduleNumber);
    void Load() override;
    const int ModuleNumber;
};

// The version rows of data\sysop.bin.
class TDBBVersionSysOps : public TDBBuffer {
public:
    TDBBVersionSysOps(TSetupDatabase& owner, int moduleNumber);
    void Load() override;
    const int ModuleNumber;

private:
    TSetupDatabase& owner_;
};

// The key of module m's format row: -m-2, except module 0, whose -2 is the menu program's own
// content row: -100.
int SetupFormatKey(int moduleNumber);

// Copies setup row number (1..count) of a setup buffer; EKvMissingData outside.
void GetSetupRow(TDBBuffer& buffer, int32_t number, TSetupRow& row);
void GetVersionRow(TDBBuffer& buffer, int32_t number, TVersionRow& row);
// The first row with row's OPS_ID, OPS_KONTEKST, OPS_FAG, OPS_LOBENR and OPS_NAVN: copied into
// row with its record number in index (true); index 0 and false when there is none.
bool FindSetupRow(TDBBuffer& buffer, TSetupRow& row, int32_t& index);

// Converts the stored setups of module fag (-1: every module) on the connection from format
// fromVersion to toVersion (-1 on entry: the current format). Only setups whose format changes
// are rewritten, all in one transaction. True when the setups now have toVersion, or there are
// none; false (nothing changed) for a stored format the framework cannot convert.
bool ConvertSetups(ODBCdbCl& opsdb, int fag, int fromVersion, int& toVersion);

// Serialises the copies of the user's settings database with every write to its working copy,
// across the user's programs (a named mutex). Waits a bounded time; Held() tells whether it got it.
class TUserDatabaseLock {
public:
    explicit TUserDatabaseLock(const std::string& initials);
    ~TUserDatabaseLock();
    TUserDatabaseLock(const TUserDatabaseLock&) = delete;
    TUserDatabaseLock& operator=(const TUserDatabaseLock&) = delete;
    bool Held() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// The process's setup database. Buffers exist from CreateSetupBuffers to FreeSetupBuffers, the
// connection from Connect to Close.
class TSetupDatabase {
public:
    explicit TSetupDatabase(TODBCLayer& layer = ODBCLayer());
    ~TSetupDatabase();
    TSetupDatabase(const TSetupDatabase&) = delete;
    TSetupDatabase& operator=(const TSetupDatabase&) = delete;

    // The connection "opsdb" (user and password from the suite's ODBC login setting); false
    // when it cannot be made.
    bool Connect();
    bool Connected() const { return connection_ != nullptr; }
    // Drops the connection without copying the working copy back.
    void Disconnect() { connection_.reset(); }
    ODBCdbCl* Connection() const { return connection_.get(); }
    TODBCLayer& Layer() const { return layer_; }
    TConnVar ConnVar() const { return &connection_; }

    // Connect, and the buffers for the main form's module and the current user when missing.
    // A library module in another program's process asks its host instead.
    void OpenSetupDatabase();
    // Frees the buffers and the connection, then copies the working copy back to the user's
    // settings database.
    void CloseSetupDatabase();
    // The system-setup buffer (the host's in a hosted library module), opening first.
    TDBBSysOps& SetupSysOps();

    void CreateSetupBuffers(int moduleNumber, const std::string& userInitials);
    void FreeSetupBuffers();
    bool HasBuffers() const { return sysOps_ != nullptr; }
    TDBBSysOps* SysOps() const { return sysOps_.get(); }
    TDBBVersionOps* VersionOps() const { return versionOps_.get(); }
    TDBBVersionSysOps* VersionSysOps() const { return versionSysOps_.get(); }

    // data\sysop.bin of the module's folder into the system-setup and system-version buffers;
    // nothing without the file. EKvIOErr for a file of other records.
    void ReadSysopFile(int moduleNumber);
    std::string SysopFileName(int moduleNumber) const;

    int32_t SysSetupVersion(int fag);
    int32_t UserSetupVersion(int fag);
    void InsertUserSetupVersion(int fag, int32_t version);
    void UpdateUserSetupVersion(int fag, int32_t version);

    // The module's start check with the buffers made by CreateSetupBuffers; every refusal is an
    // error box. accept answers whether stored setups of another content version may be used.
    bool CheckSetupDatabase(int moduleNumber, int setupVersion,
                            const std::function<bool(int version)>& accept);

    // Copies admin\opsdb.mdb over brug_<initials>.mdb of the user folder (never over a
    // write-protected file) through a temporary file and a rename, under the user's lock. Any
    // other failure is an error box and the working copy stays as it is.
    bool SaveUserDatabase(const std::string& initials);

private:
    TODBCLayer& layer_;
    std::unique_ptr<ODBCdbCl> connection_;
    std::unique_ptr<TDBBVersionOps> versionOps_;
    std::unique_ptr<TDBBVersionSysOps> versionSysOps_;
    std::unique_ptr<TDBBSysOps> sysOps_;
};

// The one setup database of the program.
TSetupDatabase& SetupDatabase();
// The same as free functions, as the framework calls them.
void OpenSetupDatabase();
void CloseSetupDatabase();
TDBBSysOps& SetupSysOps();

// The working copy and the user's settings database (suite paths).
std::string WorkingSetupDatabaseName();
std::string UserSetupDatabaseName(const std::string& initials);

} // namespace kv
