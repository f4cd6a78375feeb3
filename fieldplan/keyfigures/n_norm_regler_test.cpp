/*
 * Checks the choice of an N norm in two steps: first the bare list of tries NormForsoeg builds
 * from crop types and year, then the lookups that walk such a list against regulation rows. The
 * list test needs no data; the others put their rows in through the fixture, call CreateAtE and
 * only then use the engine. Expected numbers are base plus offset, so a row's number tells which
 * try found it.
 */
#include "fieldplan/keyfigures/n_norm_regler.h"

#include <gtest/gtest.h>

#include "fieldplan/keyfigures/beregn_post.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

// Folds both fields of a try into one number: a counting offset stays as it is, a passed-over one
// becomes -Offset - 100. The offsets in the table run from 0 to 12, so the two kinds cannot be
// mistaken for each other.
std::vector<int32_t> Counted(const std::vector<TNormForsoeg>& tries) {
    std::vector<int32_t> out;
    for (const TNormForsoeg& t : tries)
        out.push_back(t.Counts ? t.Offset : -t.Offset - 100);
    return out;
}

TEST(NNormRegler, TriesByPreviousCropTypeAndYear) {
    // -104 stands for B + 4 looked up and passed over.
    const struct {
        int32_t t, t2, year;
        // The lists differ for type 103 in 2001, for type 108, and for type 50 after 550; in the
        // other cases a calculation record and bare types give the same tries.
        std::vector<int32_t> forPost, plain;
    } cases[] = {
        {103, 1, 2001, {10, 4, 1, 0}, {4, 1, 0}},
        {103, 1, 1999, {4, 1, 0}, {4, 1, 0}},
        {103, 1, 1996, {4, 1, 0}, {4, 1, 0}},
        {101, 1, 1997, {7, 4, 1, 0}, {7, 4, 1, 0}},
        {450, 1, 1999, {6, -104, 1, 0}, {6, -104, 1, 0}},
        {450, 1, 1997, {6, 4, 1, 0}, {6, 4, 1, 0}},
        {5500, 1, 2004, {4, 1, 0}, {4, 1, 0}},
        {50, 0, 2004, {0}, {0}},
        {50, 550, 2004, {11, 1, 0}, {1, 0}},
        {50, 300, 2004, {1, 0}, {1, 0}},
        {108, 550, 2004, {11, 12, 1, 0}, {1, 0}},
        {108, 0, 2004, {12, 1, 0}, {1, 0}},
        {250, 1, 2004, {2, 4, 1, 0}, {2, 4, 1, 0}},
        {301, 1, 2004, {8, 4, 1, 0}, {8, 4, 1, 0}},
        {303, 1, 2004, {4, 1, 0}, {4, 1, 0}},
        {360, 1, 2004, {5, 4, 1, 0}, {5, 4, 1, 0}},
        {550, 1, 2004, {3, 4, 1, 0}, {3, 4, 1, 0}},
        {0, 1, 2004, {}, {}},
        {4000, 1, 2004, {}, {}},
        {6000, 1, 2004, {}, {}},
    };
    // Whole vectors are compared, so the order of the tries is tested too; it decides which row
    // wins when several exist.
    for (const auto& c : cases) {
        EXPECT_EQ(Counted(NormForsoeg(c.t, c.t2, c.year, true)), c.forPost)
            << c.t << " " << c.t2 << " " << c.year;
        EXPECT_EQ(Counted(NormForsoeg(c.t, c.t2, c.year, false)), c.plain)
            << c.t << " " << c.t2 << " " << c.year;
    }
}

class NNormTest : public test::KeyFigureDataTest {
protected:
    // The validity from 1990 to 2099 covers the harvest years asked for below. The quota factors
    // are set to 0 because missing ones would be filled from the property's standard-area row.
    void PutRule(int32_t normNr, int32_t nBehov) {
        auto r = test::NullRec<fr::TRec_M_PLDBEKENDTGORELSE>(M_PLDBEKENDTGORELSE);
        r.BKG_NORMNR = normNr;
        r.BKG_NORMTID = test::D(1990, 1, 1);
        r.BKG_SLUTTID = test::D(2099, 12, 31);
        r.BKG_KVOTE_FAKTOR1 = 0;
        r.BKG_KVOTE_FAKTOR2 = 0;
        r.BKG_JBGRUPPE = 0;
        r.BKG_N_BEHOV = nBehov;
        PutNorm(M_PLDBEKENDTGORELSE, r);
    }
};

TEST_F(NNormTest, TheFirstRowFoundWinsAndNothingFoundLeavesTheBase) {
    if (IsSkipped())
        return;
    PutRule(102, 120); // B + 1 of base 101
    PutRule(105, 150); // B + 4, passed over for a previous type 450 after 1997
    PutRule(200, 90);  // an even base
    PutRule(301, 60);  // B of base 301
    CreateAtE();
    const struct {
        // For {1999, 450, 1, 101} the tries are 107, 105, 102 and 101: 107 has no row, 105 has one
        // but does not count, so 102 gives 120. Base 201 after 5500 tries 205, 202 and 201 in
        // vain.
        int32_t year, t, t2, base;
        bool found;
        int32_t valgt, nBehov, sidst;
    } cases[] = {
        {2001, 103, 1, 101, true, 105, 150, 105},
        {1999, 450, 1, 101, true, 102, 120, 102},
        {1997, 450, 1, 101, true, 105, 150, 105},
        {2004, 50, 1, 301, true, 301, 60, 301},
        {2004, 0, 1, 200, true, 200, 90, 200},
        {2004, 5500, 1, 201, false, 201, MissingInt, MissingInt},
        {2004, 0, 1, 101, false, 101, MissingInt, MissingInt},
    };
    for (const auto& c : cases) {
        int32_t valgt = 0, nBehov = 0;
        // A leftover value, to show that a failed search overwrites it with MissingInt.
        engine->SidstFundneNormNr = 7;
        EXPECT_EQ(UdbytteNorm(*engine, c.year, 0, c.t, c.t2, c.base, valgt, nBehov), c.found)
            << c.t << " " << c.year;
        EXPECT_EQ(valgt, c.valgt) << c.t << " " << c.year;
        EXPECT_EQ(nBehov, c.nBehov) << c.t << " " << c.year;
        EXPECT_EQ(engine->SidstFundneNormNr, c.sidst) << c.t << " " << c.year;
    }
}

TEST_F(NNormTest, ACalculationRecordTakesItsTypesFromItsPredecessors) {
    if (IsSkipped())
        return;
    PutRule(112, 111); // B + 11 of base 101
    PutRule(102, 120);
    // UdbytteNormForPost takes no jbGruppe, unlike UdbytteNorm, so the record's sub-field 11 gets
    // a field and soil rows.
    PutField(1, 1);
    PutFieldYear(1, 2000);
    PutSubField(11, 1, 1, 2000, MissingInt);
    PutSubFieldYear(11, 2004, 1.0);
    for (int soilLayer = 1; soilLayer <= 4; ++soilLayer) {
        auto b = test::NullRec<fr::TRec_M_BONITET>(M_BONITET);
        b.BON_MARK_ID = 1;
        b.BON_JORDLAG = soilLayer;
        b.BON_HOSTAAR = 2000;
        b.BON_JB_NUMMER = 6;
        PutFieldText(b.BON_EJENDOM_ID, "1234");
        PutMark(M_BONITET, b);
    }
    CreateAtE();
    TBeregnPost beforeThat, before, post;
    beforeThat.NAfgrType.NAF_ID = 550;
    before.NAfgrType.NAF_ID = 50;
    // The chain post, before, beforeThat gives t = 50 and t2 = 550, hence the tries 112, 102 and
    // 101.
    before.Forfrugt = &beforeThat;
    post.Aar = 2004;
    post.DelmarkId = 11;
    post.StdAfgr.SAF_N_AFGR_TYPE_ID = 1000;
    post.Forfrugt = &before;
    EXPECT_EQ(ForfrugtType(post), 50);
    EXPECT_EQ(ForfrugtType(beforeThat), 0);
    int32_t valgt = 0, nBehov = 0;
    EXPECT_TRUE(UdbytteNormForPost(*engine, post, 101, valgt, nBehov));
    EXPECT_EQ(valgt, 112);
    EXPECT_EQ(nBehov, 111);
    EXPECT_TRUE(UdbytteNorm(*engine, 2004, 3, 50, 550, 101, valgt, nBehov))
        << "the plain rule knows no B + 11";
    EXPECT_EQ(valgt, 102);
    // Without a predecessor the type is 0, which has an empty list of tries.
    post.Forfrugt = nullptr;
    EXPECT_FALSE(UdbytteNormForPost(*engine, post, 101, valgt, nBehov)) << "no predecessor, no norm";
}

} // namespace
} // namespace kv
