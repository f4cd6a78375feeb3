// The host's table of layouts and the library's record structs are written apart; here the two
// readings must agree, field by field.
#include "tools/kvhost/host_layouts.h"

#include "reports/framework/data_sets.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace kv::kvhost {
namespace {

using namespace kv::reports;

struct LibraryField {
    const char* dataSet;
    const char* field;
    size_t offset;
    size_t width;
};

#define KV_FIELD(set, name)                                                                                  \
    { #set, #name, offsetof(set##Rec, name), sizeof(set##Rec::name) }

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
};

TEST(HostLayoutsTest, EveryHostFieldSitsWhereTheLibraryReadsIt) {
    size_t checked = 0;
    for (const LibraryField& expected : Fields) {
        const HostLayout* layout = FindLayout(expected.dataSet);
        ASSERT_NE(layout, nullptr) << expected.dataSet;
        const HostField* field = FindField(*layout, expected.field);
        ASSERT_NE(field, nullptr) << expected.dataSet << "." << expected.field;
        EXPECT_EQ(static_cast<size_t>(field->offset), expected.offset)
            << expected.dataSet << "." << expected.field;
        EXPECT_EQ(static_cast<size_t>(FieldWidth(field->type)), expected.width)
            << expected.dataSet << "." << expected.field;
        EXPECT_LE(expected.offset + expected.width, static_cast<size_t>(layout->size)) << expected.dataSet;
        ++checked;
    }
    // And the host has no field the library does not know.
    size_t hostFields = 0;
    for (const char* set :
         {"EjendomInfo", "Periode", "AddresseInfo", "DelMarkListe", "MarkAfgrListe", "Arealsum"})
        hostFields += FindLayout(set)->fields.size();
    EXPECT_EQ(hostFields, checked);
    // A request with options is the data set before its first blank.
    EXPECT_EQ(FindLayout("Arealsum PERIODE(-1,0)"), FindLayout("Arealsum"));
    EXPECT_EQ(FindLayout("Ukendt"), nullptr);
}

} // namespace
} // namespace kv::kvhost
