/*
 * Tells where a named field lies in a data set's record. A request's name leads through FindLayout
 * to a layout, FindField picks the field's offset and type from it, and FieldWidth turns the type
 * into a number of bytes. Both lookups return null for an unknown name, so the caller must check
 * each step before the next.
 */
#include "tools/kvhost/host_layouts.h"

namespace kv::kvhost {

namespace {

using F = FieldType;

// Each entry gives the data set's name, the record size in bytes and the fields with their
// offsets. Offsets follow no alignment: in DelMarkListe, JBNr takes bytes 63 to 66, Vandet byte
// 67, and OmlaegningsDato starts at 68. Bytes without a named field are allowed, such as the first
// eight of AddresseInfo. The table is built at the first call and lives until the program ends, so
// pointers into it stay valid.
const std::vector<HostLayout>& Layouts() {
    static const std::vector<HostLayout> layouts = {
        {"EjendomInfo", 12, {{"Fagcenter", 0, F::Text}, {"Bruger", 4, F::Text}, {"Ejendom", 8, F::Text}}},
        {"Periode", 8, {{"FraAar", 0, F::Int32}, {"TilAar", 4, F::Int32}}},
        {"AddresseInfo",
         60,
         {{"Navn", 8, F::Text},
          {"Adresse1", 20, F::Text},
          {"Adresse2", 24, F::Text},
          {"Adresse3", 28, F::Text},
          {"PostNr", 32, F::Int32},
          {"By", 36, F::Text},
          {"TlfNr", 40, F::Text},
          {"SENr", 56, F::Text}}},
        {"DelMarkListe",
         117,
         {{"Aar", 0, F::Int32},
          {"DelmarkId", 4, F::Int32},
          {"MarkNr", 8, F::Int32},
          {"DelmarkNr", 12, F::Int32},
          {"DelmarkStatus", 20, F::Int32},
          {"Areal", 24, F::Real},
          {"Forfrugt", 48, F::Text},
          {"MarkblokNr", 52, F::Int32},
          {"JBNr", 63, F::Int32},
          {"Vandet", 67, F::Bool},
          {"OmlaegningsDato", 68, F::Date},
          {"HarAfgroede", 76, F::Bool},
          {"ArealPlantedaekke", 77, F::Real},
          {"ArealEfterAfgr", 85, F::Real},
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
          {"AfgroedeNavnEget", 24, F::Text},
          {"AfgroedeNavn", 28, F::Text},
          {"AfgroedeKode", 32, F::Int32}}},
        {"Arealsum",
         40,
         {{"Aar", 0, F::Int32},
          {"SamletDyrket", 4, F::Real},
          {"IkkeTilRaadighed", 12, F::Real},
          {"Areal1", 20, F::Real},
          {"Areal2", 28, F::Real}}},
    };
    return layouts;
}

} // namespace

const HostLayout* FindLayout(const std::string& dataSet) {
    // Cuts off options after the first blank; without a blank, find gives npos and substr keeps
    // the whole text. The comparison is case-sensitive.
    const std::string name = dataSet.substr(0, dataSet.find(' '));
    for (const HostLayout& layout : Layouts())
        if (name == layout.dataSet)
            return &layout;
    return nullptr;
}

// The pointer returned points into the layout passed in and is valid only as long as that layout.
const HostField* FindField(const HostLayout& layout, const std::string& name) {
    for (const HostField& field : layout.fields)
        if (name == field.name)
            return &field;
    return nullptr;
}

int FieldWidth(FieldType type) {
    switch (type) {
    case FieldType::Int32:
        return 4;
    case FieldType::Real:
        return 8;
    case FieldType::Date:
        return 8;
    case FieldType::Text:
        return 4;
    case FieldType::Bool:
        return 1;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

} // namespace kv::kvhost
