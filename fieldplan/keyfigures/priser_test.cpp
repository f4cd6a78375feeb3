/*
 * Checks how a price row is chosen from an item's reference, the user's level, the subject and the
 * date, and how SkafPris picks the subject for a consumption type. Price, variety and yield type
 * rows are written before CreateAtE, and the questions go through the fixture's engine. Besides
 * the returned price, the tests follow the level letter and SidstePrisIndex, which tell which row
 * was used. One test inserts a row after the first answer to prove that the cached price is
 * dropped.
 */
#include "fieldplan/keyfigures/priser.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

class PriceTest : public test::KeyFigureDataTest {
protected:
    // Rows run to the end of 2099, so two rows for the same item overlap and differ by their start
    // date. Without a spec the row has MissingInt there, which is what most consumption types ask
    // with.
    void PutPrice(const std::string& ref, char level, const char* source, int32_t subject, int32_t price,
                  TDateRec from = test::D(2000, 1, 1), int32_t spec = MissingInt) {
        auto r = test::NullRec<fr::TRec_M_PRISER>(M_PRISER);
        PutFieldText(r.PRI_NORMREF, ref);
        r.PRI_NORMTID = from;
        r.PRI_SLUTTID = test::D(2099, 12, 31);
        r.PRI_NIVEAU[0] = level;
        PutFieldText(r.PRI_KILDE, source);
        r.PRI_PRISEMNE = subject;
        r.PRI_PRISSPEC = spec;
        r.PRI_PRIS = price;
        PutNorm(M_PRISER, r);
    }
    void PutVariety(int32_t normNr, int32_t group) {
        auto r = test::NullRec<fr::TRec_M_SORTER>(M_SORTER);
        test::OpenHead(r, normNr, 0, 'L', "QV");
        r.SOR_SORTSGRUPPENR = group;
        PutFieldText(r.SOR_TEKST, "Sort");
        PutNorm(M_SORTER, r);
    }
    void PutYieldType(int32_t normNr, const char* reform) {
        auto r = test::NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
        r.UDB_NORMNR = normNr;
        r.UDB_NORMTID = test::D(2000, 1, 1);
        r.UDB_SLUTTID = test::D(2099, 12, 31);
        PutFieldText(r.UDB_REFORM, reform);
        PutNorm(M_UDBTYPE, r);
    }

    const TDateRec date = test::D(2004, 3, 1);
    const std::string fertiliser = MakeNormRef(300, 0, 'L', "QV");
};

TEST_F(PriceTest, TheUserLevelDecidesWhichRowsCountAndTheMoreLocalRowWins) {
    if (IsSkipped())
        return;
    PutPrice(fertiliser, 'L', "QV", 4, 100);
    PutPrice(fertiliser, 'V', "ABC03", 4, 200);
    // This older row is still valid on the test date. The national user's 100 further down shows
    // that the row with the later start wins.
    PutPrice(fertiliser, 'L', "QV", 4, 50, test::D(1999, 1, 1));
    CreateAtE();
    const struct {
        char userLevel;
        // The item is an 'L' item, yet both users get 200 and level 'V', because its reference is
        // also a candidate for the 'V' row.
        int32_t price;
        char niveau;
    } cases[] = {{'V', 200, 'V'}, {'E', 200, 'V'}};
    for (auto c : cases) {
        char niveau = 0;
        EXPECT_EQ(PrisMedNiveau(*engine, c.userLevel, fertiliser, 4, MissingInt, date, niveau), c.price)
            << c.userLevel;
        EXPECT_EQ(niveau, c.niveau) << c.userLevel;
    }
    const TPrisRefs refs = PrisNiveauRefs(4, fertiliser, 'L');
    EXPECT_EQ(refs.E, "");
    EXPECT_EQ(refs.V, "");
    EXPECT_EQ(refs.L1, fertiliser);
    char niveau = 0;
    // No row has spec 7, so the price, the level and the row position must all be reset, not left
    // over from the loop above.
    EXPECT_EQ(PrisMedNiveau(*engine, 'E', fertiliser, 4, 7, date, niveau), MissingInt)
        << "another price kind";
    EXPECT_EQ(niveau, ' ');
    EXPECT_EQ(engine->SidstePrisIndex, MissingInt);

    // A national user's program holds the national rows, and prices from them.
    FreeDBBuffers();
    // The level has to be set between freeing and creating the buffers, so that they are filled
    // for the national user. It is also part of the cache key, so the earlier answers can't be
    // returned here.
    SetNiveau('L');
    CreateDBBuffers();
    EXPECT_EQ(PrisMedNiveau(*engine, 'L', fertiliser, 4, MissingInt, date, niveau), 100);
    EXPECT_EQ(niveau, 'L');
}

TEST_F(PriceTest, AChangedPriceRowIsSearchedAgain) {
    if (IsSkipped())
        return;
    PutPrice(fertiliser, 'L', "QV", 4, 100);
    CreateAtE();
    EXPECT_EQ(Pris(*engine, 'E', fertiliser, 4, MissingInt, date), 100);
    auto* prices = BufferOf<TDBBPriser>(SlotOfTable(M_PRISER));
    const int32_t index = engine->SidstePrisIndex;
    // Stops the test before a missing position is used to fetch a row.
    ASSERT_GE(index, 1);
    fr::TRec_M_PRISER row;
    prices->Get(index, &row);
    row.PRI_PRIS = 125;
    // The later start makes this a second row beside the old one, which stays valid. An answer of
    // 100 would mean that the cache survived the insert.
    row.PRI_NORMTID = test::D(2003, 1, 1);
    ASSERT_TRUE(prices->SQLInsert(&row));
    EXPECT_EQ(Pris(*engine, 'E', fertiliser, 4, MissingInt, date), 125);
}

TEST_F(PriceTest, SkafPrisByConsumptionType) {
    if (IsSkipped())
        return;
    const std::string variety = MakeNormRef(20, 0, 'L', "QV");
    const std::string machine = MakeNormRef(70, 0, 'L', "QV");
    const std::string crop = MakeNormRef(101, 0, 'L', "QV");
    // Variety 20 has no price row, so its price can only come from group 7, whose row holds 321
    // under subject 2.
    PutVariety(20, 7);
    PutPrice(MakeNormRef(7, 0, 'L', "QV"), 'L', "QV", 2, 321);
    PutPrice(machine, 'L', "QV", 7, 450);
    PutPrice(crop, 'L', "QV", 1, 130, test::D(2000, 1, 1), 5);
    // The reform flag decides the path: type 5 uses the crop's price row with spec 5, while type 6
    // needs the crop grown in 2004 and a hectare support row, which isn't put here.
    PutYieldType(5, "N");
    PutYieldType(6, "J");
    PutSubField(1, 1, 1, 2000, MissingInt);
    PutSubFieldYear(1, 2004, 1.0);
    PutCrop(10, 1, 1, 2004, crop);
    CreateAtE();
    // NormInt as the price passed in asks for a norm price. The time-priced work and the item
    // without a reference keep that marker, the own price keeps 77, and a lookup that fails gives
    // MissingInt.
    const struct {
        const char* what;
        int32_t type;
        std::string ref;
        int32_t spec;
        int32_t priceIn;
        int32_t price;
        char niveau;
    } cases[] = {
        {"variety priced by its group", 20, variety, MissingInt, NormInt, 321, 'L'},
        {"machine", 10, machine, MissingInt, NormInt, 450, 'L'},
        {"yield", 100, crop, 5, NormInt, 130, 'L'},
        {"reform yield without hectare support", 100, crop, 6, NormInt, MissingInt, ' '},
        {"manure from a store", 40, machine, MissingInt, NormInt, MissingInt, ' '},
        {"time-priced work keeps its price", 5, machine, MissingInt, NormInt, NormInt, ' '},
        {"a price of its own", 10, machine, MissingInt, 77, 77, ' '},
        {"no reference", 10, "", MissingInt, NormInt, NormInt, ' '},
        {"unknown variety", 20, MakeNormRef(21, 0, 'L', "QV"), MissingInt, NormInt, MissingInt, ' '},
    };
    for (const auto& c : cases) {
        int32_t price = c.priceIn;
        // The odd start value reveals any path that leaves the level unset.
        char niveau = '?';
        SkafPris(*engine, 'E', price, niveau, c.ref, c.spec, date, c.type, 1, 2004);
        EXPECT_EQ(price, c.price) << c.what;
        EXPECT_EQ(niveau, c.niveau) << c.what;
    }
}

} // namespace
} // namespace kv
