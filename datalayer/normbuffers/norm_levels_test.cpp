// Levels, sources and norm references.
#include "datalayer/normbuffers/norm_levels.h"

#include <gtest/gtest.h>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// The tests change process-wide state, so the environment is reset after each one, also when an
// expectation failed.
class NormLevels : public ::testing::Test {
protected:
    void TearDown() override { ResetNormEnv(); }
};

TEST_F(NormLevels, StartValuesAndSetKilde) {
    // The start values are checked first, since the SetKilde call below replaces the level and all
    // three sources.
    EXPECT_EQ(GetNiveau(), 'L');
    EXPECT_EQ(GetKilde('V'), "vejleder") << "the start values are not upper-cased";
    NormEnv().UserLevel = 'E';
    SetKilde("qv", "abc03", "æble");
    EXPECT_EQ(GetKilde('L'), "QV");
    EXPECT_EQ(GetKilde('V'), "ABC03");
    EXPECT_EQ(GetKilde('E'), "ÆBLE");
    EXPECT_EQ(GetKilde('X'), "");
    EXPECT_EQ(GetNiveau(), 'E') << "the signed-on user's level";
    EXPECT_TRUE(IsKilde('V', "Abc03"));
    // An empty text equals the empty source GetKilde gives for 'X', so only the rank test makes
    // this false.
    EXPECT_FALSE(IsKilde('X', ""));
    EXPECT_EQ(PadKilde("QV"), "QV      ");
    // Nine characters come back whole: padding never cuts.
    EXPECT_EQ(PadKilde("ABCDEFGHI"), "ABCDEFGHI");
}

TEST_F(NormLevels, RanksAndHarvestYears) {
    EXPECT_EQ(CompareNiveau('E', 'L'), -1);
    EXPECT_EQ(CompareNiveau('L', 'V'), 1);
    EXPECT_EQ(CompareNiveau('X', 'E'), -1);
    EXPECT_EQ(CompareNiveau('X', 'Y'), 0);
    // The two days on either side of the change: month 7 keeps 2004, month 8 gives 2004 + 1.
    EXPECT_EQ(DatoToHostAar({2004, 7, 31}), 2004);
    EXPECT_EQ(DatoToHostAar({2004, 8, 1}), 2005);
}

TEST_F(NormLevels, ReferencesParseAndMatch) {
    const TNormRef empty("");
    EXPECT_EQ(empty.NormNr, MissingInt);
    EXPECT_EQ(empty.Niveau, 'L');
    // Nine characters: "    12" is the number and "  3" the part. With no tenth character the
    // level is a blank, unlike the L of an empty reference.
    const TNormRef shortRef("    12  3");
    EXPECT_EQ(shortRef.NormNr, 12);
    EXPECT_EQ(shortRef.PartNr, 3);
    EXPECT_EQ(shortRef.Niveau, ' ');
    EXPECT_THROW(TNormRef("    1x  0LQV"), EConvertError);

    // Match asks for the current sources, so they are set before any reference is compared.
    SetKilde("QV", "ABC03", "1234");
    const TNormRef national(MakeNormRef(5, 0, 'L', "QV"));
    // Each case is the wanted reference with the results expected from the stored row 5/0/L/QV:
    // first Match, then ExactMatch. A 1 under Match goes with a 0 under ExactMatch, which knows no
    // partial match.
    struct Case {
        std::string wanted;
        int match, exact;
    } cases[] = {
        {MakeNormRef(5, 0, 'L', "qv"), 2, 2},      // the same norm, source by case
        {MakeNormRef(5, 0, 'L', "XX"), 0, 0},      // the same norm of someone else
        {MakeNormRef(5, 0, 'V', "ABC03"), 1, 0},   // a more general row for an adviser reference
        {MakeNormRef(5, 1, 'L', "QV"), 1, 0},      // another part number
        {MakeNormRef(5, 0, 'V', "ABC04"), 0, 0},   // not the current adviser source
        {MakeNormRef(6, 0, 'L', "QV"), 0, 0},      // another norm
    };
    for (const Case& c : cases) {
        EXPECT_EQ(national.Match(TNormRef(c.wanted)), c.match) << c.wanted;
        EXPECT_EQ(national.ExactMatch(TNormRef(c.wanted)), c.exact) << c.wanted;
    }
    // Both sources are current here, so the 0 comes from the levels alone: E has rank 1, below the
    // wanted L with rank 3.
    const TNormRef own(MakeNormRef(5, 0, 'E', "1234"));
    EXPECT_EQ(own.Match(TNormRef(MakeNormRef(5, 0, 'L', "QV"))), 0) << "never a more specific row";
}

} // namespace
} // namespace kv
