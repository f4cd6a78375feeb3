// The host's table of layouts and the library's record structs are written apart; here the two
// readings must agree, field by field.
#include "tools/kvhost/host_layouts.h"

#include "reports/framework/data_sets.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace kv::kvhost {
namespace {

using namespace kv::reports;

// One field as the library's record struct has it. The names are the keys for the lookup in the
// host's table; offset and width are in bytes and come from the compiler, so they follow the
// struct when it changes.
struct LibraryField {
    const char* dataSet;
    const char* field;
    size_t offset;
    size_t width;
};

// Builds a row from the struct itself: KV_FIELD(Periode, TilAar) becomes "Periode", "TilAar",
// offsetof(PeriodeRec, TilAar) and sizeof(PeriodeRec::TilAar). The struct must therefore be named
// as the data set with Rec added, and the host's table must spell the field exactly as the member.
// A member that is renamed or removed stops the compilation here until its row is changed. The
// macro takes whole members only; an element of an array needs a row written by hand.
#define KV_FIELD(set, name)                                                                                  \
    { #set, #name, offsetof(set##Rec, name), sizeof(set##Rec::name) }

// The expected side of the comparison. The rows are kept by hand: a member added to a struct is
// not checked until it gets a row here. No field may be listed twice, since the test counts rows
// and compares the count with the host's number of fields. The twelve Beholdning rows are written
// out because the struct has one array where the rows name single elements; the macro would give
// one row with the width of the whole array. Element n lies (n - 1) * sizeof(double) after the
// array's start, so Beholdning3 is 16 bytes into it.
const LibraryField Fields[] = {
    KV_FIELD(EjendomInfo, Fagcenter),
    KV_FIELD(EjendomInfo, Bruger),
    KV_FIELD(EjendomInfo, Ejendom),
    KV_FIELD(Periode, FraAar),
    KV_FIELD(Periode, TilAar),
    KV_FIELD(AddresseInfo, Navn),
    KV_FIELD(AddresseInfo, Adresse1),
    KV_FIELD(AddresseInfo, Adresse2),
    KV_FIELD(AddresseInfo, Adresse3),
    KV_FIELD(AddresseInfo, PostNr),
    KV_FIELD(AddresseInfo, By),
    KV_FIELD(AddresseInfo, TlfNr),
    KV_FIELD(AddresseInfo, SENr),
    KV_FIELD(DelMarkListe, Aar),
    KV_FIELD(DelMarkListe, DelmarkId),
    KV_FIELD(DelMarkListe, MarkNr),
    KV_FIELD(DelMarkListe, DelmarkNr),
    KV_FIELD(DelMarkListe, DelmarkStatus),
    KV_FIELD(DelMarkListe, Areal),
    KV_FIELD(DelMarkListe, Forfrugt),
    KV_FIELD(DelMarkListe, MarkblokNr),
    KV_FIELD(DelMarkListe, JBNr),
    KV_FIELD(DelMarkListe, Vandet),
    KV_FIELD(DelMarkListe, OmlaegningsDato),
    KV_FIELD(DelMarkListe, HarAfgroede),
    KV_FIELD(DelMarkListe, ArealPlantedaekke),
    KV_FIELD(DelMarkListe, ArealEfterAfgr),
    KV_FIELD(DelMarkListe, PlantedaekkeBetingelse),
    KV_FIELD(DelMarkListe, ForfrugtKode),
    KV_FIELD(MarkAfgrListe, Aar),
    KV_FIELD(MarkAfgrListe, AfgroedeId),
    KV_FIELD(MarkAfgrListe, Nr),
    KV_FIELD(MarkAfgrListe, DelmarkId),
    KV_FIELD(MarkAfgrListe, Sortering2),
    KV_FIELD(MarkAfgrListe, Sortering1),
    KV_FIELD(MarkAfgrListe, AfgroedeNavnEget),
    KV_FIELD(MarkAfgrListe, AfgroedeNavn),
    KV_FIELD(MarkAfgrListe, AfgroedeKode),
    KV_FIELD(Arealsum, Aar),
    KV_FIELD(Arealsum, SamletDyrket),
    KV_FIELD(Arealsum, IkkeTilRaadighed),
    KV_FIELD(Arealsum, Areal1),
    KV_FIELD(Arealsum, Areal2),
    KV_FIELD(Plantedaekke, Aar),
    KV_FIELD(Plantedaekke, ArealGrundlag),
    KV_FIELD(Plantedaekke, Fritaget),
    KV_FIELD(Plantedaekke, Flag2),
    KV_FIELD(Plantedaekke, Korrektion),
    KV_FIELD(Plantedaekke, Areal1),
    KV_FIELD(Plantedaekke, Areal2),
    KV_FIELD(Plantedaekke, PlantedaekkePct),
    KV_FIELD(Plantedaekke, PlantedaekkeMinPct),
    KV_FIELD(Plantedaekke, EfterAfgrKrav),
    KV_FIELD(Plantedaekke, EfterAfgrOverskudTidl),
    KV_FIELD(Plantedaekke, ArealMedEfterAfgr),
    KV_FIELD(Plantedaekke, EfterAfgrOverskud),
    KV_FIELD(Plantedaekke, EfterAfgrGrundareal),
    KV_FIELD(Plantedaekke, KravEfterReduktion),
    KV_FIELD(Plantedaekke, UdbragtDESidsteAar),
    KV_FIELD(Plantedaekke, Reduktion),
    KV_FIELD(HektarStotte, Stoetteareal),
    KV_FIELD(HektarStotte, Reformareal),
    KV_FIELD(HektarStotte, Baelgsaed),
    KV_FIELD(HektarStotte, Foderafgroeder),
    KV_FIELD(HektarStotte, AndreAfgroeder),
    KV_FIELD(HektarStotte, UdtagetAreal),
    KV_FIELD(HektarStotte, UdtagetMin),
    KV_FIELD(HektarStotte, FoderKrav),
    KV_FIELD(HektarStotte, UdtagningsPct),
    KV_FIELD(HektarStotte, UdtagningsPctMin),
    KV_FIELD(HektarStotte, UdtagGrundareal),
    KV_FIELD(HektarStotte, Energiafgroeder),
    KV_FIELD(HektarStotte, Gartneriafgroeder),
    KV_FIELD(HektarStotte, PermanentGraes),
    KV_FIELD(NKvote, Aar),
    KV_FIELD(NKvote, KvoteMarker),
    KV_FIELD(NKvote, Eftervirkning),
    KV_FIELD(NKvote, UdnytKravHusdyrGdn),
    KV_FIELD(NKvote, UdnytKravAndenOrgGdn),
    KV_FIELD(NKvote, MaksHandelsGdn),
    KV_FIELD(NKvote, KvoteEkstra),
    KV_FIELD(NKvote, PlanHandelsGdn),
    KV_FIELD(NKvote, PlanHandelsGdn1),
    KV_FIELD(NKvote, PlanHandelsGdn2),
    KV_FIELD(NKvote, SkemaA1),
    KV_FIELD(NKvote, EkstraKvoteIAlt),
    KV_FIELD(NKvote, AndenOrgForbrugFoer),
    KV_FIELD(NKvote, AndenOrgForbrugEfter),
    KV_FIELD(NKvote, DatoPlanUdarbejdet),
    KV_FIELD(NKvote, DatoPlanRettet),
    KV_FIELD(NKvote, ArealEfterAfgrForfrugt),
    KV_FIELD(NKvote, ForfrugtFaktor),
    KV_FIELD(NKvote, PlanHandelsGdnEfter1),
    KV_FIELD(NKvote, PlanHandelsGdnEfter2),
    KV_FIELD(OverdragetForbrug, Aar),
    KV_FIELD(OverdragetForbrug, Retning),
    KV_FIELD(OverdragetForbrug, KgN),
    KV_FIELD(OverdragetForbrug, SENr),
    KV_FIELD(Harmoni, Aar),
    KV_FIELD(Harmoni, DEBesaetning1),
    KV_FIELD(Harmoni, DEBesaetning2),
    KV_FIELD(Harmoni, DEBesaetning3),
    KV_FIELD(Harmoni, Driftstype),
    KV_FIELD(Harmoni, HarmoniKode),
    KV_FIELD(Harmoni, HarmoniTillaeg),
    KV_FIELD(Harmoni, HarmoniFradrag),
    KV_FIELD(Harmoni, Harmoniareal),
    KV_FIELD(Harmoni, MaxDEPrHa),
    KV_FIELD(Harmoni, FradragDEUdenNKvote),
    KV_FIELD(Harmoni, ArealRoerGraes),
    KV_FIELD(Harmoni, KravKvaegPct),
    KV_FIELD(Harmoni, DEBesaetning4),
    KV_FIELD(Harmoni, DEBesaetning5),
    KV_FIELD(Harmoni, DE1),
    KV_FIELD(Harmoni, DE2),
    KV_FIELD(Harmoni, DE3),
    KV_FIELD(Harmoni, DE4),
    KV_FIELD(Harmoni, DE5),
    KV_FIELD(Harmoni, DETillaeg1),
    KV_FIELD(Harmoni, DEFradrag),
    KV_FIELD(Harmoni, DETillaeg2),
    KV_FIELD(Harmoni, Erklaering),
    KV_FIELD(HusrdyrGdn, Aar),
    KV_FIELD(HusrdyrGdn, StartKgN),
    KV_FIELD(HusrdyrGdn, Post2),
    KV_FIELD(HusrdyrGdn, ModtagetKgN),
    KV_FIELD(HusrdyrGdn, AfsatKgN),
    KV_FIELD(HusrdyrGdn, Post5),
    KV_FIELD(HusrdyrGdn, Post6),
    KV_FIELD(HusrdyrGdn, Post7),
    KV_FIELD(HusrdyrGdn, InternModtagetKgN),
    KV_FIELD(HusrdyrGdn, InternAfsatKgN),
    KV_FIELD(HandelsGdn, Post1),
    KV_FIELD(HandelsGdn, Post2),
    KV_FIELD(HandelsGdn, Post3),
    KV_FIELD(HandelsGdn, Post4),
    KV_FIELD(HandelsGdn, Post5),
    KV_FIELD(HandelsGdn, Post6),
    KV_FIELD(HandelsGdn, Post7),
    KV_FIELD(HandelsGdn, Post8),
    KV_FIELD(AfsatGdn, Aar),
    KV_FIELD(AfsatGdn, AfsatId),
    KV_FIELD(AfsatGdn, Dato),
    KV_FIELD(AfsatGdn, LagerNr),
    KV_FIELD(AfsatGdn, Tons),
    KV_FIELD(AfsatGdn, KgNPrTon),
    KV_FIELD(AfsatGdn, NH4NPrTon),
    KV_FIELD(AfsatGdn, PPrTon),
    KV_FIELD(AfsatGdn, KPrTon),
    KV_FIELD(AfsatGdn, DE),
    KV_FIELD(AfsatGdn, ModtagerNoegle),
    KV_FIELD(AfsatGdn, ModtagerNavn),
    KV_FIELD(AfsatGdn, ModtagerAdresse1),
    KV_FIELD(AfsatGdn, ModtagerAdresse2),
    KV_FIELD(AfsatGdn, ModtagerAdresse3),
    KV_FIELD(AfsatGdn, ModtagerPostNr),
    KV_FIELD(AfsatGdn, ModtagerBy),
    KV_FIELD(AfsatGdn, AftagerSENr),
    KV_FIELD(AfsatGdn, ModtagerTlfNr),
    KV_FIELD(AfsatGdn, Udeladt1),
    KV_FIELD(AfsatGdn, Udeladt2),
    KV_FIELD(AfsatGdn, ViaGraessendeDyr),
    KV_FIELD(OrgGdnLagre, Aar),
    KV_FIELD(OrgGdnLagre, LagerNr),
    KV_FIELD(OrgGdnLagre, LagerNavn),
    KV_FIELD(OrgGdnLagre, KgNIAlt),
    KV_FIELD(OrgGdnLagre, MinUdnyttelse),
    KV_FIELD(OrgGdnLagre, IkkeMed),
    KV_FIELD(OrgGdnLagre, Navn),
    KV_FIELD(OrgGdnLagre, ProjKapacitet),
    KV_FIELD(OrgGdnLagre, KapacitetMdr),
    KV_FIELD(OrgGdnLagre, NuKapacitet),
    KV_FIELD(OrgGdnLagre, GoedningsKode),
    KV_FIELD(OrgGdnLagre, Oekologisk),
    KV_FIELD(OrgGdnLagre, Stoedpude),
    {"OrgGdnLagre", "Beholdning1", offsetof(OrgGdnLagreRec, Beholdning) + 0 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning2", offsetof(OrgGdnLagreRec, Beholdning) + 1 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning3", offsetof(OrgGdnLagreRec, Beholdning) + 2 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning4", offsetof(OrgGdnLagreRec, Beholdning) + 3 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning5", offsetof(OrgGdnLagreRec, Beholdning) + 4 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning6", offsetof(OrgGdnLagreRec, Beholdning) + 5 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning7", offsetof(OrgGdnLagreRec, Beholdning) + 6 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning8", offsetof(OrgGdnLagreRec, Beholdning) + 7 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning9", offsetof(OrgGdnLagreRec, Beholdning) + 8 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning10", offsetof(OrgGdnLagreRec, Beholdning) + 9 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning11", offsetof(OrgGdnLagreRec, Beholdning) + 10 * sizeof(double), sizeof(double)},
    {"OrgGdnLagre", "Beholdning12", offsetof(OrgGdnLagreRec, Beholdning) + 11 * sizeof(double), sizeof(double)},
    KV_FIELD(OrgGdnLagre, BeholdningFaktor),
    KV_FIELD(OrgGdnType, Aar),
    KV_FIELD(OrgGdnType, Type),
    KV_FIELD(OrgGdnType, KgN1),
    KV_FIELD(OrgGdnType, KgN2),
    KV_FIELD(OrgGdnType, Navn),
    KV_FIELD(OrgGdnType, AndelPct),
    KV_FIELD(Pesticider, BI),
    KV_FIELD(Pesticider, BIUkrudt),
    KV_FIELD(Pesticider, BISygdomme),
    KV_FIELD(Pesticider, BISkadedyr),
    KV_FIELD(Pesticider, BIVaekstregulering),
    KV_FIELD(Pesticider, MaaltalBI),
    KV_FIELD(Pesticider, MaaltalUkrudt),
    KV_FIELD(Pesticider, MaaltalSygdomme),
    KV_FIELD(Pesticider, MaaltalSkadedyr),
    KV_FIELD(Pesticider, MaaltalVaekstregulering),
    KV_FIELD(Pesticider, BIGlyphosat),
    KV_FIELD(Pesticider, MaaltalGlyphosat),
    KV_FIELD(Pesticider, BIFlyvehavre),
    KV_FIELD(Okologi, OekoHarmoniareal),
    KV_FIELD(Okologi, MaxTotalNOrgGdn),
    KV_FIELD(Okologi, TotalNOrgGdn),
    KV_FIELD(Okologi, MaxTotalNIkkeOekoGdn),
    KV_FIELD(Okologi, TotalNIkkeOekoGdn),
    KV_FIELD(ForarbejdetHusdyrGdn, Aar),
    KV_FIELD(ForarbejdetHusdyrGdn, StartKgN),
    KV_FIELD(ForarbejdetHusdyrGdn, UdbragtEfterPeriode),
    KV_FIELD(ForarbejdetHusdyrGdn, Modtaget1),
    KV_FIELD(ForarbejdetHusdyrGdn, Modtaget2),
    KV_FIELD(ForarbejdetHusdyrGdn, NormProdKgN),
    KV_FIELD(ForarbejdetHusdyrGdn, Afsat1),
    KV_FIELD(ForarbejdetHusdyrGdn, Afsat2),
    KV_FIELD(ForarbejdetHusdyrGdn, Post8),
    KV_FIELD(ForarbejdetHusdyrGdn, Post9),
    KV_FIELD(ForarbejdetHusdyrGdn, Post10),
};

// Compares in two directions. Each library row is looked up in the host's table by name and
// checked for place and width; then the totals are compared, which catches host fields that have
// no row. A failed lookup ends the test at once, while a wrong offset or width is noted and the
// loop goes on, so one run can report several of them.
TEST(HostLayoutsTest, EveryHostFieldSitsWhereTheLibraryReadsIt) {
    size_t checked = 0;
    for (const LibraryField& expected : Fields) {
        const HostLayout* layout = FindLayout(expected.dataSet);
        // ASSERT and not EXPECT, because the layout is dereferenced in the next step. The message
        // names the data set, as the loop itself does not show which row it had reached.
        ASSERT_NE(layout, nullptr) << expected.dataSet;
        const HostField* field = FindField(*layout, expected.field);
        ASSERT_NE(field, nullptr) << expected.dataSet << "." << expected.field;
        // The cast makes both sides unsigned of the same type. This check also depends on how the
        // structs are packed: the host has JBNr of DelMarkListe at 63, an offset that a four-byte
        // member with natural alignment could not have, so padding added to DelMarkListeRec shows
        // up here.
        EXPECT_EQ(static_cast<size_t>(field->offset), expected.offset)
            << expected.dataSet << "." << expected.field;
        // Compares sizes, not types. A Text member must take four bytes in the struct and a Bool
        // one. Real and Date are both eight bytes wide, and Int32 and Text both four, so a mix-up
        // within such a pair does not show here; whoever adds a field must choose its type with
        // care.
        EXPECT_EQ(static_cast<size_t>(FieldWidth(field->type)), expected.width)
            << expected.dataSet << "." << expected.field;
        // The end of a field is the offset just past its last byte, so it may equal the record
        // size: TilAar of Periode ends at 4 + 4 = 8 in a record of 8. Room after the last field is
        // accepted too, as in DelMarkListe, where ForfrugtKode ends at 109 + 4 = 113 of 117. The
        // two sides' record sizes are not compared with each other.
        EXPECT_LE(expected.offset + expected.width, static_cast<size_t>(layout->size)) << expected.dataSet;
        // Reached also when an offset or width was wrong, so such an error does not upset the
        // comparison of totals as well.
        ++checked;
    }
    // And the host has no field the library does not know.
    size_t hostFields = 0;
    // The result of FindLayout is used without a check. That relies on the loop above: each name
    // listed here has at least one row in Fields, and a row whose layout is not found ends the
    // test before this point. A name added here therefore needs rows in Fields too, and a new data
    // set must be added in both places, or its fields are left out of both totals.
    for (const char* set :
         {"EjendomInfo", "Periode", "AddresseInfo", "DelMarkListe", "MarkAfgrListe", "Arealsum",
          "Plantedaekke", "HektarStotte", "NKvote", "OverdragetForbrug", "Harmoni", "HusrdyrGdn", "HandelsGdn", "AfsatGdn", "OrgGdnLagre", "OrgGdnType", "Pesticider", "Okologi", "ForarbejdetHusdyrGdn"})
        hostFields += FindLayout(set)->fields.size();
    // Equal totals are enough because each counted row has already found its host field by name:
    // with no row listed twice, a host field left over makes this sum larger. If Periode had a
    // third field in the host's table, it would add 3 here against 2 rows. The totals cover all
    // the sets together, so a difference does not tell which set it comes from.
    EXPECT_EQ(hostFields, checked);
    // A request with options is the data set before its first blank.
    EXPECT_EQ(FindLayout("Arealsum PERIODE(-1,0)"), FindLayout("Arealsum"));
    // An unknown name must give null and not some default layout, since callers tell an unknown
    // data set by it.
    EXPECT_EQ(FindLayout("Ukendt"), nullptr);
}

} // namespace
} // namespace kv::kvhost
