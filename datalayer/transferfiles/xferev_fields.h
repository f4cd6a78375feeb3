// The fields of the six transfer files' records by name, offset, kind and size: what the stand-in
// of the tests fills from its fixtures and what kvhost bindump prints.
#pragma once

#include <cstddef>
#include <vector>

#include "datalayer/transferfiles/xferev_records.h"

namespace kv {

// Describes the packed transfer records as data, so that code can walk a record field by field
// without knowing its struct. KV_F takes name, offset and size from the struct itself, which keeps
// them right when the struct changes, while the kind is stated by hand. XferevFields is the way
// in: it maps a file's index to its list. The two manure files have empty slots in the main table
// and get their shared list from there. A field added to a struct stays invisible here until it is
// listed.
enum class XferevFieldKind { Int, Real, Byte, Date, Text };
// Offset counts bytes from the start of the record, padding included, and size is the whole field.
// The kind is needed because the size alone does not tell how to read the bytes; for Text, size is
// the capacity with the terminator, for example 19 for 18 characters. The name points to a string
// literal and needs no freeing.
struct XferevField {
    const char* name;
    std::size_t offset;
    XferevFieldKind kind;
    std::size_t size = 0;
};

// KV_F(TMarklisteRec, JBNr, Int) becomes {"JBNr", 36, Int, 4}. Nothing compares the kind with the
// member's type, so Int on a double would compile and be read wrongly. The macro is undefined
// again after the tables.
#define KV_F(Rec, name, kind)                                                                                \
    XferevField {                                                                                            \
#name, offsetof(Rec, name), XferevFieldKind::kind, sizeof(Rec::name)                                 \
    }

// The outer index is that of XferevFiles, so both must keep the same order. Slots 3 and 4 are
// deliberately empty placeholders that keep the last file at index 5. The lists follow record
// order; TMarklisteRec's Reserved bytes are not listed, so code that walks the fields does not see
// them.
inline const std::vector<XferevField> XferevFieldTable[6] = {
    {KV_F(TEjendomInfoRec, KommuneNr, Int), KV_F(TEjendomInfoRec, JordEjet, Real),
     KV_F(TEjendomInfoRec, JordForpagtet, Real), KV_F(TEjendomInfoRec, JordBortforpagtet, Real),
     KV_F(TEjendomInfoRec, BIFlyvehavre, Real), KV_F(TEjendomInfoRec, BIKvik, Real)},
    {KV_F(TMarklisteRec, MarkNr, Int),         KV_F(TMarklisteRec, DelmarkNr, Int),
     KV_F(TMarklisteRec, Termin, Int),         KV_F(TMarklisteRec, Aar, Int),
     KV_F(TMarklisteRec, DelmarkAreal, Real),  KV_F(TMarklisteRec, HovedafgrAreal, Real),
     KV_F(TMarklisteRec, Harmoniareal, Byte),  KV_F(TMarklisteRec, JBNr, Int),
     KV_F(TMarklisteRec, MarkStatus, Int),     KV_F(TMarklisteRec, Vanding, Byte),
     KV_F(TMarklisteRec, ProdgrenNavn, Text),  KV_F(TMarklisteRec, ProdgrenNr, Int),
     KV_F(TMarklisteRec, UdbPrHa, Real),       KV_F(TMarklisteRec, UdbEnhed, Int),
     KV_F(TMarklisteRec, IGdnPlan, Byte),      KV_F(TMarklisteRec, ReformHovedtype, Int),
     KV_F(TMarklisteRec, StdAfgrRef, Text),    KV_F(TMarklisteRec, GdnNormGrp, Int),
     KV_F(TMarklisteRec, PLDAfgrKode, Int),    KV_F(TMarklisteRec, HalmFjernet, Byte),
     KV_F(TMarklisteRec, ProdgrenNavn2, Text), KV_F(TMarklisteRec, Sorter, Text),
     KV_F(TMarklisteRec, UdsaedMaengde, Real), KV_F(TMarklisteRec, UdsaedEnhed, Int),
     KV_F(TMarklisteRec, NFiksering, Byte),    KV_F(TMarklisteRec, BIUkrudt, Real),
     KV_F(TMarklisteRec, BIVaekstreg, Real),   KV_F(TMarklisteRec, BISygdomme, Real),
     KV_F(TMarklisteRec, BISkadedyr, Real)},
    {KV_F(TBesaetningRec, HusdyrType, Int), KV_F(TBesaetningRec, Staldsystem, Int),
     KV_F(TBesaetningRec, AntalAarsdyr, Real), KV_F(TBesaetningRec, Indgangsvaegt, Real),
     KV_F(TBesaetningRec, Afgangsvaegt, Real), KV_F(TBesaetningRec, GraesPct, Int),
     KV_F(TBesaetningRec, ProdKategori, Int), KV_F(TBesaetningRec, AntalDE, Real)},
    {},
    {},
    {KV_F(TAktivstofRec, MarkNr, Int), KV_F(TAktivstofRec, DelmarkNr, Int),
     KV_F(TAktivstofRec, BehDato, Date), KV_F(TAktivstofRec, MiddelNavn, Text),
     KV_F(TAktivstofRec, ForbrugsType, Int), KV_F(TAktivstofRec, MiddelNormNr, Int),
     KV_F(TAktivstofRec, BehAreal, Real), KV_F(TAktivstofRec, Maengde, Real),
     KV_F(TAktivstofRec, Enhed, Int)},
};

// Serves both files with THusDGoednRec records. Aar stands before Termin here, the reverse of
// TMarklisteRec, so the same name has another offset: Aar is at 8 in this record and at 12 in that
// one.
inline const std::vector<XferevField> XferevManureFields = {KV_F(THusDGoednRec, MarkNr, Int),
                                                            KV_F(THusDGoednRec, DelmarkNr, Int),
                                                            KV_F(THusDGoednRec, Aar, Int),
                                                            KV_F(THusDGoednRec, Termin, Int),
                                                            KV_F(THusDGoednRec, AndenOrgGdn, Byte),
                                                            KV_F(THusDGoednRec, HaendType, Int),
                                                            KV_F(THusDGoednRec, StartDato, Date),
                                                            KV_F(THusDGoednRec, SlutDato, Date),
                                                            KV_F(THusDGoednRec, NKg, Real),
                                                            KV_F(THusDGoednRec, PKg, Real),
                                                            KV_F(THusDGoednRec, KKg, Real),
                                                            KV_F(THusDGoednRec, MgKg, Real),
                                                            KV_F(THusDGoednRec, SKg, Real),
                                                            KV_F(THusDGoednRec, CuKg, Real),
                                                            KV_F(THusDGoednRec, AntalDE, Real),
                                                            KV_F(THusDGoednRec, ZnKg, Real),
                                                            KV_F(THusDGoednRec, UdnyttelsesKrav, Real),
                                                            KV_F(THusDGoednRec, EftervirkningsKrav, Real)};

#undef KV_F

// The fields of file i (the order of XferevFiles); the two manure files share one layout.
inline const std::vector<XferevField>& XferevFields(int i) {
    // The index is not checked and must be 0 to 5. The reference is to a table that lives as long
    // as the program, so it may be kept.
    return i == 3 || i == 4 ? XferevManureFields : XferevFieldTable[i];
}

} // namespace kv
