// The norm-level buffers, their look-ups, the norm files and the registry on SQLite databases.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "datalayer/bufferregistry/generation_expectations.h"
#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "datalayer/normbuffers/business_model_classes.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/general/norm_reference.h"

namespace kv::test {
namespace {

template <class T> T* Buf(ODBCTableNo table, char level = 0) {
    return BufferOf<T>(SlotOfTable(table, level));
}

// An M_STDPLAN row valid from 2000 to 2099, the default period of OpenHead, so the searches dated
// 2004 fall inside it.
fr::TRec_M_STDPLAN Plan(int32_t nr, int32_t part, char level, const char* source, const char* name) {
    auto r = NullRec<fr::TRec_M_STDPLAN>(M_STDPLAN);
    OpenHead(r, nr, part, level, source);
    PutFieldText(r.SPL_NAVN, name);
    PutFieldText(r.SPL_UDVALG, "J");
    return r;
}

// Turns table numbers into names, so that a failed comparison prints something readable.
std::vector<std::string> Names(std::span<const ODBCTableNo> tables) {
    std::vector<std::string> names;
    for (ODBCTableNo t : tables)
        names.emplace_back(ODBCTableNames[t]);
    return names;
}

TEST(NormFileBlocks, FollowTheTableListOrder) {
    EXPECT_EQ(Names(NationalOpenNormBlocks()),
              (std::vector<std::string>{"M_STDBEHANDLING", "M_STDMARKFORBRUG", "M_STDMARKFBPAKKE", "M_STDPLAN",
                                        "M_STDPROBLEM", "M_BI_ANDRE", "M_ANDREFORBRUG", "M_HANDGDN", "M_MASKINER",
                                        "M_MASKINTILKNYTNING", "M_BI_UKRUDT", "M_MIDDELHANDNAVN", "M_PRISER",
                                        "M_PROBLEMTYPE", "M_SORTER", "M_SORTSGRUPPER", "M_STDAFGR", "M_STDN_DELING",
                                        "M_STDUDBLINIE", "M_PRODUKTIONSGRENE", "M_BMOPGAVETYPE", "M_STRUKVERS"}));
    // The adviser's list is the national one without M_SORTSGRUPPER, with the order of the others
    // unchanged.
    std::vector<std::string> adviser = Names(NationalOpenNormBlocks());
    std::erase(adviser, "M_SORTSGRUPPER");
    EXPECT_EQ(Names(AdviserOpenNormBlocks()), adviser);
    const std::vector<std::string> closed = Names(ClosedNormBlocks());
    // An ASSERT, because the look at the last but one element below needs at least two.
    ASSERT_EQ(closed.size(), ThisGeneration().ClosedBlocks);
    EXPECT_EQ(closed.front(), "M_HOVEDFORH");
    EXPECT_EQ(closed[closed.size() - 2], "M_ADMLUKNORMDATA");
    EXPECT_EQ(closed.back(), "M_STRUKVERS");
    // Every block's table is one the generation carries.
    const TCatalogueGeneration catalogue{FieldGeneration};
    for (ODBCTableNo t : ClosedNormBlocks())
        EXPECT_TRUE(catalogue.Carries(t)) << ODBCTableNames[t];
    EXPECT_EQ(std::ranges::count(closed, "M_SORTSINDEKS"), catalogue.Carries(M_SORTSINDEKS) ? 1 : 0);
    // The clear set has one table fewer than the file has blocks, as M_STRUKVERS is not cleared:
    // 44 + 1 = 45 in generation 4 and 43 + 1 = 44 in generation 6.
    EXPECT_EQ(ClosedNormClearSet().Count() + 1, static_cast<int>(ThisGeneration().ClosedBlocks));
    const std::vector<std::string> pcp = Names(PCPNormBlocks());
    ASSERT_EQ(pcp.size(), ThisGeneration().PCPBlocks);
    // Generation 6 expects no PCP blocks at all, so the names are compared only when there are
    // some.
    if (!pcp.empty()) {
        EXPECT_EQ(pcp, (std::vector<std::string>{"M_ANERKENDELSER", "M_MIDDELAFGR"}));
    }
    EXPECT_FALSE(ClosedNormClearSet().Contains(M_STRUKVERS));
    // The set answers false for number 300 even when it was just given that number.
    EXPECT_FALSE(TTableSet({static_cast<ODBCTableNo>(300)}).Contains(300));
}

// No source is set before the first checks, so they see what ResetNormEnv leaves: 'vejleder' for
// the adviser and QV for the national level.
TEST_F(NormBufferTest, LevelWhereTextsQuoteTheirSources) {
    Create('L');
    auto* plan = Buf<TDBBStdPlan>(M_STDPLAN);
    EXPECT_EQ(plan->NiveauWhere('V'), "WHERE SPL_NIVEAU = 'V' AND SPL_KILDE = 'vejleder'");
    auto* beh = Buf<TDBBStdBehandling>(M_STDBEHANDLING);
    // The nine underscores stand for the norm and part numbers, followed by the level letter and
    // the source. The second pattern matches references whose source is padded with blanks to
    // eight characters: QV and six blanks.
    EXPECT_EQ(beh->GetWhere('L'), "WHERE SBH_STDPLANREF LIKE '_________LQV' OR SBH_STDPLANREF LIKE '_________LQV      '");
    // The buffers are not created again, so the texts have to follow the sources current at the
    // time of the call.
    SetKilde("QV", "ABCDEF03", "O'B");
    // ABCDEF03 already fills the eight characters, so no padded alternative is needed.
    EXPECT_EQ(beh->GetWhere('V'), "WHERE SBH_STDPLANREF LIKE '_________VABCDEF03'");
    // The apostrophe in the source is doubled, as SQL requires inside a quoted text.
    EXPECT_EQ(Buf<TDBBBMKunde>(M_BMKUNDER)->EjdWhere(), "BMK_EJENDOM_ID = 'O''B'");
}

TEST_F(NormBufferTest, RegistryAnswersByNumberAndLevel) {
    Create('L');
    // Without a level the registry answers with the buffer of the current level, which is L here;
    // E has a buffer of its own.
    EXPECT_EQ(TableToDBB(M_STRUKVERS), TableToDBBNiv(M_STRUKVERS, 'L'));
    EXPECT_NE(TableToDBBNiv(M_STRUKVERS, 'E'), TableToDBBNiv(M_STRUKVERS, 'L'));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // reports a call that did not throw.
    try {
        TableToDBBNiv(M_STRUKVERS, 'X');
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Intern fejl: TableToDBBNiv er kaldt med et ukendt niveau (X)");
    }
    // These table numbers raise an error, unlike the cases below, where the table has a slot whose
    // variable is nil.
    for (ODBCTableNo t : {M_UDSKRIFTSBESTILLING, LK_MASKINER})
        EXPECT_THROW(TableToDBB(t), EKvFatalErr);
    if (TCatalogueGeneration{FieldGeneration}.Carries(M_MARKREG)) {
        EXPECT_EQ(Buf<TDBBMarkReg>(M_MARKREG)->GetConnVar(), nullptr) << "no property database at level L";
    } else {
        EXPECT_EQ(TableToDBB(M_MARKREG), nullptr) << "a table the generation lacks keeps a nil slot";
    }
    EXPECT_EQ(TableToDBB(AAD_EJENDOM), nullptr) << "the conversion's registry is not created";
    FreeDBBuffers();
    // After the buffers are freed the look-up still works and answers nil instead of raising.
    EXPECT_EQ(TableToDBB(M_STDBEHANDLING), nullptr);
}

TEST_F(NormBufferTest, TheGenerationsTableSetLeavesTheSlotsOfTablesItLacksNil) {
    Create('L');
    const TCatalogueGeneration catalogue{FieldGeneration};
    // Counted apart from the comparison in the loop, so that a catalogue which wrongly carries too
    // much or too little is caught by the fixed figure: 0 in generation 4, 56 in generation 6.
    int32_t nil = 0;
    for (int32_t slot = 0; slot < BufferCount; ++slot) {
        const bool carried = catalogue.Carries(BufferEntries[slot].Table);
        EXPECT_EQ(BufferVar(slot) != nullptr, carried) << BufferEntries[slot].ClassName;
        nil += carried ? 0 : 1;
    }
    EXPECT_EQ(nil, ThisGeneration().NilSlots);
    EXPECT_EQ(BufferVar(SlotOfTable(M_SORTSINDEKS)) == nullptr, FieldGeneration == TSchemaGeneration::Gen6);
    // A table outside the buffer list has no slot at all, which is a different answer from a slot
    // that is nil.
    EXPECT_EQ(SlotOfTable(M_DIREKTORATART), -1) << "no buffer in either generation";
}

TEST_F(NormBufferTest, LevelFileIsReadBackAsTheSqlLoadAndRefusedAtTheOtherLevel) {
    PutNorm(M_STDPLAN, Plan(1, 0, 'L', "QV", "Vinterhvede"));
    PutNorm(M_STDPLAN, Plan(2, 0, 'L', "QV", "Vårbyg"));
    // An adviser row in the same table, which must stay out of the national file; the count of 2
    // further down depends on it.
    PutNorm(M_STDPLAN, Plan(3, 0, 'V', "vejleder", "Rådgivers"));
    auto group = NullRec<fr::TRec_M_SORTSGRUPPER>(M_SORTSGRUPPER);
    group.SOG_NORMNR = 7;
    PutFieldText(group.SOG_NAVN, "Hvede");
    PutNorm(M_SORTSGRUPPER, group);
    Create('L');
    WriteOpenNorms('L', "QV");
    const std::string file = OpenNormBinFileName('L', "QV");
    EXPECT_TRUE(std::filesystem::exists(file));
    // For each table the rows are taken once from the file and once through SQL and compared as
    // raw bytes. Both copies are needed because the same buffer is refilled in between.
    for (ODBCTableNo t : NationalOpenNormBlocks()) {
        TExDbBuffer* b = TableToDBBNiv(t, 'L');
        std::vector<uint8_t> byFile, bySql;
        b->Clear();
        ReadOpenNorms('L', "QV");
        byFile.assign(static_cast<uint8_t*>(b->Data()), static_cast<uint8_t*>(b->Data()) + b->RecCount() * b->GetRecSize());
        b->Clear();
        // The level's own condition limits the select to national rows, which is what the file was
        // written with.
        b->ReadODBC(b->GetWhere('L'), 10);
        bySql.assign(static_cast<uint8_t*>(b->Data()), static_cast<uint8_t*>(b->Data()) + b->RecCount() * b->GetRecSize());
        // ReadOpenNorms fills the whole set, not just t, so every buffer is emptied before the
        // next table's round.
        for (ODBCTableNo u : NationalOpenNormBlocks())
            TableToDBBNiv(u, 'L')->Clear();
        EXPECT_EQ(byFile, bySql) << ODBCTableNames[t];
    }
    auto* plan = Buf<TDBBStdPlan>(M_STDPLAN);
    // All buffers were emptied at the end of the loop, so asking for the count has to load the
    // rows first.
    EXPECT_EQ(plan->RecCount(), 2) << "the file holds the national rows only";
    // Read for a set with a table the file lacks, it is refused before any block loads.
    for (ODBCTableNo t : NationalOpenNormBlocks())
        TableToDBBNiv(t, 'L')->Clear();
    TTableSet more = OpenNormSet('L');
    // M_HOVEDFORH belongs to the closed norms, so the open-norm file has no block for it.
    more.Include(M_HOVEDFORH);
    TTableBinReader reader;
    EXPECT_THROW(reader.Read(more, 'L', file), EKvIOErr);
    // IsLoaded is asked rather than RecCount, since a count would itself load the rows.
    for (ODBCTableNo t : NationalOpenNormBlocks())
        EXPECT_FALSE(TableToDBBNiv(t, 'L')->IsLoaded()) << ODBCTableNames[t];
}

// Runs in three stages, with the buffers freed and made again between them: write the national
// file at level L, write the adviser file at level V, then read both from empty buffers.
TEST_F(NormBufferTest, AdviserLevelLoadsNationalThenAdviserFileOnFirstAccess) {
    PutNorm(M_STDPLAN, Plan(1, 0, 'L', "QV", "Hvede"));
    PutNorm(M_STDPLAN, Plan(1, 0, 'V', "ABC03", "Hvede rådgiver"));
    // This row ties the source ABC03, adviser ABC and number 3, to the local number 7, from which
    // the file name m_aan07.bin is formed.
    auto set = NullRec<fr::TRec_M_NORMSAET>(M_NORMSAET);
    PutFieldText(set.NST_VEJLEDER, "ABC");
    set.NST_VEJL_NR = 3;
    set.NST_LOKALT_NR = 7;
    PutNorm(M_NORMSAET, set);
    SetKilde("QV", "ABC03", "1234");
    // The national file must exist before the V-level buffers are used, so it is written first at
    // level L.
    SetNiveau('L');
    CreateDBBuffers();
    WriteOpenNorms('L', "QV");
    FreeDBBuffers();
    SetNiveau('V');
    CreateDBBuffers();
    EXPECT_TRUE(OpenNormBinFileName('V', "ABC03").ends_with("normer/mark/m_aan07.bin"));
    auto* sets = Buf<TDBBNormsaet>(M_NORMSAET);
    // The local number takes two digits at least and as many as it needs: 7 gives 07, 12 gives 12
    // and 123 gives 123. The source in small letters finds the same row.
    for (int32_t local : {12, 123}) {
        fr::TRec_M_NORMSAET row;
        sets->Get(1, &row);
        row.NST_LOKALT_NR = local;
        sets->PutRec(&row, 1);
        EXPECT_TRUE(OpenNormBinFileName('V', "abc03").ends_with("/m_aan" + std::to_string(local) + ".bin"));
    }
    fr::TRec_M_NORMSAET seven;
    sets->Get(1, &seven);
    // The database row still says 7 and the buffers created below read it from there, so the
    // adviser file has to be written under 7 again to be found.
    seven.NST_LOKALT_NR = 7;
    sets->PutRec(&seven, 1);
    WriteOpenNorms('V', "ABC03");
    // New buffers hold nothing yet, so the count below must come from the two files.
    FreeDBBuffers();
    CreateDBBuffers();
    auto* plan = Buf<TDBBStdPlan>(M_STDPLAN);
    // An ASSERT, since record 2 is read next. National rows come first, then the adviser's.
    ASSERT_EQ(plan->RecCount(), 2);
    EXPECT_EQ(static_cast<fr::TRec_M_STDPLAN*>(plan->RecPtr(1))->SPL_NIVEAU[0], 'L');
    EXPECT_EQ(static_cast<fr::TRec_M_STDPLAN*>(plan->RecPtr(2))->SPL_NIVEAU[0], 'V');
    EXPECT_TRUE(Buf<TDBBStdAfgr>(M_STDAFGR)->IsLoaded()) << "the whole set came with the first access";
    // The source's last two characters are to be a number, and X1 is none.
    try {
        OpenNormBinFileName('V', "ABCX1");
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Kunne ikke finde navn til binær fil på V-niveau. Kilde: ABCX1");
    }
    EXPECT_THROW(OpenNormBinFileName('V', "A"), EKvFatalErr);
    // Level E has no file of its own: the answer is an empty name, not an error.
    EXPECT_EQ(OpenNormBinFileName('E', "x"), "");
}

// FindAaben returns true when nothing is found and false for a hit, so EXPECT_FALSE below means
// that the row was found. The only row at first is norm 10, part 0, at the national level.
TEST_F(NormBufferTest, FindAabenCachesUntilTheBufferChangesAndFallsBackOnlyToMoreGeneralLevels) {
    SetKilde("QV", "ABC03", "1234");
    PutNorm(M_STDPLAN, Plan(10, 0, 'L', "QV", "National"));
    SetNiveau('L');
    CreateDBBuffers();
    WriteOpenNorms('L', "QV");
    auto* plan = Buf<TDBBStdPlan>(M_STDPLAN);
    plan->Clear();
    // The reference names the adviser level, where there is no row; it can only be answered by
    // falling back to the national one.
    const std::string vRef = MakeNormRef(10, 0, 'V', "ABC03");
    auto rec = NullRec<fr::TRec_M_STDPLAN>(M_STDPLAN);
    // FindNorm takes the exact reference only and raises, while FindNormInherited below accepts
    // the national row for the same reference.
    try {
        plan->FindNorm(vRef, D(2004, 6, 1), &rec);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_EQ(std::string(e.what()), "M_STDPLAN har ingen poster, der passer til normref '" + vRef + "'");
    }
    plan->FindNormInherited(vRef, D(2004, 6, 1), &rec);
    EXPECT_EQ(rec.SPL_NIVEAU[0], 'L');
    int32_t index;
    // An empty reference finds nothing and leaves no entry in the cache, as the count of 2 below
    // shows.
    EXPECT_TRUE(plan->FindAaben(index, "", D(2004, 6, 1)));
    const int64_t lookups = plan->Cache().Lookups();
    EXPECT_FALSE(plan->FindAaben(index, vRef, D(2004, 6, 1)));
    EXPECT_EQ(plan->Cache().Count(), 2) << "the exact miss and the fallback hit";
    EXPECT_EQ(plan->Cache().Lookups(), lookups + 1);
    // With the fallback off, part 1 is not answered by part 0; with it on, the same reference
    // finds the part 0 row.
    plan->AllowFallback = 0;
    EXPECT_TRUE(plan->FindAaben(index, MakeNormRef(10, 1, 'L', "QV"), D(2004, 6, 1))) << "another part number";
    plan->AllowFallback = 1;
    EXPECT_FALSE(plan->FindAaben(index, MakeNormRef(10, 1, 'L', "QV"), D(2004, 6, 1)));
    // A more specific level is never a fallback for a more general one.
    plan->AllowFallback = 1;
    // The first ten characters hold norm number, part number and level, so only the source is
    // changed here, to one that has no rows.
    EXPECT_TRUE(plan->FindAaben(index, MakeNormRef(10, 0, 'L', "QV").substr(0, 10) + "XX", D(2004, 6, 1)));
    // The cache may hold a fallback answer for exactly this part 1, which the inserted row makes
    // out of date; that is why an insert has to empty it.
    fr::TRec_M_STDPLAN other = Plan(10, 1, 'L', "QV", "Del 1");
    ASSERT_TRUE(plan->Insert(&other));
    EXPECT_EQ(plan->Cache().Count(), 0) << "an insert empties the cache";
    // The reference still names ABC03, which is no longer the adviser source in use.
    SetKilde("QV", "ABC04", "1234");
    EXPECT_TRUE(plan->FindAaben(index, vRef, D(2004, 6, 1))) << "another adviser source: no fallback";
}

TEST_F(NormBufferTest, FillListMarksLevels) {
    PutNorm(M_STDPLAN, Plan(10, 0, 'L', "QV", "Byg"));
    PutNorm(M_STDPLAN, Plan(11, 0, 'L', "QV", "Agurk"));
    Create('L');
    WriteOpenNorms('L', "QV");
    Buf<TDBBStdPlan>(M_STDPLAN)->Clear();
    TKvStringList list;
    Buf<TDBBStdPlan>(M_STDPLAN)->FillList(list, 'L', D(2004, 6, 1), true, true);
    ASSERT_EQ(list.Count(), 2);
    // The list is sorted by name while the attached number is the row's place in the buffer: Agurk
    // is listed first and is record 2.
    EXPECT_EQ(list.Strings(0), "^ L\t*Agurk");
    EXPECT_EQ(list.GetInt(0), 2);
    EXPECT_EQ(list.Strings(1), "^ L\t*Byg");
}

TEST_F(NormBufferTest, PricesPreferTheLaterStartThenTheMoreSpecificLevel) {
    // Builds a price with no end date for the same subject and specification each time, so that
    // only level, source, start and value vary.
    auto price = [](const char* ref, char level, const char* source, TDateRec from, int32_t value) {
        auto p = NullRec<fr::TRec_M_PRISER>(M_PRISER);
        PutFieldText(p.PRI_NORMREF, ref);
        p.PRI_NORMTID = from;
        p.PRI_SLUTTID = MissingDate;
        p.PRI_NIVEAU[0] = level;
        PutFieldText(p.PRI_KILDE, source);
        p.PRI_PRISEMNE = 1;
        p.PRI_PRISSPEC = 2;
        p.PRI_PRIS = value;
        return p;
    };
    SetKilde("QV", "ABC03", "1234");
    const std::string ref = MakeNormRef(5, 0, 'L', "QV");
    // The comma makes Create run before the buffer is fetched; the other way round the variable
    // would still be nil.
    auto* prices = (Create('E'), Buf<TDBBPriser>(M_PRISER));
    prices->ReleaseStatement();
    // In June 2004 all four have started: the later start leaves 120 and 110, and level E decides
    // for 110. In June 2003 only 100 and 90 have started, and level V decides for 90.
    for (auto p : {price(ref.c_str(), 'L', "QV", D(2003, 1, 1), 100), price(ref.c_str(), 'V', "ABC03", D(2003, 1, 1), 90),
                   price(ref.c_str(), 'L', "QV", D(2004, 1, 1), 120), price(ref.c_str(), 'E', "1234", D(2004, 1, 1), 110)})
        prices->AddRec(&p);
    int32_t value, index;
    prices->FindPrice(value, index, ref, "", ref, ref, 1, 2, D(2004, 6, 1));
    EXPECT_EQ(value, 110) << "2004 beats 2003; E beats L";
    prices->FindPrice(value, index, ref, "", ref, ref, 1, 2, D(2003, 6, 1));
    EXPECT_EQ(value, 90) << "V beats L on the same date";
    prices->FindPrice(value, index, ref, "", ref, ref, 1, 2, D(2002, 6, 1));
    // A search without a match raises nothing; both the value and the index come back as
    // MissingInt.
    EXPECT_EQ(value, MissingInt);
    EXPECT_EQ(index, MissingInt);
    // A national source that matches only ignoring letter case counts through the more specific
    // levels' references, not through the national ones.
    prices->Clear();
    prices->ReleaseStatement();
    auto lower = price(ref.c_str(), 'L', "qv", D(2003, 1, 1), 80);
    prices->AddRec(&lower);
    prices->FindPrice(value, index, ref, ref, "", "", 1, 2, D(2004, 6, 1));
    EXPECT_EQ(value, MissingInt);
    prices->FindPrice(value, index, "", "", ref, "", 1, 2, D(2004, 6, 1));
    EXPECT_EQ(value, 80);
}

// As with FindAaben, Find returns false for a hit. It also copies the row found over the key, so a
// key has to be set up again before it is reused.
TEST_F(NormBufferTest, RegulationFallsBackToSoilGroupZero) {
    Create('L');
    auto* bkg = Buf<TDBBPLDBekendtgorelse>(M_PLDBEKENDTGORELSE);
    bkg->ReleaseStatement();
    auto row = [](int32_t group, double udb) {
        auto r = NullRec<fr::TRec_M_PLDBEKENDTGORELSE>(M_PLDBEKENDTGORELSE);
        r.BKG_NORMNR = 4;
        r.BKG_NORMTID = D(2000, 1, 1);
        r.BKG_SLUTTID = MissingDate;
        r.BKG_JBGRUPPE = group;
        r.BKG_UDB = udb;
        return r;
    };
    // Two rows differing only in value, so that the result shows which of several group 0 rows is
    // taken: the one with 2.
    for (auto r : {row(0, 1), row(0, 2)})
        bkg->AddRec(&r);
    // Asks for soil group 3, which has no row yet, so the answer must come from group 0.
    fr::TRec_M_PLDBEKENDTGORELSE key = row(3, 0);
    key.BKG_NORMTID = D(2004, 1, 1);
    int32_t index;
    EXPECT_FALSE(bkg->Find(&key, index));
    EXPECT_EQ(key.BKG_UDB, 2) << "the later group-0 row";
    // The row for group 3 becomes record 3, and the same search now prefers it to the two group 0
    // rows.
    auto exact = row(3, 3);
    bkg->AddRec(&exact);
    // Rebuilt because the last hit overwrote it. The key is dated 1 January 2000, the rows' own
    // start, so the first day counts as valid.
    key = row(3, 0);
    EXPECT_FALSE(bkg->Find(&key, index));
    EXPECT_EQ(index, 3);
}

TEST_F(NormBufferTest, YieldLineIgnoringLastDigitIsCachedUntilAnInsert) {
    Create('L');
    auto line = NullRec<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
    PutFieldText(line.SUL_STDAFGRREF, MakeNormRef(1, 0, 'L', "QV"));
    line.SUL_STDAFGRTID = D(2004, 1, 1);
    // 29 and 21 agree once the last digit is dropped, since both give 2 when divided by ten; 40
    // further down does not.
    line.SUL_UDBTYPENR = 29;
    PutNorm(M_STDUDBLINIE, line);
    WriteOpenNorms('L', "QV");
    auto* lines = Buf<TDBBStdUdbLinie>(M_STDUDBLINIE);
    fr::TRec_M_STDUDBLINIE key = line;
    key.SUL_UDBTYPENR = 21;
    int32_t index;
    // Called for its effect, not its result: the first access loads the rows written to the file
    // above.
    lines->RecCount();
    EXPECT_FALSE(lines->FindPKIgnoreLastDigit(&key, index));
    EXPECT_EQ(key.SUL_UDBTYPENR, 29);
    // The hit replaced the key's number with 29, so it is set back to 21 to ask the same question
    // again.
    key.SUL_UDBTYPENR = 21;
    EXPECT_FALSE(lines->FindPKIgnoreLastDigit(&key, index));
    EXPECT_EQ(lines->Cache().Count(), 1) << "answered from the cache";
    key.SUL_UDBTYPENR = 21;
    // True means not found: no row has the number 21 itself.
    EXPECT_TRUE(lines->Find(&key, index)) << "Find compares the whole number";
    fr::TRec_M_STDUDBLINIE other = line;
    other.SUL_UDBTYPENR = 40;
    ASSERT_TRUE(lines->Insert(&other));
    EXPECT_EQ(lines->Cache().Count(), 0) << "an insert empties the cache";
}

TEST_F(NormBufferTest, NormSetFindIgnoresCaseAndVersionsReportMissingFiles) {
    auto set = NullRec<fr::TRec_M_NORMSAET>(M_NORMSAET);
    PutFieldText(set.NST_VEJLEDER, "ABC");
    set.NST_VEJL_NR = 3;
    PutNorm(M_NORMSAET, set);
    Create('L');
    auto key = NullRec<fr::TRec_M_NORMSAET>(M_NORMSAET);
    PutFieldText(key.NST_VEJLEDER, "abc");
    key.NST_VEJL_NR = 3;
    int32_t index;
    EXPECT_FALSE(Buf<TDBBNormsaet>(M_NORMSAET)->Find(&key, index));
    int32_t strukVers, normVers;
    // Here false means failure, unlike in Find. No closed-norm file was written, and both versions
    // are set to MissingInt rather than left unset.
    EXPECT_FALSE(ReadClosedNormVersion(strukVers, normVers));
    EXPECT_EQ(strukVers, MissingInt);
    EXPECT_EQ(normVers, MissingInt);
    // Called at level L to get the refusal; only level V is accepted.
    try {
        DeleteNormAaben('L');
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "DeleteNormAaben kan i øjeblikket kun bruges på V-niveau");
    }
    // A missing number counts as 10000 and so beats the year 2003; with two real numbers the
    // larger is returned.
    EXPECT_EQ(MaxIntOr10000(2003, MissingInt), 10000);
    EXPECT_EQ(MaxIntOr10000(2003, 2001), 2003);
}

// A missing end date means valid from the start onwards, so 2030 is answered, while a date before
// the start in 2001 raises.
TEST_F(NormBufferTest, VariableNormWithoutEndIsOpenEnded) {
    Create('L');
    auto* types = Buf<TDBBUdbType>(M_UDBTYPE);
    types->ReleaseStatement();
    auto t = NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    t.UDB_NORMNR = 5;
    t.UDB_NORMTID = D(2001, 1, 1);
    t.UDB_SLUTTID = MissingDate;
    types->AddRec(&t);
    auto rec = NullRec<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
    types->GetByNormNo(5, D(2030, 1, 1), &rec);
    EXPECT_EQ(rec.UDB_NORMNR, 5);
    EXPECT_THROW(types->GetByNormNo(5, D(2000, 1, 1), &rec), EKvMissingData);
}

// Goes through look-ups that report a miss in different ways: some raise, FindValue sets a flag,
// and Find returns true.
TEST_F(NormBufferTest, RememberedAnswersAndValidityLookUps) {
    Create('L');
    auto* types = Buf<TDBBHusdyrType>(M_HUSDYRTYPE);
    types->ReleaseStatement();
    auto t = NullRec<fr::TRec_M_HUSDYRTYPE>(M_HUSDYRTYPE);
    t.HDT_NORMNR = 1;
    // A start on 2 August 2003 is too late for fertiliser year 2004, so the type is first found
    // for 2005.
    t.HDT_NORMTID = D(2003, 8, 2);
    types->AddRec(&t);
    auto rec = t;
    try {
        types->GetForYear(1, 2004, &rec);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), "M_HUSDYRTYPE indeholder ingen nøgle med værdien 1 i gødningsåret 2004");
    }
    types->GetForYear(1, 2005, &rec);
    EXPECT_EQ(types->LastIndex, 1);

    auto* units = Buf<TDBBEnheder>(M_ENHEDER);
    units->ReleaseStatement();
    // The ids 3 and 4 are stored as records 1 and 2, so a mix-up of key and record number would
    // show in LastIndex.
    for (int32_t id : {3, 4}) {
        auto u = NullRec<fr::TRec_M_ENHEDER>(M_ENHEDER);
        u.ENH_ID = id;
        units->AddRec(&u);
    }
    auto unit = NullRec<fr::TRec_M_ENHEDER>(M_ENHEDER);
    units->GetById(4, &unit);
    EXPECT_EQ(units->LastKey, 4);
    EXPECT_EQ(units->LastIndex, 2);
    // The same key again, while LastKey and LastIndex still hold the previous answer.
    units->GetById(4, &unit);
    EXPECT_THROW(units->GetById(5, &unit), EKvMissingData);
    // Record numbers start at 1, so 0 cannot be mistaken for a remembered row.
    EXPECT_EQ(units->LastIndex, 0) << "the failed search";

    auto* rules = Buf<TDBBRegler>(M_REGLER);
    rules->ReleaseStatement();
    auto r = NullRec<fr::TRec_M_REGLER>(M_REGLER);
    r.RGL_NORMTID = D(2004, 1, 1);
    rules->AddRec(&r);
    // The rules are chosen by date alone: the row starting in 2004 answers for 2005 but not for
    // 2003.
    rules->GetValid(D(2005, 1, 1), &r);
    try {
        rules->GetValid(D(2003, 1, 1), &r);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        // The expected text ends in a blank, which is part of the comparison.
        EXPECT_STREQ(e.what(), "M_REGLER har ingen record ");
    }

    auto* prognoses = Buf<TDBBPrognose_N_Min>(M_PROGNOSE_N_MIN);
    prognoses->ReleaseStatement();
    auto p = NullRec<fr::TRec_M_PROGNOSE_N_MIN>(M_PROGNOSE_N_MIN);
    p.PNM_GRIDELEMENT = 8;
    p.PNM_JB_GRUPPE = 2;
    p.PNM_NORMTID = D(2000, 1, 1);
    p.PNM_PROG_N_MIN = 55;
    prognoses->AddRec(&p);
    // The flag is true for a hit, the opposite of Find's return value, and a miss raises nothing.
    bool found = false;
    auto out = NullRec<fr::TRec_M_PROGNOSE_N_MIN>(M_PROGNOSE_N_MIN);
    prognoses->FindValue(8, 2, D(2004, 1, 1), found, &out);
    EXPECT_TRUE(found);
    EXPECT_EQ(out.PNM_PROG_N_MIN, 55);
    prognoses->FindValue(8, 3, D(2004, 1, 1), found, &out);
    EXPECT_FALSE(found);

    auto* grants = Buf<TDBBHektarTilskud>(M_HEKTARTILSKUD);
    grants->ReleaseStatement();
    auto g = NullRec<fr::TRec_M_HEKTARTILSKUD>(M_HEKTARTILSKUD);
    g.HAT_REFORMHOVEDTYPENR = 1;
    g.HAT_REFORMUNDERTYPENR = 2;
    PutFieldText(g.HAT_ORDNING, "J");
    g.HAT_NORMTID = D(2002, 1, 1);
    g.HAT_SLUTTID = D(2003, 12, 31);
    g.HAT_KRPRENHED = 300;
    grants->AddRec(&g);
    auto key = g;
    // Set to 0 so that the 300 seen below must have been copied from the row found.
    key.HAT_KRPRENHED = 0;
    // In a search key this field holds the date asked about, not a start date; June 2003 lies
    // inside the row's period from 2002 to 2003.
    key.HAT_NORMTID = D(2003, 6, 1);
    int32_t index;
    EXPECT_FALSE(grants->Find(&key, index));
    EXPECT_EQ(key.HAT_KRPRENHED, 300);
    // Set again because the hit replaced it with the row's own start. The new date lies after the
    // end on 31 December 2003, so nothing is found.
    key.HAT_NORMTID = D(2004, 6, 1);
    EXPECT_TRUE(grants->Find(&key, index)) << "not valid then";
}

} // namespace
} // namespace kv::test
