// Upg17 run through kvhost: a generation-2 property database (17) becomes a generation-4 one (18).
#include <gtest/gtest.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/connect_string.h"
#include "maintenance/converters/converter_fixture_test_support.h"
#include "maintenance/converters/manure_utilisation.h"
#include "maintenance/converters/standard_crop_reference.h"
#include "maintenance/converters/step_tables_test_support.h"

namespace kv::upg::test {
namespace {

// Tests the utilisation arithmetic directly, then the whole step through kvhost on generation-2
// databases. The fixture's helpers build the chain that the step follows for a field application:
// event to consumption, consumption to field crop, field crop to standard crop, whose minimum
// enters the percentage. Other tests cover store values, rule numbers, the cut at harvest year
// 2004, column defaults, the norm stamp and refused connections. All rows are planted before the
// run, since the step leaves a generation-4 layout behind.
constexpr auto G2 = TSchemaGeneration::Gen2;
constexpr auto G4 = TSchemaGeneration::Gen4;

class Upg17 : public ConverterTest {
protected:
    // The norm database is needed even for property runs, because the step calls Norm() and reads
    // the standard crops from there.
    void SetUp() override {
        ConverterTest::SetUp();
        MakeDatabase("markdb", G2);
        MakeDatabase("m_norm", G2);
    }
    // Plants a store with its old NH4-N level and, when a manure type is given, one store year
    // that carries it. Without a store year only the level can set the value.
    void Store(int32_t id, int32_t nh4Level, std::optional<int32_t> manureType) {
        gen2::TRec_M_GDNLAGER store;
        InitRecord(TCatalogueGeneration{G2}, M_GDNLAGER, &store);
        store.GLG_ID = id;
        SetText(store.GLG_EJENDOM_ID, "12345678");
        store.GLG_NH4_N_NIVEAU = nh4Level;
        Insert("markdb", G2, M_GDNLAGER, store);
        if (!manureType)
            return;
        gen2::TRec_M_GDNLAGERAAR year;
        InitRecord(TCatalogueGeneration{G2}, M_GDNLAGERAAR, &year);
        SetText(year.GLA_EJENDOM_ID, "12345678");
        year.GLA_GDNLAGER_ID = id;
        // The year has no influence: the step looks at the manure types of all store years.
        year.GLA_HOSTAAR = 2004;
        year.GLA_GDNTYPENORMNR = *manureType;
        Insert("markdb", G2, M_GDNLAGERAAR, year);
    }
    // A standard crop of part 1, level L, source DJF, in the database dsn.
    void StandardCrop(const char* dsn, int32_t normNr, TDateRec from, TDateRec to, int32_t minimum) {
        // A reference is made of number, part, level and source. Only the number varies here, so
        // tests keep crops apart by normNr.
        gen2::TRec_M_STDAFGR crop;
        InitRecord(TCatalogueGeneration{G2}, M_STDAFGR, &crop);
        crop.SAF_NORMNR = normNr;
        crop.SAF_PARTINR = 1;
        SetText(crop.SAF_NIVEAU, "L");
        SetText(crop.SAF_KILDE, "DJF");
        crop.SAF_NORMTID = from;
        crop.SAF_SLUTTID = to;
        crop.SAF_UDNYTPCTMIN_N = minimum;
        Insert(dsn, G2, M_STDAFGR, crop);
    }
    // A field crop of 2010 on that standard crop, with one consumption.
    void FieldCropWithConsumption(int32_t cropId, int32_t normNr, int32_t consumptionId) {
        gen2::TRec_M_MARKAFGR fieldCrop;
        InitRecord(TCatalogueGeneration{G2}, M_MARKAFGR, &fieldCrop);
        fieldCrop.MAF_ID = cropId;
        SetText(fieldCrop.MAF_EJENDOM_ID, "12345678");
        fieldCrop.MAF_HOSTAAR = 2010;
        // Built with the same function the step uses for the standard crops. The step pads the
        // stored text to 18 characters before it compares, so trailing blanks lost in the column
        // do no harm.
        SetText(fieldCrop.MAF_STDAFGRREF, StandardCropReference(normNr, 1, "L", "DJF").c_str());
        Insert("markdb", G2, M_MARKAFGR, fieldCrop);
        gen2::TRec_M_MARKFORBRUG use;
        InitRecord(TCatalogueGeneration{G2}, M_MARKFORBRUG, &use);
        use.MFB_ID = consumptionId;
        SetText(use.MFB_EJENDOM_ID, "12345678");
        // This is the link the step follows from the consumption to the field crop.
        use.MFB_MARKAFGR_ID = cropId;
        Insert("markdb", G2, M_MARKFORBRUG, use);
    }
    // Plants an event of 2010. Type 3 is a field application, the one type whose text the step
    // recomputes; another type must keep its text.
    void Application(int32_t id, int32_t consumptionId, double n, double nh4, const char* text,
                     int32_t type = 3) {
        auto event = ManureEventRow(G2, id, type, 2010);
        // For type 3 the reference is a consumption id. For other types the same column points
        // elsewhere, such as to a herd.
        event.GHN_REF_ID = consumptionId;
        // The date that must lie within the standard crop's validity.
        event.GHN_STARTDATO = TDateRec{2010, 4, 1};
        event.GHN_N = n;
        event.GHN_NH4_N = nh4;
        // Halves the minimum for the part of the nitrogen that is not ammonium: with N 10, NH4-N
        // 4, old percentage 60 and minimum 40 the total is (240 + 120) / 10 = 36.
        event.GHN_MINFAKTOR = 0.5;
        SetText(event.GHN_EXTRADATA, text);
        Insert("markdb", G2, M_HUSDYRGDNHAEND, event);
    }
};

TEST(ManureUtilisation, TheTotalPercentageOfAFieldApplication) {
    // The ammonium part counts with the old percentage, the rest with the factor times the
    // minimum. No text comes back when the total nitrogen is 0 or missing, and the step then
    // leaves the row as it is.
    const struct {
        double n, nh4;
        const char* old;
        int32_t minimum;
        std::optional<std::string> text;
    } cases[] = {
        {10, 4, "60", 40, "36"},        // (4 × 60 + 6 × 0,5 × 40) / 10
        {10, 4, "60", 0, "24"},         // no standard crop found
        {8, 3, " 65 ", 0, "24"},        // 24,375
        {4, 3, "50", 1, "38"},          // 37,625
        {8, 1, "100", 0, "13"},         // 12,5 rounds away from zero
        {0, 4, "60", 40, std::nullopt}, // N 0 keeps its text
        {MissingFloat, 4, "60", 40, std::nullopt},
        {10, 4, "", 40, "12"}, // no old percentage: 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(TotalUtilisationText(c.n, c.nh4, 0.5, LeadingPercent(c.old), c.minimum), c.text)
            << c.n << " " << c.nh4 << " " << c.old;
}

// The old percentage as the old program read it: "." the decimal point, rounded half to even.
TEST(ManureUtilisation, TheOldPercentageIsRoundedHalfToEven) {
    // Blanks inside the number are passed over, so " 7 2.9 kg" reads as 72.9 and gives 73. Text
    // that does not begin with a number gives 0. This rounding differs from that of the total,
    // where 12.5 becomes 13: here 72.5 becomes 72.
    const struct {
        const char* text;
        int32_t percent;
    } cases[] = {{"72.4", 72}, {"72.5", 72}, {"72.6", 73}, {"73.5", 74}, {" 7 2.9 kg", 73},
                 {"-3.5", -4}, {"65", 65},   {"", 0},      {"ca. 60", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LeadingPercent(c.text), c.percent) << "'" << c.text << "'";
    // Nitrogen that is all ammonium keeps the old percentage as its total.
    EXPECT_EQ(TotalUtilisationText(10, 10, 0.5, LeadingPercent("72.6"), 40), "73");
}

TEST_F(Upg17, StoresTakeTheirUtilisationFromTheLevelThenFromTheirManureTypes) {
    // Every level and manure type named, and the ones beside them.
    const struct {
        // The old level, of which 3 to 5 give 50 and 6 to 8 give 70. Levels 2 and 9 lie just
        // outside and leave the value missing.
        int32_t level;
        // Types 1 to 11 each have a value and 12 has none. The type's update runs after the
        // level's, which is why the first case ends at 50.
        std::optional<int32_t> manureType;
        int32_t expected;
    } cases[] = {{6, 9, 50}, // 70 by the level, then 50 by the type
                 {2, std::nullopt, MissingInt},
                 {3, std::nullopt, 50},
                 {4, std::nullopt, 50},
                 {5, std::nullopt, 50},
                 {6, std::nullopt, 70},
                 {7, std::nullopt, 70},
                 {8, std::nullopt, 70},
                 {9, std::nullopt, MissingInt},
                 {MissingInt, std::nullopt, MissingInt},
                 {1, 1, 75},
                 {MissingInt, 2, 70},
                 {MissingInt, 3, 45},
                 {MissingInt, 4, 70},
                 {MissingInt, 5, 70},
                 {MissingInt, 6, 65},
                 {MissingInt, 7, 70},
                 {MissingInt, 8, 65},
                 {MissingInt, 9, 50},
                 {MissingInt, 10, 40},
                 {MissingInt, 11, 45},
                 {MissingInt, 12, MissingInt}};
    int32_t id = 0;
    // Ids follow the order of the cases, and the result is read back by GLG_ID, so both share an
    // index.
    for (const auto& c : cases)
        Store(++id, c.level, c.manureType);
    const TLayouts before = Layouts("markdb");

    // The letters in the user name must come back unchanged from AED_REDIGERETAF.
    const TUpgRun run = Run(17, 2, "ÆØÅ");
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto stores = Rows<gen4::TRec_M_GDNLAGER>("markdb", G4, M_GDNLAGER, "order by GLG_ID");
    ASSERT_EQ(stores.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(stores[i].GLG_NUDNYTVAERDI, cases[i].expected)
            << "level " << cases[i].level << ", type " << cases[i].manureType.value_or(0);
    const auto adm = Rows<gen4::TRec_M_ADMEJDDATA>("markdb", G4, M_ADMEJDDATA);
    EXPECT_EQ(adm.at(0).AED_STRUKTUR_VERS, 18);
    EXPECT_EQ(Text(adm.at(0).AED_REDIGERETAF), "ÆØÅ");
    // M_GDNLAGER both gains columns and loses GLG_NH4_N_NIVEAU, so its layout is checked in both
    // directions.
    ExpectLayouts(before, Layouts("markdb"), FreshLayouts("markdb", G4), Upg17s, NotUpg17s);
}

TEST_F(Upg17, FieldApplicationsGetTheirTotalUtilisationFromTheirCropsStandardCrop) {
    // An open end (1 January 1901) counts as valid to 2101: the application of 2010 finds it.
    StandardCrop("m_norm", 101, TDateRec{2000, 1, 1}, TDateRec{1901, 1, 1}, 40);
    // Field crop 1 uses standard crop 101, and consumption 5 leads to it.
    FieldCropWithConsumption(1, 101, 5);
    Application(1, 5, 10, 4, "60");
    // Only the ammonium part is left: 4 × 60 / 10 = 24.
    Application(2, 99, 10, 4, "60");   // its consumption does not exist: minimum 0
    Application(3, 5, 0, 4, "60");     // N 0: unchanged
    // Points at the same consumption as the first event, so only its type can keep it out.
    Application(4, 5, 10, 4, "60", 4); // a delivery, no field application: unchanged

    const TUpgRun run = Run(17, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto events = Rows<gen4::TRec_M_HUSDYRGDNHAEND>("markdb", G4, M_HUSDYRGDNHAEND, "order by GHN_ID");
    ASSERT_EQ(events.size(), 4u);
    // The minimum 40 was found through the open end. Without the move to 2101 the crop would have
    // ended in 1901 and the text would be 24.
    EXPECT_STREQ(events[0].GHN_EXTRADATA, "36");
    EXPECT_STREQ(events[1].GHN_EXTRADATA, "24");
    EXPECT_STREQ(events[2].GHN_EXTRADATA, "60");
    EXPECT_STREQ(events[3].GHN_EXTRADATA, "60");
    // Nothing of the work is left: no X_STDAFGR and no GHN_X_ columns.
    const TLayouts after = Layouts("markdb");
    EXPECT_EQ(after.count("X_STDAFGR"), 0u);
    // Only GHN_EXTRADATA and other values change in this table, so its columns must equal a fresh
    // database's.
    EXPECT_EQ(after.at("M_HUSDYRGDNHAEND"), FreshLayouts("markdb", G4).at("M_HUSDYRGDNHAEND"));
}

// The same standard crop in the norm database and in the property's own, both valid: the
// property's own minimum is the one that counts.
TEST_F(Upg17, ThePropertysOwnStandardCropWinsATieWithTheNorms) {
    StandardCrop("m_norm", 201, TDateRec{2000, 1, 1}, TDateRec{1901, 1, 1}, 40);
    // The step reads the norm's crops first and the property's after them, and its search goes on
    // past a match. The last valid crop therefore decides, and swapping the two reads would give
    // 36.
    StandardCrop("markdb", 201, TDateRec{2000, 1, 1}, TDateRec{1901, 1, 1}, 20);
    FieldCropWithConsumption(1, 201, 5);
    Application(1, 5, 10, 4, "60");

    const TUpgRun run = Run(17, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    // (4 × 60 + 6 × 0,5 × 20) / 10; the norm's 40 would give 36.
    EXPECT_EQ(Column("markdb", "select GHN_EXTRADATA from M_HUSDYRGDNHAEND"), std::vector<std::string>{"30"});
}

// One standard crop per row, each with a field crop, a consumption and an application of
// 1 April 2010: the validity's first and last day, the days beside them and a missing minimum.
TEST_F(Upg17, AStandardCropCountsFromItsFirstToItsLastValidDayAndAMissingMinimumIsNone) {
    // 36 means that the minimum 40 was used, 24 that no minimum counted. Both ends of the validity
    // are inclusive. Only 1 January 1901 itself stands for an open end, so a crop that ended on 2
    // January 1901 is long out of date in 2010.
    const struct {
        const char* what;
        TDateRec from;
        TDateRec to;
        int32_t minimum;
        const char* expected;
    } cases[] = {
        {"valid to the application's day", {2000, 1, 1}, {2010, 4, 1}, 40, "36"},
        {"valid to the day before", {2000, 1, 1}, {2010, 3, 31}, 40, "24"},
        {"valid from the application's day", {2010, 4, 1}, {2011, 1, 1}, 40, "36"},
        {"valid from the day after", {2010, 4, 2}, {2011, 1, 1}, 40, "24"},
        {"ended the day after the open end's date", {1900, 1, 1}, {1901, 1, 2}, 40, "24"},
        {"no minimum", {2000, 1, 1}, {2011, 1, 1}, MissingInt, "24"},
    };
    int32_t id = 0;
    for (const auto& c : cases) {
        ++id;
        // Each case has its own norm number and consumption id, so an application can reach no
        // other case's standard crop.
        StandardCrop("m_norm", 100 + id, c.from, c.to, c.minimum);
        FieldCropWithConsumption(id, 100 + id, 10 + id);
        Application(id, 10 + id, 10, 4, "60");
    }

    const TUpgRun run = Run(17, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto events = Rows<gen4::TRec_M_HUSDYRGDNHAEND>("markdb", G4, M_HUSDYRGDNHAEND, "order by GHN_ID");
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(events[i].GHN_EXTRADATA, cases[i].expected) << cases[i].what;
}

// Livestock events of the herd types 60, 61 and 119, and receipts from supplier 27, come under
// rule 13; other types, suppliers and events keep their rule.
TEST_F(Upg17, TheRuleOfLivestockEventsFollowsTheHerdTypeAndOfReceiptsTheSupplier) {
    int32_t herdId = 0;
    // Herds 1, 2 and 3 get the types that lead to rule 13. Herd 4 has the neighbouring type 62,
    // which does not.
    for (int32_t type : {60, 61, 119, 62}) {
        gen2::TRec_M_HUSDYRHOLD herd;
        InitRecord(TCatalogueGeneration{G2}, M_HUSDYRHOLD, &herd);
        herd.HDH_ID = ++herdId;
        SetText(herd.HDH_EJENDOM_ID, "12345678");
        herd.HDH_HUSDYRTYPE_ID = type;
        // Harvest year 2003, as the step deletes herds, and events of types 0 and 7, from 2004 on.
        herd.HDH_AAR = 2003;
        Insert("markdb", G2, M_HUSDYRHOLD, herd);
    }
    const struct {
        // The reference means a herd for types 0 and 7 and a supplier for type 1. Event {3, 1, 5}
        // shares its number with herd 1 and {4, 27, 5} with supplier 27, yet both keep rule 5
        // because of their type.
        int32_t type, ref, rule;
    } events[] = {{0, 1, 13}, {7, 2, 13},  {0, 3, 13}, {7, 3, 13}, {0, 4, 5},
                  {3, 1, 5},  {1, 27, 13}, {1, 28, 5}, {4, 27, 5}};
    int32_t id = 0;
    for (const auto& e : events) {
        auto event = ManureEventRow(G2, ++id, e.type, 2003);
        event.GHN_REF_ID = e.ref;
        // A starting rule other than 13, so that an untouched event can be told from a changed
        // one.
        event.GHN_LOVKRAVNR = 5;
        Insert("markdb", G2, M_HUSDYRGDNHAEND, event);
    }

    const TUpgRun run = Run(17, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen4::TRec_M_HUSDYRGDNHAEND>("markdb", G4, M_HUSDYRGDNHAEND, "order by GHN_ID");
    ASSERT_EQ(rows.size(), std::size(events));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].GHN_LOVKRAVNR, events[i].rule)
            << "type " << events[i].type << ", ref " << events[i].ref;
}

// The livestock, grazing and production-profile data of harvest year 2004 on go (from 1 August
// 2003), livestock events of 2004 on too, and field crops of 2004 on lose their expected yield.
TEST_F(Upg17, LivestockDataFromHarvestYear2004OnGo) {
    // The last year that stays and the first that goes.
    for (int32_t year : {2003, 2004}) {
        gen2::TRec_M_HUSDYRHOLD herd;
        InitRecord(TCatalogueGeneration{G2}, M_HUSDYRHOLD, &herd);
        herd.HDH_ID = year;
        SetText(herd.HDH_EJENDOM_ID, "12345678");
        herd.HDH_AAR = year;
        Insert("markdb", G2, M_HUSDYRHOLD, herd);
        gen2::TRec_M_MARKAFGR crop;
        InitRecord(TCatalogueGeneration{G2}, M_MARKAFGR, &crop);
        crop.MAF_ID = year;
        SetText(crop.MAF_EJENDOM_ID, "12345678");
        crop.MAF_HOSTAAR = year;
        // A real value in both years; only the crop of 2004 may lose it, and the crop row itself
        // stays.
        crop.MAF_FORVUDBGDN = 12.5;
        Insert("markdb", G2, M_MARKAFGR, crop);
    }
    // The last day of harvest year 2003 and the first day of 2004.
    for (const TDateRec start : {TDateRec{2003, 7, 31}, TDateRec{2003, 8, 1}}) {
        gen2::TRec_M_GRAESNINGSPERIODE grazing;
        InitRecord(TCatalogueGeneration{G2}, M_GRAESNINGSPERIODE, &grazing);
        // The herd of 2003 survives the step, so the start date alone decides.
        grazing.GPO_HUSDYRHOLD_ID = 2003;
        SetText(grazing.GPO_EJENDOM_ID, "12345678");
        grazing.GPO_STARTDATO = start;
        Insert("markdb", G2, M_GRAESNINGSPERIODE, grazing);
        gen2::TRec_M_PRODUKTIONSPROFIL profile;
        InitRecord(TCatalogueGeneration{G2}, M_PRODUKTIONSPROFIL, &profile);
        profile.PPR_HUSDYRHOLD_ID = 2003;
        SetText(profile.PPR_EJENDOM_ID, "12345678");
        profile.PPR_STARTDATO = start;
        Insert("markdb", G2, M_PRODUKTIONSPROFIL, profile);
    }
    const struct {
        // Event 5 is a receipt of 2004 and stays: this step deletes types 0 and 7 only, whereas
        // Upg16 removes type 1 as well.
        int32_t id, type, year;
    } events[] = {{1, 0, 2004}, {2, 7, 2004}, {3, 0, 2003}, {4, 7, 2003}, {5, 1, 2004}};
    for (const auto& e : events) {
        auto event = ManureEventRow(G2, e.id, e.type, e.year);
        Insert("markdb", G2, M_HUSDYRGDNHAEND, event);
    }

    const TUpgRun run = Run(17, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    EXPECT_EQ(Column("markdb", "select HDH_AAR from M_HUSDYRHOLD"), std::vector<std::string>{"2003"});
    for (const char* table : {"M_GRAESNINGSPERIODE", "M_PRODUKTIONSPROFIL"}) {
        // The two tables differ only in their column prefix, so one query serves both.
        const std::string prefix = std::string(table) == "M_GRAESNINGSPERIODE" ? "GPO" : "PPR";
        EXPECT_EQ(Column("markdb", "select " + prefix + "_STARTDATO from " + table),
                  std::vector<std::string>{"2003-07-31"})
            << table;
    }
    EXPECT_EQ(Column("markdb", "select GHN_ID from M_HUSDYRGDNHAEND order by GHN_ID"),
              (std::vector<std::string>{"3", "4", "5"}));
    const auto crops = Rows<gen4::TRec_M_MARKAFGR>("markdb", G4, M_MARKAFGR, "order by MAF_ID");
    ASSERT_EQ(crops.size(), 2u);
    EXPECT_DOUBLE_EQ(crops[0].MAF_FORVUDBGDN, 12.5);
    // The step writes -1E+125, which reads back as a missing real.
    EXPECT_TRUE(IsMissingFloat(crops[1].MAF_FORVUDBGDN));
}

TEST_F(Upg17, TheColumnsItAddsHoldTheirDefaultsInTheRowsThatWereThere) {
    // GLG_NUDNYTVAERDI keeps its default only where neither the old level nor a manure type gives
    // a value, as in these planted rows.
    const std::vector<TAddedColumn> added = {{"M_EJENDOMINFO", "EIF_KVAEGBRUG2", "'N'"},
                                             {"M_HANDGDN_PAA_EJENDOM", "HPE_EGENPRIS", "-2147483647"},
                                             {"M_GDNLAGER", "GLG_NUDNYTVAERDI", "-2147483647"},
                                             {"M_GDNLAGER", "GLG_BUFFERKAPACITETANTALMDR", "-1E+125"},
                                             {"M_HANDGDN_REGNSKAB", "HGR_UREA", "'N'"},
                                             {"M_NAVNLISTE", "NLT_IKKEREGVIRK", "'N'"}};
    PlantEmptyRows("markdb", added);
    const TUpgRun run = Run(17, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
    ExpectDefaults("markdb", added);
}

TEST_F(Upg17, TheNormDatabaseIsStamped8WhateverItHeld) {
    for (auto gen : {TSchemaGeneration::Gen1, G2}) {
        // Replaces the generation-2 norm database from SetUp, so the stamp is tried on an older
        // layout too.
        MakeDatabase("m_norm", gen);
        const TLayouts before = Layouts("m_norm");
        const TUpgRun run = Run(17, 1);
        ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
        EXPECT_EQ(Column("m_norm", "select STV_STRUKVERS from M_STRUKVERS"), std::vector<std::string>{"8"});
        // Compared with the layout before the run and not with a fresh one, because the step has
        // no conversion for the norm database and may only change the version number.
        EXPECT_EQ(Layouts("m_norm"), before);
    }
}

TEST_F(Upg17, ADatabaseWhoseFileIsNotNamedIsLeftAlone) {
    // A store that a completed run would change, so equal bytes mean that the step did not get
    // through.
    Store(1, 6, 9);
    const std::string bytes = Bytes("markdb");
    // The connection string names a driver but no database file.
    WriteConfig({{"markdb", "Driver=SQLite3;NoCreat=1"}});
    const TUpgRun run = Run(17, 2);
    EXPECT_FALSE(run.Ok);
    EXPECT_EQ(run.Code, 3);
    EXPECT_EQ(run.Text, "Ukendt sti '' til databasen markdb");
    EXPECT_EQ(Bytes("markdb"), bytes);

    // A message past 255 characters arrives cut to 255.
    const std::string missing = "/nonexistent/" + std::string(300, 'x') + ".mdb";
    WriteConfig({{"markdb", SQLiteConnectString(missing)}});
    const TUpgRun longer = Run(17, 2);
    EXPECT_EQ(longer.Code, 3);
    // The fixed opening is 12 characters and the path 317, so the cut at 255 falls inside the run
    // of x's. The closing words of the message never arrive and need not be expected.
    EXPECT_EQ(longer.Text, ("Ukendt sti '" + missing).substr(0, 255));
}

} // namespace
} // namespace kv::upg::test
