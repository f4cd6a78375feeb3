// The link look-ups, the monitoring look-ups and the rerun clean-up.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/link_buffers.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

// Translates ids of the field program into the numbers the target database uses, and clears a
// property-year's old target rows before it is converted again. The Lk methods all go through
// Link, which builds a link record and asks the link table's buffer for its id; ids of fields and
// of what hangs on them are built from the numbers of their parents, so the parent's link is
// fetched first. The clean-up reads the property's sequence numbers from LK_EJENDOM and removes
// matching rows from the tables in PriorTables, both in the database and in the buffers. The link
// rows themselves stay.
struct TPriorTable {
    ODBCTableNo Table;
    bool SubKey; // the first column is a field-level id (else a property id)
};

// The target tables of a property-year and how their first column keys them.
constexpr std::array<TPriorTable, 35> PriorTables{{
    {AAD_EJENDOM, false},
    {AAD_AFGRAESNING, true},
    {AAD_AFGROEDER, true},
    {AAD_AKTIVSTOF, true},
    {AAD_AREALSPECIFIKATION, false},
    {AAD_BE_UDBIND, true},
    {AAD_DE, false},
    {AAD_DELOPLAND_FORH, true},
    {AAD_DRIFTSSPECIFIKATION, false},
    {AAD_ENSILAGE, false},
    {AAD_FJERNET, true},
    {AAD_GOEDNAFTAL, false},
    {AAD_GOEDNINGSANALYSE, true},
    {AAD_GOEDNPROD, true},
    {AAD_GROENAREAL, true},
    {AAD_HANDGOEDN, true},
    {AAD_HUSDGOEDN, true},
    {AAD_HUSDYRHOLD, false},
    {AAD_JBANALYSE, true},
    {AAD_JBPROEVE, true},
    {AAD_LAGEROPGOERELSE, false},
    {AAD_MARKER, false},
    {AAD_EFTERAFGROEDEAREAL, true},
    {AAD_MARKKRON, true},
    {AAD_MARKOPERA, true},
    {AAD_MARKSTATION, true},
    {AAD_MARKVANDING, true},
    {AAD_NORMER, true},
    {AAD_OPBEV_KAP, false},
    {AAD_PLANTEVAERN, true},
    {AAD_PRODFORHOLD, true},
    {AAD_PUNKTKILDER, false},
    {AAD_TILLEDNING, true},
    {AAD_GNSUDBYTTEGRP, false},
    {AAD_KORRNHUSDGDN, true},
}};

} // namespace

// Gives the table numbers alone, in the order of PriorTables, built on the first call. The size 35
// is repeated in the types here, so a table added to the list needs it raised in each place.
const std::array<ODBCTableNo, 35>& PriorConversionTables() {
    static const std::array<ODBCTableNo, 35> tables = [] {
        std::array<ODBCTableNo, 35> t{};
        for (size_t i = 0; i < PriorTables.size(); ++i)
            t[i] = PriorTables[i].Table;
        return t;
    }();
    return tables;
}

// Reads the buffer through the shared table slot and not through Buffers, so that slot must be
// filled before the call. An unknown code gives RavnMissing.
int32_t TRavnConversion::WmtMarkAnv(int32_t code) {
    auto* buffer = BufferOf<TDBBWMT_MarkAnv>(SlotOfTable(KO_MARKANV));
    if (buffer == nullptr)
        KvSysError("Intern fejl: WmtMarkAnv er kaldt uden dbbbuffere");
    auto rec = NullRecord<fr::TRec_KO_MARKANV>(KO_MARKANV);
    rec.DKMAN_KODE = code;
    int32_t index = 0;
    return buffer->Find(&rec, index) ? RavnMissing : rec.DKMAN_AREALTYPE;
}

// Type number and category mask form the key together; a known type under another mask is not
// found and gives RavnMissing.
int32_t TRavnConversion::LkGoedningsType(int32_t kvTypeNr, int32_t categoryMask) {
    auto rec = NullRecord<fr::TRec_LK_GOEDNINGSTYPER>(LK_GOEDNINGSTYPER);
    rec.L1GDT_KV3TYPENR = kvTypeNr;
    rec.L1GDT_KAT_MASKEVAL = categoryMask;
    int32_t index = 0;
    return Buffers.Of<TDBBKonvTabGoedningsTyper>(LK_GOEDNINGSTYPER).Find(&rec, index) ? RavnMissing
                                                                                      : rec.L1GDT_RAVNTYPENR;
}

std::string TRavnConversion::WmtRemarkText(const fr::TRec_M_WMT_BEMAERK& remark) const {
    return RavnRemark(FieldText(remark.DMBEM_BEMAERK));
}

// Field 3 with sub-field 1 gives "3-1".
std::string TRavnConversion::SubFieldLabel() const {
    return IntToStrOrBlank(Context.CurrentSubField.Mark.MAR_MARKNR) + "-" +
           IntToStrOrBlank(Context.CurrentSubField.Delmark.DMK_DELMARKNR);
}

// Finds the sub-field by id and then its field through DMK_MARK_ID. When a row is missing the
// exception is swallowed and the number keeps its null value, so the label comes out with an empty
// part and the caller can still write its message.
std::string TRavnConversion::SubFieldLabelOf(int32_t delmarkId) {
    auto sub = NullRecord<fr::TRec_M_DELMARK>(M_DELMARK);
    auto field = NullRecord<fr::TRec_M_MARK>(M_MARK);
    try {
        FieldBuffer<TDBBDelmark>(M_DELMARK).GetById(delmarkId, &sub);
        field.MAR_ID = sub.DMK_MARK_ID;
        int32_t index = 0;
        FieldBuffer<TDBBMark>(M_MARK).Find(&field, index);
    } catch (const EKvMissingData&) {
    }
    return IntToStrOrBlank(field.MAR_MARKNR) + "-" + IntToStrOrBlank(sub.DMK_DELMARKNR);
}

// Values in keys are placed by position from the fourth column on, so their number and order must
// follow the table's layout. The arguments propertyNo and fieldNo are the parents' numbers within
// the new id, 0 where there is no such parent. A look-up is not read-only: asking for an id that
// has no row yet adds one.
int32_t TRavnConversion::Link(ODBCTableNo table, int32_t year, const std::string& propertyId,
                              std::initializer_list<int32_t> keys, int32_t propertyNo, int32_t fieldNo) {
    // Every link row begins catchment, year and property id; the keys follow in table order. The
    // property id is the member whose sequence number the id carries, so that an earlier field of
    // another property gets the id that property's own conversion finds.
    const TTableLayout& layout = *FindTableLayout(FieldGeneration, table);
    std::vector<uint8_t> rec(static_cast<size_t>(layout.RecordSize));
    InitRecord(TCatalogueGeneration{FieldGeneration}, table, rec.data());
    WriteRecordField(rec.data() + layout.Columns[0].Offset, Context.OplandNr);
    WriteRecordField(rec.data() + layout.Columns[1].Offset, year);
    PutFieldText(reinterpret_cast<char*>(rec.data() + layout.Columns[2].Offset), layout.Columns[2].Size,
                 propertyId);
    // Columns 0 to 2 are filled above, so the first key goes to index 3.
    size_t column = 3;
    for (int32_t key : keys)
        WriteRecordField(rec.data() + layout.Columns[column++].Offset, key);
    return Buffers.Of<TDBBLinkTable>(table).GetId(rec.data(), propertyNo, true, fieldNo);
}

// The property is the root of the ids and has no parent numbers. An empty member returns before
// Link, so no row is made for it.
int32_t TRavnConversion::LkEjendom(int32_t year, const std::string& member) {
    if (member.empty())
        return RavnMissing;
    return Link(LK_EJENDOM, year, member, {}, 0, 0);
}

// The sequence number is the last two digits of the property's id, so an id ending in 01 gives 1.
int32_t TRavnConversion::PropertyNo(int32_t year, const std::string& member) {
    return LkEjendom(year, member) % 100;
}

// Goes through LkMark, so the field's link row exists before anything below the field is numbered.
// The id 12030101 gives field number 1.
int32_t TRavnConversion::FieldNo(int32_t year, const std::string& member, int32_t delmarkId) {
    return LkMark(year, member, delmarkId) % 100;
}

// The property number is fetched first, which also makes sure that the property has its link row.
int32_t TRavnConversion::LkMark(int32_t year, const std::string& member, int32_t delmarkId) {
    if (member.empty() || IsMissingInt(delmarkId))
        return RavnMissing;
    return Link(LK_MARK, year, member, {delmarkId}, PropertyNo(year, member), 0);
}

// MissingInt holds the place of the column in between. Without it udbytteType would land at index
// 4 and not at 5, as Link fills columns by position.
int32_t TRavnConversion::LkUdbytte(int32_t year, const std::string& member, int32_t delmarkId,
                                   int32_t udbytteType) {
    if (member.empty() || IsMissingInt(delmarkId))
        return RavnMissing;
    // The field crop's column between them is not part of the key.
    return Link(LK_UDBYTTE, year, member, {delmarkId, MissingInt, udbytteType}, PropertyNo(year, member),
                FieldNo(year, member, delmarkId));
}

// The store hangs directly on the property, so the field number is 0; holdings and agreements
// below follow the same pattern.
int32_t TRavnConversion::LkGdnLager(int32_t year, const std::string& member, int32_t gdnLagerId) {
    return Link(LK_GDNLAGER, year, member, {gdnLagerId}, PropertyNo(year, member), 0);
}

int32_t TRavnConversion::LkHusdyrhold(int32_t year, const std::string& member, int32_t husdyrholdId) {
    return Link(LK_HUSDYRHOLD, year, member, {husdyrholdId}, PropertyNo(year, member), 0);
}

int32_t TRavnConversion::LkGdnAftale(int32_t year, const std::string& member, int32_t haendelseId) {
    return Link(LK_GDNAFTALE, year, member, {haendelseId}, PropertyNo(year, member), 0);
}

// The table has the sub-field before the event, the reverse of the parameters. Both are plain
// integers, so the compiler would not notice a swap.
int32_t TRavnConversion::LkGdnUdbringning(int32_t year, const std::string& member, int32_t haendelseId,
                                          int32_t delmarkId) {
    if (member.empty())
        return RavnMissing;
    return Link(LK_GDNUDBRINGNING, year, member, {delmarkId, haendelseId}, PropertyNo(year, member),
                FieldNo(year, member, delmarkId));
}

// The soil sample is keyed by the current field's id and the sub-field's number, not by a
// sub-field id. The field number comes from MrkID, so the current sub-field must be fully set
// before the call.
int32_t TRavnConversion::LkJordbundsproeve(int32_t year, const std::string& member, int32_t dato) {
    const TCurrentSubField& sub = Context.CurrentSubField;
    return Link(LK_JORDBUNDSPROEVE, year, member, {sub.Mark.MAR_ID, sub.Delmark.DMK_DELMARKNR, dato},
                PropertyNo(year, member), sub.MrkID % 100);
}

int32_t TRavnConversion::LkBehandling(int32_t year, const std::string& member, int32_t delmarkId,
                                      int32_t behandlingId) {
    if (member.empty() || IsMissingInt(delmarkId))
        return RavnMissing;
    return Link(LK_BEHANDLING, year, member, {delmarkId, behandlingId}, PropertyNo(year, member),
                FieldNo(year, member, delmarkId));
}

// Looks for every LK_EJENDOM row of the member, catchment and year, and clears the target tables
// for each sequence number found. LK_EJENDOM is not among the cleared tables, so the positions
// stay valid between rounds and the next conversion finds the same ids again.
void TRavnConversion::DeletePriorConversion(const std::string& member, int32_t oplandNr, int32_t year) {
    TExDbBuffer& links = Buffers.Existing(LK_EJENDOM);
    int32_t start = 1;
    for (;;) {
        // Set back to 0 in each round, so that a scan reaching the end without a match ends the
        // method.
        int32_t lbnr = 0;
        const int32_t n = links.RecCount();
        for (; start <= n; ++start) {
            fr::TRec_LK_EJENDOM row;
            links.Get(start, &row);
            if (row.L2EJD_OPLNR == oplandNr && FieldText(row.L2EJD_EJENDOM_ID) == member &&
                row.L2EJD_HOSTAAR == year) {
                lbnr = row.L2EJD_EJD_LBNR;
                // The break skips the loop's own increment; without this step the next round would
                // find the same row again and never finish.
                ++start;
                break;
            }
        }
        if (lbnr < 1)
            return;
        for (const TPriorTable& t : PriorTables)
            DeletePriorRows(t.Table, t.SubKey, lbnr, oplandNr, year);
    }
}

// The flag picks the comparison: a table such as AAD_GROENAREAL starts with a field-level id like
// 12030101, while AAD_EJENDOM starts with a property's id.
void TRavnConversion::DeletePriorRows(ODBCTableNo table, bool subKey, int32_t lbnr, int32_t oplandNr,
                                      int32_t year) {
    DeleteTargetRows(table, [&](int32_t key) {
        return subKey ? MatchSubKey(lbnr, year, oplandNr, key) : MatchEjdKey(lbnr, year, oplandNr, key);
    });
}

// Deletes in the database first and in the buffer afterwards, so a refused delete throws while the
// buffer still agrees with the database.
void TRavnConversion::DeleteTargetRows(ODBCTableNo table, const std::function<bool(int32_t id)>& matches) {
    TExDbBuffer& buffer = Buffers.Existing(table);
    // Reads the id from the start of the record, so this works only for tables whose first column
    // is a 32-bit integer.
    const auto idAt = [&](int32_t i) { return ReadRecordField<int32_t>(buffer.GetRecPtr(i)); };
    // Several rows can carry one id; the set puts each into the statement once.
    std::set<int32_t> keys;
    for (int32_t i = 1; i <= buffer.RecCount(); ++i)
        if (matches(idAt(i)))
            keys.insert(idAt(i));
    // An empty list would give "in ()", which is not valid standard SQL, and with nothing deleted
    // there is no change to announce.
    if (keys.empty())
        return;
    std::string ids;
    // Ids 5 and 9 give "5,9"; the comma is left out before the first.
    for (const int32_t key : keys)
        ids += (ids.empty() ? "" : ",") + std::to_string(key);
    // By the id column, not the table's key: rows of a field may share a key (two fertiliser
    // applications of one day), and a keyed delete refuses them, leaving them beside the new ones.
    const TTableLayout& layout = *FindTableLayout(FieldGeneration, table);
    ODBCSTMT stmt(Target());
    stmt.SQLExecDirect(std::string("delete from ") + ODBCTableNames[table] + " where " +
                       layout.Columns[0].Name + " in (" + ids + ")");
    if (!stmt.Succeeded())
        throw EKvFatalErr(std::string("RAVN-databasen afviste sletning af rækker i ") +
                          ODBCTableNames[table]);
    // Runs from the end, because removing a record moves the later ones down and a forward loop
    // would step over the one after it.
    for (int32_t i = buffer.RecCount(); i >= 1; --i)
        if (matches(idAt(i)))
            buffer.DeleteRecAt(buffer.GetRecPtr(i));
    // Announced once after the last removal, so listeners see the buffer in its final state.
    buffer.Notifier().Changed();
}

} // namespace kv
