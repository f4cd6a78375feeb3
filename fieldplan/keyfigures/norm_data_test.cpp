/*
 * Checks SkafNormData against rows written to the norm tables: which row a consumption type reads,
 * what happens to the amount passed in, and how long an answer is kept. The tests put their rows
 * first, then call CreateAtE, and then ask through the fixture's engine. The amount is both input
 * and output: NormFloat asks for the norm's amount, while another value is the item's own and must
 * survive. The last test changes a buffered row behind the cache's back to show that Notify, not
 * the write itself, makes the next question read again.
 */
#include "fieldplan/keyfigures/norm_data.h"

#include <gtest/gtest.h>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

class NormDataTest : public test::KeyFigureDataTest {
protected:
    // The machine cases end their names with texts 1002 and 1003 of group 5, so those rows must
    // exist before a machine is asked for.
    void PutFixedText(int32_t no, const char* text) {
        auto r = test::NullRec<fr::TRec_M_FASTETEKSTER>(M_FASTETEKSTER);
        r.FTK_TEKSTGRUPPE = 5;
        r.FTK_TEKSTNR = no;
        PutFieldText(r.FTK_TEKST, text);
        PutNorm(M_FASTETEKSTER, r);
    }
    // The station flag picks the name's ending: "J" gives text 1003 and "N" gives text 1002, so
    // "Plov" with "J" is expected as "Plov (maskinstation)".
    void PutMachine(int32_t normNr, const char* text, const char* station, double maengde, int32_t enhed) {
        auto r = test::NullRec<fr::TRec_M_MASKINER>(M_MASKINER);
        test::OpenHead(r, normNr, 0, 'L', "QV");
        PutFieldText(r.MAS_TEKST, text);
        PutFieldText(r.MAS_MASKINSTATION, station);
        r.MAS_MAENGDE = maengde;
        r.MAS_ENHED_ID = enhed;
        PutNorm(M_MASKINER, r);
    }
};

TEST_F(NormDataTest, NameAmountUnitAndLevelByConsumptionType) {
    if (IsSkipped())
        return;
    PutFixedText(1002, " (egen)");
    PutFixedText(1003, " (maskinstation)");
    PutMachine(70, "Plov", "J", 2.5, 7);
    PutMachine(71, "Tromle", "N", 1.5, 8);
    auto gdn = test::NullRec<fr::TRec_M_HANDGDN>(M_HANDGDN);
    test::OpenHead(gdn, 30, 0, 'L', "QV");
    PutFieldText(gdn.HAG_TEKST, "NPK 21-3-10");
    gdn.HAG_ENHED_ID = 4;
    PutNorm(M_HANDGDN, gdn);
    // The store is found by its id, passed as spec. Its case sends the reference of norm 99, which
    // no row has, so a lookup by reference would fail.
    auto store = test::NullRec<fr::TRec_M_GDNLAGER>(M_GDNLAGER);
    store.GLG_ID = 5;
    PutFieldText(store.GLG_NAVN, "Gyllebeholder ø");
    PutFieldText(store.GLG_EJENDOM_ID, "1234");
    PutMark(M_GDNLAGER, store);
    CreateAtE();

    const std::string plov = MakeNormRef(70, 0, 'L', "QV");
    const std::string tromle = MakeNormRef(71, 0, 'L', "QV");
    const std::string npk = MakeNormRef(30, 0, 'L', "QV");
    const std::string ukendt = MakeNormRef(99, 0, 'L', "QV");
    const std::string findesIkke = TextFindesIkke();
    // NormFloat in maengdeIn asks for the norm amount. Machine 70 then gives 2.5, the fertiliser
    // and the store leave the marker standing, and an item without a norm turns it into
    // MissingFloat. An own amount stays as it is, 3.0 for a known machine and 2.0 for an unknown
    // store, and the level is blank in both cases.
    const struct {
        const char* what;
        int32_t type;
        std::string ref;
        int32_t spec;
        double maengdeIn;
        int32_t maxLen;
        double maengde;
        std::string navn;
        int32_t enhed;
        char niveau;
    } cases[] = {
        {"machine station", 10, plov, 0, NormFloat, 40, 2.5, "Plov (maskinstation)", 7, 'L'},
        {"own machine, own amount", 15, tromle, 0, 3.0, 40, 3.0, "Tromle (egen)", 8, ' '},
        {"name cut to its length", 10, plov, 0, NormFloat, 4, 2.5, "Plov", 7, 'L'},
        {"fertiliser", 30, npk, 0, NormFloat, 40, NormFloat, "NPK 21-3-10", 4, 'L'},
        {"manure store by id", 40, ukendt, 5, NormFloat, 40, NormFloat, "Gyllebeholder ø", 3, ' '},
        {"unknown fertiliser", 30, ukendt, 0, NormFloat, 40, MissingFloat, findesIkke, MissingInt, ' '},
        {"unknown store", 40, ukendt, 6, 2.0, 40, 2.0, findesIkke, MissingInt, ' '},
        {"missing yield line", 100, npk, 1, NormFloat, 40, MissingFloat, findesIkke, MissingInt, ' '},
        {"work without its activity", 5, plov, 1, NormFloat, 40, MissingFloat, findesIkke, MissingInt, ' '},
        {"no such type", 7, plov, 0, NormFloat, 40, MissingFloat, findesIkke, MissingInt, ' '},
    };
    const TDateRec date = test::D(2004, 4, 1);
    for (const auto& c : cases) {
        // The call writes to its amount, so a copy keeps the table's input unchanged.
        double m = c.maengdeIn;
        const TNormData d = SkafNormData(*engine, c.maxLen, m, false, c.type, date, c.spec, c.ref, "");
        EXPECT_EQ(m, c.maengde) << c.what;
        EXPECT_EQ(d.Navn, c.navn) << c.what;
        EXPECT_EQ(d.Enhed, c.enhed) << c.what;
        EXPECT_EQ(d.Niveau, c.niveau) << c.what;
        // Found items have a unit in this table, so a missing unit marks the cases without a norm,
        // and those must have no row position either.
        EXPECT_EQ(IsMissingInt(d.Index), c.enhed == MissingInt) << c.what;
    }
}

// Covers the answers put together from more than one table: a seed amount from variety, group and
// crop, and a yield from crop, yield type and yield line.
TEST_F(NormDataTest, SeedByItsGroupAndYieldByItsLine) {
    if (IsSkipped())
        return;
    auto sor = test::NullRec<fr::TRec_M_SORTER>(M_SORTER);
    test::OpenHead(sor, 20, 0, 'L', "QV");
    PutFieldText(sor.SOR_TEKST, "Evergreen");
    sor.SOR_SORTSGRUPPENR = 3;
    sor.SOR_MAENGDE = 150;
    sor.SOR_ENHED_ID = 2;
    PutNorm(M_SORTER, sor);
    // The variety's own 150 differs from the group's 180, so the expected amount shows that the
    // group's wins. Name and unit still come from the variety.
    auto sog = test::NullRec<fr::TRec_M_SORTSGRUPPER>(M_SORTSGRUPPER);
    sog.SOG_NORMNR = 3;
    sog.SOG_NORMTID = test::D(2000, 1, 1);
    sog.SOG_SLUTTID = test::D(2099, 12, 31);
    sog.SOG_MAENGDE = 180;
    PutNorm(M_SORTSGRUPPER, sog);
    auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
    test::OpenHead(saf, 101, 0, 'L', "QV");
    PutFieldText(saf.SAF_SOGETEKST, "Vårbyg");
    // The factor scales the seed amount when this crop is the one sown for: 180 * 1.5 = 270. With
    // no crop reference, or one that has no row, the amount stays 180.
    saf.SAF_UDSAEDSFAKTOR = 1.5;
    saf.SAF_UDBENHED_ID = 11;
    PutNorm(M_STDAFGR, saf);
    auto udb = test::NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    udb.UDB_NORMNR = 1;
    udb.UDB_NORMTID = test::D(2000, 1, 1);
    udb.UDB_SLUTTID = test::D(2099, 12, 31);
    PutFieldText(udb.UDB_NAVN, "Kerne");
    PutNorm(M_UDBTYPE, udb);
    // The record is reused, so the second yield type keeps the validity dates of the first.
    udb.UDB_NORMNR = 2;
    PutFieldText(udb.UDB_NAVN, "Halm");
    PutNorm(M_UDBTYPE, udb);
    // Both lines carry unit 12 while the crop has unit 11. The "J" line is expected in the crop's
    // unit and the "N" line in its own, so the two sources can't be confused.
    for (int32_t spec : {1, 2}) {
        auto sul = test::NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
        PutFieldText(sul.SUL_STDAFGRREF, MakeNormRef(101, 0, 'L', "QV"));
        sul.SUL_STDAFGRTID = test::D(2000, 1, 1);
        sul.SUL_UDBTYPENR = spec;
        PutFieldText(sul.SUL_PRODUKTTYPE, spec == 1 ? "J" : "N");
        sul.SUL_MAENGDE = spec == 1 ? 60 : 30;
        sul.SUL_ENHED_ID = 12;
        PutNorm(M_STDUDBLINIE, sul);
    }
    CreateAtE();

    const std::string sort = MakeNormRef(20, 0, 'L', "QV");
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
    const struct {
        const char* what;
        int32_t type;
        // Despite its name, sortsGruppe holds the reference of the crop sown for, or nothing.
        std::string ref, sortsGruppe;
        int32_t spec;
        double maengde;
        std::string navn;
        int32_t enhed, index;
    } cases[] = {
        {"group amount, variety unit", 20, sort, "", 0, 180, "Evergreen", 2, 1},
        {"scaled by the sowing factor", 20, sort, byg, 0, 270, "Evergreen", 2, 1},
        {"unknown crop sown for", 20, sort, MakeNormRef(9, 0, 'L', "QV"), 0, 180, "Evergreen", 2, 1},
        {"main product in the crop's unit", 100, byg, "", 1, 60, "Kerne", 11, 1},
        {"by-product in the line's unit", 100, byg, "", 2, 30, "Halm", 12, 2},
    };
    const TDateRec date = test::D(2004, 4, 1);
    for (const auto& c : cases) {
        double m = NormFloat;
        const TNormData d = SkafNormData(*engine, 40, m, false, c.type, date, c.spec, c.ref, c.sortsGruppe);
        // The scaled amount is a floating-point product, so it is compared with a tolerance.
        EXPECT_DOUBLE_EQ(m, c.maengde) << c.what;
        EXPECT_EQ(d.Navn, c.navn) << c.what;
        EXPECT_EQ(d.Enhed, c.enhed) << c.what;
        EXPECT_EQ(d.Index, c.index) << c.what;
        EXPECT_EQ(d.Niveau, 'L') << c.what;
    }
}

TEST_F(NormDataTest, AnswersAreKeptUntilANormBufferChanges) {
    if (IsSkipped())
        return;
    PutFixedText(1002, " (egen)");
    PutFixedText(1003, " (maskinstation)");
    PutMachine(70, "Plov", "N", 2.5, 7);
    CreateAtE();
    const std::string plov = MakeNormRef(70, 0, 'L', "QV");
    const TDateRec date = test::D(2004, 4, 1);
    double m = NormFloat;
    const TNormData first = SkafNormData(*engine, 40, m, false, 10, date, 0, plov, "");
    ASSERT_EQ(first.Navn, "Plov (egen)");
    // Index is the row's position in the machine buffer, which lets the test fetch and rewrite the
    // very row behind the first answer.
    auto* machines = BufferOf<TDBBMaskiner>(SlotOfTable(M_MASKINER));
    fr::TRec_M_MASKINER row;
    machines->Get(first.Index, &row);
    PutFieldText(row.MAS_TEKST, "Harve");
    row.MAS_MAENGDE = 4.0;
    machines->PutRec(&row, first.Index);
    // The first call replaced the marker by 2.5. Without this reset the next call would pass 2.5
    // as an own amount and ask a different question.
    m = NormFloat;
    EXPECT_EQ(SkafNormData(*engine, 40, m, false, 10, date, 0, plov, "").Navn, "Plov (egen)") << "kept";
    // PutRec alone left the old answer in place. Notify tells the subscribers, and the next call
    // reads the new name and the amount 4.0.
    machines->Notify();
    m = NormFloat;
    EXPECT_EQ(SkafNormData(*engine, 40, m, false, 10, date, 0, plov, "").Navn, "Harve (egen)");
    EXPECT_EQ(m, 4.0);

    // The cache goes with the figures: no buffer keeps a callback into it, and a new engine
    // registry makes a new one.
    const int32_t subscribers = machines->SubscriberCount();
    // The count must fall by exactly one, since a callback left behind would point into a cache
    // that is gone. It is back at the old number after the next question.
    engine->ResetNoegleTal();
    EXPECT_EQ(machines->SubscriberCount(), subscribers - 1);
    engine->CreateRegistry();
    m = NormFloat;
    EXPECT_EQ(SkafNormData(*engine, 40, m, false, 10, date, 0, plov, "").Navn, "Harve (egen)");
    EXPECT_EQ(machines->SubscriberCount(), subscribers);
}

} // namespace
} // namespace kv
