// The six transfer files of the transfer library Xferev: their record layouts, shared by the
// library, Evledger's field import and the library's stand-in in the tests. Texts are
// Windows-1252, zero terminated; missing values carry the suite's markers (MissingInt, MissingFloat).
#pragma once

#include <cstddef>
#include <cstdint>

#include "datalayer/general/date_records.h"

namespace kv {

// The transfer library's entry points (extern "C"); strings are a length byte and that many
// Windows-1252 characters. saveToBin answers -1 on success.
using TSaveToBin = int32_t (*)(int32_t harvestYear, const uint8_t* source, const uint8_t* member,
                               uint8_t* message, int32_t capacity);
using TMarkEvDllVersion = int32_t (*)();

#pragma pack(push, 4)

// Under 4-byte packing the first double follows the integer directly at 4, where natural 8-byte
// alignment would put it at 8. Five doubles after four bytes give 44.
struct TEjendomInfoRec {
    int32_t KommuneNr;
    double JordEjet;
    double JordForpagtet;
    double JordBortforpagtet;
    double BIFlyvehavre;
    double BIKvik;
};

// The single bytes cause the padding: an integer or double after one moves up to the next multiple
// of 4. Harmoniareal at 32 is followed by three unused bytes, and JBNr starts at 36. Moving or
// resizing a field shifts what follows and breaks the file format.
struct TMarklisteRec {
    int32_t MarkNr;
    int32_t DelmarkNr;
    int32_t Termin;
    int32_t Aar;
    double DelmarkAreal;
    double HovedafgrAreal;
    uint8_t Harmoniareal;
    int32_t JBNr;
    int32_t MarkStatus;
    uint8_t Vanding;
    // Characters need no alignment, so the text starts right after Vanding, at 45, and its 19
    // bytes end exactly where ProdgrenNr begins, at 64. It holds 18 characters and the terminator.
    char ProdgrenNavn[19];
    int32_t ProdgrenNr;
    double UdbPrHa;
    int32_t UdbEnhed;
    uint8_t IGdnPlan;
    int32_t ReformHovedtype;
    // Runs from 88 to 106; one byte of padding brings GdnNormGrp to 108.
    char StdAfgrRef[19];
    int32_t GdnNormGrp;
    int32_t PLDAfgrKode;
    uint8_t HalmFjernet;
    char ProdgrenNavn2[19];
    // HalmFjernet at 116 and the 19 bytes before this field put it at 136. Its 61 bytes end at
    // 196, and three bytes of padding lead to UdsaedMaengde at 200.
    char Sorter[61];
    double UdsaedMaengde;
    int32_t UdsaedEnhed;
    uint8_t NFiksering;
    double BIUkrudt;
    double BIVaekstreg;
    double BISygdomme;
    double BISkadedyr;
    // Fills the record from 248 to its full 320 bytes. Without it the size would be 248 and a
    // reader would step to the wrong place for the second record.
    uint8_t Reserved[72];
};

// No padding occurs: two integers, three doubles, two integers and a double give 8 + 24 + 8 + 8 =
// 48.
struct TBesaetningRec {
    int32_t HusdyrType;
    int32_t Staldsystem;
    double AntalAarsdyr;
    double Indgangsvaegt;
    double Afgangsvaegt;
    int32_t GraesPct;
    int32_t ProdKategori;
    double AntalDE;
};

// The manure events (HusdrGdn.bin) and the mineral fertiliser applications (HandGdn.bin).
struct THusDGoednRec {
    int32_t MarkNr;
    int32_t DelmarkNr;
    int32_t Aar;
    int32_t Termin;
    // One byte at 16, then three of padding before HaendType at 20.
    uint8_t AndenOrgGdn;
    int32_t HaendType;
    // A date record takes six bytes: this one starts at 24, the next at 30, and NKg follows at 36
    // without a gap.
    TDateRec StartDato;
    TDateRec SlutDato;
    double NKg;
    double PKg;
    double KKg;
    double MgKg;
    double SKg;
    double CuKg;
    double AntalDE;
    double ZnKg;
    double UdnyttelsesKrav;
    double EftervirkningsKrav;
};

// The six-byte date at 8 leaves the name at 14, an offset that is not a multiple of 4. The name's
// 61 bytes end at 74, and one byte of padding brings ForbrugsType to 76.
struct TAktivstofRec {
    int32_t MarkNr;
    int32_t DelmarkNr;
    TDateRec BehDato;
    char MiddelNavn[61];
    int32_t ForbrugsType;
    int32_t MiddelNormNr;
    double BehAreal;
    double Maengde;
    int32_t Enhed;
};

#pragma pack(pop)

// These checks stop the build when a changed field, type or packing would move the data. The
// offsets are tested besides the size because two shifts can cancel out and leave the total
// unchanged.
static_assert(sizeof(TEjendomInfoRec) == 44 && offsetof(TEjendomInfoRec, JordForpagtet) == 12 &&
              offsetof(TEjendomInfoRec, BIKvik) == 36);
static_assert(sizeof(TMarklisteRec) == 320);
static_assert(offsetof(TMarklisteRec, DelmarkAreal) == 16 && offsetof(TMarklisteRec, HovedafgrAreal) == 24 &&
              offsetof(TMarklisteRec, Harmoniareal) == 32 && offsetof(TMarklisteRec, JBNr) == 36 &&
              offsetof(TMarklisteRec, MarkStatus) == 40 && offsetof(TMarklisteRec, Vanding) == 44 &&
              offsetof(TMarklisteRec, ProdgrenNr) == 64 && offsetof(TMarklisteRec, UdbPrHa) == 68 &&
              offsetof(TMarklisteRec, UdbEnhed) == 76 && offsetof(TMarklisteRec, IGdnPlan) == 80 &&
              offsetof(TMarklisteRec, StdAfgrRef) == 88 && offsetof(TMarklisteRec, GdnNormGrp) == 108 &&
              offsetof(TMarklisteRec, PLDAfgrKode) == 112 && offsetof(TMarklisteRec, HalmFjernet) == 116 &&
              offsetof(TMarklisteRec, Sorter) == 136 && offsetof(TMarklisteRec, UdsaedMaengde) == 200 &&
              offsetof(TMarklisteRec, UdsaedEnhed) == 208 && offsetof(TMarklisteRec, NFiksering) == 212 &&
              offsetof(TMarklisteRec, BIUkrudt) == 216 && offsetof(TMarklisteRec, BISkadedyr) == 240);
static_assert(sizeof(TBesaetningRec) == 48 && offsetof(TBesaetningRec, GraesPct) == 32 &&
              offsetof(TBesaetningRec, AntalDE) == 40);
// StartDato at 24 and SlutDato at 30 also pin the size of TDateRec, which is defined in another
// header.
static_assert(sizeof(THusDGoednRec) == 116 && offsetof(THusDGoednRec, AndenOrgGdn) == 16 &&
              offsetof(THusDGoednRec, HaendType) == 20 && offsetof(THusDGoednRec, StartDato) == 24 &&
              offsetof(THusDGoednRec, SlutDato) == 30 && offsetof(THusDGoednRec, NKg) == 36 &&
              offsetof(THusDGoednRec, AntalDE) == 84 && offsetof(THusDGoednRec, UdnyttelsesKrav) == 100 &&
              offsetof(THusDGoednRec, EftervirkningsKrav) == 108);
static_assert(sizeof(TAktivstofRec) == 104 && offsetof(TAktivstofRec, MiddelNavn) == 14 &&
              offsetof(TAktivstofRec, ForbrugsType) == 76 && offsetof(TAktivstofRec, MiddelNormNr) == 80 &&
              offsetof(TAktivstofRec, Maengde) == 92 && offsetof(TAktivstofRec, Enhed) == 100);

// The six files in the order the library writes them, with the names and record sizes of the
// tables that read them.
struct TXferevFile {
    const char* FileName;
    const char* TableName;
    // Size in bytes with padding, taken from the struct by sizeof, so it follows a change of the
    // layout.
    int32_t RecSize;
};
// The position is the file's number elsewhere too: XferevFields treats 3 and 4 as the manure
// layout, so reordering these entries means changing it and its table as well. The sizes come to
// 44, 320, 48, 116, 116 and 104.
inline constexpr TXferevFile XferevFiles[6] = {
    {"EjdToEv.bin", "EjendomInfo", sizeof(TEjendomInfoRec)},
    {"MarkToEv.bin", "Markliste", sizeof(TMarklisteRec)},
    {"Besaetn.bin", "BesaetningsListe", sizeof(TBesaetningRec)},
    {"HusdrGdn.bin", "HusDGoednListe", sizeof(THusDGoednRec)},
    {"HandGdn.bin", "HandelGdnListe", sizeof(THusDGoednRec)},
    {"Aktvstof.bin", "AktivstofListe", sizeof(TAktivstofRec)},
};

} // namespace kv
