// One query, provider and client dataset on a database, stored through the hand resolver: the
// chain every data module of the program builds its tables on.
#pragma once

#include <string>

#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"

namespace kv {

class TDAODatabase;

struct TEvChain {
    explicit TEvChain(const std::string& stem);
    TEvChain(const TEvChain&) = delete;
    TEvChain& operator=(const TEvChain&) = delete;

    // Binds the query to db with sql; the provider's OnUpdateData narrows the query to the key
    // and BeforeUpdateRecord stores through ApplyUpdateRecord.
    void Wire(TDAODatabase& db, const std::string& sql);
    // AfterPost applies at once (no error limit) and refreshes when nothing is left pending.
    void ApplyAfterPost();

    TDAOQuery qry;
    TDataSetProvider prv;
    TClientDataSet cds;
};

} // namespace kv
