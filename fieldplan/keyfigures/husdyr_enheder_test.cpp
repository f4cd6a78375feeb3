/*
 * Checks the livestock-unit figures of holdings and the operation type derived from them, on rows
 * that each test puts in itself. SetUp lays down the norm rows shared by both tests, the helpers
 * add holdings and their events, and CreateAtE comes after these rows and before the first use of
 * the engine. One test follows the sums by days, event type, store and flag up to the totals of a
 * livestock category. The other gives every year its own mix of livestock and property data and
 * reads the resulting code.
 */
#include "fieldplan/keyfigures/husdyr_enheder.h"

#include <gtest/gtest.h>

#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

class HusdyrEnhederTest : public test::KeyFigureDataTest {
protected:
    void PutHolding(int32_t id, int32_t type, int32_t year) {
        auto r = test::NullRec<fr::TRec_M_HUSDYRHOLD>(M_HUSDYRHOLD);
        r.HDH_ID = id;
        r.HDH_HUSDYRTYPE_ID = type;
        r.HDH_AAR = year;
        PutFieldText(r.HDH_EJENDOM_ID, "1234");
        PutMark(M_HUSDYRHOLD, r);
    }
    // An event of the holding over the days from..to with de livestock units.
    void PutHoldingEvent(int32_t id, int32_t holding, int32_t year, int32_t type, TDateRec from, TDateRec to,
                         double de, const std::string& extra = "", int32_t store = 1,
                         double maengde = MissingFloat) {
        // Extra carries two letters of the type-7 events. The expectations below tell them apart:
        // the first is the flag the sums are split by, the second decides whether the units count
        // as a deduction.
        auto e = Event(id, year, type, from, to, extra);
        e.GHN_REF_ID = holding;
        e.GHN_DYREENHEDER = de;
        e.GHN_GDNLAGER_ID = store;
        e.GHN_MAENGDE = maengde;
        PutEvent(e);
    }
    // One day of de units of a type-0 event in the year.
    void PutUnits(int32_t id, int32_t holding, int32_t year, double de) {
        // From and to are the same day, so the day count is 1 and the year's units equal de.
        PutHoldingEvent(id, holding, year, 0, test::D(year, 3, 1), test::D(year, 3, 1), de);
    }
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // again here before any row is put.
        if (IsSkipped())
            return;
        for (int32_t type = 1; type <= 6; ++type) {
            auto t = test::NullRec<fr::TRec_M_HUSDYRTYPE>(M_HUSDYRTYPE);
            t.HDT_NORMNR = type;
            t.HDT_NORMTID = test::D(1990, 1, 1);
            t.HDT_SLUTTID = test::D(2099, 12, 31);
            // The category equals the type number, so a holding's type also picks its category.
            // Types above 6 have no row, which the holding of type 8 relies on.
            t.HDT_KATEGORI = type;
            PutNorm(M_HUSDYRTYPE, t);
        }
        auto rule = test::NullRec<fr::TRec_M_REGLER>(M_REGLER);
        rule.RGL_NORMTID = test::D(1990, 1, 1);
        rule.RGL_SLUTTID = test::D(2099, 12, 31);
        // The share the operation type is judged by: 10 of 20 units reaches 0.5, while 5 of 11 is
        // about 0.45 and does not.
        rule.RGL_BRUGKRITERIE = 0.5;
        rule.RGL_BRUGKVAEG3 = 50;
        PutNorm(M_REGLER, rule);
        auto text = test::NullRec<fr::TRec_M_FASTETEKSTER>(M_FASTETEKSTER);
        // Text 3 of this group is what Tekst() gives for operation type 3.
        text.FTK_TEKSTGRUPPE = 18;
        text.FTK_TEKSTNR = 3;
        PutFieldText(text.FTK_TEKST, "Svinebrug");
        PutNorm(M_FASTETEKSTER, text);
    }
};

TEST_F(HusdyrEnhederTest, HoldingSumsByDaysTypeAndFlags) {
    if (IsSkipped())
        return;
    PutHolding(1, 1, 2002);
    PutHolding(2, 2, 2002);
    PutHolding(3, 8, 2002); // no such livestock type: left out
    PutHolding(4, 6, 2003); // a category that does not exist
    // Both numbers count per day: 1.0 unit over ten days gives 10, and the amount 2.0 gives 20.
    PutHoldingEvent(1, 1, 2002, 0, test::D(2002, 3, 1), test::D(2002, 3, 10), 1.0, "", 1, 2.0);
    PutHoldingEvent(2, 1, 2002, 7, test::D(2002, 3, 1), test::D(2002, 3, 1), 0.5, "JJ");
    PutHoldingEvent(3, 1, 2002, 7, test::D(2002, 3, 1), test::D(2002, 3, 1), 0.25, "NJ");
    PutHoldingEvent(4, 1, 2002, 0, test::D(2002, 4, 1), test::D(2002, 4, 1), 1.0, "", 2);
    // With N as second letter the 3.0 units over two days show up neither in the units nor in the
    // deduction of holding 2.
    PutHoldingEvent(5, 2, 2002, 7, test::D(2002, 3, 1), test::D(2002, 3, 2), 3.0, "NN");
    // Kept in 2001, so that its illegal event type does not disturb the sums of 2002.
    PutHoldingEvent(6, 1, 2001, 3, test::D(2001, 3, 1), test::D(2001, 3, 1), 1.0);
    CreateAtE();
    TntDEPrHusdyrHold& units = engine->ntDEModtag();
    EXPECT_EQ(units.Name(), "ntDEModtag");
    EXPECT_DOUBLE_EQ(units.Value(1, 2002), 10 + 1) << "1-10 March counts 10 days";
    EXPECT_DOUBLE_EQ(units.Value(2, 2002), 0) << "only type-7 events";
    EXPECT_DOUBLE_EQ(engine->ntDEPrHusdyrholdFradrag().Value(1, 2002), 0.75) << "both type-7 events deduct";
    EXPECT_DOUBLE_EQ(engine->ntDEPrHusdyrholdFradrag().Value(2, 2002), 0);

    TntOrgGdnPrHusdyrHold& sums = engine->ntOrgGdnPrHusdyrHold();
    const struct {
        int32_t store, type;
        const char* flag;
        double de;
    } cases[] = {{MissingInt, 7, "J", 0.5},
                 {MissingInt, 7, "N", 0.25},
                 {MissingInt, 7, "", 0.75},
                 {MissingInt, 0, "", 11},
                 {1, 0, "", 10},
                 {2, 0, "", 1}};
    for (const auto& c : cases) {
        // MissingInt as store sums over the stores: 10 from store 1 and 1 from store 2 give 11 for
        // type 0.
        const TGdnSummer* block = sums.Value(1, c.store, c.type, MissingInt, 2002, c.flag);
        ASSERT_NE(block, nullptr);
        EXPECT_DOUBLE_EQ((*block)[DyreEnhederIndex], c.de) << c.store << " " << c.type << " " << c.flag;
    }
    EXPECT_DOUBLE_EQ((*sums.Value(1, MissingInt, 0, MissingInt, 2002, ""))[0], 20) << "amount over ten days";
    // A combination without events has no block at all, rather than a block of zeros.
    EXPECT_EQ(sums.Value(1, MissingInt, 3, MissingInt, 2002, ""), nullptr);

    // 10 + 1 units of type 0 and the 0.5 + 0.25 of the type-7 events.
    EXPECT_DOUBLE_EQ(engine->ntDEKvaeg().Value(2002), 11.75) << "with the deduction";
    EXPECT_DOUBLE_EQ(engine->ntDESvin().Value(2002), 0);
    EXPECT_DOUBLE_EQ(engine->ntDEFaarGeder().Value(2002), 0);
    // The year 2003 has just the holding of category 6, for which there is no total to add to.
    EXPECT_THROW(engine->ntDEKvaeg().Value(2003), ERangeError);
    // The exception is caught by hand because its text is checked too; the ID in it is that of the
    // event, not of the holding.
    try {
        units.Value(1, 2001);
        ADD_FAILURE() << "event type 3";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "THusdyrHoldList: Ulovlig GdnHaendtype (ID=6)");
    }
}

TEST_F(HusdyrEnhederTest, OperationTypeByTheYearsCriteria) {
    if (IsSkipped())
        return;
    // 1998 and 2000: cattle exactly half of the units; 2000 all grass.
    for (int32_t year : {1998, 2000}) {
        // Ids are built from the year, 19981 and 19982 for 1998, so years cannot collide. A
        // holding and its event share the number.
        PutHolding(year * 10 + 1, 1, year);
        PutHolding(year * 10 + 2, 2, year);
        PutUnits(year * 10 + 1, year * 10 + 1, year, 10);
        PutUnits(year * 10 + 2, year * 10 + 2, year, 10);
    }
    PutField(1, 1, 1990);
    PutFieldYear(1, 1990);
    PutSubField(10, 1, 1, 1990, MissingInt);
    PutSubFieldYear(10, 2000, 4.0);
    auto grass = test::NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
    grass.MAF_ID = 100;
    grass.MAF_DELMARK_ID = 10;
    grass.MAF_TERMIN = 1;
    grass.MAF_HOSTAAR = 2000;
    grass.MAF_REFORMHOVEDTYPENR = 0;
    // This flag and the 4.0 of sub-field 10 are all that sets 2000 apart from 1998, and they move
    // the code from 2 to 5.
    PutFieldText(grass.MAF_GRAESROER, "J");
    PutFieldText(grass.MAF_EJENDOM_ID, "1234");
    PutMark(M_MARKAFGR, grass);
    // 2001: cattle 5 (7 with their deduction of 2) and pigs 6: without the deduction cattle are
    // below half.
    PutHolding(20011, 1, 2001);
    PutHolding(20012, 2, 2001);
    PutUnits(20011, 20011, 2001, 5);
    // Counted in, cattle would have 7 of 13 units, above half; left out, 5 of 11. The expected 3
    // holds for the second reading alone.
    PutHoldingEvent(20013, 20011, 2001, 7, test::D(2001, 3, 1), test::D(2001, 3, 1), 2.0, "NJ");
    PutUnits(20012, 20012, 2001, 6);
    // 2002: sheep only.
    PutHolding(20021, 5, 2002);
    PutUnits(20021, 20021, 2002, 5);
    // 2003: organic; 2004: fur animals.
    auto organic = test::NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
    organic.EIF_GYLDIGFRA = 2003;
    organic.EIF_KOMMUNENR = 791;
    organic.EIF_OKOAUTORISATIONSNR = 4711;
    PutFieldText(organic.EIF_EJENDOM_ID, "1234");
    PutMark(M_EJENDOMINFO, organic);
    // A new info row from 2004 takes over from the organic one of 2003. So 2004 is judged by its
    // livestock and gives 8, and 2005, which has none, gives 1.
    PutPropertyInfo(2004, 791);
    PutHolding(20031, 1, 2003);
    PutUnits(20031, 20031, 2003, 5);
    PutHolding(20041, 4, 2004);
    PutUnits(20041, 20041, 2004, 5);
    CreateAtE();
    TntBrugsType& type = engine->ntBrugsType();
    const struct {
        int32_t year, code;
    } cases[] = {{1998, 2}, {2000, 5}, {2001, 3}, {2002, 1}, {2003, 9}, {2004, 8}, {2005, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(type.Value(c.year), c.code) << c.year;
    // Tekst() takes no year and goes with the value last asked for. The loop ended on 2005, so
    // 2001 is asked for again.
    EXPECT_EQ(type.Value(2001), 3);
    EXPECT_EQ(type.Tekst(), "Svinebrug");
    // An organic number registered afterwards changes the code of its year.
    ASSERT_EQ(type.Value(2005), 1);
    auto later = test::NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
    later.EIF_GYLDIGFRA = 2005;
    later.EIF_KOMMUNENR = 791;
    later.EIF_OKOAUTORISATIONSNR = 4712;
    PutFieldText(later.EIF_EJENDOM_ID, "1234");
    // The engine already exists, so the row goes in through the buffer itself and the figure has
    // to notice the change.
    ASSERT_TRUE(BufferOf<TDBBEjendomInfo>(SlotOfTable(M_EJENDOMINFO))->SQLInsert(&later));
    EXPECT_EQ(type.Value(2005), 9);
    EXPECT_DOUBLE_EQ(engine->ntHarmoniGraesRoer().Value(2000), 4.0);
}

} // namespace
} // namespace kv
