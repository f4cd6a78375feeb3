// The norm files' operations over the table-treatment tools.
#include "datalayer/normbuffers/norm_files.h"

#include "datalayer/normbuffers/field_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Reads, writes, clears and version-checks the norm tables by pairing a table set with a file name
// and handing both to a table-treatment tool. Closed and PCP norms have fixed names under
// FieldModuleDir. Open norms go by level: 'L' has a fixed name under NormerDir, while 'V' is
// looked up in the norm-set buffer, which must therefore exist and hold the set before its file
// can be named.
std::string Resolved(const std::string& suitePath) {
    return ResolvePath(suitePath).string();
}

std::string AdviserFileName(const std::string& normSetName) {
    if (normSetName.size() < 2)
        throw EConvertError("norm-set name too short");
    // The last two characters are the number and the rest is the adviser code: "ABC07" gives "ABC"
    // and 7.
    const std::string code = normSetName.substr(0, normSetName.size() - 2);
    const int32_t number = StrToInt(normSetName.substr(normSetName.size() - 2));
    auto* sets = BufferOf<TDBBNormsaet>(SlotOfTable(M_NORMSAET));
    if (sets == nullptr)
        throw EKvMissingData("no norm-set buffer");
    fr::TRec_M_NORMSAET rec{};
    PutFieldText(rec.NST_VEJLEDER, sizeof rec.NST_VEJLEDER, code);
    rec.NST_VEJL_NR = number;
    int32_t index;
    if (sets->Find(&rec, index))
        throw EKvMissingData(NormEnv().Tr("¤0 Kunne ikke finde post i NormSaet"));
    std::string nn = IntToStr(rec.NST_LOKALT_NR);
    // File names carry at least two digits: local number 7 gives m_aan07.bin and 12 gives
    // m_aan12.bin.
    if (rec.NST_LOKALT_NR >= 0 && rec.NST_LOKALT_NR < 10)
        nn = "0" + nn;
    return Resolved(NormEnv().NormerDir + "mark/m_aan" + nn + ".bin");
}

} // namespace

std::string OpenNormBinFileName(char level, const std::string& normSetName) {
    switch (level) {
    case 'L':
        return Resolved(NormEnv().NormerDir + "mark/m_aanla.bin");
    case 'V':
        // A bad name, a missing buffer or an unknown norm set ends up as one message that names
        // the norm set; the text of the first exception is not passed on.
        try {
            return AdviserFileName(normSetName);
        } catch (const std::exception&) {
            KvSysError(Format(NormEnv().Tr("¤0 Kunne ikke finde navn til binær fil på V-niveau. Kilde: %0:s"),
                              {normSetName}));
        }
    default:
        // Other levels, 'E' among them, have no binary file and get an empty name.
        return {};
    }
}

std::string ClosedNormBinFileName() {
    return Resolved(NormEnv().FieldModuleDir + "data/m_lnorm.bin");
}

std::string PCPNormBinFileName() {
    return Resolved(NormEnv().FieldModuleDir + "data/m_pcp.bin");
}

void ReadClosedNorms() {
    TTableBinReader().Read(ClosedNormSet(), 'L', ClosedNormBinFileName());
}

void ClearClosedNorms() {
    TDBBufClearer().ClearTables(ClosedNormClearSet());
}

bool ReadClosedNormVersion(int32_t& strukVers, int32_t& normVers) {
    // Both start as missing, so the caller never sees old values. The result follows M_STRUKVERS
    // alone: it can be true while normVers is still MissingInt.
    normVers = MissingInt;
    strukVers = MissingInt;
    TTableBinCheck check;
    int32_t value = 0;
    check.WantedTable = M_STRUKVERS;
    check.Check(ClosedNormSet(), ClosedNormBinFileName(), &value, sizeof value);
    if (!check.Found)
        return false;
    strukVers = value;
    // The same checker is used again and Found then speaks of this table, so the first answer had
    // to be tested before this point.
    check.WantedTable = M_ADMLUKNORMDATA;
    fr::TRec_M_ADMLUKNORMDATA aln{};
    check.Check(ClosedNormSet(), ClosedNormBinFileName(), &aln, sizeof aln);
    if (check.Found)
        normVers = aln.ALN_LNORM_VERS;
    return true;
}

void WriteOpenNorms(char level, const std::string& normSetName) {
    // Level 'E' has no file name, so there is nothing to write to.
    if (level == 'E')
        return;
    TTableBinWriter().Write(OpenNormSet(level), level, OpenNormBinFileName(level, normSetName));
}

void ReadOpenNorms(char level, const std::string& normSetName) {
    TTableBinReader().Read(OpenNormSet(level), level, OpenNormBinFileName(level, normSetName));
}

void ClearOpenNorms(char level) {
    TDBBufClearer().ClearTables(OpenNormSet(level));
}

// Loads a level together with those beneath it, national first. For 'V' the steps are clear L,
// clear V, read L, read V; a level letter other than 'E' and 'V' loads L alone.
void LoadOpenNormChain(char level) {
    std::string chain;
    switch (level) {
    case 'E':
        chain = "LVE";
        break;
    case 'V':
        chain = "LV";
        break;
    default:
        chain = "L";
        break;
    }
    // Emptying is finished for the whole chain before the first file is read, so no clearing step
    // can follow a read. A table without a buffer at a level is passed over.
    for (char l : chain) {
        const TTableSet set = OpenNormSet(l);
        for (int t = 0; t < TTableSet::Places; ++t)
            if (set.Contains(t))
                if (TExDbBuffer* b = TableToDBBNiv(static_cast<ODBCTableNo>(t), l))
                    b->Clear();
    }
    for (char l : chain)
        ReadOpenNorms(l, GetKilde(l));
}

void DeleteNormAaben(char level) {
    if (level != 'V')
        KvSysError(NormEnv().Tr("¤0 DeleteNormAaben kan i øjeblikket kun bruges på V-niveau"));
    // The set leaves out M_STRUKVERS, so the records of that table are not part of the deletion.
    TTableRecDeletor().Delete(AdviserDeleteSet(), 'V');
}

bool ReadOpenNormVersion(char level, const std::string& normSetName, int32_t& strukVers) {
    TTableBinCheck check;
    int32_t value = 0;
    check.WantedTable = M_STRUKVERS;
    check.Check(OpenNormSet(level), OpenNormBinFileName(level, normSetName), &value, sizeof value);
    // Found decides, not the value: a 0 read from the file is returned as a version, while a block
    // not found gives MissingInt.
    strukVers = check.Found ? value : MissingInt;
    return check.Found;
}

void ReadPCPNorms() {
    // In generation 6 the list is empty and no such file is written, so the reader must not be
    // sent looking for one.
    if (PCPNormBlocks().empty())
        return;
    TTableBinReader().Read(PCPNormSet(), 'L', PCPNormBinFileName());
}

void ClearPCPNorms() {
    TDBBufClearer().ClearTables(PCPNormSet());
}

} // namespace kv
