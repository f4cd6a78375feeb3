// The open-norm table buffers.
#pragma once

#include <string>

#include "datalayer/normbuffers/dbb_aaben_norm.h"

namespace kv {

// An open-norm table: rows of a level by NiveauWhere, a yes/no list filter column and a list text
// column (either may be absent), and the norm look-ups by reference.
class TDBBAabenNormTable : public TDBBAabenNorm {
public:
    TDBBAabenNormTable(ODBCTableNo table, const char* filterColumn, const char* textColumn);

    std::string GetWhere(char level) override;
    bool IncludeInList(const void* recPtr) override;
    const char* ListName(const void* recPtr) override;

    // Exact references only, then DoFindNorm.
    void FindNorm(std::string_view normRef, const TDateRec& date, void* rec);
    // A norm of the same number from a less specific level with current sources is accepted too.
    void FindNormInherited(std::string_view normRef, const TDateRec& date, void* rec);
    // FindAaben with AllowFallback as the last FindNorm or FindNormInherited left it; EKvMissingData
    // "¤0 %0:s har ingen poster, der passer til normref '%1:s'" when nothing fits.
    void DoFindNorm(std::string_view normRef, const TDateRec& date, void* rec);

private:
    int32_t filterOffset_ = -1;
    int32_t filterSize_ = 0;
    int32_t textOffset_ = -1;
};

#define KV_OPEN_NORM(Class, Table, Filter, Text)                                                             \
    class Class : public TDBBAabenNormTable {                                                                \
    public:                                                                                                  \
        Class() : TDBBAabenNormTable(Table, Filter, Text) {}                                                 \
    };

KV_OPEN_NORM(TDBBStdPlan, M_STDPLAN, "SPL_UDVALG", "SPL_NAVN")
KV_OPEN_NORM(TDBBAndreForbrug, M_ANDREFORBRUG, "AFB_UDVALG", "AFB_TEKST")
KV_OPEN_NORM(TDBBHandGdn, M_HANDGDN, "HAG_UDVALG", "HAG_TEKST")
KV_OPEN_NORM(TDBBMiddelHandNavn, M_MIDDELHANDNAVN, "MHN_UDVALG", "MHN_TEKST")
KV_OPEN_NORM(TDBBProblemType, M_PROBLEMTYPE, "PTY_UDVALG", "PTY_TEKST")
KV_OPEN_NORM(TDBBSorter, M_SORTER, "SOR_UDVALG", "SOR_TEKST")
KV_OPEN_NORM(TDBBBMOpgaveType, M_BMOPGAVETYPE, "OPT_UDVALGT", "OPT_TEKST")
#undef KV_OPEN_NORM

// The list text is the machine's text followed by the fixed text 5/1003 for a machine station,
// else 5/1002, cut at 64 characters, in one process-wide buffer valid until the next call.
class TDBBMaskiner : public TDBBAabenNormTable {
public:
    TDBBMaskiner() : TDBBAabenNormTable(M_MASKINER, "MAS_UDVALG", "MAS_TEKST") {}
    const char* ListName(const void* recPtr) override;
};

class TDBBStdAfgr : public TDBBAabenNormTable {
public:
    TDBBStdAfgr() : TDBBAabenNormTable(M_STDAFGR, "SAF_UDVALG", "SAF_SOGETEKST") {}
    // SAF_NORMNR, SAF_PARTINR, SAF_NIVEAU, SAF_KILDE equal (case-sensitive), SAF_NORMTID the same.
    bool FindByKey(void* rec, int32_t& index);
    // FindAaben with AllowFallback as set; found, the record is copied into rec.
    bool FindNormRec(void* rec, int32_t& index, std::string_view normRef, const TDateRec& date);
};

} // namespace kv
