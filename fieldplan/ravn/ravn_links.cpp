// The link look-ups, the monitoring look-ups and the rerun clean-up.
#include <array>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/ravn/link_buffers.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

template <class T> T NullRecord(ODBCTableNo table) {
    T rec;
    InitRecord(TCatalogueGeneration{FieldGeneration}, table, &rec);
    return rec;
}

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

const std::array<ODBCTableNo, 35>& PriorConversionTables() {
    static const std::array<ODBCTableNo, 35> tables = [] {
        std::array<ODBCTableNo, 35> t{};
        for (size_t i = 0; i < PriorTables.size(); ++i)
            t[i] = PriorTables[i].Table;
        return t;
    }();
    return tables;
}

int32_t TRavnConversion::WmtMarkAnv(int32_t code) {
    auto* buffer = BufferOf<TDBBWMT_MarkAnv>(SlotOfTable(KO_MARKANV));
    if (buffer == nullptr)
        KvSysError("Intern fejl: WmtMarkAnv er kaldt uden dbbbuffere");
    auto rec = NullRecord<fr::TRec_KO_MARKANV>(KO_MARKANV);
    rec.DKMAN_KODE = code;
    int32_t index = 0;
    return buffer->Find(&rec, index) ? RavnMissing : rec.DKMAN_AREALTYPE;
}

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

std::string TRavnConversion::SubFieldLabel() const {
    return IntToStrOrBlank(Context.CurrentSubField.Mark.MAR_MARKNR) + "-" +
           IntToStrOrBlank(Context.CurrentSubField.Delmark.DMK_DELMARKNR);
}

int32_t TRavnConversion::LkEjendom(int32_t year, const std::string& member) {
    if (member.empty())
        return RavnMissing;
    auto rec = NullRecord<fr::TRec_LK_EJENDOM>(LK_EJENDOM);
    rec.L2EJD_OPLNR = Context.OplandNr;
    rec.L2EJD_HOSTAAR = year;
    PutFieldText(rec.L2EJD_EJENDOM_ID, member);
    return Buffers.Of<TDBBKonvTabEjendom>(LK_EJENDOM).GetId(&rec, 0, true);
}

int32_t TRavnConversion::PropertyNo(int32_t year, const std::string& member) {
    return LkEjendom(year, member) % 100;
}

int32_t TRavnConversion::FieldNo(int32_t year, const std::string& member, int32_t delmarkId) {
    return LkMark(year, member, delmarkId) % 100;
}

int32_t TRavnConversion::LkMark(int32_t year, const std::string& member, int32_t delmarkId) {
    if (member.empty() || IsMissingInt(delmarkId))
        return RavnMissing;
    auto rec = NullRecord<fr::TRec_LK_MARK>(LK_MARK);
    rec.L2MRK_OPLNR = Context.OplandNr;
    rec.L2MRK_HOSTAAR = year;
    PutFieldText(rec.L2MRK_EJENDOM_ID, Context.EjendomId);
    rec.L2MRK_DELMARK_ID = delmarkId;
    return Buffers.Of<TDBBKonvTabMark>(LK_MARK).GetId(&rec, PropertyNo(year, member), true);
}

int32_t TRavnConversion::LkUdbytte(int32_t year, const std::string& member, int32_t delmarkId,
                                   int32_t udbytteType) {
    if (member.empty() || IsMissingInt(delmarkId))
        return RavnMissing;
    auto rec = NullRecord<fr::TRec_LK_UDBYTTE>(LK_UDBYTTE);
    rec.L2UDB_OPLNR = Context.OplandNr;
    rec.L2UDB_HOSTAAR = year;
    PutFieldText(rec.L2UDB_EJENDOM_ID, Context.EjendomId);
    rec.L2UDB_DELMARK_ID = delmarkId;
    rec.L2UDB_UDBYTTE_TYPE = udbytteType;
    return Buffers.Of<TDBBKonvTabUdbytte>(LK_UDBYTTE)
        .GetId(&rec, PropertyNo(year, member), true, FieldNo(year, member, delmarkId));
}

int32_t TRavnConversion::LkGdnLager(int32_t year, const std::string& member, int32_t gdnLagerId) {
    auto rec = NullRecord<fr::TRec_LK_GDNLAGER>(LK_GDNLAGER);
    rec.L2GDL_OPLNR = Context.OplandNr;
    rec.L2GDL_HOSTAAR = year;
    PutFieldText(rec.L2GDL_EJENDOM_ID, Context.EjendomId);
    rec.L2GDL_GDNLAGER_ID = gdnLagerId;
    return Buffers.Of<TDBBKonvTabGdnLager>(LK_GDNLAGER).GetId(&rec, PropertyNo(year, member), true);
}

int32_t TRavnConversion::LkHusdyrhold(int32_t year, const std::string& member, int32_t husdyrholdId) {
    auto rec = NullRecord<fr::TRec_LK_HUSDYRHOLD>(LK_HUSDYRHOLD);
    rec.L2HDH_OPLNR = Context.OplandNr;
    rec.L2HDH_HOSTAAR = year;
    PutFieldText(rec.L2HDH_EJENDOM_ID, Context.EjendomId);
    rec.L2HDH_HUSDYRHOLD_ID = husdyrholdId;
    return Buffers.Of<TDBBKonvTabHusDyrHold>(LK_HUSDYRHOLD).GetId(&rec, PropertyNo(year, member), true);
}

int32_t TRavnConversion::LkGdnAftale(int32_t year, const std::string& member, int32_t haendelseId) {
    auto rec = NullRecord<fr::TRec_LK_GDNAFTALE>(LK_GDNAFTALE);
    rec.L2GDA_OPLNR = Context.OplandNr;
    rec.L2GDA_HOSTAAR = year;
    PutFieldText(rec.L2GDA_EJENDOM_ID, Context.EjendomId);
    rec.L2GDA_HUSDGDNHAEND_ID = haendelseId;
    return Buffers.Of<TDBBKonvTabGdnAftale>(LK_GDNAFTALE).GetId(&rec, PropertyNo(year, member), true);
}

int32_t TRavnConversion::LkGdnUdbringning(int32_t year, const std::string& member, int32_t haendelseId,
                                          int32_t delmarkId) {
    if (member.empty())
        return RavnMissing;
    auto rec = NullRecord<fr::TRec_LK_GDNUDBRINGNING>(LK_GDNUDBRINGNING);
    rec.L2GDU_OPLNR = Context.OplandNr;
    rec.L2GDU_HOSTAAR = year;
    PutFieldText(rec.L2GDU_EJENDOM_ID, member);
    rec.L2GDU_DELMARK_ID = delmarkId;
    rec.L2GDU_HUSDGDNHAEND_ID = haendelseId;
    return Buffers.Of<TDBBKonvTabGdnUdbringning>(LK_GDNUDBRINGNING)
        .GetId(&rec, PropertyNo(year, member), true, FieldNo(year, member, delmarkId));
}

int32_t TRavnConversion::LkJordbundsproeve(int32_t year, const std::string& member, int32_t dato) {
    auto rec = NullRecord<fr::TRec_LK_JORDBUNDSPROEVE>(LK_JORDBUNDSPROEVE);
    rec.L2JBP_OPLNR = Context.OplandNr;
    rec.L2JBP_HOSTAAR = year;
    PutFieldText(rec.L2JBP_EJENDOM_ID, Context.EjendomId);
    rec.L2JBP_MARK_ID = Context.CurrentSubField.Mark.MAR_ID;
    rec.L2JBP_DELMARKNR = Context.CurrentSubField.Delmark.DMK_DELMARKNR;
    rec.L2JBP_DATO = dato;
    return Buffers.Of<TDBBKonvTabJBProeve>(LK_JORDBUNDSPROEVE)
        .GetId(&rec, PropertyNo(year, member), true, Context.CurrentSubField.MrkID % 100);
}

int32_t TRavnConversion::LkBehandling(int32_t year, const std::string& member, int32_t delmarkId,
                                      int32_t behandlingId) {
    if (member.empty() || IsMissingInt(delmarkId))
        return RavnMissing;
    auto rec = NullRecord<fr::TRec_LK_BEHANDLING>(LK_BEHANDLING);
    rec.L2BEH_OPLNR = Context.OplandNr;
    rec.L2BEH_HOSTAAR = year;
    PutFieldText(rec.L2BEH_EJENDOM_ID, Context.EjendomId);
    rec.L2BEH_DELMARK_ID = delmarkId;
    rec.L2BEH_BEHANDL_ID = behandlingId;
    return Buffers.Of<TDBBKonvTabBehandling>(LK_BEHANDLING)
        .GetId(&rec, PropertyNo(year, member), true, FieldNo(year, member, delmarkId));
}

void TRavnConversion::DeletePriorConversion(const std::string& member, int32_t oplandNr, int32_t year) {
    TExDbBuffer& links = *Buffers.Buffer(LK_EJENDOM);
    int32_t start = 1;
    for (;;) {
        int32_t lbnr = 0;
        const int32_t n = links.RecCount();
        for (; start <= n; ++start) {
            fr::TRec_LK_EJENDOM row;
            links.Get(start, &row);
            if (row.L2EJD_OPLNR == oplandNr && FieldText(row.L2EJD_EJENDOM_ID) == member &&
                row.L2EJD_HOSTAAR == year) {
                lbnr = row.L2EJD_EJD_LBNR;
                ++start;
                break;
            }
        }
        if (lbnr < 1)
            return;
        for (const TPriorTable& t : PriorTables) {
            TExDbBuffer& buffer = *Buffers.Buffer(t.Table);
            for (int32_t i = buffer.RecCount(); i >= 1; --i) {
                const int32_t key = ReadRecordField<int32_t>(buffer.GetRecPtr(i));
                if (t.SubKey ? MatchSubKey(lbnr, year, oplandNr, key)
                             : MatchEjdKey(lbnr, year, oplandNr, key))
                    buffer.Delete(i);
            }
        }
    }
}

} // namespace kv
