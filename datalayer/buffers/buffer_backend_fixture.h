// Test fixture: table buffers on a fresh database, SQLite or (with KV_ODBC_TEST_POSTGRES) PostgreSQL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_backend_fixture.h"

namespace kv::test {

using Enhed = gen6::TRec_M_ENHEDER;
using Mark = gen6::TRec_M_MARK;

inline Enhed MakeEnhed(int32_t id, const char* text, double factor = 1.5) {
    Enhed r{};
    r.ENH_ID = id;
    StrToCharBuf(r.ENH_BETEGNELSE, sizeof r.ENH_BETEGNELSE - 1, text);
    r.ENH_BASISENHED_ID = id * 10;
    r.ENH_FAKTOR = factor;
    r.ENH_ENHANVTIL = 1;
    return r;
}

inline Mark MakeMark(int32_t id, const char* property, int32_t fieldNo) {
    Mark r{};
    r.MAR_ID = id;
    r.MAR_OPTID = {2024, 5, 17, 10, 30, 0, 0};
    StrToCharBuf(r.MAR_REDIGERETAF, sizeof r.MAR_REDIGERETAF - 1, "KV");
    StrToCharBuf(r.MAR_EJENDOM_ID, sizeof r.MAR_EJENDOM_ID - 1, property);
    r.MAR_MARKNR = fieldNo;
    r.MAR_OPRETTET = 2001;
    r.MAR_NEDLAGT = 2099;
    return r;
}

// A buffer that reads every row of its table on first use, as the field program's buffers do
// for a table read whole, and counts its loads and position changes.
class WholeTableBuffer : public TDBBuffer {
public:
    using TDBBuffer::TDBBuffer;
    void Load() override {
        ++loads;
        TDBBuffer::Load();
        ReadODBC("", 1000);
    }
    void IndexChanged() override { ++indexChanges; }
    int loads = 0;
    int indexChanges = 0;
};

class BufferBackendTest : public ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        if (IsSkipped())
            return;
        for (ODBCTableNo table : {M_ENHEDER, M_MARK}) {
            ODBCSTMT stmt(*db);
            ASSERT_EQ(stmt.SQLCreateTable(table), 0) << ODBCTableNames[table];
        }
    }

    template <class Rec> void InsertRow(ODBCTableNo table, Rec rec) {
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLInsert(table, &rec), 0);
    }
};

} // namespace kv::test
