// What the data layer's benchmarks and their baseline's test share: the layer's connection to a
// SQLite file, the rows they write, and the units buffer they load.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_driver_manager.h"

namespace kv::bench {

constexpr TCatalogueGeneration Gen6Catalogue{TSchemaGeneration::Gen6};

// The layer's own copy of its state, connected to one file on its own SQLite backend or through
// unixODBC and the SQLite3 driver.
struct LayerSession {
    LayerSession(std::string connect, bool throughDriver) : connectString(std::move(connect)) {
        layer.Catalogue = Gen6Catalogue;
        layer.SQLiteThroughODBC = [throughDriver] { return throughDriver; };
        layer.GetODBCConnectString = [this](const std::string&, const std::string&, const std::string&) {
            return std::optional<std::string>(connectString);
        };
        db = std::make_unique<ODBCdbCl>("markdb", "admin", "", layer);
        if (!db->Succeeded() || db->SQLiteDirect() == throughDriver)
            throw std::runtime_error("the layer cannot open " + connectString);
    }
    LayerSession(const std::filesystem::path& file, bool throughDriver)
        : LayerSession(SQLiteConnectString(file), throughDriver) {}
    void AutoCommit(bool on) {
        layer.ODBC().SQLSetConnectOption(db->ConnectionHandle(), SQLUSMALLINT(SQL_AUTOCOMMIT),
                                         SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF));
    }
    std::string connectString;
    TODBCLayer layer;
    std::unique_ptr<ODBCdbCl> db;
};

using FieldCropRow = gen6::TRec_M_MARKAFGR;
using UnitRow = gen6::TRec_M_ENHEDER;

// Field-crop row n: numbers from n, ASCII texts of about half their width, a date and a time stamp.
inline void FillFieldCropRow(int n, FieldCropRow& row) {
    const TTableLayout& layout = *Gen6Catalogue.Layout(M_MARKAFGR);
    char* rec = reinterpret_cast<char*>(&row);
    std::memset(rec, 0, sizeof row);
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        const TColumnDesc& c = layout.Columns[i];
        char* field = rec + c.Offset;
        const auto put = [field](const auto& value) { std::memcpy(field, &value, sizeof value); };
        switch (c.Type) {
        case TColumnType::Integer:
            put(int32_t(n * 7 + static_cast<int>(i)));
            break;
        case TColumnType::Double:
            put(n / 7.0 + static_cast<double>(i));
            break;
        case TColumnType::Date:
            put(TDateRec{int16_t(2000 + n % 20), uint16_t(1 + n % 12), uint16_t(1 + n % 28)});
            break;
        case TColumnType::Timestamp:
            put(TTimeStampRec{2004, 5, 7, uint16_t(n % 24), uint16_t(n % 60), uint16_t(i % 60), 0});
            break;
        case TColumnType::Char:
        case TColumnType::Memo:
            if (c.Trim == TTrimKind::Kept) {
                field[0] = "JN"[n % 2];
            } else {
                std::string text = "M";
                text.append(std::to_string(n)).append("-").append(std::to_string(i)).append("-Kolding");
                std::memcpy(field, text.data(), std::min<size_t>(text.size(), std::max(1, c.Width / 2 + 1)));
            }
            break;
        }
    }
}

// Unit row n (from 1).
inline UnitRow MakeUnitRow(int n) {
    UnitRow row{};
    row.ENH_ID = n;
    const std::string text = "enhed " + std::to_string(n);
    std::memcpy(row.ENH_BETEGNELSE, text.data(), text.size());
    row.ENH_BASISENHED_ID = n % 100;
    row.ENH_FAKTOR = n / 8.0;
    row.ENH_ENHANVTIL = n % 3;
    return row;
}

// The units table read whole on first use, looked up by ENH_ID.
class UnitsBuffer : public TExDbBuffer {
public:
    UnitsBuffer(TConnVar connVar, TODBCLayer& layer)
        : TExDbBuffer(connVar, M_ENHEDER, "enheder", 1, layer, nullptr) {}
    void Load() override {
        TDBBuffer::Load();
        ReadODBC("", 1000);
    }
    int CompareRecs(const void* a, const void* b) override {
        return static_cast<const UnitRow*>(a)->ENH_ID - static_cast<const UnitRow*>(b)->ENH_ID;
    }
};

} // namespace kv::bench
