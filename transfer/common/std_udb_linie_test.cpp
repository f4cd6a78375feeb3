// The standard yield line look-up: the key as far as it got, and the yield type at the crop's date.
#include "transfer/common/std_udb_linie.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

// Checks StdUdbLinieOpslag against norms the tests store themselves. PutYieldType adds versions of
// yield type 1 that differ in name and validity dates, so the name read back tells which version
// was chosen. The norms are put before CreateAtE and the look-up is made after it, on null
// records, so a field still missing afterwards was not filled.
class StdUdbLinieTest : public test::KeyFigureDataTest {
protected:
    void PutYieldType(const char* name, TDateRec from, TDateRec to) {
        auto udb = test::NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
        udb.UDB_NORMNR = 1;
        udb.UDB_NORMTID = from;
        udb.UDB_SLUTTID = to;
        PutFieldText(udb.UDB_NAVN, name);
        PutNorm(M_UDBTYPE, udb);
    }
};

TEST_F(StdUdbLinieTest, TheYieldTypeIsTheOneValidAtTheCropsNormDate) {
    if (IsSkipped())
        return;
    PutStdCrop(101, "Vårbyg", test::D(2001, 1, 1));
    PutYieldType("Kerne før 2003", test::D(2000, 1, 1), test::D(2002, 12, 31));
    PutYieldType("Kerne", test::D(2003, 1, 1), test::D(2099, 12, 31));
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
    PutYieldLine(byg, test::D(2001, 1, 1), 1, "J", 55);
    CreateAtE();

    auto key = test::NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
    auto udb = test::NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    // Harvest year 2005 asks for the crop valid on 1 August 2004. That crop's norm date is 1
    // January 2001, and this date, not 2005, picks the yield type, hence the name that ended in
    // 2002.
    ASSERT_TRUE(StdUdbLinieOpslag(byg, 1, 2005, key, udb));
    EXPECT_EQ(FieldText(udb.UDB_NAVN), "Kerne før 2003");
    EXPECT_DOUBLE_EQ(key.SUL_MAENGDE, 55);
    EXPECT_EQ(key.SUL_STDAFGRTID, test::D(2001, 1, 1));
}

TEST_F(StdUdbLinieTest, WithoutALineTheKeyIsFilledAndTheYieldTypeLeftAlone) {
    if (IsSkipped())
        return;
    PutStdCrop(101, "Vårbyg", test::D(2001, 1, 1));
    PutYieldType("Kerne", test::D(2000, 1, 1), test::D(2099, 12, 31));
    CreateAtE();
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
    auto key = test::NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
    auto udb = test::NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    // A number no stored norm carries: finding 42 again shows that the failed look-up wrote
    // nothing to udb.
    udb.UDB_NORMNR = 42;
    EXPECT_FALSE(StdUdbLinieOpslag(byg, 2, 2005, key, udb));
    EXPECT_EQ(FieldText(key.SUL_STDAFGRREF), byg);
    EXPECT_EQ(key.SUL_STDAFGRTID, test::D(2001, 1, 1));
    EXPECT_EQ(key.SUL_UDBTYPENR, 2);
    EXPECT_EQ(udb.UDB_NORMNR, 42);

    // No standard crop on 1 August 2004: only the reference is filled.
    auto bare = test::NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
    EXPECT_FALSE(StdUdbLinieOpslag(MakeNormRef(9, 0, 'L', "QV"), 2, 2005, bare, udb));
    EXPECT_EQ(FieldText(bare.SUL_STDAFGRREF), MakeNormRef(9, 0, 'L', "QV"));
    // The look-up ended at the crop, before yield type 2 was written to the key.
    EXPECT_EQ(bare.SUL_UDBTYPENR, MissingInt);
}

} // namespace
} // namespace kv
