// The transfer tables and the checks before an import and before the norms are sent back.
#include "transfer/pdabridge/transfer_tables.h"

#include <cctype>
#include <optional>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_hooks.h"

namespace kv {

namespace {

// Reads the handheld's transfer tables into memory once and compares them with the field database
// before data moves either way. CheckBeforeImport and CheckExportedProperty stop at the first
// obstacle and answer its code, or PDA_OK to go on. CheckExportedProperty also stores the locked
// year and the last synchronisation time, so their getters mean something only after it has gone
// through. CheckNormsForExport compares the same version fields more strictly, and
// NegateSyncStatus changes the Sync rows in memory, not in the database.
constexpr const char* Caption = "PDA -> Zuzi";

int32_t NormDataError() {
    PdaLog("Fejl i normdata", 100);
    return PDA_NORM_DATA_ERROR;
}

int32_t Refuse(int32_t code, const std::string& text) {
    PdaBox(Caption, text, "Ok");
    return code;
}

// The row of M_DIVERSEPARAMETRE with the group and number (and plan, when given).
std::optional<fr::TRec_M_DIVERSEPARAMETRE> DiverseParameter(ODBCdbCl& markdb, int32_t group, int32_t number,
                                                            std::optional<int32_t> plan = std::nullopt) {
    // Without a plan the rows of every plan match, and the first one read is the answer; callers
    // that need a certain plan must pass it.
    std::string where =
        "where DVP_PARAMETERGRUPPE = " + IntToStr(group) + " and DVP_PARAMETERNR = " + IntToStr(number);
    if (plan)
        where += " and DVP_PLANNR = " + IntToStr(*plan);
    const auto rows = ReadAllRows<fr::TRec_M_DIVERSEPARAMETRE>(markdb, M_DIVERSEPARAMETRE, where);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

} // namespace

// Members are initialised in the order the class declares them, so M_ADMEJDDATA is read first and
// M_MARKFORBRUG last. The first failing read raises out of the constructor, and no half-filled
// object is left. Later changes in the transfer database are not seen.
TTransferTables::TTransferTables(ODBCdbCl& transfer)
    : AdmEjd(ReadAllRows<fr::TRec_M_ADMEJDDATA>(transfer, M_ADMEJDDATA)),
      AdmEjd2(ReadAllRows<fr::TRec_M_ADMEJDDATA2>(transfer, M_ADMEJDDATA2)),
      NormSaet(ReadAllRows<fr::TRec_M_NORMSAET>(transfer, M_NORMSAET)),
      Sync(ReadAllRows<TSyncRow>(transfer, M_SYNC)),
      Behandling(ReadAllRows<fr::TRec_M_BEHANDLING>(transfer, M_BEHANDLING)),
      Pakker(ReadAllRows<fr::TRec_M_MARKFORBRUGSPAKKE>(transfer, M_MARKFORBRUGSPAKKE)),
      Forbrug(ReadAllRows<fr::TRec_M_MARKFORBRUG>(transfer, M_MARKFORBRUG)), lockedYear_(MissingInt) {}

int32_t TTransferTables::CheckBeforeImport(ODBCdbCl& markdb) const {
    PdaLog("Check om norm- og strukturversion før import af data fra PDA", 60);
    const auto fieldAdm = ReadAllRows<fr::TRec_M_ADMEJDDATA>(markdb, M_ADMEJDDATA);
    // Row 0 of both sides is used below, so an empty table on either side has to stop here.
    if (fieldAdm.empty() || AdmEjd.empty())
        return NormDataError();
    const std::string fieldSet = FieldText(fieldAdm[0].AED_NORMSAET);
    const std::string handheldSet = FieldText(AdmEjd[0].AED_NORMSAET);
    if (fieldSet != handheldSet)
        return Refuse(
            PDA_NORMSET_DIFFERS,
            Format("Normsættet er skiftet eller mangler på ejendom. Normsættet på ejendom i Zuzi er "
                   "%0:s og normsættet på håndholdt PC er %1:s.\r\nData kan derfor ikke indlæses.",
                   {fieldSet, handheldSet}));
    // Either direction refuses: a handheld of another structure cannot be read safely.
    if (fieldAdm[0].AED_STRUKTUR_VERS != AdmEjd[0].AED_STRUKTUR_VERS)
        return Refuse(PDA_HANDHELD_VERSION_OLD,
                      "Data kan ikke indlæses på grund af forældet ejendomsversion på håndholdt PC. Opdater "
                      "håndholdt PC med nyeste version af programmet Marvik");
    const auto fieldAdm2 = ReadAllRows<fr::TRec_M_ADMEJDDATA2>(markdb, M_ADMEJDDATA2);
    if (fieldAdm2.empty() || AdmEjd2.empty())
        return NormDataError();
    // Only an older field database refuses: 5 there against 6 on the handheld stops the import, 6
    // against 5 goes on. The open norms below follow the same rule, whereas CheckNormsForExport
    // objects to a difference in either direction.
    if (fieldAdm2[0].AE2_LNORM_VERS < AdmEjd2[0].AE2_LNORM_VERS)
        return Refuse(
            PDA_NORM_VERSION_OLD,
            "Data kan ikke indlæses da normversionen er ældre i Zuzi end i data som ønskes indlæst. "
            "Opdater Korvane med nyeste programversion og indlæs data igen.");
    if (fieldAdm2[0].AE2_AANLA_VERS < AdmEjd2[0].AE2_AANLA_VERS)
        return Refuse(
            PDA_OPEN_NORM_VERSION_OLD,
            "Data kan ikke indlæses da versionen af åbne normer er ældre i Zuzi end i data som ønskes "
            "indlæst. Indlæs nyeste version af normer i Korvane Zuzi og indlæs data igen.");
    return PDA_OK;
}

int32_t TTransferTables::CheckExportedProperty(ODBCdbCl& markdb, int32_t planNo) {
    const auto exported = DiverseParameter(markdb, 11, 3);
    if (exported) {
        const auto returned = DiverseParameter(markdb, 11, 4);
        // The question comes only when a number 3 row exists and either number 4 has no row or
        // number 3 has the greater stamp; equal stamps pass without asking. Any answer but 1, the
        // first button, declines.
        if ((!returned || CompareTimestamp(exported->DVP_OPTID, returned->DVP_OPTID) > 0) &&
            PdaBox(Caption,
                   "Ejendommen er udlæst fra Zuzi. Originaldata findes dermed ikke på i Zuzi. Ønsker du at "
                   "indlæse data alligevel?",
                   "Ja", "Nej") != 1)
            return PDA_IMPORT_DECLINED;
    }
    // Both values are reset before their lookups, so a second call can't keep an earlier
    // property's year or time when its row is absent. A declined question returns before this
    // point and leaves them as they were.
    lockedYear_ = MissingInt;
    if (const auto locked = DiverseParameter(markdb, 8, 0, 0))
        lockedYear_ = UndefRound(locked->DVP_VAERDI);
    // A property without a last-synchronisation row counts every field-database record as older
    // than the handheld's, never another property's time.
    lastSync_ = TTimeStampRec{};
    if (const auto sync = DiverseParameter(markdb, 14, 2, planNo))
        lastSync_ = sync->DVP_OPTID;
    return PDA_OK;
}

int32_t TTransferTables::CheckNormsForExport(ODBCdbCl& markdb, ODBCdbCl& mnorm) const {
    PdaLog("Check om norm- og strukturversion for eksport af normer til PDA", 60);
    const auto fieldAdm = ReadAllRows<fr::TRec_M_ADMEJDDATA>(markdb, M_ADMEJDDATA);
    if (fieldAdm.empty() || AdmEjd.empty())
        return NormDataError();
    if (FieldText(fieldAdm[0].AED_NORMSAET) != FieldText(AdmEjd[0].AED_NORMSAET))
        return PDA_NORMSET_DIFFERS;
    if (fieldAdm[0].AED_STRUKTUR_VERS != AdmEjd[0].AED_STRUKTUR_VERS)
        return PDA_HANDHELD_VERSION_OLD;
    const std::string handheldSet = FieldText(AdmEjd[0].AED_NORMSAET);
    // The set name is the adviser followed by a two-character number: "ABC12" gives adviser "ABC"
    // and number 12.
    const std::string adviser = handheldSet.size() >= 2 ? handheldSet.substr(0, handheldSet.size() - 2) : "";
    int32_t number = MissingInt;
    // The length is tested first because size() - 2 would wrap round for a shorter name and make
    // substr throw. MissingInt is set again on failure, so the result doesn't depend on what
    // TryStrToInt left in number.
    if (handheldSet.size() < 2 || !TryStrToInt(handheldSet.substr(handheldSet.size() - 2), number))
        number = MissingInt;
    const auto fieldAdm2 = ReadAllRows<fr::TRec_M_ADMEJDDATA2>(markdb, M_ADMEJDDATA2);
    if (fieldAdm2.empty() || AdmEjd2.empty())
        return NormDataError();
    if (fieldAdm2[0].AE2_LNORM_VERS != AdmEjd2[0].AE2_LNORM_VERS)
        return PDA_NORM_VERSION_DIFFERS;
    if (fieldAdm2[0].AE2_AANLA_VERS != AdmEjd2[0].AE2_AANLA_VERS)
        return PDA_OPEN_NORM_VERSION_DIFFERS;
    if (!IsMissingInt(number)) {
        // The first handheld set with this adviser and number decides. If the norm database has no
        // such set, the break ends in the same norm data error as finding none on the handheld.
        for (const auto& set : NormSaet) {
            if (FieldText(set.NST_VEJLEDER) != adviser || set.NST_VEJL_NR != number)
                continue;
            const auto fieldSets = ReadAllRows<fr::TRec_M_NORMSAET>(
                mnorm, M_NORMSAET,
                "where NST_VEJLEDER = " + SQLQuote(adviser) + " and NST_VEJL_NR = " + IntToStr(number));
            if (fieldSets.empty())
                break;
            // Any difference counts as changed norms, whichever side is newer.
            return fieldSets[0].NST_VNORM_VERS == set.NST_VNORM_VERS ? PDA_OK : PDA_NORMS_CHANGED;
        }
    }
    return NormDataError();
}

void TTransferTables::NegateSyncStatus(const std::string& kind, int32_t id) {
    for (TSyncRow& row : Sync) {
        const std::string name = FieldText(row.SNC_MT_NAVN);
        // The lengths are compared first because std::equal gets no end for kind and would read
        // past a shorter one.
        if (name.size() == kind.size() && row.SNC_MT_REFID == id &&
            std::equal(name.begin(), name.end(), kind.begin(), [](char a, char b) {
                // std::toupper is undefined for negative values other than EOF, which a plain char
                // above 0x7F can be; hence the casts.
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            })) {
            // A status of 1 becomes -1, and a second call for the same row would turn it back to
            // 1, so a row should be negated once per run.
            row.SNC_STATUS = -row.SNC_STATUS;
            return;
        }
    }
}

} // namespace kv
