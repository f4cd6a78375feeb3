// The RAVN target's version check and its structure upgrade from version 8 to 14.
#include <cstring>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/db_structure.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

constexpr const char* TargetDbName = "WMT_tilDB";

// Makes a whole parameter row with the value in both the integer and the real column. It also
// serves as the search key for Find, which overwrites it with the stored row when there is one;
// callers therefore set the values again before an Update.
fr::TRec_KO_KV3_PARAMETER Kv3Row(int32_t code, const char* name, int32_t value) {
    fr::TRec_KO_KV3_PARAMETER rec;
    InitRecord(TCatalogueGeneration{FieldGeneration}, KO_KV3_PARAMETER, &rec);
    rec.DKKV3_KODE = code;
    PutFieldText(rec.DKKV3_NAVN, name);
    rec.DKKV3_I_VAL = value;
    rec.DKKV3_R_VAL = value;
    return rec;
}

// "WMT normer har <A><what><B>Den skulle have været<tail>".
std::string SourceVersionText(const char* what, int32_t version, const std::string& tail) {
    // 0 and below count as unknown. Version 3 with the tail " mindst: 6" reads "WMT normer har
    // version: 3 Den skulle have været mindst: 6"; an unknown one reads "WMT normer har UKENDT
    // version. Den skulle have været mindst: 6".
    const bool unknown = version <= 0;
    return std::string("WMT normer har ") + (unknown ? "UKENDT " : "") + what +
           (unknown ? ". " : ": " + IntToStrOrBlank(version) + " ") + "Den skulle have været" + tail;
}

} // namespace

namespace {

// The set's buffer while the set exists, else the object's own.
template <class T>
TExDbBuffer& SetOrOwnBuffer(const TConvBufferSet& set, ODBCTableNo table, std::unique_ptr<TExDbBuffer>& own) {
    // The set comes first, so that the check and the conversion work on the same rows. The own
    // buffer is made on first use and kept by the caller's pointer. Since the choice is made at
    // each call, fetch the buffer anew rather than hold the reference while the set is created or
    // removed.
    if (set.Exists())
        return *set.Buffer(table);
    if (!own)
        own = std::make_unique<T>();
    return *own;
}

} // namespace

TExDbBuffer& TRavnConversion::Kv3Parameters() {
    return SetOrOwnBuffer<TDBBWMT_KV3_Parameter>(Buffers, KO_KV3_PARAMETER, ownKv3_);
}

TExDbBuffer& TRavnConversion::RavnParameters() {
    return SetOrOwnBuffer<TDBBWMT_RAVN_Parameter>(Buffers, KO_RAVN_PARAMETER, ownRavn_);
}

// Drops the buffered rows before reading, so that changes made to the table past this buffer are
// seen.
void TRavnConversion::Reload(TExDbBuffer& buffer) {
    buffer.Clear();
    buffer.ReadODBC("", 1);
}

// Find returns false when the row is there, hence the negation. rec must be the full record type
// of the buffer's table, because InitRecord fills all of it and Find writes the stored row into
// it.
bool TRavnConversion::FindParameter(TExDbBuffer& buffer, int32_t code, void* rec) {
    // Both parameter tables begin with the code.
    InitRecord(TCatalogueGeneration{FieldGeneration}, buffer.GetTableNo(), rec);
    std::memcpy(rec, &code, sizeof code);
    int32_t index = 0;
    return !buffer.Find(rec, index);
}

// Decides whether the target can be written into, and brings it up to date where possible. The
// source must have exactly the expected structure version; then the target's structure is
// upgraded, and only after that are the code tables refreshed, if the source's version is newer.
// The three results tell what was found even when the answer is false, with -1 for a version not
// found.
bool TRavnConversion::CheckTargetVersion(int32_t& targetStructVers, int32_t& ravnVersionTil,
                                         int32_t& ravnVersionFra) {
    // The member gets a real version only at the very end, so after a failed check it still says
    // -99.
    RavnVersionFra = -99;
    if (const std::string readOnly = TargetReadOnlyReason(); !readOnly.empty()) {
        targetStructVers = ravnVersionTil = ravnVersionFra = -1;
        WriteConvLog(3, readOnly);
        return false;
    }
    TExDbBuffer& source = RavnParameters();
    Reload(source);
    ravnVersionFra = -1;
    int32_t sourceVersion = -1;
    fr::TRec_KO_RAVN_PARAMETER ravn;
    if (FindParameter(source, 0, &ravn))
        sourceVersion = ravn.DKRAVN_I_VAL;
    // Row 1 is read only from a source of the known structure; otherwise the version stays -1.
    if (sourceVersion == SourceStructureVersion && FindParameter(source, 1, &ravn))
        ravnVersionFra = ravn.DKRAVN_I_VAL;
    if (sourceVersion != SourceStructureVersion) {
        WriteConvLog(3, SourceVersionText("strukturversion", sourceVersion,
                                          ": " + std::to_string(SourceStructureVersion)));
        return false;
    }

    TExDbBuffer& target = Kv3Parameters();
    Reload(target);
    targetStructVers = -1;
    ravnVersionTil = -1;
    // Mended: an empty parameter table counted as current, so a target of unknown structure was
    // written into.
    if (target.RecCount() == 0) {
        WriteConvLog(3, "WMT_Til har ingen strukturversion");
        return false;
    }
    fr::TRec_KO_KV3_PARAMETER kv3;
    if (FindParameter(target, 0, &kv3))
        targetStructVers = kv3.DKKV3_I_VAL;
    if (FindParameter(target, 2, &kv3))
        ravnVersionTil = kv3.DKKV3_I_VAL;

    bool ok = true;
    if (targetStructVers != TargetStructureVersion) {
        // Passed by reference: afterwards targetStructVers is the version actually reached, also
        // when the upgrade stopped halfway.
        ok = UpgradeTargetStructure(targetStructVers);
        if (!ok)
            WriteConvLog(4, "Fejl ved strukturversions-konvertering af WMT_TIL.MDB");
    }
    if (ok && ravnVersionFra != ravnVersionTil) {
        // A target filled from newer codes is not taken back to older ones: source 5 against
        // target 6 ends here.
        if (ravnVersionFra < ravnVersionTil) {
            WriteConvLog(3, SourceVersionText("version", ravnVersionFra,
                                              " mindst: " + IntToStrOrBlank(ravnVersionTil)));
            return false;
        }
        ok = UpdateCodeTables();
        if (ok) {
            // Fetched and read again, because UpdateCodeTables may have written row 2 and has
            // closed and reopened the connections.
            TExDbBuffer& params = Kv3Parameters();
            Reload(params);
            int32_t index = 0;
            auto row = Kv3Row(1, "RAVN Struktur-version", SourceStructureVersion);
            if (!params.Find(&row, index)) {
                row.DKKV3_I_VAL = SourceStructureVersion;
                row.DKKV3_R_VAL = SourceStructureVersion;
                params.Update(&row, index);
            } else {
                // Built afresh, so that the insert does not depend on what the failed search left
                // in the row.
                row = Kv3Row(1, "RAVN Struktur-version", SourceStructureVersion);
                params.Insert(&row);
            }
            auto code = Kv3Row(2, "RAVN Version", ravnVersionFra);
            // ravnVersionTil still holds the value from before the refresh, so a negative one
            // means that row 2 was not found and has to be inserted.
            if (ravnVersionTil < 0) {
                params.Insert(&code);
            } else if (!params.Find(&code, index)) {
                code.DKKV3_I_VAL = ravnVersionFra;
                code.DKKV3_R_VAL = ravnVersionFra;
                params.Update(&code, index);
            }
        }
    }
    if (ok)
        RavnVersionFra = ravnVersionFra;
    return ok;
}

// A negative version inserts the row; any other updates the one that is there and gives false if
// there is none. Within an upgrade step the update runs in the step's transaction.
bool TRavnConversion::SetTargetStructVersion(int32_t version) {
    TExDbBuffer& params = Kv3Parameters();
    auto row = Kv3Row(0, "Strukturversion", version);
    if (version < 0)
        return params.Insert(&row);
    int32_t index = 0;
    if (params.Find(&row, index))
        return false;
    row.DKKV3_I_VAL = version;
    row.DKKV3_R_VAL = version;
    return params.Update(&row, index);
}

// Runs the step only when the target stands at its version, and moves version on by one when it
// succeeds. False means either not this step's turn or a failure. After a failure version is
// unchanged, so the later steps, which wait for higher numbers, pass by themselves.
bool TRavnConversion::RunUpgradeStep(int32_t from, int32_t& version,
                                     const std::function<bool(TDbStructure&)>& changes) {
    if (version != from)
        return false;
    ODBCdbCl& db = Target();
    {
        // A trial statement in a block of its own, so that it is gone before the transaction
        // begins.
        ODBCSTMT probe(db);
        if (!probe.Succeeded() || probe.StatementHandle() == nullptr) {
            KvError(Format(Tr("¤0 Kunne ikke åbne ODBC-markør til %0:s"), {TargetDbName}));
            return false;
        }
    }
    TDbStructure structure(db, TargetDbName);
    bool done = false;
    {
        // A step finishes or changes nothing: an interrupted upgrade resumes at its start.
        TODBCTransaction transaction(db);
        // The order matters: the version row is written only after the changes succeed, and in the
        // same transaction, so the stored version never runs ahead of the tables.
        done = changes(structure) && SetTargetStructVersion(from + 1) && transaction.Commit();
    }
    if (!done) {
        // The buffer may already hold the new version that was not committed; emptying it keeps
        // that from being read as the stored one.
        Kv3Parameters().Clear();
        return false;
    }
    version = from + 1;
    return true;
}

// Offers the target to the steps in ascending order. From version 11 the steps 8, 9 and 10 do
// nothing, and 11, 12 and 13 bring it to 14. Their results are not looked at here, since version
// itself shows how far it came. A version that no step starts from, such as -1, falls through to
// the failure message.
bool TRavnConversion::UpgradeTargetStructure(int32_t& version) {
    const int32_t start = version;
    WriteConvLog(0, "Strukturversionskonvertering (fra vers: " + IntToStrOrBlank(version) +
                        ") af RAVN-database (WMT_Til) STARTET!");
    ODBCdbCl& db = Target();
    TDbStructure mapper(db, "WMT_Til");
    mapper.ResetTableMap();
    Reload(Kv3Parameters());

    RunUpgradeStep(8, version, [](TDbStructure& s) {
        return s.addColumnWithDefault("AAD_NORMER", "DANRM_NEKSTRAVEDKONSERKL", "LONG", "-99");
    });
    RunUpgradeStep(9, version, [](TDbStructure& s) {
        for (const char* c : {"DAEJD_RAVN_VERSION", "DAEJD_PROG_VERSION1", "DAEJD_PROG_VERSION2",
                              "DAEJD_PROG_VERSION3", "DAEJD_PROG_VERSION4"})
            if (!s.addColumnWithDefault("AAD_EJENDOM", c, "LONG", "-99"))
                return false;
        return s.addColumnWithDefault("AAD_AFGROEDER", "DAAGO_EFTERV6PCT", "DOUBLE", "-99");
    });
    RunUpgradeStep(10, version, [](TDbStructure& s) {
        return s.addColumnWithDefault("AAD_MARKOPERA", "DAMKO_TERMIN", "LONG", "-99");
    });
    RunUpgradeStep(11, version, [](TDbStructure& s) {
        if (!s.RecreateTable(AAD_GNSUDBYTTEGRP) || !s.RecreateTable(AAD_KORRNHUSDGDN))
            return false;
        struct TAdd {
            const char *Table, *Column, *Type, *Default;
        };
        // The defaults are SQL text, so the character column's empty string carries its own
        // quotes.
        static constexpr TAdd adds[] = {
            {"AAD_AFGRAESNING", "DAAGA_NFRADRAG", "LONG", "2"},
            {"AAD_AFGRAESNING", "DAAGA_DEFRADRAG", "LONG", "2"},
            {"AAD_EJENDOM", "DAEJD_KBEHOV", "DOUBLE", "-99"},
            {"AAD_EJENDOM", "DAEJD_FRITAGETPLANTEDAEKKE", "LONG", "2"},
            {"AAD_EJENDOM", "DAEJD_FRITAGETEFTERAFGR", "LONG", "2"},
            {"AAD_EJENDOM", "DAEJD_ANVENDDEREGEL", "LONG", "2"},
            {"AAD_EJENDOM", "DAEJD_HARMONITYPE", "LONG", "-99"},
            {"AAD_MARKKRON", "DAMKR_FORFRUGTTYPE", "CHAR(18)", "''"},
            {"AAD_NORMER", "DANRM_NORMUDB", "DOUBLE", "-99"},
            {"AAD_NORMER", "DANRM_PBEHOV", "DOUBLE", "-99"},
            {"AAD_NORMER", "DANRM_KBEHOV", "DOUBLE", "-99"},
            {"AAD_NORMER", "DANRM_PLDAFGRGRP", "LONG", "-99"},
        };
        for (const TAdd& a : adds)
            if (!s.addColumnWithDefault(a.Table, a.Column, a.Type, a.Default))
                return false;
        return true;
    });
    // Takes away a column that the step before adds. Both steps are needed, as a target may
    // already stand at 12 and have it; DANRM_KBEHOV in AAD_NORMER stays.
    RunUpgradeStep(12, version, [](TDbStructure& s) { return s.dropColumn("AAD_EJENDOM", "DAEJD_KBEHOV"); });
    RunUpgradeStep(13, version, [](TDbStructure& s) {
        // The default is here the old column's name, so each row takes over its own DAADE_AAR. The
        // old column can therefore be dropped only afterwards.
        if (!s.addColumnWithDefault("AAD_ADMEJENDOM", "DAADE_OPGOERELSE", "LONG", "DAADE_AAR"))
            return false;
        // The result is not used; the step goes on whatever it is.
        s.dropConstraint("AAD_ADMEJENDOM", "AAD_ADMEJENDOM_I1");
        // The added column ends up last; the table layer reads the columns in the catalogue's
        // order, so the table is laid out anew in that order (with its key index).
        return s.dropColumn("AAD_ADMEJENDOM", "DAADE_AAR") && s.RebuildInCatalogueOrder(AAD_ADMEJENDOM) &&
               s.addColumnWithDefault("AAD_GNSUDBYTTEGRP", "DAGUG_UDBENHED", "LONG", "-99") &&
               s.addColumnWithDefault("AAD_GNSUDBYTTEGRP", "DAGUG_NORMENHED", "LONG", "-99");
    });

    // Both are required: all steps done, and the mapped tables moved. The move is not tried for a
    // target that stopped at an earlier version.
    if (version == TargetStructureVersion && mapper.MoveMappedTables()) {
        WriteConvLog(0, "Strukturversionskonvertering (til vers: " + std::to_string(TargetStructureVersion) +
                            ") af RAVN-database (WMT_Til) SLUTTET OK!");
        return true;
    }
    WriteConvLog(
        0,
        Format(Tr("¤0 Konvertering af RAVN databasen mellem strukturversion %0:s og  %1:s er ikke "
                  "gennemført (kan ikke komme videre fra strukturversion %2:s)"),
               {IntToStrOrBlank(start), std::to_string(TargetStructureVersion), IntToStrOrBlank(version)}));
    return false;
}

} // namespace kv
