// The database engine behind Evledger's compact and repair: the stored engine choice
// (0 automatic, 1 "DAO.DBEngine", 2 "DAO.DBEngine.35", 3 "DAO.DBEngine.36") and the two file
// operations. On SQLite the choice changes nothing but the repair refusal of choice 3.
#pragma once

#include <memory>
#include <string>

#include "platform/dao/dao_engine.h"

namespace kv {

// Raises ERangeError for a choice outside 0 to 3.
void SetDaoEngineVersion(int version);
int GetDaoEngineVersion();

// The engine object of the current choice, released when the pointer goes.
std::unique_ptr<TDAODBEngine> CreateDaoEngine();

// Compacts Source into Target (both closed files). Raises EDAOError.
void CompactAccessDatabase(const std::string& source, const std::string& target);
// Choice 3 raises "Repair of database <FileName> not supportet (DAO 3.6)" CR LF "Try compressing
// the database instead"; otherwise the engine's repair. Raises EDAOError.
void RepairAccessDatabase(const std::string& fileName);

} // namespace kv
