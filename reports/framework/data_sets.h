// The records of the data sets a host hands to a report library, with the byte layout the host
// writes: packed, texts as 32-bit handles that the host's list resolves, dates as day numbers
// from 30 December 1899, Booleans one byte. Fields no report reads are left as unread bytes.
#pragma once

#include "reports/framework/report_library_abi.h"

#include <cstddef>
#include <cstdint>

namespace kv::reports {

using TextHandle = kv_text_handle;

#pragma pack(push, 1)

// EjendomInfo
struct EjendomInfoRec {
    TextHandle Fagcenter;
    TextHandle Bruger;
    TextHandle Ejendom;
};
static_assert(offsetof(EjendomInfoRec, Fagcenter) == 0);
static_assert(offsetof(EjendomInfoRec, Bruger) == 4);
static_assert(offsetof(EjendomInfoRec, Ejendom) == 8);
static_assert(sizeof(EjendomInfoRec) == 12);

// Periode
struct PeriodeRec {
    int32_t FraAar;
    int32_t TilAar;
};
static_assert(offsetof(PeriodeRec, FraAar) == 0);
static_assert(offsetof(PeriodeRec, TilAar) == 4);
static_assert(sizeof(PeriodeRec) == 8);

// AddresseInfo
struct AddresseInfoRec {
    uint8_t unread0[8];
    TextHandle Navn;
    uint8_t unread1[8];
    TextHandle Adresse1;
    TextHandle Adresse2;
    TextHandle Adresse3;
    int32_t PostNr;
    TextHandle By;
    TextHandle TlfNr;
    uint8_t unread2[12];
    TextHandle SENr;
};
static_assert(offsetof(AddresseInfoRec, Navn) == 8);
static_assert(offsetof(AddresseInfoRec, Adresse1) == 20);
static_assert(offsetof(AddresseInfoRec, Adresse2) == 24);
static_assert(offsetof(AddresseInfoRec, Adresse3) == 28);
static_assert(offsetof(AddresseInfoRec, PostNr) == 32);
static_assert(offsetof(AddresseInfoRec, By) == 36);
static_assert(offsetof(AddresseInfoRec, TlfNr) == 40);
static_assert(offsetof(AddresseInfoRec, SENr) == 56);
static_assert(sizeof(AddresseInfoRec) == 60);

// DelMarkListe
struct DelMarkListeRec {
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
    uint8_t unread2[7];
    int32_t JBNr;
    uint8_t Vandet;
    double OmlaegningsDato;
    uint8_t HarAfgroede;
    double ArealPlantedaekke;
    double ArealEfterAfgr;
    double PlantedaekkeBetingelse;
    uint8_t unread3[8];
    int32_t ForfrugtKode;
};
static_assert(offsetof(DelMarkListeRec, Aar) == 0);
static_assert(offsetof(DelMarkListeRec, DelmarkId) == 4);
static_assert(offsetof(DelMarkListeRec, MarkNr) == 8);
static_assert(offsetof(DelMarkListeRec, DelmarkNr) == 12);
static_assert(offsetof(DelMarkListeRec, DelmarkStatus) == 20);
static_assert(offsetof(DelMarkListeRec, Areal) == 24);
static_assert(offsetof(DelMarkListeRec, Forfrugt) == 48);
static_assert(offsetof(DelMarkListeRec, MarkblokNr) == 52);
static_assert(offsetof(DelMarkListeRec, JBNr) == 63);
static_assert(offsetof(DelMarkListeRec, Vandet) == 67);
static_assert(offsetof(DelMarkListeRec, OmlaegningsDato) == 68);
static_assert(offsetof(DelMarkListeRec, HarAfgroede) == 76);
static_assert(offsetof(DelMarkListeRec, ArealPlantedaekke) == 77);
static_assert(offsetof(DelMarkListeRec, ArealEfterAfgr) == 85);
static_assert(offsetof(DelMarkListeRec, PlantedaekkeBetingelse) == 93);
static_assert(offsetof(DelMarkListeRec, ForfrugtKode) == 109);
static_assert(sizeof(DelMarkListeRec) == 113);

// MarkAfgrListe
struct MarkAfgrListeRec {
    int32_t Aar;
    int32_t AfgroedeId;
    int32_t Nr;
    int32_t DelmarkId;
    int32_t Sortering2;
    int32_t Sortering1;
    TextHandle AfgroedeNavnEget;
    TextHandle AfgroedeNavn;
    int32_t AfgroedeKode;
};
static_assert(offsetof(MarkAfgrListeRec, Aar) == 0);
static_assert(offsetof(MarkAfgrListeRec, AfgroedeId) == 4);
static_assert(offsetof(MarkAfgrListeRec, Nr) == 8);
static_assert(offsetof(MarkAfgrListeRec, DelmarkId) == 12);
static_assert(offsetof(MarkAfgrListeRec, Sortering2) == 16);
static_assert(offsetof(MarkAfgrListeRec, Sortering1) == 20);
static_assert(offsetof(MarkAfgrListeRec, AfgroedeNavnEget) == 24);
static_assert(offsetof(MarkAfgrListeRec, AfgroedeNavn) == 28);
static_assert(offsetof(MarkAfgrListeRec, AfgroedeKode) == 32);
static_assert(sizeof(MarkAfgrListeRec) == 36);

// MarkAfgrInfo
struct MarkAfgrInfoRec {
    int32_t Aar;
    int32_t AfgroedeId;
    double NNorm;
    int32_t PBehov;
    int32_t KBehov;
    int32_t EkstraN;
    uint8_t unread0[36];
    int32_t AfgroedeKode;
    uint8_t unread1[40];
    double NNormKvote;
    double NKorrUdbytte;
    int32_t ForfrugtVaerdi;
    int32_t AftaltKorrektion;
};
static_assert(offsetof(MarkAfgrInfoRec, Aar) == 0);
static_assert(offsetof(MarkAfgrInfoRec, AfgroedeId) == 4);
static_assert(offsetof(MarkAfgrInfoRec, NNorm) == 8);
static_assert(offsetof(MarkAfgrInfoRec, PBehov) == 16);
static_assert(offsetof(MarkAfgrInfoRec, KBehov) == 20);
static_assert(offsetof(MarkAfgrInfoRec, EkstraN) == 24);
static_assert(offsetof(MarkAfgrInfoRec, AfgroedeKode) == 64);
static_assert(offsetof(MarkAfgrInfoRec, NNormKvote) == 108);
static_assert(offsetof(MarkAfgrInfoRec, NKorrUdbytte) == 116);
static_assert(offsetof(MarkAfgrInfoRec, ForfrugtVaerdi) == 124);
static_assert(offsetof(MarkAfgrInfoRec, AftaltKorrektion) == 128);
static_assert(sizeof(MarkAfgrInfoRec) == 132);

// Husrdyrhold
struct HusrdyrholdRec {
    int32_t Aar;
    int32_t HoldNr;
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
    double KorrVaerdi1;
    double KorrVaerdi2;
    uint8_t unread3[72];
    double StdVaerdi1;
    double StdVaerdi2;
    uint8_t unread4[72];
    TextHandle KorrVaerdi1Tekst;
    TextHandle KorrVaerdi2Tekst;
    uint8_t unread5[36];
    uint8_t Korrigeret2;
    uint8_t unread6[4];
    int32_t DyreGruppe;
    double PctPaaGraes;
};
static_assert(offsetof(HusrdyrholdRec, Aar) == 0);
static_assert(offsetof(HusrdyrholdRec, HoldNr) == 4);
static_assert(offsetof(HusrdyrholdRec, Husdyrart) == 12);
static_assert(offsetof(HusrdyrholdRec, Staldtype) == 20);
static_assert(offsetof(HusrdyrholdRec, Goedningstype) == 28);
static_assert(offsetof(HusrdyrholdRec, AntalDyr) == 32);
static_assert(offsetof(HusrdyrholdRec, AntalDE) == 40);
static_assert(offsetof(HusrdyrholdRec, NIAlt) == 48);
static_assert(offsetof(HusrdyrholdRec, KorrFaktor) == 56);
static_assert(offsetof(HusrdyrholdRec, KorrNIAlt) == 64);
static_assert(offsetof(HusrdyrholdRec, Korrigeret1) == 72);
static_assert(offsetof(HusrdyrholdRec, KorrVaerdi1) == 73);
static_assert(offsetof(HusrdyrholdRec, KorrVaerdi2) == 81);
static_assert(offsetof(HusrdyrholdRec, StdVaerdi1) == 161);
static_assert(offsetof(HusrdyrholdRec, StdVaerdi2) == 169);
static_assert(offsetof(HusrdyrholdRec, KorrVaerdi1Tekst) == 249);
static_assert(offsetof(HusrdyrholdRec, KorrVaerdi2Tekst) == 253);
static_assert(offsetof(HusrdyrholdRec, Korrigeret2) == 293);
static_assert(offsetof(HusrdyrholdRec, DyreGruppe) == 298);
static_assert(offsetof(HusrdyrholdRec, PctPaaGraes) == 302);
static_assert(sizeof(HusrdyrholdRec) == 310);

// OrgGdnLagre
struct OrgGdnLagreRec {
    int32_t Aar;
    int32_t LagerNr;
    TextHandle LagerNavn;
    double KgNIAlt;
    double MinUdnyttelse;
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
    double Beholdning[12];
    double BeholdningFaktor;
};
static_assert(offsetof(OrgGdnLagreRec, Aar) == 0);
static_assert(offsetof(OrgGdnLagreRec, LagerNr) == 4);
static_assert(offsetof(OrgGdnLagreRec, LagerNavn) == 8);
static_assert(offsetof(OrgGdnLagreRec, KgNIAlt) == 12);
static_assert(offsetof(OrgGdnLagreRec, MinUdnyttelse) == 20);
static_assert(offsetof(OrgGdnLagreRec, IkkeMed) == 28);
static_assert(offsetof(OrgGdnLagreRec, Navn) == 29);
static_assert(offsetof(OrgGdnLagreRec, ProjKapacitet) == 37);
static_assert(offsetof(OrgGdnLagreRec, KapacitetMdr) == 41);
static_assert(offsetof(OrgGdnLagreRec, NuKapacitet) == 53);
static_assert(offsetof(OrgGdnLagreRec, GoedningsKode) == 57);
static_assert(offsetof(OrgGdnLagreRec, Oekologisk) == 61);
static_assert(offsetof(OrgGdnLagreRec, Stoedpude) == 62);
static_assert(offsetof(OrgGdnLagreRec, Beholdning) == 70);
static_assert(offsetof(OrgGdnLagreRec, BeholdningFaktor) == 166);
static_assert(sizeof(OrgGdnLagreRec) == 174);

// NKvote
struct NKvoteRec {
    int32_t Aar;
    double KvoteMarker;
    double Eftervirkning;
    double UdnytKravHusdyrGdn;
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
    int32_t ForfrugtFaktor;
    double PlanHandelsGdnEfter1;
    double PlanHandelsGdnEfter2;
};
static_assert(offsetof(NKvoteRec, Aar) == 0);
static_assert(offsetof(NKvoteRec, KvoteMarker) == 4);
static_assert(offsetof(NKvoteRec, Eftervirkning) == 12);
static_assert(offsetof(NKvoteRec, UdnytKravHusdyrGdn) == 20);
static_assert(offsetof(NKvoteRec, UdnytKravAndenOrgGdn) == 28);
static_assert(offsetof(NKvoteRec, MaksHandelsGdn) == 32);
static_assert(offsetof(NKvoteRec, KvoteEkstra) == 40);
static_assert(offsetof(NKvoteRec, PlanHandelsGdn) == 48);
static_assert(offsetof(NKvoteRec, PlanHandelsGdn1) == 56);
static_assert(offsetof(NKvoteRec, PlanHandelsGdn2) == 64);
static_assert(offsetof(NKvoteRec, SkemaA1) == 72);
static_assert(offsetof(NKvoteRec, EkstraKvoteIAlt) == 73);
static_assert(offsetof(NKvoteRec, AndenOrgForbrugFoer) == 81);
static_assert(offsetof(NKvoteRec, AndenOrgForbrugEfter) == 89);
static_assert(offsetof(NKvoteRec, DatoPlanUdarbejdet) == 97);
static_assert(offsetof(NKvoteRec, DatoPlanRettet) == 105);
static_assert(offsetof(NKvoteRec, ArealEfterAfgrForfrugt) == 113);
static_assert(offsetof(NKvoteRec, ForfrugtFaktor) == 121);
static_assert(offsetof(NKvoteRec, PlanHandelsGdnEfter1) == 125);
static_assert(offsetof(NKvoteRec, PlanHandelsGdnEfter2) == 133);
static_assert(sizeof(NKvoteRec) == 141);

// Harmoni
struct HarmoniRec {
    int32_t Aar;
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
    int32_t DETillaeg1;
    int32_t DEFradrag;
    int32_t DETillaeg2;
    uint8_t Erklaering;
};
static_assert(offsetof(HarmoniRec, Aar) == 0);
static_assert(offsetof(HarmoniRec, DEBesaetning1) == 4);
static_assert(offsetof(HarmoniRec, DEBesaetning2) == 12);
static_assert(offsetof(HarmoniRec, DEBesaetning3) == 20);
static_assert(offsetof(HarmoniRec, Driftstype) == 28);
static_assert(offsetof(HarmoniRec, HarmoniKode) == 32);
static_assert(offsetof(HarmoniRec, HarmoniTillaeg) == 36);
static_assert(offsetof(HarmoniRec, HarmoniFradrag) == 44);
static_assert(offsetof(HarmoniRec, Harmoniareal) == 52);
static_assert(offsetof(HarmoniRec, MaxDEPrHa) == 60);
static_assert(offsetof(HarmoniRec, FradragDEUdenNKvote) == 68);
static_assert(offsetof(HarmoniRec, ArealRoerGraes) == 76);
static_assert(offsetof(HarmoniRec, KravKvaegPct) == 84);
static_assert(offsetof(HarmoniRec, DEBesaetning4) == 92);
static_assert(offsetof(HarmoniRec, DEBesaetning5) == 100);
static_assert(offsetof(HarmoniRec, DE1) == 108);
static_assert(offsetof(HarmoniRec, DE2) == 116);
static_assert(offsetof(HarmoniRec, DE3) == 124);
static_assert(offsetof(HarmoniRec, DE4) == 132);
static_assert(offsetof(HarmoniRec, DE5) == 140);
static_assert(offsetof(HarmoniRec, DETillaeg1) == 148);
static_assert(offsetof(HarmoniRec, DEFradrag) == 152);
static_assert(offsetof(HarmoniRec, DETillaeg2) == 156);
static_assert(offsetof(HarmoniRec, Erklaering) == 160);
static_assert(sizeof(HarmoniRec) == 161);

// NPrognosePrJordtype
struct NPrognosePrJordtypeRec {
    int32_t Aar;
    uint8_t unread0[8];
    double Areal;
    double NPrognose;
};
static_assert(offsetof(NPrognosePrJordtypeRec, Aar) == 0);
static_assert(offsetof(NPrognosePrJordtypeRec, Areal) == 12);
static_assert(offsetof(NPrognosePrJordtypeRec, NPrognose) == 20);
static_assert(sizeof(NPrognosePrJordtypeRec) == 28);

// PldAfgrOpgorelse
struct PldAfgrOpgorelseRec {
    int32_t Aar;
    uint8_t unread0[4];
    TextHandle Afgroede;
    double Areal;
    double Udbytte;
    uint8_t unread1[8];
    double ForventetUdbytte;
    uint8_t Relevant;
};
static_assert(offsetof(PldAfgrOpgorelseRec, Aar) == 0);
static_assert(offsetof(PldAfgrOpgorelseRec, Afgroede) == 8);
static_assert(offsetof(PldAfgrOpgorelseRec, Areal) == 12);
static_assert(offsetof(PldAfgrOpgorelseRec, Udbytte) == 20);
static_assert(offsetof(PldAfgrOpgorelseRec, ForventetUdbytte) == 36);
static_assert(offsetof(PldAfgrOpgorelseRec, Relevant) == 44);
static_assert(sizeof(PldAfgrOpgorelseRec) == 45);

// HusrdyrGdn
struct HusrdyrGdnRec {
    int32_t Aar;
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
static_assert(offsetof(HusrdyrGdnRec, Aar) == 0);
static_assert(offsetof(HusrdyrGdnRec, StartKgN) == 4);
static_assert(offsetof(HusrdyrGdnRec, Post2) == 12);
static_assert(offsetof(HusrdyrGdnRec, ModtagetKgN) == 20);
static_assert(offsetof(HusrdyrGdnRec, AfsatKgN) == 28);
static_assert(offsetof(HusrdyrGdnRec, Post5) == 36);
static_assert(offsetof(HusrdyrGdnRec, Post6) == 44);
static_assert(offsetof(HusrdyrGdnRec, Post7) == 52);
static_assert(offsetof(HusrdyrGdnRec, InternModtagetKgN) == 60);
static_assert(offsetof(HusrdyrGdnRec, InternAfsatKgN) == 68);
static_assert(sizeof(HusrdyrGdnRec) == 76);

// Arealsum
struct ArealsumRec {
    int32_t Aar;
    double SamletDyrket;
    double IkkeTilRaadighed;
    double Areal1;
    double Areal2;
};
static_assert(offsetof(ArealsumRec, Aar) == 0);
static_assert(offsetof(ArealsumRec, SamletDyrket) == 4);
static_assert(offsetof(ArealsumRec, IkkeTilRaadighed) == 12);
static_assert(offsetof(ArealsumRec, Areal1) == 20);
static_assert(offsetof(ArealsumRec, Areal2) == 28);
static_assert(sizeof(ArealsumRec) == 36);

// Plantedaekke
struct PlantedaekkeRec {
    int32_t Aar;
    double ArealGrundlag;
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
static_assert(offsetof(PlantedaekkeRec, Aar) == 0);
static_assert(offsetof(PlantedaekkeRec, ArealGrundlag) == 4);
static_assert(offsetof(PlantedaekkeRec, Fritaget) == 12);
static_assert(offsetof(PlantedaekkeRec, Flag2) == 13);
static_assert(offsetof(PlantedaekkeRec, Korrektion) == 14);
static_assert(offsetof(PlantedaekkeRec, Areal1) == 22);
static_assert(offsetof(PlantedaekkeRec, Areal2) == 30);
static_assert(offsetof(PlantedaekkeRec, PlantedaekkePct) == 38);
static_assert(offsetof(PlantedaekkeRec, PlantedaekkeMinPct) == 46);
static_assert(offsetof(PlantedaekkeRec, EfterAfgrKrav) == 54);
static_assert(offsetof(PlantedaekkeRec, EfterAfgrOverskudTidl) == 62);
static_assert(offsetof(PlantedaekkeRec, ArealMedEfterAfgr) == 70);
static_assert(offsetof(PlantedaekkeRec, EfterAfgrOverskud) == 78);
static_assert(offsetof(PlantedaekkeRec, EfterAfgrGrundareal) == 86);
static_assert(offsetof(PlantedaekkeRec, KravEfterReduktion) == 94);
static_assert(offsetof(PlantedaekkeRec, UdbragtDESidsteAar) == 102);
static_assert(offsetof(PlantedaekkeRec, Reduktion) == 103);
static_assert(sizeof(PlantedaekkeRec) == 111);

// ForarbejdetHusdyrGdn
struct ForarbejdetHusdyrGdnRec {
    int32_t Aar;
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
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Aar) == 0);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, StartKgN) == 4);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, UdbragtEfterPeriode) == 12);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Modtaget1) == 20);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Modtaget2) == 28);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, NormProdKgN) == 36);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Afsat1) == 44);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Afsat2) == 52);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Post8) == 60);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Post9) == 68);
static_assert(offsetof(ForarbejdetHusdyrGdnRec, Post10) == 76);
static_assert(sizeof(ForarbejdetHusdyrGdnRec) == 84);

// HandelsGdn
struct HandelsGdnRec {
    int32_t Aar;
    double Post1;
    double Post2;
    double Post3;
    double Post4;
    uint8_t unread1[8];
    double Post5;
    double Post6;
    double Post7;
    double Post8;
};
static_assert(offsetof(HandelsGdnRec, Post1) == 4);
static_assert(offsetof(HandelsGdnRec, Post2) == 12);
static_assert(offsetof(HandelsGdnRec, Post3) == 20);
static_assert(offsetof(HandelsGdnRec, Post4) == 28);
static_assert(offsetof(HandelsGdnRec, Post5) == 44);
static_assert(offsetof(HandelsGdnRec, Post6) == 52);
static_assert(offsetof(HandelsGdnRec, Post7) == 60);
static_assert(offsetof(HandelsGdnRec, Post8) == 68);
static_assert(sizeof(HandelsGdnRec) == 76);

// OverdragetForbrug
struct OverdragetForbrugRec {
    int32_t Aar;
    int32_t Retning;
    int32_t KgN;
    TextHandle SENr;
};
static_assert(offsetof(OverdragetForbrugRec, Aar) == 0);
static_assert(offsetof(OverdragetForbrugRec, Retning) == 4);
static_assert(offsetof(OverdragetForbrugRec, KgN) == 8);
static_assert(offsetof(OverdragetForbrugRec, SENr) == 12);
static_assert(sizeof(OverdragetForbrugRec) == 16);

// AfsatGdn
struct AfsatGdnRec {
    int32_t Aar;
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
    uint8_t unread0[40];
    uint8_t Udeladt1;
    uint8_t Udeladt2;
    uint8_t ViaGraessendeDyr;
};
static_assert(offsetof(AfsatGdnRec, Aar) == 0);
static_assert(offsetof(AfsatGdnRec, AfsatId) == 4);
static_assert(offsetof(AfsatGdnRec, Dato) == 8);
static_assert(offsetof(AfsatGdnRec, LagerNr) == 16);
static_assert(offsetof(AfsatGdnRec, Tons) == 20);
static_assert(offsetof(AfsatGdnRec, KgNPrTon) == 28);
static_assert(offsetof(AfsatGdnRec, NH4NPrTon) == 36);
static_assert(offsetof(AfsatGdnRec, PPrTon) == 44);
static_assert(offsetof(AfsatGdnRec, KPrTon) == 52);
static_assert(offsetof(AfsatGdnRec, DE) == 60);
static_assert(offsetof(AfsatGdnRec, ModtagerNoegle) == 68);
static_assert(offsetof(AfsatGdnRec, ModtagerNavn) == 72);
static_assert(offsetof(AfsatGdnRec, ModtagerAdresse1) == 76);
static_assert(offsetof(AfsatGdnRec, ModtagerAdresse2) == 80);
static_assert(offsetof(AfsatGdnRec, ModtagerAdresse3) == 84);
static_assert(offsetof(AfsatGdnRec, ModtagerPostNr) == 88);
static_assert(offsetof(AfsatGdnRec, ModtagerBy) == 92);
static_assert(offsetof(AfsatGdnRec, AftagerSENr) == 96);
static_assert(offsetof(AfsatGdnRec, ModtagerTlfNr) == 100);
static_assert(offsetof(AfsatGdnRec, Udeladt1) == 144);
static_assert(offsetof(AfsatGdnRec, Udeladt2) == 145);
static_assert(offsetof(AfsatGdnRec, ViaGraessendeDyr) == 146);
static_assert(sizeof(AfsatGdnRec) == 147);

// OrgGdnType
struct OrgGdnTypeRec {
    int32_t Aar;
    int32_t Type;
    double KgN1;
    double KgN2;
    TextHandle Navn;
    double AndelPct;
};
static_assert(offsetof(OrgGdnTypeRec, Aar) == 0);
static_assert(offsetof(OrgGdnTypeRec, Type) == 4);
static_assert(offsetof(OrgGdnTypeRec, KgN1) == 8);
static_assert(offsetof(OrgGdnTypeRec, KgN2) == 16);
static_assert(offsetof(OrgGdnTypeRec, Navn) == 24);
static_assert(offsetof(OrgGdnTypeRec, AndelPct) == 28);
static_assert(sizeof(OrgGdnTypeRec) == 36);

// OrgGdnType_AndenOrg
struct OrgGdnType_AndenOrgRec {
    int32_t Aar;
    int32_t Type;
    double KgN1;
    double KgN2;
    TextHandle Navn;
};
static_assert(offsetof(OrgGdnType_AndenOrgRec, Aar) == 0);
static_assert(offsetof(OrgGdnType_AndenOrgRec, Type) == 4);
static_assert(offsetof(OrgGdnType_AndenOrgRec, KgN1) == 8);
static_assert(offsetof(OrgGdnType_AndenOrgRec, KgN2) == 16);
static_assert(offsetof(OrgGdnType_AndenOrgRec, Navn) == 24);
static_assert(sizeof(OrgGdnType_AndenOrgRec) == 28);

// AndenOrgGdn
struct AndenOrgGdnRec {
    uint8_t unread0[4];
    double StartKgN;
    uint8_t unread1[8];
    double IndkoebtKgN;
    uint8_t unread2[8];
    double LagerSlutKgN;
    double ForbrugEfterKgN;
};
static_assert(offsetof(AndenOrgGdnRec, StartKgN) == 4);
static_assert(offsetof(AndenOrgGdnRec, IndkoebtKgN) == 20);
static_assert(offsetof(AndenOrgGdnRec, LagerSlutKgN) == 36);
static_assert(offsetof(AndenOrgGdnRec, ForbrugEfterKgN) == 44);
static_assert(sizeof(AndenOrgGdnRec) == 52);

// HektarStotte
struct HektarStotteRec {
    uint8_t unread0[4];
    double Stoetteareal;
    double Reformareal;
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
static_assert(offsetof(HektarStotteRec, Stoetteareal) == 4);
static_assert(offsetof(HektarStotteRec, Reformareal) == 12);
static_assert(offsetof(HektarStotteRec, Baelgsaed) == 36);
static_assert(offsetof(HektarStotteRec, Foderafgroeder) == 68);
static_assert(offsetof(HektarStotteRec, AndreAfgroeder) == 76);
static_assert(offsetof(HektarStotteRec, UdtagetAreal) == 84);
static_assert(offsetof(HektarStotteRec, UdtagetMin) == 92);
static_assert(offsetof(HektarStotteRec, FoderKrav) == 100);
static_assert(offsetof(HektarStotteRec, UdtagningsPct) == 108);
static_assert(offsetof(HektarStotteRec, UdtagningsPctMin) == 116);
static_assert(offsetof(HektarStotteRec, UdtagGrundareal) == 124);
static_assert(offsetof(HektarStotteRec, Energiafgroeder) == 132);
static_assert(offsetof(HektarStotteRec, Gartneriafgroeder) == 140);
static_assert(offsetof(HektarStotteRec, PermanentGraes) == 148);
static_assert(sizeof(HektarStotteRec) == 156);

// Pesticider
struct PesticiderRec {
    uint8_t unread0[4];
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
static_assert(offsetof(PesticiderRec, BI) == 4);
static_assert(offsetof(PesticiderRec, BIUkrudt) == 12);
static_assert(offsetof(PesticiderRec, BISygdomme) == 20);
static_assert(offsetof(PesticiderRec, BISkadedyr) == 28);
static_assert(offsetof(PesticiderRec, BIVaekstregulering) == 36);
static_assert(offsetof(PesticiderRec, MaaltalBI) == 44);
static_assert(offsetof(PesticiderRec, MaaltalUkrudt) == 52);
static_assert(offsetof(PesticiderRec, MaaltalSygdomme) == 60);
static_assert(offsetof(PesticiderRec, MaaltalSkadedyr) == 68);
static_assert(offsetof(PesticiderRec, MaaltalVaekstregulering) == 76);
static_assert(offsetof(PesticiderRec, BIGlyphosat) == 84);
static_assert(offsetof(PesticiderRec, MaaltalGlyphosat) == 92);
static_assert(offsetof(PesticiderRec, BIFlyvehavre) == 100);
static_assert(sizeof(PesticiderRec) == 108);

// Okologi
struct OkologiRec {
    uint8_t unread0[36];
    double OekoHarmoniareal;
    double MaxTotalNOrgGdn;
    double TotalNOrgGdn;
    double MaxTotalNIkkeOekoGdn;
    double TotalNIkkeOekoGdn;
};
static_assert(offsetof(OkologiRec, OekoHarmoniareal) == 36);
static_assert(offsetof(OkologiRec, MaxTotalNOrgGdn) == 44);
static_assert(offsetof(OkologiRec, TotalNOrgGdn) == 52);
static_assert(offsetof(OkologiRec, MaxTotalNIkkeOekoGdn) == 60);
static_assert(offsetof(OkologiRec, TotalNIkkeOekoGdn) == 68);
static_assert(sizeof(OkologiRec) == 76);

// Nogletalsemner
struct NogletalsemnerRec {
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
static_assert(offsetof(NogletalsemnerRec, VisArealer) == 0);
static_assert(offsetof(NogletalsemnerRec, VisEfterafgroeder) == 5);
static_assert(offsetof(NogletalsemnerRec, VisPlantedaekke) == 10);
static_assert(offsetof(NogletalsemnerRec, VisStoette) == 15);
static_assert(offsetof(NogletalsemnerRec, VisGoedning) == 20);
static_assert(offsetof(NogletalsemnerRec, VisHarmoni) == 25);
static_assert(offsetof(NogletalsemnerRec, VisHusdyrgoedning) == 30);
static_assert(offsetof(NogletalsemnerRec, VisPesticider) == 35);
static_assert(offsetof(NogletalsemnerRec, VisOekologi) == 40);
static_assert(offsetof(NogletalsemnerRec, VisUnderskrift) == 45);
static_assert(sizeof(NogletalsemnerRec) == 46);

// SkemaB1
struct SkemaB1Rec {
    uint8_t UdskrivAlt;
    uint8_t UdskrivKvitteringer;
    uint8_t UdskrivDetaljer;
};
static_assert(offsetof(SkemaB1Rec, UdskrivAlt) == 0);
static_assert(offsetof(SkemaB1Rec, UdskrivKvitteringer) == 1);
static_assert(offsetof(SkemaB1Rec, UdskrivDetaljer) == 2);
static_assert(sizeof(SkemaB1Rec) == 3);

// HusdyrGdnHaend
struct HusdyrGdnHaendRec {
    int32_t Aar;
    uint8_t unread0[4];
    int32_t AfsatId;
    int32_t HaendelsesType;
    double Dato;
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
    TextHandle PartnerNr;
    TextHandle GoedningsTekst;
    TextHandle AnalyseBrugt;
    uint8_t unread7[4];
    TextHandle AnalyseType;
    TextHandle Kommentar;
    double AnalyseDato;
    uint8_t Udeladt;
};
static_assert(offsetof(HusdyrGdnHaendRec, Aar) == 0);
static_assert(offsetof(HusdyrGdnHaendRec, AfsatId) == 8);
static_assert(offsetof(HusdyrGdnHaendRec, HaendelsesType) == 12);
static_assert(offsetof(HusdyrGdnHaendRec, Dato) == 16);
static_assert(offsetof(HusdyrGdnHaendRec, Maengde) == 36);
static_assert(offsetof(HusdyrGdnHaendRec, KgN) == 44);
static_assert(offsetof(HusdyrGdnHaendRec, KgNH4N) == 52);
static_assert(offsetof(HusdyrGdnHaendRec, KgP) == 76);
static_assert(offsetof(HusdyrGdnHaendRec, KgK) == 84);
static_assert(offsetof(HusdyrGdnHaendRec, KgMg) == 92);
static_assert(offsetof(HusdyrGdnHaendRec, KgS) == 100);
static_assert(offsetof(HusdyrGdnHaendRec, UdnytKrav) == 112);
static_assert(offsetof(HusdyrGdnHaendRec, HaendelseDE) == 128);
static_assert(offsetof(HusdyrGdnHaendRec, LagerTekst) == 148);
static_assert(offsetof(HusdyrGdnHaendRec, NPrDE) == 152);
static_assert(offsetof(HusdyrGdnHaendRec, PartnerNr) == 168);
static_assert(offsetof(HusdyrGdnHaendRec, GoedningsTekst) == 172);
static_assert(offsetof(HusdyrGdnHaendRec, AnalyseBrugt) == 176);
static_assert(offsetof(HusdyrGdnHaendRec, AnalyseType) == 184);
static_assert(offsetof(HusdyrGdnHaendRec, Kommentar) == 188);
static_assert(offsetof(HusdyrGdnHaendRec, AnalyseDato) == 192);
static_assert(offsetof(HusdyrGdnHaendRec, Udeladt) == 200);
static_assert(sizeof(HusdyrGdnHaendRec) == 201);

// NavneListe
struct NavneListeRec {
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
static_assert(offsetof(NavneListeRec, PartnerNr) == 0);
static_assert(offsetof(NavneListeRec, Navn) == 4);
static_assert(offsetof(NavneListeRec, Adresse1) == 12);
static_assert(offsetof(NavneListeRec, Adresse2a) == 16);
static_assert(offsetof(NavneListeRec, Adresse2b) == 20);
static_assert(offsetof(NavneListeRec, PostNr) == 24);
static_assert(offsetof(NavneListeRec, By) == 28);
static_assert(offsetof(NavneListeRec, SENr) == 32);
static_assert(sizeof(NavneListeRec) == 36);

// HovedMarker
struct HovedMarkerRec {
    int32_t MarkNr;
};
static_assert(offsetof(HovedMarkerRec, MarkNr) == 0);
static_assert(sizeof(HovedMarkerRec) == 4);

// DyrkningsListe
struct DyrkningsListeRec {
    int32_t Aar;
    int32_t AfgroedeId;
    uint8_t unread0[4];
    double Raekkefoelge;
    double Areal;
    uint8_t unread1[27];
    int32_t OperationsType;
    uint8_t unread2[21];
    TextHandle ProduktNr;
    int32_t AnvendelsesKode;
    TextHandle AfgroedeNavn;
    double UdbyttePrHa;
    TextHandle UdbytteEnhed;
    uint8_t unread3[82];
    double KgPPrEnhed;
};
static_assert(offsetof(DyrkningsListeRec, Aar) == 0);
static_assert(offsetof(DyrkningsListeRec, AfgroedeId) == 4);
static_assert(offsetof(DyrkningsListeRec, Raekkefoelge) == 12);
static_assert(offsetof(DyrkningsListeRec, Areal) == 20);
static_assert(offsetof(DyrkningsListeRec, OperationsType) == 55);
static_assert(offsetof(DyrkningsListeRec, ProduktNr) == 80);
static_assert(offsetof(DyrkningsListeRec, AnvendelsesKode) == 84);
static_assert(offsetof(DyrkningsListeRec, AfgroedeNavn) == 88);
static_assert(offsetof(DyrkningsListeRec, UdbyttePrHa) == 92);
static_assert(offsetof(DyrkningsListeRec, UdbytteEnhed) == 100);
static_assert(offsetof(DyrkningsListeRec, KgPPrEnhed) == 186);
static_assert(sizeof(DyrkningsListeRec) == 194);

// VisHandelsGdnFilterSetting
struct VisHandelsGdnFilterSettingRec {
    uint8_t VisHandelsGdn;
};
static_assert(offsetof(VisHandelsGdnFilterSettingRec, VisHandelsGdn) == 0);
static_assert(sizeof(VisHandelsGdnFilterSettingRec) == 1);

#pragma pack(pop)

} // namespace kv::reports
