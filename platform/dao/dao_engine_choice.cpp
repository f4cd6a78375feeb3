// The engine choice and the compact and repair calls of the property export.
#include "platform/dao/dao_engine_choice.h"

#include "platform/dao/dao_database.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Starts at 0, which passes the range check in SetDaoEngineVersion, and is shared by all callers
// in the process.
int gEngineVersion = 0;

} // namespace

// The range is checked before the store, so a refused value such as 4 leaves the earlier choice in
// force.
void SetDaoEngineVersion(int version) {
    if (version < 0 || version > 3) {
        throw ERangeError("DAO engine choice " + std::to_string(version) + " is not 0 to 3");
    }
    gEngineVersion = version;
}

int GetDaoEngineVersion() { return gEngineVersion; }

std::unique_ptr<TDAODBEngine> CreateDaoEngine() { return std::make_unique<TDAODBEngine>(); }

void CompactAccessDatabase(const std::string& source, const std::string& target) {
    CreateDaoEngine()->CompactDatabase(ResolvePath(source), ResolvePath(target));
}

// Choice 3 is refused before the path is resolved or the file opened, and the message carries the
// name as the caller gave it. Otherwise the engine's outcome is dropped, so a caller can't tell a
// sound file from a rebuilt one.
void RepairAccessDatabase(const std::string& fileName) {
    if (gEngineVersion == 3) {
        throw EDAOError("Repair of database " + fileName + " not supportet (DAO 3.6)\r\nTry compressing the database instead");
    }
    CreateDaoEngine()->RepairDatabase(ResolvePath(fileName));
}

} // namespace kv
