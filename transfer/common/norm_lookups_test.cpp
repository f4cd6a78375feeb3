// The norm look-ups the export libraries rely on: the reference filter of an open-norm table and
// inheritance between levels at the adviser level.
#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

// Checks which norm and property rows a level can see: the SQL reference filter, the result of
// Match, the rows loaded per level and the look-up of an open norm. Where a test needs buffers, it
// puts the sources or rows in place before Create or CreateAtE and then fetches the buffer by its
// table's slot.
class NormLookupsTest : public test::KeyFigureDataTest {};

TEST_F(NormLookupsTest, AReferenceFilterNamesTheLevelAndBothFormsOfAShortSource) {
    if (IsSkipped())
        return;
    SetKilde("QV", "ABCD", "1234");
    Create('V');
    const auto* crops = BufferOf<TDBBStdAfgr>(SlotOfTable(M_STDAFGR));
    ASSERT_NE(crops, nullptr);
    // The nine underscores each match one character before the level letter. ABCD has four
    // characters, so it is sought both as it stands and padded with four blanks to eight.
    EXPECT_EQ(crops->NormRefWhere("SAF_MORREF", 'V'),
              "WHERE SAF_MORREF LIKE '_________VABCD' OR SAF_MORREF LIKE '_________VABCD    '");
    // An eight-character source has one form only; a quote in it stays inside the literal.
    SetKilde("QV", "ABC'5678", "1234");
    // The source counts eight characters with its quote taken once; the doubling belongs to the
    // SQL literal only.
    EXPECT_EQ(crops->NormRefWhere("SAF_MORREF", 'V'), "WHERE SAF_MORREF LIKE '_________VABC''5678'");
}

TEST_F(NormLookupsTest, AtTheAdviserLevelANationalRowIsInheritedAndAPropertyRowIsNot) {
    if (IsSkipped())
        return;
    SetKilde("QV", "ABCD", "1234");
    SetNiveau('V');
    // Against this reference Match gives 2 for a row of the same level, 1 for an inherited one and
    // 0 for none.
    const TNormRef wanted(MakeNormRef(123, 2, 'V', "ABCD"));
    EXPECT_EQ(TNormRef(MakeNormRef(123, 1, 'L', "QV")).Match(wanted), 1);
    EXPECT_EQ(TNormRef(MakeNormRef(123, 2, 'E', "1234")).Match(wanted), 0);
    // Case does not count in the source: abcd matches ABCD as fully as an equal text would.
    EXPECT_EQ(TNormRef(MakeNormRef(123, 2, 'V', "abcd")).Match(wanted), 2);
    EXPECT_EQ(TNormRef(MakeNormRef(124, 2, 'V', "ABCD")).Match(wanted), 0);
}

TEST_F(NormLookupsTest, PropertyRowsAreReadAtTheMembersLevelOnly) {
    if (IsSkipped())
        return;
    PutField(1, 4);
    auto other = test::NullRec<fr::TRec_M_MARK>(M_MARK);
    // This row belongs to property 9999, so the count of 1 at level E shows that it was left out.
    other.MAR_ID = 2;
    PutFieldText(other.MAR_EJENDOM_ID, "9999");
    PutMark(M_MARK, other);
    CreateAtE();
    auto* fields = BufferOf<TDBBMark>(SlotOfTable(M_MARK));
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->RecCount(), 1);
    // The buffers are freed so that the next Create loads them at level L; the old pointer must
    // not be used after this and is fetched again.
    FreeDBBuffers();
    Create('L');
    fields = BufferOf<TDBBMark>(SlotOfTable(M_MARK));
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->RecCount(), 0);
}

TEST_F(NormLookupsTest, AnEmptyReferenceFindsNothing) {
    if (IsSkipped())
        return;
    PutStdCrop(101, "Vårbyg");
    CreateAtE();
    auto* crops = BufferOf<TDBBStdAfgr>(SlotOfTable(M_STDAFGR));
    ASSERT_NE(crops, nullptr);
    // Starts at 5 so that the 0 expected below can only come from the call.
    int32_t index = 5;
    EXPECT_TRUE(crops->FindAaben(index, "", test::D(2004, 1, 1)));
    EXPECT_EQ(index, 0);
    // False means found here: the row is the first one, at index 1, while the empty reference gave
    // true and index 0.
    EXPECT_FALSE(crops->FindAaben(index, MakeNormRef(101, 0, 'L', "QV"), test::D(2004, 1, 1)));
    EXPECT_EQ(index, 1);
}

} // namespace
} // namespace kv
