// One property-year of the conversion as far as its fields go.
#include <exception>
#include <optional>
#include <string>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"

namespace kv {

// Converts one property-year and, in the second entry point, does so inside transactions.
// ConvertPropertyYear fills the shared Context and Year state first and the later steps work from
// it, so their order counts: stores, holdings and totals come before the sub-fields, and the
// property row, built early, is inserted only after them. A false return or an exception can leave
// rows already inserted. ConvertPropertyYearInTransaction takes those back and reloads the
// conversion buffers.
bool TRavnConversion::ConvertPropertyYear(const fr::TRec_M_WMT_EJENDOMINFO& info) {
    // Still true after the sub-field loop, it puts 1 in DAEJD_FRITAGETEFTERAFGR, as happens for a
    // year without sub-fields.
    Year.NoEAAflag = true;
    Context.EjdId = -99;
    Context.OplandNr = info.DMEIF_OPLANDSNR;
    Context.HostAar = info.DMEIF_HOSTAAR;
    Context.EjendomId = FieldText(info.DMEIF_EJENDOM_ID);
    const int32_t year = Context.HostAar;
    const std::string& member = Context.EjendomId;
    const std::string yearText = " Høstår: " + std::to_string(year);
    WriteConvLog(0, "START RAVN Konvertering af ejendom: " + member + yearText);

    try {
        // Only a probe: the norm found is not used. Missing data lets the year go on, while
        // another exception ends it before a row is written. For harvest year 2003 the norm date
        // is 1 August 2002.
        auto probe = NullRecord<fr::TRec_M_STDAFGR>(M_STDAFGR);
        FieldBuffer<TDBBStdAfgr>(M_STDAFGR).FindNormInherited("000000000LQV", NormDateToDate(801, year - 1),
                                                              &probe);
    } catch (const EKvMissingData&) {
    } catch (const std::exception& e) {
        WriteConvLog(3, e.what());
        return false;
    }

    auto property = NullRecord<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
    property.EIF_GYLDIGFRA = year;
    int32_t index = 0;
    // True means that no row was found, so this branch is the failure.
    if (FieldBuffer<TDBBEjendomInfo>(M_EJENDOMINFO).FindValidFrom(&property, index)) {
        // Converting on would write the year's rows under the id -99.
        WriteConvLog(2, "Ejendom: " + member + " mangler ejendomsinfo for høstår " + std::to_string(year));
        return false;
    }
    Context.EjdId = LkEjendom(year, member);
    if (!LinkAccepted("EjdID", Context.EjdId))
        return false;
    // The last two digits of the id: 120301 gives 1.
    Context.EjdLbnr = Context.EjdId % 100;
    // The figures of the year's host (the holdings', the stores') are the harvest year's.
    Figures().Host().SetAar(year);
    fr::TRec_AAD_EJENDOM propertyRow = PropertyRow(info, property);
    ConvertAreaRows();
    ConvertOperationRows(info);
    ConvertAverageYields();
    ConvertSilage();
    ConvertPointSources(info);
    ConvertLivestockUnits();
    // The sub-fields read the manure-type shares the stores write back.
    if (!ConvertManureStores() || !ConvertLivestockHoldings())
        return false;

    if (!ComputeGrazeTotals())
        return false;
    ComputeRemovalTotals();

    // Year outlives one call, so without this reset the next property-year would start from these
    // sums.
    Year.SaldoAreal = Year.SumEAA = Year.SumPct1Areal = Year.SumGRA = Year.SumBrakAreal = 0;
    bool result = true;
    const TKeptYearTreatments keepTreatments(*this);
    for (const fr::TRec_M_DELMARKAAR& sub : FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, year)) {
        if (AcceptSubField && !AcceptSubField(sub)) {
            // A refusal ends the loop but not the method: the property row, the balance and the
            // closing log line still follow, and the false result tells the caller.
            result = false;
            break;
        }
        result = ConvertSubFieldYear(sub);
    }
    if (Year.NoEAAflag)
        propertyRow.DAEJD_FRITAGETEFTERAFGR = 1;
    InsertTargetRow(AAD_EJENDOM, &propertyRow);
    ConvertCatchCropBalance();

    WriteConvLog(0, "SLUT  RAVN Konvertering af ejendom: " + member + yearText);
    return result;
}

void TRavnConversion::InsertTargetRow(ODBCTableNo table, const void* rec) {
    // Raising here spares the callers a check after each insert and lets the transaction's catch
    // log the table.
    if (!Buffers.Existing(table).Insert(rec))
        throw EKvFatalErr(std::string("RAVN-databasen afviste en række i ") + ODBCTableNames[table]);
}

bool TRavnConversion::ConvertPropertyYearInTransaction(const std::string& member,
                                                       const fr::TRec_M_WMT_EJENDOMINFO& info) {
    // Stays false when an exception is caught, so the buffers are reloaded then too.
    bool done = false;
    try {
        if (const std::string readOnly = TargetReadOnlyReason(); !readOnly.empty()) {
            WriteConvLog(4, readOnly);
            return false;
        }
        // Both transactions live inside the try block, so an uncommitted one is rolled back before
        // the buffers are loaded again below.
        TODBCTransaction transaction(Target());
        // The shares written back into the manure events go with the year.
        std::optional<TODBCTransaction> fieldTransaction;
        if (connections_.MarkdbConn)
            fieldTransaction.emplace(*connections_.MarkdbConn);
        DeletePriorConversion(member, info.DMEIF_OPLANDSNR, info.DMEIF_HOSTAAR);
        // The order of the conditions matters: a failed conversion commits nothing, and the target
        // commits only after the field database has.
        done = ConvertPropertyYear(info) && (!fieldTransaction || fieldTransaction->Commit()) &&
               transaction.Commit();
    } catch (const std::exception& e) {
        WriteConvLog(4, e.what());
    }
    if (!done) {
        // The buffers hold rows and ids of the rolled-back year.
        FreeConvBuffers();
        CreateConvBuffers();
    }
    return done;
}

} // namespace kv
