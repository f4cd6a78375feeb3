// The records of the data sets a host hands to a report library, with the byte layout the host
// writes: packed, texts as 32-bit handles that the host's list resolves, dates as day numbers
// from 30 December 1899, Booleans one byte. Fields no report reads are left as unread bytes.
#pragma once

#include "platform/record_layout.h"
#include "reports/framework/report_library_abi.h"

#include <cstddef>
#include <cstdint>

namespace kv::reports {

using TextHandle = kv_text_handle;

#pragma pack(push, 1)

// EjendomInfo
struct EjendomInfoRec {
    // The record begins with a text handle instead of a harvest year, so YearAt and RecordForYear
    // would take Fagcenter for a year; read it by position with RecordAt. DataSetList::Text turns
    // the handles into UTF-8, and handle 0 into an empty string.
    TextHandle Fagcenter;
    TextHandle Bruger;
    TextHandle Ejendom;
};
// The first number is the packed size, then come field names with their byte offsets: three 4-byte
// handles lie at 0, 4 and 8 and end at 12. Resizing or removing a field moves everything behind
// it, so struct, offsets and the host's layout must change together.
KV_RECORD_LAYOUT(EjendomInfoRec, 12, Fagcenter, 0, Bruger, 4, Ejendom, 8);

// Periode
struct PeriodeRec {
    // There is no separate Aar here, so a lookup by harvest year would compare against FraAar.
    int32_t FraAar;
    int32_t TilAar;
};
KV_RECORD_LAYOUT(PeriodeRec, 8, FraAar, 0, TilAar, 4);

// AddresseInfo
struct AddresseInfoRec {
    // Unread bytes hold the later fields in place and cannot be dropped. These eight put Navn at
    // 8; it ends at 12, and the next eight put Adresse1 at 20.
    uint8_t unread0[8];
    TextHandle Navn;
    uint8_t unread1[8];
    TextHandle Adresse1;
    TextHandle Adresse2;
    TextHandle Adresse3;
    // The postal code is a number, while TlfNr and SENr are handles and have to go through
    // DataSetList::Text.
    int32_t PostNr;
    TextHandle By;
    TextHandle TlfNr;
    uint8_t unread2[12];
    TextHandle SENr;
};
KV_RECORD_LAYOUT(AddresseInfoRec, 60, Navn, 8, Adresse1, 20, Adresse2, 24, Adresse3, 28, PostNr, 32, By, 36,
                 TlfNr, 40, SENr, 56);

// DelMarkListe
struct DelMarkListeRec {
    // YearAt and RecordForYear copy four bytes from offset 0 without knowing the record type, so
    // Aar must stay first in a record that is looked up by year.
    int32_t Aar;
    int32_t DelmarkId;
    int32_t MarkNr;
    int32_t DelmarkNr;
    uint8_t unread0[4];
    int32_t DelmarkStatus;
    double Areal;
    uint8_t unread1[16];
    TextHandle Forfrugt;
    int32_t MarkblokNr;
    // Seven bytes from 56 end at 63, which leaves JBNr on an odd address. Normal alignment would
    // move it to 64 and shift the rest, hence the packing. Copy such a field to a local variable
    // instead of keeping a pointer to it.
    uint8_t unread2[7];
    int32_t JBNr;
    // Booleans are held as uint8_t because a C++ bool may not validly hold a byte other than 0 or
    // 1; test them against zero.
    uint8_t Vandet;
    // A day number held as a double, so the difference between two such dates is in days.
    double OmlaegningsDato;
    uint8_t HarAfgroede;
    double ArealPlantedaekke;
    double ArealEfterAfgr;
    double PlantedaekkeBetingelse;
    uint8_t unread3[8];
    int32_t ForfrugtKode;
};
KV_RECORD_LAYOUT(DelMarkListeRec, 113, Aar, 0, DelmarkId, 4, MarkNr, 8, DelmarkNr, 12, DelmarkStatus, 20,
                 Areal, 24, Forfrugt, 48, MarkblokNr, 52, JBNr, 63, Vandet, 67, OmlaegningsDato, 68,
                 HarAfgroede, 76, ArealPlantedaekke, 77, ArealEfterAfgr, 85, PlantedaekkeBetingelse, 93,
                 ForfrugtKode, 109);

// MarkAfgrListe
struct MarkAfgrListeRec {
    int32_t Aar;
    int32_t AfgroedeId;
    int32_t Nr;
    int32_t DelmarkId;
    // Sortering2 comes before Sortering1 in the host's bytes, at 16 and 20. Putting them in
    // numerical order would exchange the two values.
    int32_t Sortering2;
    int32_t Sortering1;
    TextHandle AfgroedeNavnEget;
    TextHandle AfgroedeNavn;
    int32_t AfgroedeKode;
};
KV_RECORD_LAYOUT(MarkAfgrListeRec, 36, Aar, 0, AfgroedeId, 4, Nr, 8, DelmarkId, 12, Sortering2, 16,
                 Sortering1, 20, AfgroedeNavnEget, 24, AfgroedeNavn, 28, AfgroedeKode, 32);

// MarkAfgrInfo
struct MarkAfgrInfoRec {
    int32_t Aar;
    int32_t AfgroedeId;
    double NNorm;
    int32_t PBehov;
    int32_t KBehov;
    int32_t EkstraN;
    // The gaps carry the offsets forward: 28 + 36 = 64 for AfgroedeKode, and 68 + 40 = 108 for
    // NNormKvote.
    uint8_t unread0[36];
    int32_t AfgroedeKode;
    uint8_t unread1[40];
    double NNormKvote;
    double NKorrUdbytte;
    int32_t ForfrugtVaerdi;
    int32_t AftaltKorrektion;
};
KV_RECORD_LAYOUT(MarkAfgrInfoRec, 132, Aar, 0, AfgroedeId, 4, NNorm, 8, PBehov, 16, KBehov, 20, EkstraN, 24,
                 AfgroedeKode, 64, NNormKvote, 108, NKorrUdbytte, 116, ForfrugtVaerdi, 124, AftaltKorrektion,
                 128);

// Husrdyrhold
struct HusrdyrholdRec {
    int32_t Aar;
    int32_t HoldNr;
    // Four unread bytes stand before each of the three handles that follow, which therefore lie
    // eight apart at 12, 20 and 28.
    uint8_t unread0[4];
    TextHandle Husdyrart;
    uint8_t unread1[4];
    TextHandle Staldtype;
    uint8_t unread2[4];
    TextHandle Goedningstype;
    double AntalDyr;
    double AntalDE;
    double NIAlt;
    double KorrFaktor;
    double KorrNIAlt;
    uint8_t Korrigeret1;
    // The single byte before it puts this double at 73. The forage report's tests vary it to
    // decide which animals count as dairy cows: 8000 counts, 5000 does not.
    double KorrVaerdi1;
    double KorrVaerdi2;
    // 89 + 72 = 161 for StdVaerdi1; the equal gap after StdVaerdi2 runs from 177 to 249, where the
    // two text handles begin.
    uint8_t unread3[72];
    double StdVaerdi1;
    double StdVaerdi2;
    uint8_t unread4[72];
    TextHandle KorrVaerdi1Tekst;
    TextHandle KorrVaerdi2Tekst;
    uint8_t unread5[36];
    uint8_t Korrigeret2;
    uint8_t unread6[4];
    // Korrigeret2 at 293 takes one byte and the gap four, giving 298.
    int32_t DyreGruppe;
    double PctPaaGraes;
};
KV_RECORD_LAYOUT(HusrdyrholdRec, 310, Aar, 0, HoldNr, 4, Husdyrart, 12, Staldtype, 20, Goedningstype, 28,
                 AntalDyr, 32, AntalDE, 40, NIAlt, 48, KorrFaktor, 56, KorrNIAlt, 64, Korrigeret1, 72,
                 KorrVaerdi1, 73, KorrVaerdi2, 81, StdVaerdi1, 161, StdVaerdi2, 169, KorrVaerdi1Tekst, 249,
                 KorrVaerdi2Tekst, 253, Korrigeret2, 293, DyreGruppe, 298, PctPaaGraes, 302);

// OrgGdnLagre
struct OrgGdnLagreRec {
    int32_t Aar;
    int32_t LagerNr;
    TextHandle LagerNavn;
    double KgNIAlt;
    double MinUdnyttelse;
    // One byte at 28 puts Navn at 29. Navn is a separate text from LagerNavn at 8, so the two
    // handles are not interchangeable.
    uint8_t IkkeMed;
    TextHandle Navn;
    uint8_t unread0[4];
    int32_t ProjKapacitet;
    int32_t KapacitetMdr;
    uint8_t unread1[8];
    int32_t NuKapacitet;
    int32_t GoedningsKode;
    uint8_t Oekologisk;
    double Stoedpude;
    // Twelve doubles take 96 bytes, from 70 to 166, and valid indexes are 0 to 11. Changing the
    // length moves BeholdningFaktor.
    double Beholdning[12];
    double BeholdningFaktor;
};
KV_RECORD_LAYOUT(OrgGdnLagreRec, 174, Aar, 0, LagerNr, 4, LagerNavn, 8, KgNIAlt, 12, MinUdnyttelse, 20,
                 IkkeMed, 28, Navn, 29, ProjKapacitet, 37, KapacitetMdr, 41, NuKapacitet, 53, GoedningsKode,
                 57, Oekologisk, 61, Stoedpude, 62, Beholdning, 70, BeholdningFaktor, 166);

// NKvote
struct NKvoteRec {
    int32_t Aar;
    double KvoteMarker;
    double Eftervirkning;
    double UdnytKravHusdyrGdn;
    // A 32-bit integer among doubles, unlike UdnytKravHusdyrGdn just before it: 28 + 4 puts
    // MaksHandelsGdn at 32, where a double here would have pushed it to 36.
    int32_t UdnytKravAndenOrgGdn;
    double MaksHandelsGdn;
    double KvoteEkstra;
    double PlanHandelsGdn;
    double PlanHandelsGdn1;
    double PlanHandelsGdn2;
    uint8_t SkemaA1;
    double EkstraKvoteIAlt;
    double AndenOrgForbrugFoer;
    double AndenOrgForbrugEfter;
    double DatoPlanUdarbejdet;
    double DatoPlanRettet;
    double ArealEfterAfgrForfrugt;
    // Another integer, at 121, so the two closing doubles lie at 125 and 133 and the record ends
    // at 141.
    int32_t ForfrugtFaktor;
    double PlanHandelsGdnEfter1;
    double PlanHandelsGdnEfter2;
};
KV_RECORD_LAYOUT(NKvoteRec, 141, Aar, 0, KvoteMarker, 4, Eftervirkning, 12, UdnytKravHusdyrGdn, 20,
                 UdnytKravAndenOrgGdn, 28, MaksHandelsGdn, 32, KvoteEkstra, 40, PlanHandelsGdn, 48,
                 PlanHandelsGdn1, 56, PlanHandelsGdn2, 64, SkemaA1, 72, EkstraKvoteIAlt, 73,
                 AndenOrgForbrugFoer, 81, AndenOrgForbrugEfter, 89, DatoPlanUdarbejdet, 97, DatoPlanRettet,
                 105, ArealEfterAfgrForfrugt, 113, ForfrugtFaktor, 121, PlanHandelsGdnEfter1, 125,
                 PlanHandelsGdnEfter2, 133);

// Harmoni
struct HarmoniRec {
    int32_t Aar;
    // The five DEBesaetning values are not contiguous: 1 to 3 lie at 4, 12 and 20, but 4 and 5 at
    // 92 and 100. Read them by name; stepping on from the third would reach Driftstype.
    double DEBesaetning1;
    double DEBesaetning2;
    double DEBesaetning3;
    TextHandle Driftstype;
    int32_t HarmoniKode;
    double HarmoniTillaeg;
    double HarmoniFradrag;
    double Harmoniareal;
    double MaxDEPrHa;
    double FradragDEUdenNKvote;
    double ArealRoerGraes;
    double KravKvaegPct;
    double DEBesaetning4;
    double DEBesaetning5;
    double DE1;
    double DE2;
    double DE3;
    double DE4;
    double DE5;
    // These three adjustments are whole numbers, whereas HarmoniTillaeg and HarmoniFradrag are
    // doubles; dividing one by another integer drops the fraction.
    int32_t DETillaeg1;
    int32_t DEFradrag;
    int32_t DETillaeg2;
    uint8_t Erklaering;
};
KV_RECORD_LAYOUT(HarmoniRec, 161, Aar, 0, DEBesaetning1, 4, DEBesaetning2, 12, DEBesaetning3, 20, Driftstype,
                 28, HarmoniKode, 32, HarmoniTillaeg, 36, HarmoniFradrag, 44, Harmoniareal, 52, MaxDEPrHa, 60,
                 FradragDEUdenNKvote, 68, ArealRoerGraes, 76, KravKvaegPct, 84, DEBesaetning4, 92,
                 DEBesaetning5, 100, DE1, 108, DE2, 116, DE3, 124, DE4, 132, DE5, 140, DETillaeg1, 148,
                 DEFradrag, 152, DETillaeg2, 156, Erklaering, 160);

// NPrognosePrJordtype
struct NPrognosePrJordtypeRec {
    int32_t Aar;
    uint8_t unread0[8];
    // RecordForYear stops at the first match, so if a list holds several records for one year, the
    // others are reached only by walking it by index.
    double Areal;
    double NPrognose;
};
KV_RECORD_LAYOUT(NPrognosePrJordtypeRec, 28, Aar, 0, Areal, 12, NPrognose, 20);

// PldAfgrOpgorelse
struct PldAfgrOpgorelseRec {
    int32_t Aar;
    uint8_t unread0[4];
    TextHandle Afgroede;
    double Areal;
    double Udbytte;
    // Udbytte ends at 28 and these eight bytes bring ForventetUdbytte to 36. The closing flag byte
    // makes the size 45.
    uint8_t unread1[8];
    double ForventetUdbytte;
    uint8_t Relevant;
};
KV_RECORD_LAYOUT(PldAfgrOpgorelseRec, 45, Aar, 0, Afgroede, 8, Areal, 12, Udbytte, 20, ForventetUdbytte, 36,
                 Relevant, 44);

// HusrdyrGdn
struct HusrdyrGdnRec {
    int32_t Aar;
    // Nine doubles follow the year, so the size is 4 + 9 x 8 = 76. HandelsGdnRec is also 76 bytes,
    // so size alone cannot tell the two apart, and RecordAt casts without checking the type.
    double StartKgN;
    double Post2;
    double ModtagetKgN;
    double AfsatKgN;
    double Post5;
    double Post6;
    double Post7;
    double InternModtagetKgN;
    double InternAfsatKgN;
};
KV_RECORD_LAYOUT(HusrdyrGdnRec, 76, Aar, 0, StartKgN, 4, Post2, 12, ModtagetKgN, 20, AfsatKgN, 28, Post5, 36,
                 Post6, 44, Post7, 52, InternModtagetKgN, 60, InternAfsatKgN, 68);

// Arealsum
struct ArealsumRec {
    int32_t Aar;
    // The doubles start at 4 straight after the year. With ordinary 8-byte alignment they would
    // start at 8 and the record would grow from 36 to 40 bytes.
    double SamletDyrket;
    double IkkeTilRaadighed;
    double Areal1;
    double Areal2;
};
KV_RECORD_LAYOUT(ArealsumRec, 36, Aar, 0, SamletDyrket, 4, IkkeTilRaadighed, 12, Areal1, 20, Areal2, 28);

// Plantedaekke
struct PlantedaekkeRec {
    int32_t Aar;
    double ArealGrundlag;
    // Two flag bytes at 12 and 13 put Korrektion at 14, and the doubles up to KravEfterReduktion
    // follow in steps of eight. The flag at 102 then moves Reduktion to 103.
    uint8_t Fritaget;
    uint8_t Flag2;
    double Korrektion;
    double Areal1;
    double Areal2;
    double PlantedaekkePct;
    double PlantedaekkeMinPct;
    double EfterAfgrKrav;
    double EfterAfgrOverskudTidl;
    double ArealMedEfterAfgr;
    double EfterAfgrOverskud;
    double EfterAfgrGrundareal;
    double KravEfterReduktion;
    uint8_t UdbragtDESidsteAar;
    double Reduktion;
};
KV_RECORD_LAYOUT(PlantedaekkeRec, 111, Aar, 0, ArealGrundlag, 4, Fritaget, 12, Flag2, 13, Korrektion, 14,
                 Areal1, 22, Areal2, 30, PlantedaekkePct, 38, PlantedaekkeMinPct, 46, EfterAfgrKrav, 54,
                 EfterAfgrOverskudTidl, 62, ArealMedEfterAfgr, 70, EfterAfgrOverskud, 78, EfterAfgrGrundareal,
                 86, KravEfterReduktion, 94, UdbragtDESidsteAar, 102, Reduktion, 103);

// ForarbejdetHusdyrGdn
struct ForarbejdetHusdyrGdnRec {
    int32_t Aar;
    // Ten doubles after the year give 4 + 10 x 8 = 84 bytes.
    double StartKgN;
    double UdbragtEfterPeriode;
    double Modtaget1;
    double Modtaget2;
    double NormProdKgN;
    double Afsat1;
    double Afsat2;
    double Post8;
    double Post9;
    double Post10;
};
KV_RECORD_LAYOUT(ForarbejdetHusdyrGdnRec, 84, Aar, 0, StartKgN, 4, UdbragtEfterPeriode, 12, Modtaget1, 20,
                 Modtaget2, 28, NormProdKgN, 36, Afsat1, 44, Afsat2, 52, Post8, 60, Post9, 68, Post10, 76);

// HandelsGdn
struct HandelsGdnRec {
    int32_t Aar;
    double Post1;
    double Post2;
    double Post3;
    double Post4;
    // The gap lies between Post4 and Post5, so the posts are not one run of doubles: Post4 ends at
    // 36 and Post5 starts at 44.
    uint8_t unread1[8];
    double Post5;
    double Post6;
    double Post7;
    double Post8;
};
// Aar is not named in this list but still lies at 0, and Post1 at 4 depends on its four bytes.
KV_RECORD_LAYOUT(HandelsGdnRec, 76, Post1, 4, Post2, 12, Post3, 20, Post4, 28, Post5, 44, Post6, 52, Post7,
                 60, Post8, 68);

// OverdragetForbrug
struct OverdragetForbrugRec {
    int32_t Aar;
    int32_t Retning;
    // A whole number here, while KgN in HusdyrGdnHaendRec is a double, so code moved between the
    // two records has to mind integer arithmetic.
    int32_t KgN;
    TextHandle SENr;
};
KV_RECORD_LAYOUT(OverdragetForbrugRec, 16, Aar, 0, Retning, 4, KgN, 8, SENr, 12);

// AfsatGdn
struct AfsatGdnRec {
    int32_t Aar;
    // HusdyrGdnHaendRec carries a field of the same name, but at offset 8 instead of 4.
    int32_t AfsatId;
    double Dato;
    int32_t LagerNr;
    double Tons;
    double KgNPrTon;
    double NH4NPrTon;
    double PPrTon;
    double KPrTon;
    double DE;
    TextHandle ModtagerNoegle;
    TextHandle ModtagerNavn;
    TextHandle ModtagerAdresse1;
    TextHandle ModtagerAdresse2;
    TextHandle ModtagerAdresse3;
    int32_t ModtagerPostNr;
    TextHandle ModtagerBy;
    TextHandle AftagerSENr;
    TextHandle ModtagerTlfNr;
    // ModtagerTlfNr ends at 104, and 40 unread bytes bring the three closing flags to 144, 145 and
    // 146.
    uint8_t unread0[40];
    uint8_t Udeladt1;
    uint8_t Udeladt2;
    uint8_t ViaGraessendeDyr;
};
KV_RECORD_LAYOUT(AfsatGdnRec, 147, Aar, 0, AfsatId, 4, Dato, 8, LagerNr, 16, Tons, 20, KgNPrTon, 28,
                 NH4NPrTon, 36, PPrTon, 44, KPrTon, 52, DE, 60, ModtagerNoegle, 68, ModtagerNavn, 72,
                 ModtagerAdresse1, 76, ModtagerAdresse2, 80, ModtagerAdresse3, 84, ModtagerPostNr, 88,
                 ModtagerBy, 92, AftagerSENr, 96, ModtagerTlfNr, 100, Udeladt1, 144, Udeladt2, 145,
                 ViaGraessendeDyr, 146);

// OrgGdnType
struct OrgGdnTypeRec {
    int32_t Aar;
    int32_t Type;
    double KgN1;
    double KgN2;
    TextHandle Navn;
    // Without this last double the layout equals OrgGdnType_AndenOrgRec.
    double AndelPct;
};
KV_RECORD_LAYOUT(OrgGdnTypeRec, 36, Aar, 0, Type, 4, KgN1, 8, KgN2, 16, Navn, 24, AndelPct, 28);

// OrgGdnType_AndenOrg
struct OrgGdnType_AndenOrgRec {
    // The fields match the first 28 bytes of OrgGdnTypeRec. Reading this list as that longer type
    // would take AndelPct from eight bytes beyond the record.
    int32_t Aar;
    int32_t Type;
    double KgN1;
    double KgN2;
    TextHandle Navn;
};
KV_RECORD_LAYOUT(OrgGdnType_AndenOrgRec, 28, Aar, 0, Type, 4, KgN1, 8, KgN2, 16, Navn, 24);

// AndenOrgGdn
struct AndenOrgGdnRec {
    // The first four bytes are not exposed as a year here, so reports reach this record by
    // position. The gaps of eight put the doubles at 4, 20, 36 and 44.
    uint8_t unread0[4];
    double StartKgN;
    uint8_t unread1[8];
    double IndkoebtKgN;
    uint8_t unread2[8];
    double LagerSlutKgN;
    double ForbrugEfterKgN;
};
KV_RECORD_LAYOUT(AndenOrgGdnRec, 52, StartKgN, 4, IndkoebtKgN, 20, LagerSlutKgN, 36, ForbrugEfterKgN, 44);

// HektarStotte
struct HektarStotteRec {
    uint8_t unread0[4];
    double Stoetteareal;
    double Reformareal;
    // Reformareal ends at 20 and sixteen bytes lead to Baelgsaed at 36; the next gap runs from 44
    // to 68. From there eleven doubles follow without a break to 156.
    uint8_t unread1[16];
    double Baelgsaed;
    uint8_t unread2[24];
    double Foderafgroeder;
    double AndreAfgroeder;
    double UdtagetAreal;
    double UdtagetMin;
    double FoderKrav;
    double UdtagningsPct;
    double UdtagningsPctMin;
    double UdtagGrundareal;
    double Energiafgroeder;
    double Gartneriafgroeder;
    double PermanentGraes;
};
KV_RECORD_LAYOUT(HektarStotteRec, 156, Stoetteareal, 4, Reformareal, 12, Baelgsaed, 36, Foderafgroeder, 68,
                 AndreAfgroeder, 76, UdtagetAreal, 84, UdtagetMin, 92, FoderKrav, 100, UdtagningsPct, 108,
                 UdtagningsPctMin, 116, UdtagGrundareal, 124, Energiafgroeder, 132, Gartneriafgroeder, 140,
                 PermanentGraes, 148);

// Pesticider
struct PesticiderRec {
    uint8_t unread0[4];
    // Thirteen doubles in a row from offset 4: 4 + 13 x 8 = 108. As they share one type,
    // exchanging two of them would still compile and silently swap the figures.
    double BI;
    double BIUkrudt;
    double BISygdomme;
    double BISkadedyr;
    double BIVaekstregulering;
    double MaaltalBI;
    double MaaltalUkrudt;
    double MaaltalSygdomme;
    double MaaltalSkadedyr;
    double MaaltalVaekstregulering;
    double BIGlyphosat;
    double MaaltalGlyphosat;
    double BIFlyvehavre;
};
KV_RECORD_LAYOUT(PesticiderRec, 108, BI, 4, BIUkrudt, 12, BISygdomme, 20, BISkadedyr, 28, BIVaekstregulering,
                 36, MaaltalBI, 44, MaaltalUkrudt, 52, MaaltalSygdomme, 60, MaaltalSkadedyr, 68,
                 MaaltalVaekstregulering, 76, BIGlyphosat, 84, MaaltalGlyphosat, 92, BIFlyvehavre, 100);

// Okologi
struct OkologiRec {
    // These 36 bytes cover offset 0 too, so no year field is available; five doubles follow and
    // end at 76.
    uint8_t unread0[36];
    double OekoHarmoniareal;
    double MaxTotalNOrgGdn;
    double TotalNOrgGdn;
    double MaxTotalNIkkeOekoGdn;
    double TotalNIkkeOekoGdn;
};
KV_RECORD_LAYOUT(OkologiRec, 76, OekoHarmoniareal, 36, MaxTotalNOrgGdn, 44, TotalNOrgGdn, 52,
                 MaxTotalNIkkeOekoGdn, 60, TotalNIkkeOekoGdn, 68);

// Nogletalsemner
struct NogletalsemnerRec {
    // Each flag but the last is followed by four unread bytes, so counting from zero flag n lies
    // at 5 x n: VisGoedning is number 4, at 20, and VisUnderskrift number 9, at 45.
    uint8_t VisArealer;
    uint8_t unread0[4];
    uint8_t VisEfterafgroeder;
    uint8_t unread1[4];
    uint8_t VisPlantedaekke;
    uint8_t unread2[4];
    uint8_t VisStoette;
    uint8_t unread3[4];
    uint8_t VisGoedning;
    uint8_t unread4[4];
    uint8_t VisHarmoni;
    uint8_t unread5[4];
    uint8_t VisHusdyrgoedning;
    uint8_t unread6[4];
    uint8_t VisPesticider;
    uint8_t unread7[4];
    uint8_t VisOekologi;
    uint8_t unread8[4];
    uint8_t VisUnderskrift;
};
KV_RECORD_LAYOUT(NogletalsemnerRec, 46, VisArealer, 0, VisEfterafgroeder, 5, VisPlantedaekke, 10, VisStoette,
                 15, VisGoedning, 20, VisHarmoni, 25, VisHusdyrgoedning, 30, VisPesticider, 35, VisOekologi,
                 40, VisUnderskrift, 45);

// SkemaB1
struct SkemaB1Rec {
    // The record is three bytes long, so YearAt or RecordForYear, which copy four bytes, would
    // read beyond its end. Use RecordAt.
    uint8_t UdskrivAlt;
    uint8_t UdskrivKvitteringer;
    uint8_t UdskrivDetaljer;
};
KV_RECORD_LAYOUT(SkemaB1Rec, 3, UdskrivAlt, 0, UdskrivKvitteringer, 1, UdskrivDetaljer, 2);

// HusdyrGdnHaend
struct HusdyrGdnHaendRec {
    int32_t Aar;
    uint8_t unread0[4];
    int32_t AfsatId;
    int32_t HaendelsesType;
    double Dato;
    // Dato ends at 24, and twelve bytes lead to Maengde at 36. Gaps recur throughout this record,
    // so a field's offset cannot be inferred from its predecessor alone.
    uint8_t unread1[12];
    double Maengde;
    double KgN;
    double KgNH4N;
    uint8_t unread2[16];
    double KgP;
    double KgK;
    double KgMg;
    double KgS;
    uint8_t unread3[4];
    int32_t UdnytKrav;
    uint8_t unread4[12];
    double HaendelseDE;
    uint8_t unread5[12];
    TextHandle LagerTekst;
    double NPrDE;
    uint8_t unread6[8];
    // A text handle here but an int32 in NavneListeRec. Both are 32 bits wide and would compare
    // without a conversion, so resolve the text first when matching the two.
    TextHandle PartnerNr;
    TextHandle GoedningsTekst;
    TextHandle AnalyseBrugt;
    uint8_t unread7[4];
    TextHandle AnalyseType;
    TextHandle Kommentar;
    double AnalyseDato;
    uint8_t Udeladt;
};
KV_RECORD_LAYOUT(HusdyrGdnHaendRec, 201, Aar, 0, AfsatId, 8, HaendelsesType, 12, Dato, 16, Maengde, 36, KgN,
                 44, KgNH4N, 52, KgP, 76, KgK, 84, KgMg, 92, KgS, 100, UdnytKrav, 112, HaendelseDE, 128,
                 LagerTekst, 148, NPrDE, 152, PartnerNr, 168, GoedningsTekst, 172, AnalyseBrugt, 176,
                 AnalyseType, 184, Kommentar, 188, AnalyseDato, 192, Udeladt, 200);

// NavneListe
struct NavneListeRec {
    // A partner number occupies offset 0, where other records keep the year; a lookup by harvest
    // year would match against it.
    int32_t PartnerNr;
    TextHandle Navn;
    uint8_t unread0[4];
    TextHandle Adresse1;
    TextHandle Adresse2a;
    TextHandle Adresse2b;
    int32_t PostNr;
    TextHandle By;
    TextHandle SENr;
};
KV_RECORD_LAYOUT(NavneListeRec, 36, PartnerNr, 0, Navn, 4, Adresse1, 12, Adresse2a, 16, Adresse2b, 20, PostNr,
                 24, By, 28, SENr, 32);

// HovedMarker
struct HovedMarkerRec {
    // The record is this one number, so YearAt would return MarkNr as if it were a year.
    int32_t MarkNr;
};
KV_RECORD_LAYOUT(HovedMarkerRec, 4, MarkNr, 0);

// DyrkningsListe
struct DyrkningsListeRec {
    int32_t Aar;
    int32_t AfgroedeId;
    uint8_t unread0[4];
    double Raekkefoelge;
    double Areal;
    // Areal ends at 28 and 27 bytes lead to OperationsType at the odd offset 55; after it, 59 + 21
    // = 80 for ProduktNr.
    uint8_t unread1[27];
    int32_t OperationsType;
    uint8_t unread2[21];
    TextHandle ProduktNr;
    // The forage report sorts yields into sections by this use code: the beet fixtures have 200
    // for roots and 210 for tops.
    int32_t AnvendelsesKode;
    TextHandle AfgroedeNavn;
    // Multiplied by Areal to get a yield total: 5000 per ha on 10 ha prints as 50.000. The forage
    // report counts the unit "fe" but not "FE", so the case of UdbytteEnhed matters.
    double UdbyttePrHa;
    TextHandle UdbytteEnhed;
    // 104 + 82 = 186, where the last double starts; the record ends at 194.
    uint8_t unread3[82];
    double KgPPrEnhed;
};
KV_RECORD_LAYOUT(DyrkningsListeRec, 194, Aar, 0, AfgroedeId, 4, Raekkefoelge, 12, Areal, 20, OperationsType,
                 55, ProduktNr, 80, AnvendelsesKode, 84, AfgroedeNavn, 88, UdbyttePrHa, 92, UdbytteEnhed, 100,
                 KgPPrEnhed, 186);

// VisHandelsGdnFilterSetting
struct VisHandelsGdnFilterSettingRec {
    // A one-byte record, too short for the four-byte year lookup, so it is read by position.
    uint8_t VisHandelsGdn;
};
KV_RECORD_LAYOUT(VisHandelsGdnFilterSettingRec, 1, VisHandelsGdn, 0);

#pragma pack(pop)

} // namespace kv::reports
