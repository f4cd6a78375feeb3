/*
 * Checks the cultivation functions against small hand-made data sets and fixed expected numbers.
 * The first two tests need no data: they pin the type masks, the type positions and the year range
 * rule. The others run on the fixture, where rows are stored with the Put helpers, CreateAtE
 * follows, and only then are the functions called. Many data sets hold decoy rows, such as another
 * term, another year or an untyped package, so that a lookup which ignores one of its keys gives a
 * wrong name, area or id. Failing lookups are checked too, by exception type, by message text or
 * by the values left in the output.
 */
#include "fieldplan/keyfigures/dyrk_func.h"

#include <gtest/gtest.h>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

// The expected masks follow from bit T / 5 - 1. The 25 types 5 to 125 fill bits 0 to 24, which
// gives 2^25 - 1 = 33554431. Type 100 alone is bit 19, which gives 524288. The literals keep the
// bit layout fixed even if the lists in the header are reordered.
TEST(DyrkFunc, TypeMasksAndPositions) {
    EXPECT_EQ(MaskAlleTyper, 33554431);
    EXPECT_EQ(MaskMaskinTyper, 1179926);
    EXPECT_EQ(MaskArbejdsTyper, 29709377);
    EXPECT_EQ(MaskUdbytte, 524288);
    // Positions follow the order of ForbrugsTyper, not the size of the number: 20 comes first at
    // 0, while 5 comes at 15, after the machine types. Mask bits and positions are therefore two
    // different numberings of the same types.
    const std::pair<int32_t, int32_t> cases[] = {{20, 0}, {110, 7}, {100, 8}, {10, 9}, {5, 15}, {125, 24}};
    for (auto [type, position] : cases)
        EXPECT_EQ(ForbrugsTypeNrToEnum(type), position) << type;
    // 7 is no multiple of 5, and 130 is one but lies past the last type, 125. Both must throw, so
    // no caller gets a position outside the array.
    for (int32_t bad : {0, 7, 130, MissingInt})
        EXPECT_THROW(ForbrugsTypeNrToEnum(bad), EKvMissingData) << bad;
}

// The closing year itself still counts, so 2004 is inside 2000 to 2004 and 2005 is not. In the
// last row the year and the closing year are both missing, and that is true whatever the first
// year is.
TEST(DyrkFunc, ExistsInYear) {
    const struct {
        int32_t aar, oprettet, nedlagt;
        bool exists;
    } cases[] = {{2004, 2004, MissingInt, true},
                 {2003, 2004, MissingInt, false},
                 {2004, 2000, 2004, true},
                 {2005, 2000, 2004, false},
                 {MissingInt, 2000, MissingInt, true}};
    for (auto c : cases)
        EXPECT_EQ(ExistsInYear(c.aar, c.oprettet, c.nedlagt), c.exists) << c.aar << " " << c.nedlagt;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DyrkFuncDataTest : public test::KeyFigureDataTest {};

TEST_F(DyrkFuncDataTest, UnitFactorsWithinABaseAndNoneAcrossBases) {
    if (IsSkipped())
        return;
    // The arguments are unit id, base unit id and factor to the base. Units 1 and 2 share base 1,
    // so hl to l is 100.0 / 1.0 = 100 and l to hl is 1.0 / 100.0 = 0.01. Unit 3 has itself as base
    // and cannot be reached from the others.
    PutUnit(1, 1, 1.0);   // l
    PutUnit(2, 1, 100.0); // hl
    PutUnit(3, 3, 1.0);   // kg
    CreateAtE();
    EXPECT_DOUBLE_EQ(EnhedsFaktor(*engine, "Udbytte", 2, 1), 100.0);
    EXPECT_DOUBLE_EQ(EnhedsFaktor(*engine, "Udbytte", 1, 2), 0.01);
    EXPECT_EQ(EnhedsFaktor(*engine, "Udbytte", MissingInt, 1), MissingFloat);
    // A missing id gives MissingFloat silently. Checking the empty log here also proves that the
    // single entry found below comes from the mismatch of base units.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(EnhedsFaktor(*engine, "Udbytte", 1, 3), MissingFloat);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "Nøgletal ");
    EXPECT_EQ(log[0].second, "Udbytte: Enhed 1 og enhed 3 har ikke samme basisenhed");
    // An id that is given but has no unit row throws, unlike a missing id, which is an accepted
    // input.
    EXPECT_THROW(EnhedsFaktor(*engine, "Udbytte", 1, 9), EKvMissingData);
}

TEST_F(DyrkFuncDataTest, FetchesThatMustFindTheirRecordNameCodeAndRecord) {
    if (IsSkipped())
        return;
    CreateAtE();
    auto maa = test::NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
    try {
        SkafMarkAar(maa, 7, 2004, 2000);
        ADD_FAILURE() << "no field year, no answer";
    } catch (const EKvFatalErr& e) {
        // The text is matched in pieces because the dump of the record stands between the code and
        // the search keys. The found position is left unchecked; only its label must be there.
        const std::string text = e.what();
        EXPECT_NE(text.find("læsning af databasen. Fejlkode: 6a. MAA: 7; "), std::string::npos) << text;
        EXPECT_NE(text.find(" ID: 7; Pos: "), std::string::npos) << text;
        EXPECT_NE(text.find("; Fra: 2004; DownToYear: 2000"), std::string::npos) << text;
    }
    auto bon = test::NullRec<fr::TRec_M_BONITET>(M_BONITET);
    // SkafBonitet takes the field id from the record passed in, whereas SkafMarkAar gets it as an
    // argument, so it must be set before the call.
    bon.BON_MARK_ID = 7;
    try {
        SkafBonitet(bon, 2004, 2000, 1);
        ADD_FAILURE() << "no soil quality, no answer";
    } catch (const EKvFatalErr& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Fejlkode: 1a. BON: 7; "), std::string::npos) << text;
        EXPECT_NE(text.find("; Fra: 2004; Til: 2000; Jordlag: 1"), std::string::npos) << text;
    }
}

TEST_F(DyrkFuncDataTest, FetchesFindTheNearestEarlierYear) {
    if (IsSkipped())
        return;
    auto m = test::NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
    m.MAA_MARK_ID = 7;
    m.MAA_HOSTAAR = 2002;
    m.MAA_JB_GRUPPE = 4;
    PutFieldText(m.MAA_EJENDOM_ID, "1234");
    PutMark(M_MARKAAR, m);
    CreateAtE();
    auto maa = test::NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
    // The only row is for 2002, so the search passes 2004 and 2003 before it finds it. MAA_HOSTAAR
    // then tells the caller which year was really used. With 2003 as the lower limit the same row
    // is out of reach and the call throws.
    SkafMarkAar(maa, 7, 2004, 2000);
    EXPECT_EQ(maa.MAA_HOSTAAR, 2002);
    EXPECT_EQ(maa.MAA_JB_GRUPPE, 4);
    EXPECT_THROW(SkafMarkAar(maa, 7, 2004, 2003), EKvFatalErr);
}

TEST_F(DyrkFuncDataTest, PreviousCrop) {
    if (IsSkipped())
        return;
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
    const std::string hvede = MakeNormRef(102, 0, 'L', "QV");
    PutStdCrop(101, "Vårbyg");
    PutStdCrop(102, "Vinterhvede");
    // Field 1: sub-field 1 says it had none; 2 registers crop 50 of sub-field 5 (term 2); 3 had
    // its own crop; 10 was split from 12 (abolished in 2003, the last sub-field row); 11 falls
    // back on the field's lowest-numbered sub-field 8.
    PutSubField(8, 1, 0, 2000, MissingInt);
    // Sub-fields 10 and 12 have no explicit link. They share field 1 and number 4, and 12 ends in
    // 2003, the year before 10 begins.
    PutSubField(1, 1, 1, 2000, MissingInt);
    PutSubField(2, 1, 2, 2000, MissingInt);
    PutSubField(3, 1, 3, 2000, MissingInt);
    PutSubField(5, 2, 1, 2000, MissingInt);
    PutSubField(10, 1, 4, 2004, MissingInt);
    PutSubField(11, 1, 5, 2004, MissingInt);
    PutSubField(12, 1, 4, 2000, 2003);
    // The last two arguments name the sub-field and the term of the previous crop. A 0 as
    // sub-field is the statement that there was none, the one case here that answers true.
    PutSubFieldYear(1, 2004, 1.0, 0, 1);
    PutSubFieldYear(2, 2004, 2.0, 5, 2);
    PutSubFieldYear(5, 2003, 5.5);
    PutSubFieldYear(3, 2003, 3.5);
    PutSubFieldYear(12, 2003, 12.5);
    PutSubFieldYear(8, 2003, 8.5);
    PutCrop(50, 5, 2, 2003, hvede);
    // Same sub-field and year as crop 50 but term 1. Sub-field 2 asks for term 2, so taking this
    // crop would give "Vårbyg" instead of "Vinterhvede".
    PutCrop(51, 5, 1, 2003, byg);
    PutCrop(30, 3, 1, 2003, byg);
    PutCrop(120, 12, 1, 2003, hvede);
    PutCrop(80, 8, 1, 2003, byg);
    CreateAtE();

    const std::string ingen = TextIngen();
    // The area is that of the sub-field where the crop grew, in the crop's year: sub-field 2 gets
    // 5.5 from sub-field 5 in 2003, not its own 2.0. The unknown sub-field 99 gets the same empty
    // values as sub-field 1 but answers false, so false does not promise a crop; MafId shows that.
    const struct {
        int32_t delmark;
        bool answer;
        TForfrugt expected;
    } cases[] = {
        {1, true, {ingen, MissingInt, MissingFloat, MissingInt}},
        {2, false, {"Vinterhvede", 5, 5.5, 50}},
        {3, false, {"Vårbyg", 3, 3.5, 30}},
        {10, false, {"Vinterhvede", 12, 12.5, 120}},
        {11, false, {"Vårbyg", 8, 8.5, 80}},
        {99, false, {ingen, MissingInt, MissingFloat, MissingInt}},
    };
    for (const auto& c : cases) {
        TForfrugt f;
        EXPECT_EQ(SkafForfrugt(c.delmark, 2004, f), c.answer) << c.delmark;
        EXPECT_EQ(f.Navn, c.expected.Navn) << c.delmark;
        EXPECT_EQ(f.DelmarkId, c.expected.DelmarkId) << c.delmark;
        EXPECT_EQ(f.Areal, c.expected.Areal) << c.delmark;
        EXPECT_EQ(f.MafId, c.expected.MafId) << c.delmark;
    }
    // A crop whose sub-field has no year record gives nothing at all.
    TForfrugt f;
    // For 2005 the crop year is 2004, and no crop is stored for it, neither on sub-field 3 nor on
    // sub-field 8, the field's lowest-numbered one.
    EXPECT_FALSE(SkafForfrugt(3, 2005, f));
    EXPECT_EQ(f.MafId, MissingInt);
}

TEST_F(DyrkFuncDataTest, PreviousCropFromTheFieldHistory) {
    if (IsSkipped())
        return;
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
    const std::string hvede = MakeNormRef(102, 0, 'L', "QV");
    const std::string ukendt = MakeNormRef(999, 0, 'L', "QV");
    PutStdCrop(101, "Vårbyg");
    PutStdCrop(102, "Vinterhvede");
    auto history = [&](int32_t delmark, int32_t year, const char* forfrugt, const std::string& ref,
                       double area) {
        auto r = test::NullRec<fr::TRec_M_MARKHISTORIK>(M_MARKHISTORIK);
        r.MHI_DELMARK_ID = delmark;
        r.MHI_HOSTAAR = year;
        PutFieldText(r.MHI_FORFRUGT, forfrugt);
        PutFieldText(r.MHI_STDAFGRREF, ref);
        r.MHI_AREAL = area;
        PutFieldText(r.MHI_EJENDOM_ID, "1234");
        PutMark(M_MARKHISTORIK, r);
    };
    // 1: history only; 2: history, and its year record names sub-field 5 whose crop is taken;
    // 3: a history row not marked as previous crop, so its own crop of last year counts; 4: the
    // history names an unknown crop; 6: its year record names a sub-field without a crop.
    for (int32_t id : {1, 2, 3, 4, 5, 6})
        PutSubField(id, 1, id, 2000, MissingInt);
    history(1, 2004, "J", hvede, 4.5);
    // Decoy from the year before; sub-field 1 must still get "Vinterhvede" and 4.5 from its 2004
    // row.
    history(1, 2003, "J", byg, 9.0);
    history(2, 2004, "J", hvede, 4.5);
    history(3, 2004, "N", hvede, 4.5);
    history(4, 2004, "J", ukendt, 1.5);
    history(6, 2004, "J", hvede, 4.5);
    PutSubFieldYear(2, 2004, 2.0, 5, 1);
    PutSubFieldYear(6, 2004, 6.0, 7, 1);
    PutSubFieldYear(5, 2003, 5.5);
    PutSubFieldYear(3, 2003, 3.5);
    PutCrop(51, 5, 1, 2003, byg);
    PutCrop(30, 3, 1, 2003, byg);
    CreateAtE();

    const std::string ingen = TextIngen();
    // True means a named crop in rows 1 and 2, but in row 3 the answer is SkafForfrugt's, where a
    // found crop gives false. A crop known only from the history has MafId 0, not MissingInt. The
    // unknown crop of row 4 keeps its reference and area though its name is the text for none. In
    // row 6 the area 6.0 comes from the sub-field's own year record, not the 4.5 of the history.
    const struct {
        int32_t delmark;
        bool answer;
        TMarkHistorikAfgr expected;
    } cases[] = {
        {1, true, {"Vinterhvede", hvede, 4.5, 0, MissingInt}},
        {2, true, {"Vårbyg", byg, 5.5, 51, 5}},
        {3, false, {"Vårbyg", "", 3.5, 30, 3}},
        {4, false, {ingen, ukendt, 1.5, 0, MissingInt}},
        {6, false, {"", "", 6.0, 0, 7}},
    };
    for (const auto& c : cases) {
        TMarkHistorikAfgr a;
        EXPECT_EQ(SkafMarkHistorikAfgr(c.delmark, 2004, a), c.answer) << c.delmark;
        EXPECT_EQ(a.Navn, c.expected.Navn) << c.delmark;
        EXPECT_EQ(a.StdAfgrRef, c.expected.StdAfgrRef) << c.delmark;
        EXPECT_EQ(a.Areal, c.expected.Areal) << c.delmark;
        EXPECT_EQ(a.MafId, c.expected.MafId) << c.delmark;
        EXPECT_EQ(a.ForfrugtDelmarkId, c.expected.ForfrugtDelmarkId) << c.delmark;
    }
}

TEST_F(DyrkFuncDataTest, FatherLinksFromAConsumptionToItsTreatmentAndCrop) {
    if (IsSkipped())
        return;
    PutSubField(1, 1, 1, 2000, MissingInt);
    PutSubFieldYear(1, 2004, 1.0);
    // Crop 9 is stored before crop 10 on the same sub-field, so a link that stops at the sub-field
    // or takes the first row stored would end at the wrong crop.
    PutCrop(9, 1, 2, 2004);
    PutCrop(10, 1, 1, 2004);
    auto bhd = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
    bhd.BHD_ID = 100;
    bhd.BHD_MARKAFGR_ID = 10;
    bhd.BHD_HOSTAAR = 2004;
    bhd.BHD_DATO = test::D(2004, 4, 20);
    bhd.BHD_AREAL = 3.25;
    PutFieldText(bhd.BHD_EJENDOM_ID, "1234");
    PutMark(M_BEHANDLING, bhd);
    auto mfp = test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
    mfp.MFP_ID = 200;
    mfp.MFP_BEHANDLING_ID = 100;
    mfp.MFP_HOSTAAR = 2004;
    PutFieldText(mfp.MFP_EJENDOM_ID, "1234");
    PutMark(M_MARKFORBRUGSPAKKE, mfp);
    // The record is reused, so package 201 keeps treatment 100 and the year. Only 201 gets a type,
    // 100; package 200 stays without one.
    mfp.MFP_ID = 201;
    mfp.MFP_FORBRUGSTYPENR = 100;
    PutMark(M_MARKFORBRUGSPAKKE, mfp);
    auto mfb = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
    mfb.MFB_ID = 300;
    mfb.MFB_FORBRUGSPAKKE_ID = 200;
    mfb.MFB_HOSTAAR = 2004;
    mfb.MFB_LOBENR = 1;
    PutFieldText(mfb.MFB_EJENDOM_ID, "1234");
    PutMark(M_MARKFORBRUG, mfb);
    mfb.MFB_ID = 301;
    mfb.MFB_FORBRUGSPAKKE_ID = 201;
    PutMark(M_MARKFORBRUG, mfb);
    CreateAtE();
    // MissingInt as position makes the function search by id. The result is a position within the
    // year's buffer, not an id, so the crop is read back through it to compare MAF_ID.
    const int32_t mafPos = SkafMAFindex(300, MissingInt, 2004);
    fr::TRec_M_MARKAFGR crop;
    BufferOf<TDBBMarkAfgr>(SlotOfTable(M_MARKAFGR))->Get(mafPos, 2004, &crop);
    EXPECT_EQ(crop.MAF_ID, 10);
    EXPECT_EQ(BHDdato(200, 2004), test::D(2004, 4, 20));
    std::vector<int32_t> list;
    SkafMFBListe(10, MissingInt, MaskAlleTyper, 2004, list);
    ASSERT_EQ(list.size(), 1u) << "the package without a type is left out";
    fr::TRec_M_MARKFORBRUG yield;
    BufferOf<TDBBMarkForbrug>(SlotOfTable(M_MARKFORBRUG))->Get(list[0], 2004, &yield);
    EXPECT_EQ(yield.MFB_ID, 301);
    // SkafMFBListe appends, so without this the entry from the first call would remain and the
    // empty check would fail.
    list.clear();
    SkafMFBListe(10, MissingInt, MaskMaskinTyper, 2004, list);
    EXPECT_TRUE(list.empty());
    EXPECT_THROW(SkafMFBListe(11, MissingInt, MaskAlleTyper, 2004, list), EKvMissingData);
    fr::TRec_M_MARKFORBRUGSPAKKE pakke;
    fr::TRec_M_BEHANDLING behandling;
    SkafMFPogBHD(300, MissingInt, 2004, pakke, behandling);
    EXPECT_EQ(pakke.MFP_ID, 200);
    EXPECT_EQ(behandling.BHD_ID, 100);
    EXPECT_DOUBLE_EQ(BHDareal(200, 2004), 3.25);
    try {
        SkafMAFindex(999, MissingInt, 2004);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), "SkafMAFindex: Forbrug:999 kan ikke lokaliseres");
    }
    // A missing package raises EKvFatalErr here, while the missing consumption above raises
    // EKvMissingData; callers that catch only one type depend on this difference.
    try {
        BHDareal(999, 2004);
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "BHDareal: Kan ikke finde forbrugspakke med ID 999");
    }
}

TEST_F(DyrkFuncDataTest, StandardCropNameByOwnReferenceAndValidity) {
    if (IsSkipped())
        return;
    PutStdCrop(101, "Vårbyg", test::D(2000, 1, 1), test::D(2003, 12, 31));
    CreateAtE();
    int32_t index = 0;
    char niveau = 0;
    std::string navn;
    // Validity is tested on the first day of the harvest year, 1 August of the calendar year
    // before. For 2004 that is 1 August 2003, inside the crop's period, which ends on 31 December
    // 2003; for 2005 it is 1 August 2004, which is too late. The lower-case "qv" must find the
    // crop as well.
    EXPECT_TRUE(SkafStdAfgrNavn(MakeNormRef(101, 0, 'L', "qv"), 2004, index, niveau, navn)) << "1 Aug 2003";
    EXPECT_EQ(navn, "Vårbyg");
    EXPECT_EQ(niveau, 'L');
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(SkafStdAfgrNavn(MakeNormRef(101, 0, 'L', "QV"), 2005, index, niveau, navn));
    // The outputs still hold the values of the successful call, so these checks prove that a
    // failed search resets them.
    EXPECT_EQ(navn, "");
    EXPECT_EQ(niveau, ' ');
    EXPECT_EQ(index, MissingInt);
    EXPECT_FALSE(SkafStdAfgrNavn("   ", 2004, index, niveau, navn));
}

} // namespace
} // namespace kv
