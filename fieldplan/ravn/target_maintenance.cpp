// The RAVN target's code-table refresh and its re-creation.
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "datalayer/odbc/db_structure.h"
#include "datalayer/odbc/odbc_statement.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_table_creator.h"

namespace kv {

namespace {

// Codes from 1000 up are the target's own; a refresh replaces only the source's.
constexpr int32_t OwnCodesFrom = 1000;

constexpr ODBCTableNo LinkTables[] = {LK_BEHANDLING,      LK_EJENDOM,        LK_GDNAFTALE,
                                      LK_GDNLAGER,        LK_GDNUDBRINGNING, LK_HUSDYRHOLD,
                                      LK_JORDBUNDSPROEVE, LK_MARK,           LK_UDBYTTE};

constexpr ODBCTableNo TargetTables[] = {
    AAD_ADMEJENDOM,
    AAD_EJENDOM,
    AAD_AFGRAESNING,
    AAD_AFGROEDER,
    AAD_AKTIVSTOF,
    AAD_AREALSPECIFIKATION,
    AAD_BE_UDBIND,
    AAD_DE,
    AAD_DELOPLAND_FORH,
    AAD_DRIFTSPER,
    AAD_DRIFTSSPECIFIKATION,
    AAD_EFTERAFGROEDEAREAL,
    AAD_ENSILAGE,
    AAD_FJERNET,
    AAD_GNSUDBYTTEGRP,
    AAD_GOEDNAFTAL,
    AAD_GOEDNINGSANALYSE,
    AAD_GOEDNPROD,
    AAD_GROENAREAL,
    AAD_HANDGOEDN,
    AAD_HUSDGOEDN,
    AAD_HUSDYRHOLD,
    AAD_JBANALYSE,
    AAD_JBPROEVE,
    AAD_KORRNHUSDGDN,
    AAD_LAGEROPGOERELSE,
    AAD_MARKER,
    AAD_MARKKRON,
    AAD_MARKOPERA,
    AAD_MARKSTATION,
    AAD_MARKVANDING,
    AAD_NORMER,
    AAD_OPBEV_KAP,
    AAD_PLANTEVAERN,
    AAD_PRODFORHOLD,
    AAD_PUNKTKILDER,
    AAD_TILLEDNING,
    LK_EJENDOM,
    LK_MARK,
    LK_UDBYTTE,
    LK_GDNLAGER,
    LK_HUSDYRHOLD,
    LK_GDNAFTALE,
    LK_GDNUDBRINGNING,
    LK_JORDBUNDSPROEVE,
    LK_BEHANDLING,
};
static_assert(sizeof TargetTables / sizeof TargetTables[0] == 46);

// The integer value of the parameter row with that code, or -1.
int32_t ParameterValue(ODBCdbCl& db, ODBCTableNo table, int32_t code) {
    const TTableLayout& layout = *db.Layer().Catalogue.Layout(table);
    std::vector<uint8_t> rec(static_cast<size_t>(layout.RecordSize));
    ODBCSTMT stmt(db);
    int32_t value = -1;
    // Both parameter tables hold code, name, integer value and real value.
    stmt.SQLSelectEach(table, rec.data(), "", [&] {
        int32_t rowCode, rowValue;
        std::memcpy(&rowCode, rec.data() + layout.Columns[0].Offset, sizeof rowCode);
        std::memcpy(&rowValue, rec.data() + layout.Columns[2].Offset, sizeof rowValue);
        if (rowCode == code)
            value = rowValue;
        return rowCode != code;
    });
    return value;
}

// The registry's buffer of a code table while it exists, else one of our own for this refresh.
template <class T> TExDbBuffer& CodeBuffer(ODBCTableNo table, std::unique_ptr<TExDbBuffer>& own) {
    if (TExDbBuffer* registry = BufferVar(SlotOfTable(table)))
        return *registry;
    own = std::make_unique<T>();
    return *own;
}

void RefreshCodes(TExDbBuffer& target, ODBCdbCl& source) {
    const ODBCTableNo table = target.GetTableNo();
    for (int32_t i = target.RecCount(); i >= 1; --i) {
        int32_t code;
        std::memcpy(&code, target.GetRecPtr(i), sizeof code);
        if (code < OwnCodesFrom)
            target.Delete(i);
    }
    std::vector<uint8_t> rec(static_cast<size_t>(source.Layer().Catalogue.RecordSize(table)));
    ODBCSTMT stmt(source);
    std::vector<std::vector<uint8_t>> rows;
    stmt.SQLSelectEach(table, rec.data(), "", [&] {
        int32_t code;
        std::memcpy(&code, rec.data(), sizeof code);
        if (code < OwnCodesFrom)
            rows.push_back(rec);
        return true;
    });
    for (auto& row : rows)
        target.Insert(row.data());
}

} // namespace

bool TRavnConversion::UpdateCodeTables() {
    ODBCdbCl& source = Source();
    ODBCdbCl& target = Target();
    const int32_t sourceVersion = ParameterValue(source, KO_RAVN_PARAMETER, 1);
    const int32_t targetVersion = ParameterValue(target, KO_KV3_PARAMETER, 2);
    if (targetVersion < sourceVersion) {
        std::unique_ptr<TExDbBuffer> ownInterv, ownKontakt;
        RefreshCodes(CodeBuffer<TDBBWMT_Interv>(KO_INTERV, ownInterv), source);
        RefreshCodes(CodeBuffer<TDBBWMT_Kontakt>(KO_KONTAKT, ownKontakt), source);
        TExDbBuffer& params = Kv3Parameters();
        Reload(params);
        fr::TRec_KO_KV3_PARAMETER row{};
        row.DKKV3_KODE = 2;
        int32_t index = 0;
        if (!params.Find(&row, index)) {
            row.DKKV3_I_VAL = sourceVersion;
            row.DKKV3_R_VAL = sourceVersion;
            params.Update(&row, index);
        }
    }
    connections_.CloseConvConnections();
    connections_.OpenConvConnections();
    return true;
}

bool TRavnConversion::RecreateTables(const ODBCTableNo* tables, size_t count) {
    ODBCdbCl& db = Target();
    for (size_t i = 0; i < count; ++i)
        if (!TDbStructure(db, "WMT_tilDB").RecreateTable(tables[i]))
            return false;
    ForgetBufferedRows();
    return true;
}

void TRavnConversion::ForgetBufferedRows() {
    // What the buffers hold is gone with the tables.
    if (Buffers.Exists())
        for (ODBCTableNo t : ConvBufferTables)
            Buffers.Buffer(t)->Clear();
}

bool TRavnConversion::RecreateTargetDatabase() {
    if (!Ask("¤0 Hele RAVN-databasen slettes og oprettes på ny. Ønsker du at fortsætte?"))
        return false;
    Target();
    if (HourGlass)
        HourGlass(true);
    try {
        TRAVNTableCreator creator(connections_);
        for (ODBCTableNo table : TargetTables)
            creator.TreatTable(table);
    } catch (...) {
        ForgetBufferedRows();
        if (HourGlass)
            HourGlass(false);
        throw;
    }
    ForgetBufferedRows();
    if (HourGlass)
        HourGlass(false);
    WriteConvLog(1, "RAVN-databasen er slettet og oprettet på ny");
    // Mended: the tables now have the current structure, and a stale version made the next check
    // run the upgrade steps on them again.
    Reload(Kv3Parameters());
    return SetTargetStructVersion(TargetStructureVersion);
}

bool TRavnConversion::ClearLinkTables() {
    if (!Ask("¤0 Alle konverteringstabeller og konverterede data slettes. Ønsker du at fortsætte?"))
        return false;
    if (!TDbStructure(Target(), "WMT_TilDB").OpenStatement())
        return false;
    WriteConvLog(1, "OBS! Indhold af alle (dynamiske) konverteringstabeller slettes!");
    WriteConvLog(1, "OBS! Samtlige ejendomme SKAL derfor konverteres fra og med oprettelsesåret!");
    // Mended: the converted rows stayed under ids that the emptied links hand out again, so a
    // new property took over an old one's rows; they go with the links.
    return RecreateTables(LinkTables, std::size(LinkTables)) &&
           RecreateTables(PriorConversionTables().data(), PriorConversionTables().size());
}

} // namespace kv
