/*
 * Checks the lists that tie the crops of a harvest year to their fields: the engine's shared
 * TMarkAfgrList, and the pair of existence lists in which the crop list is built from the field
 * list. The rows of the shared list hold positions in the source buffers instead of copies, so the
 * tests read the crop back through the buffer to see which one a row stands for. Both kinds reload
 * only when the year or a source has changed, and tests follow this through change stamps and the
 * result of Rebuild. The last tests walk from a crop through treatments and packages to its
 * consumptions.
 */
#include <gtest/gtest.h>

#include <vector>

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
        // The "N" makes GdnTilladt answer false for the crops of field 1, while field 2 keeps the
        // default and gets true.
        PutFieldYear(1, 2002, "N");
        PutFieldYear(2, 2004);
        PutSubField(11, 1, 1, 2000, MissingInt);
        PutSubField(12, 1, 2, 2000, 2004);
        PutSubField(21, 2, 1, 2000, MissingInt);
        for (int32_t sub : {11, 12, 21})
            PutSubFieldYear(sub, 2004, 1.0);
        // Sub-field 12 gets no row for 2005, and no crop is put in for that year, so 2005 serves
        // as a year with fields but without crops.
        PutSubFieldYear(11, 2005, 1.0);
        PutSubFieldYear(21, 2005, 1.0);
        PutCrop(101, 11, 1, 2004, MakeNormRef(101, 0, 'L', "QV"));
        // Term 2 goes in before term 1, so a list that gives 120 before 121 must have sorted them.
        PutCrop(121, 12, 2, 2004);
        PutCrop(120, 12, 1, 2004);
        PutCrop(210, 21, 1, 2004, MakeNormRef(999, 0, 'L', "QV"));
        // Ends the set-up. Tests that need more rows put them in before calling PutProperty; a row
        // added later goes straight into the buffer with InsertForYear.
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
        // Only 101 names a standard crop that exists. 121 and 120 are put in without a reference
        // and 210 names number 999, and all three still get a row, with the index missing.
        EXPECT_EQ(IsMissingInt(row.StdAfgrIndex), !barley) << crop.MAF_ID;
        EXPECT_FALSE(IsMissingInt(row.DelmarkIndex)) << crop.MAF_ID;
        EXPECT_FALSE(IsMissingInt(row.MarkIndex)) << crop.MAF_ID;
        // Field 1 has a field year of 2002 only, and it serves 2004.
        EXPECT_EQ(row.MarkAarAar, crop.MAF_DELMARK_ID == 21 ? 2004 : 2002) << crop.MAF_ID;
        EXPECT_EQ(list.GdnTilladt(n), crop.MAF_DELMARK_ID == 21) << crop.MAF_ID;
        EXPECT_FALSE(list.HarNormBehov(n)) << "no regulation row";
    }
    EXPECT_EQ(list.IndexOfMaf(3), 3);
    // The look-up reports an unknown position with -1, whereas Get throws on a row outside 1 to
    // Count.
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
    // The rows follow the order of the Put calls: 320 in term 1, then 330, then 320 in term 2. Row
    // 3 rather than 1 shows that the later one wins.
    ASSERT_EQ(row, 3);
    EXPECT_EQ(list.FieldLabel(row), "3-2");
    EXPECT_EQ(list.FieldLabel(1), "3-2");
    EXPECT_EQ(list.IndexOfMarkAfgr(999), -1);
    // A crop whose sub-field is unknown keeps its row and can be found; only asking for its label
    // fails.
    const int32_t orphan = list.IndexOfMarkAfgr(330);
    ASSERT_EQ(orphan, 2);
    EXPECT_THROW(list.FieldLabel(orphan), EKvMissingData) << "no sub-field, no field";
    try {
        list.FieldLabel(0);
        ADD_FAILURE() << "no error for row 0";
    } catch (const EKvMissingData& e) {
        // The message is compared in full, so the year, the count and the index asked for are all
        // part of what callers can rely on.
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
    // Each of the six tables is touched alone, so a source that the list does not watch shows up
    // by name.
    for (ODBCTableNo table : {M_MARKAFGR, M_STDAFGR, M_DELMARKAAR, M_DELMARK, M_MARK, M_MARKAAR}) {
        const int32_t stamp = list.GetChangeStamp();
        list.SetAar(2004);
        EXPECT_EQ(list.GetChangeStamp(), stamp) << "unchanged: no reload";
        // Signals a change without altering any data, so the reload must come from the
        // notification and not from a comparison of rows.
        BufferVar(SlotOfTable(table))->Notifier().Changed();
        // The list only notes that it is out of date. The rows are made anew in the next SetAar,
        // even though the year is the same, and that clears the mark.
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
    // No change is signalled by hand here: the insert itself has to notify the list, or the count
    // would stay at 4.
    ASSERT_TRUE(BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR))->InsertForYear(&crop, 2004));
    list.SetAar(2004);
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(CropListTest, TheSharedListIsRegisteredAfterEarlierFiguresAndMadeAnewAfterAReset) {
    if (IsSkipped())
        return;
    PutProperty();
    // Takes its place in the registry before the shared list exists, which is what the positions 0
    // and 1 below depend on.
    TFigureCell<TNoegleTal> cell(*engine);
    TNoegleTal& figure = cell.Get("ntFoer");
    engine->Host().SetAar(2004);
    // The first call makes the list and loads it for the host's year, so the year must be set
    // before it. Later calls return the same object.
    TMarkAfgrList* list = &engine->MarkAfgrListe();
    EXPECT_EQ(list->Aar(), 2004);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(&engine->MarkAfgrListe(), list);
    ASSERT_EQ(engine->Registry().Count(), 2);
    EXPECT_EQ(engine->Registry().Items(0), &figure);
    EXPECT_EQ(engine->Registry().Items(1), list);
    // The registry starts empty after this, and the next call of MarkAfgrListe registers a list
    // again. Do not use the pointer and reference taken earlier beyond this point.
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
    // The result says whether the rows were made anew, so a second call for an unchanged year
    // returns false.
    EXPECT_FALSE(fields.Rebuild(2004));
    ASSERT_EQ(fields.RecCount(), 3) << "sub-field 12 exists in the year it is abolished";
    EXPECT_EQ(fields.Get(1).DelmarkId, 11);
    EXPECT_EQ(fields.Get(1).MarkNr, 4);
    // The third row has group 2: the two sub-fields of field 1 share a group, so the number does
    // not count rows.
    EXPECT_EQ(fields.Get(3).GroupNr, 2);
    // Note the different exception: a row out of range raises ERangeError here but EKvMissingData
    // in TMarkAfgrList.
    EXPECT_THROW(fields.Get(4), ERangeError);

    ASSERT_TRUE(crops.Rebuild(fields));
    EXPECT_FALSE(crops.Rebuild(fields)) << "the field list has not changed";
    // Sorted by field number, sub-field number and term, not by id or order of entry. Crop 210
    // comes first because its field has number 3, although that field's id is 2; crop 101 is on
    // the field with number 4.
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
    // A rebuild of the field list is enough to make the crop list out of date; it takes its year
    // from there and ends up empty for 2005.
    EXPECT_TRUE(crops.Rebuild(fields));
    EXPECT_EQ(crops.RecCount(), 0);
}

TEST_F(CropListTest, ASubFieldWithoutItsFieldStopsTheExistenceList) {
    if (IsSkipped())
        return;
    // Field 9 is not put in. The list refuses to build rather than leave the sub-field out, and
    // the message must name the field it looked for.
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

class CropWalkTest : public CropListTest {
protected:
    void PutBehandling(int32_t id, int32_t crop) {
        auto r = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        r.BHD_ID = id;
        // The records form a chain by id: the treatment points to its crop, the package to its
        // treatment and the consumption to its package. A wrong id in any of them cuts the
        // consumption off from the walk.
        r.BHD_MARKAFGR_ID = crop;
        r.BHD_HOSTAAR = 2004;
        r.BHD_DATO = test::D(2004, 4, 1);
        PutFieldText(r.BHD_EJENDOM_ID, "1234");
        PutMark(M_BEHANDLING, r);
    }
    void PutPakke(int32_t id, int32_t behandling) {
        auto r = test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        r.MFP_ID = id;
        r.MFP_BEHANDLING_ID = behandling;
        r.MFP_HOSTAAR = 2004;
        r.MFP_FORBRUGSTYPENR = 30;
        PutFieldText(r.MFP_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUGSPAKKE, r);
    }
    void PutForbrug(int32_t id, int32_t pakke, int32_t lobenr) {
        auto r = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        r.MFB_ID = id;
        r.MFB_FORBRUGSPAKKE_ID = pakke;
        r.MFB_HOSTAAR = 2004;
        r.MFB_LOBENR = lobenr;
        PutFieldText(r.MFB_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUG, r);
    }
    // The row of crop mafId; 0 when none.
    int32_t RowOf(TMarkAfgrList& list, int32_t mafId) {
        // Reads the crop behind each row, as the row holds just its position. The first match is
        // returned, and 0 can mean none because rows start at 1.
        auto* crops = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
        for (int32_t n = 1; n <= list.Count(); ++n) {
            fr::TRec_M_MARKAFGR maf;
            crops->Get(list.Get(n).MafNo, 2004, &maf);
            if (maf.MAF_ID == mafId)
                return n;
        }
        return 0;
    }
    // The consumption ids a walk of the row of crop mafId visits.
    std::vector<int32_t> Walk(TMarkAfgrList& list, int32_t mafId) {
        auto* crops = BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR));
        auto* consumptions = BufferOf<TDBBMarkForbrug>(SlotOfTable(M_MARKFORBRUG));
        std::vector<int32_t> ids;
        for (int32_t n = 1; n <= list.Count(); ++n) {
            fr::TRec_M_MARKAFGR maf;
            crops->Get(list.Get(n).MafNo, 2004, &maf);
            if (maf.MAF_ID != mafId)
                continue;
            TMarkAfgrPost post;
            // The post carries the place reached from one call to the next, so the same object has
            // to be handed to FirstPost and then to every NextPost.
            for (bool found = list.FirstPost(n, post); found; found = list.NextPost(n, post)) {
                fr::TRec_M_MARKFORBRUG mfb;
                consumptions->Get(post.Forbrug, 2004, &mfb);
                ids.push_back(mfb.MFB_ID);
                // Stops a walk that would go round forever. The post then still holds a
                // consumption, so the check after the loop reports it.
                if (ids.size() > 10)
                    break;
            }
            EXPECT_TRUE(IsMissingInt(post.Forbrug));
        }
        return ids;
    }
};

TEST_F(CropWalkTest, ConsumptionsInSonOrderUntilAnEmptyTreatment) {
    if (IsSkipped())
        return;
    // Barley: treatment 1 with one package of two consumptions, treatment 2 with one of one.
    PutBehandling(1, 101);
    PutPakke(11, 1);
    PutForbrug(111, 11, 1);
    PutForbrug(112, 11, 2);
    PutBehandling(2, 101);
    PutPakke(21, 2);
    PutForbrug(211, 21, 1);
    // Crop 210: its first treatment has no package, so the second one's consumption is not seen.
    PutBehandling(3, 210);
    // This treatment has a package and a consumption, yet 411 stays unseen: the walk ends at the
    // empty treatment 3 and does not skip ahead.
    PutBehandling(4, 210);
    PutPakke(41, 4);
    PutForbrug(411, 41, 1);
    PutProperty();
    TMarkAfgrList& list = engine->MarkAfgrListe();
    list.SetAar(2004);
    EXPECT_EQ(Walk(list, 101), (std::vector<int32_t>{111, 112, 211}));
    EXPECT_EQ(Walk(list, 210), std::vector<int32_t>{});
    EXPECT_EQ(Walk(list, 120), std::vector<int32_t>{});
    const int32_t n = RowOf(list, 210);
    ASSERT_GT(n, 0);
    TMarkAfgrPost post;
    // A false result does not clear the whole post: the treatment that was reached stays in it,
    // and only the levels below are missing.
    EXPECT_FALSE(list.FirstPost(n, post));
    EXPECT_FALSE(IsMissingInt(post.Behandling));
    EXPECT_TRUE(IsMissingInt(post.Pakke));
    EXPECT_TRUE(IsMissingInt(post.Forbrug));
}

TEST_F(CropWalkTest, FactsOfARowAndItsProductionBranch) {
    if (IsSkipped())
        return;
    auto pdg = test::NullRec<fr::TRec_M_PRODUKTIONSGRENE>(M_PRODUKTIONSGRENE);
    pdg.PDG_PRODNR = 77;
    PutFieldText(pdg.PDG_NIVEAU, "L");
    PutFieldText(pdg.PDG_KILDE, "QV");
    PutFieldText(pdg.PDG_PRODTEKST, "Korn til modenhed");
    PutNorm(M_PRODUKTIONSGRENE, pdg);
    auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
    test::OpenHead(saf, 102, 0, 'L', "QV");
    // Has to be built from the same number, level and source as the branch record above, or the
    // crop would have no branch.
    PutFieldText(saf.SAF_PRODGRENREF, MakeNormRef(77, 0, 'L', "QV"));
    PutNorm(M_STDAFGR, saf);
    // Valid from 2004 only: not on 1 August 2003, the start of harvest year 2004.
    PutStdCrop(103, "Hvede", test::D(2004, 1, 1));
    PutCrop(130, 21, 2, 2004, MakeNormRef(102, 0, 'L', "QV"));
    PutCrop(131, 21, 3, 2004, MakeNormRef(103, 0, 'L', "QV"));
    PutProperty();
    TMarkAfgrList& list = engine->MarkAfgrListe();
    list.SetAar(2004);
    const int32_t branch = RowOf(list, 130), late = RowOf(list, 131), none = RowOf(list, 101);
    ASSERT_GT(branch, 0);
    ASSERT_GT(late, 0);
    EXPECT_EQ(list.Prodgren(branch), 77);
    EXPECT_EQ(list.ProdgrenNavn(branch), "Korn til modenhed");
    // Two different causes, a standard crop not yet valid and a reference to none at all, must
    // give the same answers.
    for (int32_t n : {late, RowOf(list, 210)}) {
        EXPECT_EQ(list.Prodgren(n), MissingInt);
        EXPECT_EQ(list.ProdgrenNavn(n), "(Findes ikke)");
    }
    // Barley names a standard crop without a production branch.
    ASSERT_GT(none, 0);
    EXPECT_EQ(list.ProdgrenNavn(none), "(Findes ikke)");
    // The fixture's field years leave MAA_GDNPLAN empty, which is neither yes nor no.
    EXPECT_THROW(list.GdnPlan(branch), Exception);
    EXPECT_EQ(list.Termin(branch), 2);
    // Id and number differ for this field, 2 and 3, so a mix-up of the two would show.
    EXPECT_EQ(list.MarkId(branch), 2);
    EXPECT_EQ(list.MarkNr(branch), 3);
    EXPECT_EQ(list.DelmarkNr(branch), 1);
    // The area comes from the sub-field year, put in as 1.0, and is not divided among the three
    // crops that stand on sub-field 21.
    EXPECT_DOUBLE_EQ(list.Areal(branch), 1.0);
}

} // namespace
} // namespace kv
