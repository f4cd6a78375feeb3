// Article numbers, unit letters and unit conversion of the export libraries.
#include "transfer/common/article_number.h"

#include <gtest/gtest.h>

#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "transfer/common/units.h"

namespace kv {
namespace {

// The sign counts towards the width: "-5" is two characters, so width 4 adds two zeros. The last
// case that fits, six digits in six, stands beside the first that does not.
TEST(IntToZeroPadStr, ZerosInFrontUpToTheWidth) {
    EXPECT_EQ(IntToZeroPadStr(-5, 4), "00-5");
    EXPECT_EQ(IntToZeroPadStr(MissingInt, 6), "000000");
    EXPECT_EQ(IntToZeroPadStr(123, 6), "000123");
    EXPECT_EQ(IntToZeroPadStr(123456, 6), "123456");
    // Caught by hand rather than with EXPECT_THROW because the message text is checked too;
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        IntToZeroPadStr(1234567, 6);
        ADD_FAILURE() << "no error for seven digits in six";
    } catch (const EKvNonFatalErr& e) {
        EXPECT_STREQ(e.what(), "IntToZeroPadStr: 'iVal' kan ikke rummes indenfor 'width' tegn");
    }
}

TEST(NiveauKodeNr, LevelDigits) {
    EXPECT_EQ(NiveauKodeNr('L'), 0);
    EXPECT_EQ(NiveauKodeNr('V'), 1);
    EXPECT_EQ(NiveauKodeNr('E'), 2);
    EXPECT_THROW(NiveauKodeNr('X'), EKvFatalErr);
}

// Three outcomes are kept apart: letters with a unit, letters that are accepted but have none
// (MissingInt), and characters that throw.
TEST(UnitOfLetter, EveryLetterOfTheEconomyProgram) {
    const std::string known = "ADEFGHKLNOPQSTV-";
    // Parallel to known, position by position: 'A' is 15, 'D' is 30, and both 'E' and '-' are 44.
    // A letter added to one must be added at the same place in the other.
    const int32_t ids[] = {15, 30, 44, 4, 7, 2, 1, 8, 20, 5, 24, 12, 9, 3, 14, 44};
    for (size_t i = 0; i < known.size(); ++i)
        EXPECT_EQ(UnitOfLetter(known[i]), ids[i]) << known[i];
    for (char c : std::string("BCIJMRUZ"))
        EXPECT_EQ(UnitOfLetter(c), MissingInt) << c;
    try {
        UnitOfLetter('W');
        ADD_FAILURE() << "no error for W";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Ukendt enhedsbetegnelse: 'W'");
    }
    // Lower case is refused, though 'K' is unit 1.
    EXPECT_THROW(UnitOfLetter('k'), EKvFatalErr);
}

// The second argument is the number of decimals: 12345 with 2 becomes 123.45. A missing integer
// must come out as the missing float, not as a scaled number.
TEST(UndefScale, HundredthsBecomeKroner) {
    EXPECT_DOUBLE_EQ(UndefScale(12345, 2), 123.45);
    EXPECT_TRUE(IsMissingFloat(UndefScale(MissingInt, 2)));
}

// Turns the ids used by the tests into the year positions that LavVareNr takes.
class ArticleNumberTest : public test::KeyFigureDataTest {
protected:
    // The positions of treatment id (package id + 1000, consumption id + 2000) in 2004.
    std::string Article(int32_t id) {
        // Must be the year the treatments are put in, as the positions are looked up within it.
        const int32_t year = 2004;
        // The buffers are dereferenced unchecked, so Article may be called only once CreateAtE has
        // run.
        auto& bhd = *BufferOf<TDBBBehandling>(SlotOfTable(M_BEHANDLING));
        auto& mfp = *BufferOf<TDBBMarkForbrugsPakke>(SlotOfTable(M_MARKFORBRUGSPAKKE));
        auto& mfb = *BufferOf<TDBBMarkForbrug>(SlotOfTable(M_MARKFORBRUG));
        return LavVareNr(*engine, YearPositionOfId(bhd, id, year), YearPositionOfId(mfp, id + 1000, year),
                         year, YearPositionOfId(mfb, id + 2000, year));
    }
};

TEST_F(ArticleNumberTest, GroupAndNumbersByConsumptionTypeThenTheText) {
    if (IsSkipped())
        return;
    auto sor = test::NullRec<fr::TRec_M_SORTER>(M_SORTER);
    // Number, part, level and the last text must match the MakeNormRef of treatment 1, or its name
    // is not found.
    test::OpenHead(sor, 123, 2, 'L', "QV");
    PutFieldText(sor.SOR_TEKST, "Evergreen græsfrø med et meget langt navn");
    sor.SOR_SORTSGRUPPENR = 3;
    PutNorm(M_SORTER, sor);
    auto sog = test::NullRec<fr::TRec_M_SORTSGRUPPER>(M_SORTSGRUPPER);
    sog.SOG_NORMNR = 3;
    sog.SOG_NORMTID = test::D(2000, 1, 1);
    sog.SOG_SLUTTID = test::D(2099, 12, 31);
    PutNorm(M_SORTSGRUPPER, sog);
    auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
    test::OpenHead(saf, 12345, 1, 'V', "ABC03");
    PutFieldText(saf.SAF_NAVN, "Vinterhvede til foder");
    PutNorm(M_STDAFGR, saf);
    auto udb = test::NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    udb.UDB_NORMNR = 7;
    udb.UDB_NORMTID = test::D(2000, 1, 1);
    udb.UDB_SLUTTID = test::D(2099, 12, 31);
    PutFieldText(udb.UDB_NAVN, "Kerne");
    PutNorm(M_UDBTYPE, udb);
    // Ties yield type 7 to the crop; the reference and start date point at the crop row, and 7 is
    // also the spec of the yield treatments.
    auto sul = test::NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
    PutFieldText(sul.SUL_STDAFGRREF, MakeNormRef(12345, 1, 'V', "ABC03"));
    sul.SUL_STDAFGRTID = test::D(2000, 1, 1);
    sul.SUL_UDBTYPENR = 7;
    PutNorm(M_STDUDBLINIE, sul);
    auto akt = test::NullRec<fr::TRec_M_BMAKTIV>(M_BMAKTIV);
    akt.AKT_ID = 78;
    akt.AKT_AKTIVTYPE = 4;
    PutFieldText(akt.AKT_TEKST1, "Pløjning");
    PutFieldText(akt.AKT_EJENDOM_ID, "1234");
    PutMark(M_BMAKTIV, akt);
    PutSubFieldYear(1, 2004, 10.0);
    PutCrop(10, 1, 1, 2004);
    const TDateRec date = test::D(2004, 4, 15);
    // The last three arguments are the consumption type, its norm reference and its spec. Type 35
    // takes its activity from the spec, so its reference is empty.
    PutTreatment(1, 10, 2004, date, 10, 20, MakeNormRef(123, 2, 'L', "QV"), 0);
    PutTreatment(2, 10, 2004, date, 10, 35, "", 77);
    PutTreatment(3, 10, 2004, date, 10, 35, "", 78);
    PutTreatment(4, 10, 2004, date, 10, 100, MakeNormRef(12345, 1, 'V', "ABC03"), 7);
    PutTreatment(5, 10, 2004, date, 10, 100, MakeNormRef(99, 0, 'L', "QV"), 7);
    // Norm 99 has no crop row, which leads to the not-found texts.
    PutTreatment(6, 10, 2004, date, 10, 40, "", 5);
    PutTreatment(7, 10, 2004, date, 10, 200, MakeNormRef(1, 0, 'L', "QV"), 0);
    PutTreatment(8, 10, 2004, date, 10, 100, MakeNormRef(123456, 0, 'L', "QV"), 7);
    CreateAtE();

    // Level L and part 2 give 0 * 1000 + 2. The text is cut to 30 characters, with æ and ø
    // counting as one each.
    EXPECT_EQ(Article(1), "0391000123000002Evergreen græsfrø med et meget");
    // No activity 77 was put: type 1 stands in, and the id stays in the number.
    EXPECT_EQ(Article(2), "0398000001000077(Findes ikke)");
    EXPECT_EQ(Article(3), "0398000004000078Pløjning");
    // 12 | 345007 | 001001: norm 12345 split after its thousands, spec 7 behind the rest, then
    // level V and part 1.
    EXPECT_EQ(Article(4), "0312345007001001Vinterhvede til,Kerne");
    // 99 / 1000 is 0, so the group is "00". Yield type 7 exists, but without the crop its name is
    // not found either.
    EXPECT_EQ(Article(5), "0300099007000000(Findes ikke),(Findes ikke)");
    // Only the number is compared, as no name was put for type 40; the middle 000001 is constant.
    EXPECT_EQ(Article(6).substr(0, 16), "0393000001000005");
    // Type 200 belongs to no consumption group.
    EXPECT_THROW(Article(7), EKvFatalErr);
    // A yield norm number of six digits leaves no two-digit group.
    EXPECT_THROW(Article(8), EKvNonFatalErr);
}

TEST_F(ArticleNumberTest, UnitsConvertOnlyWithinOneBaseUnit) {
    if (IsSkipped())
        return;
    // Id, base unit, factor to the base and name: 2.5 hkg is 2.5 * 100 = 250 kg, and back by
    // division.
    PutUnit(1, 1, 1, "kg");
    PutUnit(3, 1, 100, "hkg");
    PutUnit(4, 4, 1, "liter");
    CreateAtE();
    EXPECT_DOUBLE_EQ(ConvertUnit(3, 1, 2.5), 250);
    EXPECT_DOUBLE_EQ(ConvertUnit(1, 3, 250), 2.5);
    EXPECT_TRUE(SameBaseUnit(1, 3));
    EXPECT_FALSE(SameBaseUnit(1, 4));
    EXPECT_FALSE(SameBaseUnit(1, MissingInt));
    // A missing unit or amount gives a missing result, not an error.
    EXPECT_TRUE(IsMissingFloat(ConvertUnit(1, MissingInt, 2.5)));
    EXPECT_TRUE(IsMissingFloat(ConvertUnit(1, 3, MissingFloat)));
    try {
        ConvertUnit(1, 4, 2.5);
        ADD_FAILURE() << "no error across base units";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Kan ikke konvertere mellem enhederne kg og liter");
    }
    // An id without a unit row throws, whereas MissingInt above just compares as false.
    EXPECT_THROW(SameBaseUnit(1, 99), EKvMissingData);
}

} // namespace
} // namespace kv
