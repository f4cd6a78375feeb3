#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/mark_eksisterer_list.h"
#include "fieldplan/keyfigures/noegle_tal.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

class CropListTest : public test::KeyFigureDataTest {
protected:
    // Field 1 (no. 4) with sub-fields 11 (no. 1) and 12 (no. 2, abolished in 2004); field 2
    // (no. 3) with sub-field 21. Crops of 2004: 101 on 11 (barley), 121 term 2 and 120 term 1 on
    // 12, 210 on 21 with a reference that names no standard crop.
    void PutProperty() {
        PutStdCrop(101, "Vårbyg");
        PutField(1, 4);
        PutField(2, 3);
        PutFieldYear(1, 2002, "N");
        PutFieldYear(2, 2004);
        PutSubField(11, 1, 1, 2000, MissingInt);
        PutSubField(12, 1, 2, 2000, 2004);
        PutSubField(21, 2, 1, 2000, MissingInt);
        for (int32_t sub : {11, 12, 21})
            PutSubFieldYear(sub, 2004, 1.0);
        PutSubFieldYear(11, 2005, 1.0);
        PutSubFieldYear(21, 2005, 1.0);
        PutCrop(101, 11, 1, 2004, MakeNormRef(101, 0, 'L', "QV"));
        PutCrop(121, 12, 2, 2004);
        PutCrop(120, 12, 1, 2004);
        PutCrop(210, 21, 1, 2004, MakeNormRef(999, 0, 'L', "QV"));
        CreateAtE();
    }
};

TEST_F(CropListTest, CropRowsHoldThePositionsOfTheirRecords) {
    if (IsSkipped())
        return;
    PutProperty();
    TMarkAfgrList& list = engine->MarkAfgrListe();
    EXPECT_EQ(list.Aar(), 0) << "made for the host's year";
    EXPECT_EQ(list.Count(), 0);
    list.SetAar(2004);
    ASSERT_EQ(list.Count(), 4);
    auto* crops = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
    for (int32_t n = 1; n <= 4; ++n) {
        const TMarkAfgrRow& row = list.Get(n);
        EXPECT_EQ(row.MafNo, n);
        fr::TRec_M_MARKAFGR crop;
        crops->Get(row.MafNo, 2004, &crop);
        const bool barley = crop.MAF_ID == 101;
        EXPECT_EQ(IsMissingInt(row.StdAfgrIndex), !barley) << crop.MAF_ID;
        EXPECT_FALSE(IsMissingInt(row.DelmarkIndex)) << crop.MAF_ID;
        EXPECT_FALSE(IsMissingInt(row.MarkIndex)) << crop.MAF_ID;
        // Field 1 has a field year of 2002 only, and it serves 2004.
        EXPECT_EQ(row.MarkAarAar, crop.MAF_DELMARK_ID == 21 ? 2004 : 2002) << crop.MAF_ID;
        EXPECT_EQ(list.GdnTilladt(n), crop.MAF_DELMARK_ID == 21) << crop.MAF_ID;
        EXPECT_FALSE(list.HarNormBehov(n)) << "no regulation row";
    }
    EXPECT_EQ(list.IndexOfMaf(3), 3);
    EXPECT_EQ(list.IndexOfMaf(9), -1);
    EXPECT_THROW(list.Get(5), EKvMissingData);
    EXPECT_THROW(list.Get(0), EKvMissingData);
    list.SetAar(2003);
    EXPECT_EQ(list.Count(), 0) << "a year without crops";
}

TEST_F(CropListTest, ACropIsFoundByItsIdAndLabelledByItsFieldAndSubField) {
    if (IsSkipped())
        return;
    // Field 3 (no. 3) with sub-field 32 (no. 2) and crop 320; crop 330 on a sub-field that
    // does not exist; crop 320 once more in term 2, so the last row of an id is the one found.
    PutField(3, 3);
    PutFieldYear(3, 2004);
    PutSubField(32, 3, 2, 2000, MissingInt);
    PutSubFieldYear(32, 2004, 2.0);
    PutCrop(320, 32, 1, 2004);
    PutCrop(330, 99, 1, 2004);
    PutCrop(320, 32, 2, 2004);
    CreateAtE();
    TMarkAfgrList& list = engine->MarkAfgrListe();
    list.SetAar(2004);
    ASSERT_EQ(list.Count(), 3);
    const int32_t row = list.IndexOfMarkAfgr(320);
    ASSERT_EQ(row, 3);
    EXPECT_EQ(list.FieldLabel(row), "3-2");
    EXPECT_EQ(list.FieldLabel(1), "3-2");
    EXPECT_EQ(list.IndexOfMarkAfgr(999), -1);
    const int32_t orphan = list.IndexOfMarkAfgr(330);
    ASSERT_EQ(orphan, 2);
    EXPECT_THROW(list.FieldLabel(orphan), EKvMissingData) << "no sub-field, no field";
    try {
        list.FieldLabel(0);
        ADD_FAILURE() << "no error for row 0";
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(
            e.what(),
            "TMarkAfgrList indexeret uden for lovligt område(getitem), Faar : 2004, count : 3, i : 0");
    }
}

TEST_F(CropListTest, AChangeOfAnySourceBufferReloadsAtTheNextSetAar) {
    if (IsSkipped())
        return;
    PutProperty();
    TMarkAfgrList& list = engine->MarkAfgrListe();
    list.SetAar(2004);
    for (ODBCTableNo table : {M_MARKAFGR, M_STDAFGR, M_DELMARKAAR, M_DELMARK, M_MARK, M_MARKAAR}) {
        const int32_t stamp = list.GetChangeStamp();
        list.SetAar(2004);
        EXPECT_EQ(list.GetChangeStamp(), stamp) << "unchanged: no reload";
        BufferVar(SlotOfTable(table))->Notifier().Changed();
        EXPECT_TRUE(list.Changed()) << ODBCTableNames[table];
        list.SetAar(2004);
        EXPECT_GT(list.GetChangeStamp(), stamp) << ODBCTableNames[table];
        EXPECT_FALSE(list.Changed());
    }
    auto crop = test::NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
    crop.MAF_ID = 211;
    crop.MAF_DELMARK_ID = 21;
    crop.MAF_TERMIN = 2;
    crop.MAF_HOSTAAR = 2004;
    PutFieldText(crop.MAF_EJENDOM_ID, "1234");
    ASSERT_TRUE(BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR))->InsertForYear(&crop, 2004));
    list.SetAar(2004);
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(CropListTest, TheSharedListIsRegisteredAfterEarlierFiguresAndMadeAnewAfterAReset) {
    if (IsSkipped())
        return;
    PutProperty();
    TFigureCell<TNoegleTal> cell(*engine);
    TNoegleTal& figure = cell.Get("ntFoer");
    engine->Host().SetAar(2004);
    TMarkAfgrList* list = &engine->MarkAfgrListe();
    EXPECT_EQ(list->Aar(), 2004);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(&engine->MarkAfgrListe(), list);
    ASSERT_EQ(engine->Registry().Count(), 2);
    EXPECT_EQ(engine->Registry().Items(0), &figure);
    EXPECT_EQ(engine->Registry().Items(1), list);
    engine->ResetNoegleTal();
    engine->CreateRegistry();
    EXPECT_EQ(engine->Registry().Count(), 0);
    engine->MarkAfgrListe();
    EXPECT_EQ(engine->Registry().Count(), 1);
}

TEST_F(CropListTest, ExistenceListsByYearAndTheirCropsInTermOrder) {
    if (IsSkipped())
        return;
    PutProperty();
    TMarkEksistererList_KvBuffer fields(sizeof(TMarkEksistererRow), true, 1, "MarkX");
    TMarkAfgroedeEksistererList_KvBuffer crops(sizeof(TMarkAfgroedeEksistererRow), true, 1, "MarkAfgrX");
    ASSERT_TRUE(fields.Rebuild(2004));
    EXPECT_FALSE(fields.Rebuild(2004));
    ASSERT_EQ(fields.RecCount(), 3) << "sub-field 12 exists in the year it is abolished";
    EXPECT_EQ(fields.Get(1).DelmarkId, 11);
    EXPECT_EQ(fields.Get(1).MarkNr, 4);
    EXPECT_EQ(fields.Get(3).GroupNr, 2);
    EXPECT_THROW(fields.Get(4), ERangeError);

    ASSERT_TRUE(crops.Rebuild(fields));
    EXPECT_FALSE(crops.Rebuild(fields)) << "the field list has not changed";
    const struct { int32_t mafId, termin; } order[] = {{210, 1}, {101, 1}, {120, 1}, {121, 2}};
    ASSERT_EQ(crops.RecCount(), 4);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(crops.Get(n).MafId, order[n - 1].mafId) << n;
        EXPECT_EQ(crops.Get(n).Termin, order[n - 1].termin) << n;
        EXPECT_EQ(crops.Get(n).Unused, MissingInt);
    }

    ASSERT_TRUE(fields.Rebuild(2005));
    ASSERT_EQ(fields.RecCount(), 2) << "and not the year after";
    EXPECT_EQ(fields.Get(2).DelmarkId, 21);
    EXPECT_TRUE(crops.Rebuild(fields));
    EXPECT_EQ(crops.RecCount(), 0);
}

TEST_F(CropListTest, ASubFieldWithoutItsFieldStopsTheExistenceList) {
    if (IsSkipped())
        return;
    PutSubField(31, 9, 1, 2000, MissingInt);
    CreateAtE();
    TMarkEksistererList_KvBuffer fields(sizeof(TMarkEksistererRow), false, 1, "MarkX");
    try {
        fields.Rebuild(2004);
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_NE(std::string(e.what()).find("Fejlkode: 5a. MAR: 9; "), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace kv
