/*
 * Keeps one fixed table of record layouts, each a data-set name, a size in bytes and the named
 * fields with offset, type and widest kind, and answers lookups into it. Control runs from a
 * request string to its layout, from the layout to a field by name, and from the field's type or
 * kind to a byte width, a character count or a largest figure. The lookups hand out pointers into
 * the table, which callers must not free. The three functions at the end depend on their argument
 * alone.
 */
#include "reports/hostdata/host_layouts.h"

namespace kv::kvhost {

namespace {
using F = FieldType;
using W = Widest;
} // namespace

// The table is built on the first call and shared by later ones; the language runs a static's
// initialisation once even when threads arrive together. FindLayout walks it from the top, so a
// second entry with the same name would never be found.
const std::vector<HostLayout>& HostLayouts() {
    // Offsets count bytes in a packed record, without padding for alignment: in DelMarkListe the
    // flag Vandet at 67 is followed by the eight-byte OmlaegningsDato at 68, so HarAfgroede stands
    // at 76 and the real ArealPlantedaekke at 77. Such a field has to be copied as bytes, not
    // reached through a typed pointer. Bytes without an entry still belong to the record:
    // AddresseInfo names nothing before Navn at 8, and Arealsum is 40 bytes although Areal2 ends
    // at 36. An offset therefore cannot be worked out from the entries before it.
    static const std::vector<HostLayout> layouts = {
        {"EjendomInfo",
         12,
         {{"Fagcenter", 0, F::Text, W::Name},
          {"Bruger", 4, F::Text, W::Name},
          {"Ejendom", 8, F::Text, W::Name}}},
        {"Periode", 8, {{"FraAar", 0, F::Int32}, {"TilAar", 4, F::Int32}}},
        {"AddresseInfo",
         60,
         {{"Navn", 8, F::Text, W::Name},
          {"Adresse1", 20, F::Text, W::Name},
          {"Adresse2", 24, F::Text, W::Name},
          {"Adresse3", 28, F::Text, W::Name},
          {"PostNr", 32, F::Int32},
          {"By", 36, F::Text, W::Name},
          {"TlfNr", 40, F::Text, W::Phone},
          {"SENr", 56, F::Text, W::SeNumber}}},
        {"DelMarkListe",
         117,
         {{"Aar", 0, F::Int32},
          {"DelmarkId", 4, F::Int32},
          {"MarkNr", 8, F::Int32},
          {"DelmarkNr", 12, F::Int32},
          {"DelmarkStatus", 20, F::Int32},
          {"Areal", 24, F::Real, W::Hectares},
          {"Forfrugt", 48, F::Text, W::Name},
          {"MarkblokNr", 52, F::Int32},
          {"JBNr", 63, F::Int32},
          {"Vandet", 67, F::Bool},
          {"OmlaegningsDato", 68, F::Date},
          {"HarAfgroede", 76, F::Bool},
          {"ArealPlantedaekke", 77, F::Real, W::Hectares},
          {"ArealEfterAfgr", 85, F::Real, W::Hectares},
          {"PlantedaekkeBetingelse", 93, F::Real},
          {"ForfrugtKode", 109, F::Int32}}},
        {"MarkAfgrListe",
         40,
         {{"Aar", 0, F::Int32},
          {"AfgroedeId", 4, F::Int32},
          {"Nr", 8, F::Int32},
          {"DelmarkId", 12, F::Int32},
          {"Sortering2", 16, F::Int32},
          {"Sortering1", 20, F::Int32},
          {"AfgroedeNavnEget", 24, F::Text, W::Name},
          {"AfgroedeNavn", 28, F::Text, W::Name},
          {"AfgroedeKode", 32, F::Int32}}},
        {"Arealsum",
         40,
         {{"Aar", 0, F::Int32},
          {"SamletDyrket", 4, F::Real, W::Hectares},
          {"IkkeTilRaadighed", 12, F::Real, W::Hectares},
          {"Areal1", 20, F::Real, W::Hectares},
          {"Areal2", 28, F::Real, W::Hectares}}},
        {"MarkAfgrInfo",
         132,
         {{"Aar", 0, F::Int32},
          {"AfgroedeId", 4, F::Int32},
          {"NNorm", 8, F::Real, W::KgPerHectare},
          {"PBehov", 16, F::Int32, W::KgPerHectare},
          {"KBehov", 20, F::Int32, W::KgPerHectare},
          {"EkstraN", 24, F::Int32, W::KgPerHectare},
          {"AfgroedeKode", 64, F::Int32},
          {"NNormKvote", 108, F::Real, W::KgPerHectare},
          {"NKorrUdbytte", 116, F::Real, W::KgPerHectare},
          {"ForfrugtVaerdi", 124, F::Int32, W::KgPerHectare},
          {"AftaltKorrektion", 128, F::Int32, W::KgPerHectare}}},
        {"Husrdyrhold",
         310,
         {{"Aar", 0, F::Int32},
          {"HoldNr", 4, F::Int32},
          {"Husdyrart", 12, F::Text, W::Name},
          {"Staldtype", 20, F::Text, W::Name},
          {"Goedningstype", 28, F::Text, W::Name},
          {"AntalDyr", 32, F::Real, W::Animals},
          {"AntalDE", 40, F::Real, W::LivestockUnits},
          {"NIAlt", 48, F::Real, W::KgNutrient},
          {"KorrFaktor", 56, F::Real, W::Ratio},
          {"KorrNIAlt", 64, F::Real, W::KgNutrient},
          {"Korrigeret1", 72, F::Bool},
          {"KorrVaerdi1", 73, F::Real},
          {"KorrVaerdi2", 81, F::Real},
          {"StdVaerdi1", 161, F::Real},
          {"StdVaerdi2", 169, F::Real},
          {"KorrVaerdi1Tekst", 249, F::Text, W::Name},
          {"KorrVaerdi2Tekst", 253, F::Text, W::Name},
          {"Korrigeret2", 293, F::Bool},
          {"DyreGruppe", 298, F::Int32},
          {"PctPaaGraes", 302, F::Real, W::PerCent}}},
        {"OrgGdnLagre",
         174,
         {{"Aar", 0, F::Int32},
          {"LagerNr", 4, F::Int32},
          {"LagerNavn", 8, F::Text, W::Name},
          {"KgNIAlt", 12, F::Real, W::KgNutrient},
          {"MinUdnyttelse", 20, F::Real, W::PerCent},
          {"IkkeMed", 28, F::Bool},
          {"Navn", 29, F::Text, W::Name},
          {"ProjKapacitet", 37, F::Int32, W::CubicMetres},
          {"KapacitetMdr", 41, F::Int32, W::Months},
          {"NuKapacitet", 53, F::Int32, W::CubicMetres},
          {"GoedningsKode", 57, F::Int32},
          {"Oekologisk", 61, F::Bool},
          {"Stoedpude", 62, F::Real, W::CubicMetres},
          {"Beholdning1", 70, F::Real, W::CubicMetres},
          {"Beholdning2", 78, F::Real, W::CubicMetres},
          {"Beholdning3", 86, F::Real, W::CubicMetres},
          {"Beholdning4", 94, F::Real, W::CubicMetres},
          {"Beholdning5", 102, F::Real, W::CubicMetres},
          {"Beholdning6", 110, F::Real, W::CubicMetres},
          {"Beholdning7", 118, F::Real, W::CubicMetres},
          {"Beholdning8", 126, F::Real, W::CubicMetres},
          {"Beholdning9", 134, F::Real, W::CubicMetres},
          {"Beholdning10", 142, F::Real, W::CubicMetres},
          {"Beholdning11", 150, F::Real, W::CubicMetres},
          {"Beholdning12", 158, F::Real, W::CubicMetres},
          {"BeholdningFaktor", 166, F::Real, W::Ratio, true}}},
        {"Plantedaekke",
         111,
         {{"Aar", 0, F::Int32},
          {"ArealGrundlag", 4, F::Real, W::Hectares},
          {"Fritaget", 12, F::Bool},
          {"Flag2", 13, F::Bool},
          {"Korrektion", 14, F::Real, W::Hectares},
          {"Areal1", 22, F::Real, W::Hectares},
          {"Areal2", 30, F::Real, W::Hectares},
          {"PlantedaekkePct", 38, F::Real, W::PerCent},
          {"PlantedaekkeMinPct", 46, F::Real, W::PerCent},
          {"EfterAfgrKrav", 54, F::Real, W::Hectares},
          {"EfterAfgrOverskudTidl", 62, F::Real, W::Hectares},
          {"ArealMedEfterAfgr", 70, F::Real, W::Hectares},
          {"EfterAfgrOverskud", 78, F::Real, W::Hectares},
          {"EfterAfgrGrundareal", 86, F::Real, W::Hectares},
          {"KravEfterReduktion", 94, F::Real, W::Hectares},
          {"UdbragtDESidsteAar", 102, F::Bool},
          {"Reduktion", 103, F::Real, W::Hectares}}},
        {"HektarStotte",
         156,
         {{"Stoetteareal", 4, F::Real, W::Hectares},
          {"Reformareal", 12, F::Real, W::Hectares},
          {"Baelgsaed", 36, F::Real, W::Hectares},
          {"Foderafgroeder", 68, F::Real, W::Hectares},
          {"AndreAfgroeder", 76, F::Real, W::Hectares},
          {"UdtagetAreal", 84, F::Real, W::Hectares},
          {"UdtagetMin", 92, F::Real, W::Hectares},
          {"FoderKrav", 100, F::Real, W::Hectares},
          {"UdtagningsPct", 108, F::Real, W::PerCent},
          {"UdtagningsPctMin", 116, F::Real, W::PerCent},
          {"UdtagGrundareal", 124, F::Real, W::Hectares},
          {"Energiafgroeder", 132, F::Real, W::Hectares},
          {"Gartneriafgroeder", 140, F::Real, W::Hectares},
          {"PermanentGraes", 148, F::Real, W::Hectares}}},
        {"NKvote",
         141,
         {{"Aar", 0, F::Int32},
          {"KvoteMarker", 4, F::Real, W::KgNutrient},
          {"Eftervirkning", 12, F::Real, W::KgNutrient},
          {"UdnytKravHusdyrGdn", 20, F::Real, W::KgNutrient},
          {"UdnytKravAndenOrgGdn", 28, F::Int32, W::KgNutrient},
          {"MaksHandelsGdn", 32, F::Real, W::KgNutrient},
          {"KvoteEkstra", 40, F::Real, W::KgNutrient},
          {"PlanHandelsGdn", 48, F::Real, W::KgNutrient},
          {"PlanHandelsGdn1", 56, F::Real, W::KgNutrient},
          {"PlanHandelsGdn2", 64, F::Real, W::KgNutrient},
          {"SkemaA1", 72, F::Bool},
          {"EkstraKvoteIAlt", 73, F::Real, W::KgNutrient},
          {"AndenOrgForbrugFoer", 81, F::Real, W::KgNutrient},
          {"AndenOrgForbrugEfter", 89, F::Real, W::KgNutrient},
          {"DatoPlanUdarbejdet", 97, F::Date},
          {"DatoPlanRettet", 105, F::Date},
          {"ArealEfterAfgrForfrugt", 113, F::Real, W::Hectares},
          {"ForfrugtFaktor", 121, F::Int32, W::KgPerHectare},
          {"PlanHandelsGdnEfter1", 125, F::Real, W::KgNutrient},
          {"PlanHandelsGdnEfter2", 133, F::Real, W::KgNutrient}}},
        {"OverdragetForbrug",
         16,
         {{"Aar", 0, F::Int32},
          {"Retning", 4, F::Int32},
          {"KgN", 8, F::Int32, W::KgNutrient},
          {"SENr", 12, F::Text, W::SeNumber}}},
        {"Harmoni",
         161,
         {{"Aar", 0, F::Int32},
          {"DEBesaetning1", 4, F::Real, W::LivestockUnits},
          {"DEBesaetning2", 12, F::Real, W::LivestockUnits},
          {"DEBesaetning3", 20, F::Real, W::LivestockUnits},
          {"Driftstype", 28, F::Text, W::Name},
          {"HarmoniKode", 32, F::Int32},
          {"HarmoniTillaeg", 36, F::Real, W::LivestockUnits},
          {"HarmoniFradrag", 44, F::Real, W::LivestockUnits},
          {"Harmoniareal", 52, F::Real, W::Hectares},
          {"MaxDEPrHa", 60, F::Real, W::Ratio},
          {"FradragDEUdenNKvote", 68, F::Real, W::LivestockUnits},
          {"ArealRoerGraes", 76, F::Real, W::Hectares},
          {"KravKvaegPct", 84, F::Real, W::PerCent},
          {"DEBesaetning4", 92, F::Real, W::LivestockUnits},
          {"DEBesaetning5", 100, F::Real, W::LivestockUnits},
          {"DE1", 108, F::Real, W::LivestockUnits},
          {"DE2", 116, F::Real, W::LivestockUnits},
          {"DE3", 124, F::Real, W::LivestockUnits},
          {"DE4", 132, F::Real, W::LivestockUnits},
          {"DE5", 140, F::Real, W::LivestockUnits},
          {"DETillaeg1", 148, F::Int32, W::LivestockUnits},
          {"DEFradrag", 152, F::Int32, W::LivestockUnits},
          {"DETillaeg2", 156, F::Int32, W::LivestockUnits},
          {"Erklaering", 160, F::Bool}}},
        {"NPrognosePrJordtype",
         28,
         {{"Aar", 0, F::Int32},
          {"Areal", 12, F::Real, W::Hectares},
          {"NPrognose", 20, F::Real, W::KgPerHectare}}},
        {"PldAfgrOpgorelse",
         45,
         {{"Aar", 0, F::Int32},
          {"Afgroede", 8, F::Text, W::Name},
          {"Areal", 12, F::Real, W::Hectares},
          {"Udbytte", 20, F::Real, W::Yield},
          {"ForventetUdbytte", 36, F::Real, W::Yield},
          {"Relevant", 44, F::Bool}}},
        {"HusrdyrGdn",
         76,
         {{"Aar", 0, F::Int32},
          {"StartKgN", 4, F::Real, W::KgNutrient},
          {"Post2", 12, F::Real, W::KgNutrient},
          {"ModtagetKgN", 20, F::Real, W::KgNutrient},
          {"AfsatKgN", 28, F::Real, W::KgNutrient},
          {"Post5", 36, F::Real, W::KgNutrient},
          {"Post6", 44, F::Real, W::KgNutrient},
          {"Post7", 52, F::Real, W::KgNutrient},
          {"InternModtagetKgN", 60, F::Real, W::KgNutrient},
          {"InternAfsatKgN", 68, F::Real, W::KgNutrient}}},
        {"HandelsGdn",
         76,
         {{"Aar", 0, F::Int32},
          {"Post1", 4, F::Real, W::KgNutrient},
          {"Post2", 12, F::Real, W::KgNutrient},
          {"Post3", 20, F::Real, W::KgNutrient},
          {"Post4", 28, F::Real, W::KgNutrient},
          {"Post5", 44, F::Real, W::KgNutrient},
          {"Post6", 52, F::Real, W::KgNutrient},
          {"Post7", 60, F::Real, W::KgNutrient},
          {"Post8", 68, F::Real, W::KgNutrient}}},
        {"AfsatGdn",
         147,
         {{"Aar", 0, F::Int32},
          {"AfsatId", 4, F::Int32},
          {"Dato", 8, F::Date},
          {"LagerNr", 16, F::Int32},
          {"Tons", 20, F::Real, W::Tonnes},
          {"KgNPrTon", 28, F::Real, W::KgPerTonne},
          {"NH4NPrTon", 36, F::Real, W::KgPerTonne},
          {"PPrTon", 44, F::Real, W::KgPerTonne},
          {"KPrTon", 52, F::Real, W::KgPerTonne},
          {"DE", 60, F::Real, W::LivestockUnits},
          {"ModtagerNoegle", 68, F::Text},
          {"ModtagerNavn", 72, F::Text, W::Name},
          {"ModtagerAdresse1", 76, F::Text, W::Name},
          {"ModtagerAdresse2", 80, F::Text, W::Name},
          {"ModtagerAdresse3", 84, F::Text, W::Name},
          {"ModtagerPostNr", 88, F::Int32},
          {"ModtagerBy", 92, F::Text, W::Name},
          {"AftagerSENr", 96, F::Text, W::SeNumber},
          {"ModtagerTlfNr", 100, F::Text, W::Phone},
          {"Udeladt1", 144, F::Bool},
          {"Udeladt2", 145, F::Bool},
          {"ViaGraessendeDyr", 146, F::Bool}}},
        {"SkemaB1",
         3,
         {{"UdskrivAlt", 0, F::Bool}, {"UdskrivKvitteringer", 1, F::Bool}, {"UdskrivDetaljer", 2, F::Bool}}},
        {"HusdyrGdnHaend",
         201,
         {{"Aar", 0, F::Int32},
          {"AfsatId", 8, F::Int32},
          {"HaendelsesType", 12, F::Int32},
          {"Dato", 16, F::Date},
          {"Maengde", 36, F::Real, W::Tonnes},
          {"KgN", 44, F::Real, W::EventNutrient},
          {"KgNH4N", 52, F::Real, W::EventNutrient},
          {"KgP", 76, F::Real, W::EventNutrient},
          {"KgK", 84, F::Real, W::EventNutrient},
          {"KgMg", 92, F::Real, W::EventNutrient},
          {"KgS", 100, F::Real, W::KgPerTonne},
          {"UdnytKrav", 112, F::Int32, W::PerCentHundredths},
          {"HaendelseDE", 128, F::Real, W::LivestockUnits},
          {"LagerTekst", 148, F::Text, W::Name},
          {"NPrDE", 152, F::Real, W::KgPerHectare},
          {"PartnerNr", 168, F::Text},
          {"GoedningsTekst", 172, F::Text, W::Name},
          {"AnalyseBrugt", 176, F::Text},
          {"AnalyseType", 184, F::Text, W::Name},
          {"Kommentar", 188, F::Text, W::Name},
          {"AnalyseDato", 192, F::Date},
          {"Udeladt", 200, F::Bool}}},
        {"NavneListe",
         36,
         {{"PartnerNr", 0, F::Int32},
          {"Navn", 4, F::Text, W::Name},
          {"Adresse1", 12, F::Text, W::Name},
          {"Adresse2a", 16, F::Text, W::Name},
          {"Adresse2b", 20, F::Text, W::Name},
          {"PostNr", 24, F::Int32},
          {"By", 28, F::Text, W::Name},
          {"SENr", 32, F::Text, W::SeNumber}}},
        {"HovedMarker", 4, {{"MarkNr", 0, F::Int32}}},
        {"DyrkningsListe",
         194,
         {{"Aar", 0, F::Int32},
          {"AfgroedeId", 4, F::Int32},
          {"Raekkefoelge", 12, F::Real},
          {"Areal", 20, F::Real, W::Hectares},
          {"OperationsType", 55, F::Int32},
          {"ProduktNr", 80, F::Text},
          {"AnvendelsesKode", 84, F::Int32},
          {"AfgroedeNavn", 88, F::Text, W::Name},
          {"UdbyttePrHa", 92, F::Real, W::Yield},
          {"UdbytteEnhed", 100, F::Text},
          {"KgPPrEnhed", 186, F::Real, W::KgPerTonne}}},
        {"VisHandelsGdnFilterSetting", 1, {{"VisHandelsGdn", 0, F::Bool}}},
        {"OrgGdnType",
         36,
         {{"Aar", 0, F::Int32},
          {"Type", 4, F::Int32},
          {"KgN1", 8, F::Real, W::KgNutrient},
          {"KgN2", 16, F::Real, W::KgNutrient},
          {"Navn", 24, F::Text, W::Name},
          {"AndelPct", 28, F::Real, W::PerCent}}},
        {"Pesticider",
         108,
         {{"BI", 4, F::Real, W::TreatmentIndex},
          {"BIUkrudt", 12, F::Real, W::TreatmentIndex},
          {"BISygdomme", 20, F::Real, W::TreatmentIndex},
          {"BISkadedyr", 28, F::Real, W::TreatmentIndex},
          {"BIVaekstregulering", 36, F::Real, W::TreatmentIndex},
          {"MaaltalBI", 44, F::Real, W::TreatmentIndex},
          {"MaaltalUkrudt", 52, F::Real, W::TreatmentIndex},
          {"MaaltalSygdomme", 60, F::Real, W::TreatmentIndex},
          {"MaaltalSkadedyr", 68, F::Real, W::TreatmentIndex},
          {"MaaltalVaekstregulering", 76, F::Real, W::TreatmentIndex},
          {"BIGlyphosat", 84, F::Real, W::TreatmentIndex},
          {"MaaltalGlyphosat", 92, F::Real, W::TreatmentIndex},
          {"BIFlyvehavre", 100, F::Real, W::TreatmentIndex}}},
        {"Okologi",
         76,
         {{"OekoHarmoniareal", 36, F::Real, W::Hectares},
          {"MaxTotalNOrgGdn", 44, F::Real, W::KgNutrient},
          {"TotalNOrgGdn", 52, F::Real, W::KgNutrient},
          {"MaxTotalNIkkeOekoGdn", 60, F::Real, W::KgNutrient},
          {"TotalNIkkeOekoGdn", 68, F::Real, W::KgNutrient}}},
        {"ForarbejdetHusdyrGdn",
         84,
         {{"Aar", 0, F::Int32},
          {"StartKgN", 4, F::Real, W::KgNutrient},
          {"UdbragtEfterPeriode", 12, F::Real, W::KgNutrient},
          {"Modtaget1", 20, F::Real, W::KgNutrient},
          {"Modtaget2", 28, F::Real, W::KgNutrient},
          {"NormProdKgN", 36, F::Real, W::KgNutrient},
          {"Afsat1", 44, F::Real, W::KgNutrient},
          {"Afsat2", 52, F::Real, W::KgNutrient},
          {"Post8", 60, F::Real, W::KgNutrient},
          {"Post9", 68, F::Real, W::KgNutrient},
          {"Post10", 76, F::Real, W::KgNutrient}}},
        {"OrgGdnType_AndenOrg",
         28,
         {{"Aar", 0, F::Int32},
          {"Type", 4, F::Int32},
          {"KgN1", 8, F::Real, W::KgNutrient},
          {"KgN2", 16, F::Real, W::KgNutrient},
          {"Navn", 24, F::Text, W::Name}}},
        {"AndenOrgGdn",
         52,
         {{"StartKgN", 4, F::Real, W::KgNutrient},
          {"IndkoebtKgN", 20, F::Real, W::KgNutrient},
          {"LagerSlutKgN", 36, F::Real, W::KgNutrient},
          {"ForbrugEfterKgN", 44, F::Real, W::KgNutrient}}},
        {"Nogletalsemner",
         46,
         {{"VisArealer", 0, F::Bool},
          {"VisEfterafgroeder", 5, F::Bool},
          {"VisPlantedaekke", 10, F::Bool},
          {"VisStoette", 15, F::Bool},
          {"VisGoedning", 20, F::Bool},
          {"VisHarmoni", 25, F::Bool},
          {"VisHusdyrgoedning", 30, F::Bool},
          {"VisPesticider", 35, F::Bool},
          {"VisOekologi", 40, F::Bool},
          {"VisUnderskrift", 45, F::Bool}}},
    };
    // Returned by reference because FindLayout and FindField pass on addresses of elements in it;
    // pointers into a copy would dangle once the copy was gone.
    return layouts;
}

// Takes the data-set name off the front of a request and compares it byte for byte with the table.
// Whole names are compared, so OrgGdnType does not pick up OrgGdnType_AndenOrg, and a request must
// have the table's exact spelling and case, Husrdyrhold included.
const HostLayout* FindLayout(const std::string& dataSet) {
    // Without a blank, find gives npos and substr takes the whole string, so "Periode" and
    // "Periode 1" both give Periode. An empty request or one that begins with a blank gives an
    // empty name, which no entry has.
    const std::string name = dataSet.substr(0, dataSet.find(' '));
    // The loop variable must stay a reference, since its address is returned and a copy would end
    // with the iteration.
    for (const HostLayout& layout : HostLayouts())
        if (name == layout.dataSet)
            return &layout;
    // An unknown data set is not an error here; StretchToTheLongest, for one, passes over a
    // fixture file without a layout.
    return nullptr;
}

// Finds a field by its exact name within one layout. A name can stand in several layouts at
// different places, as Areal does at 24 in DelMarkListe, at 12 in NPrognosePrJordtype and at 20 in
// DyrkningsListe, so a field found in one layout must not be used on another's records.
const HostField* FindField(const HostLayout& layout, const std::string& name) {
    // The result points into layout.fields and lasts no longer than that layout: for one from
    // HostLayouts until the program ends, for one a caller builds until it is destroyed or its
    // vector changes.
    for (const HostField& field : layout.fields)
        if (name == field.name)
            return &field;
    // StretchToTheLongest passes in whatever stands before a line's first equals sign, and on
    // nullptr leaves the line as it was.
    return nullptr;
}

// Counts characters, not UTF-8 bytes: FilledText converts to Windows-1252, with one byte to a
// character, before it compares lengths. The result also serves as a yes or no, as Widest empties
// a text only when it is above 0.
int WidestCharacters(Widest kind) {
    switch (kind) {
    case Widest::Name:
        return 30;
    // A telephone number of eight digits is filled with four nines to reach this length.
    case Widest::Phone:
        return 12;
    case Widest::SeNumber:
        return 10;
    // Takes in the figure kinds and AsHandedOver. Texts of the latter kind, such as ProduktNr in
    // DyrkningsListe, keep their fixture value when stretched; a key with letters added would be a
    // different key.
    default:
        return 0;
    }
}

// Gives the figure as text with a point for the decimal mark, ready for a fixture line. It carries
// no sign, because the stretching puts the minus in front itself; a value here that began with one
// would get two.
std::string LargestFigure(Widest kind) {
    switch (kind) {
    case Widest::Hectares:
        return "9999.99";
    // Whole kilograms, also for real fields such as KvoteMarker. Integer fields such as KgN in
    // OverdragetForbrug take the same text, and seven nines stay well below the 32-bit limit of
    // 2147483647.
    case Widest::KgNutrient:
        return "9999999";
    case Widest::KgPerHectare:
        return "999";
    case Widest::KgPerTonne:
        return "99.99";
    // Five digits before the point against two for KgPerTonne, since the field may hold a whole
    // load's kilograms and not just one tonne's content.
    case Widest::EventNutrient:
        return "99999.99";
    case Widest::PerCent:
        return "100";
    // A hundred per cent in hundredths is 100 times 100, so 10000, for the integer UdnytKrav. With
    // the kind PerCent it would be stretched to 100, which is only one per cent.
    case Widest::PerCentHundredths:
        return "10000";
    // The integer fields DETillaeg1, DEFradrag and DETillaeg2 in Harmoni share this kind with real
    // ones; for them the stretching cuts the text at the point and hands over 99999.
    case Widest::LivestockUnits:
        return "99999.9";
    case Widest::Tonnes:
        return "999999.9";
    case Widest::CubicMetres:
    case Widest::Animals:
        return "999999";
    // Also the figure for BeholdningFaktor, the one bounded entry in the table, which goes over as
    // 9.99 even when the other figures are made negative, unless the fixture's own factor is
    // negative.
    case Widest::Ratio:
        return "9.99";
    case Widest::TreatmentIndex:
        return "99.99";
    case Widest::Yield:
        return "99999";
    case Widest::Months:
        return "99";
    // The empty text tells the stretching to keep the fixture's value; the text kinds and
    // AsHandedOver end here. A new figure kind without its own case would join them silently, so
    // the case has to be added together with the enumerator.
    default:
        return "";
    }
}

// The bytes a field takes in a record, whatever the layout. A field ends at its offset plus this
// width, which must not pass the layout's size: Erklaering in Harmoni stands at 160, takes 1 and
// ends at 161, exactly the size.
int FieldWidth(FieldType type) {
    // There is no default label, so a compiler with switch warnings on can point out a type added
    // without a width.
    switch (type) {
    case FieldType::Int32:
        return 4;
    case FieldType::Real:
        return 8;
    // As wide as a real, so offsets cannot reveal a mix-up of the two types: DatoPlanUdarbejdet at
    // 97 and DatoPlanRettet at 105 in NKvote would fit just as well as reals.
    case FieldType::Date:
        return 8;
    // The record holds a 32-bit handle, not the characters, so a name stretched to 30 characters
    // still takes 4 bytes here.
    case FieldType::Text:
        return 4;
    // A single byte, so in Plantedaekke the flags at 12 and 13 put the real Korrektion at 14.
    case FieldType::Bool:
        return 1;
    }
    // Reached only by a value that is none of the enumerators.
    return 0;
}

} // namespace kv::kvhost
