// The norm files' version checks, the plant-protection file, the adviser deletion, the registry's
// key-figure hooks and the inconsistency warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "datalayer/bufferregistry/generation_expectations.h"
#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "datalayer/odbc/dyn_sql.h"

namespace kv::test {
namespace {

// These tests write norm files into the test's folder, with the program's own writer or block by
// block by hand, and read them back through the registry's buffers. Create builds the buffers for
// a level, and the first RecCount on an unloaded buffer starts its load, so rows and files must be
// in place before that call. The closed-file tests share helpers that write a file, empty the
// buffers and check either the records or the refusal. The other tests reach the database through
// the fixture's connections and the surroundings through hooks in NormEnv.
template <class T> T* Buf(ODBCTableNo table, char level = 0) {
    return BufferOf<T>(SlotOfTable(table, level));
}

TEST_F(NormBufferTest, ClosedNormVersionsComeFromTheFilesFirstRecords) {
    {
        // The versions are taken from the first record of a block, so the table is emptied to make
        // the row with version 9 the only one.
        ODBCSTMT clear(*connections->MNormConn);
        clear.SQLExecDirect("DELETE FROM M_STRUKVERS");
    }
    auto version = NullRec<fr::TRec_M_STRUKVERS>(M_STRUKVERS);
    version.STV_STRUKVERS = 9;
    PutNorm(M_STRUKVERS, version);
    Create('L');
    TTableBinWriter().Write(ClosedNormSet(), 'L', ClosedNormBinFileName());
    int32_t strukVers, normVers;
    // An empty block is no failure: the call still returns true, and the version it could not find
    // becomes MissingInt.
    EXPECT_TRUE(ReadClosedNormVersion(strukVers, normVers));
    EXPECT_EQ(strukVers, 9);
    EXPECT_EQ(normVers, MissingInt) << "the administration block is empty";

    // The structure version is the last block: a check for a table whose block is empty walks
    // to the end and finds nothing.
    TTableBinCheck check;
    int32_t first = 0;
    check.WantedTable = M_HOVEDFORH;
    // The return value and Found answer different questions. Check returns true when it could walk
    // the file, even if the wanted table gave no record, and false for a file that does not exist,
    // as the last line of the test shows.
    EXPECT_TRUE(check.Check(ClosedNormSet(), ClosedNormBinFileName(), &first, 4));
    EXPECT_FALSE(check.Found);
    check.WantedTable = M_STRUKVERS;
    EXPECT_TRUE(check.Check(ClosedNormSet(), ClosedNormBinFileName(), &first, 4));
    EXPECT_TRUE(check.Found);
    // The 4 passed to Check is the size of first, which now holds the 9 stored in STV_STRUKVERS.
    EXPECT_EQ(first, 9);
    EXPECT_GT(check.EndPos, 0);

    // A file cut inside the walk ends it without a find.
    const auto size = std::filesystem::file_size(ClosedNormBinFileName());
    // WantedTable is still M_STRUKVERS, the last block, so the 40 bytes cut off the end come from
    // the very block the walk is looking for.
    std::filesystem::resize_file(ClosedNormBinFileName(), size - 40);
    EXPECT_TRUE(check.Check(ClosedNormSet(), ClosedNormBinFileName(), &first, 4));
    EXPECT_FALSE(check.Found);
    EXPECT_FALSE(check.Check(ClosedNormSet(), (folder / "none.bin").string(), &first, 4));
}

TEST_F(NormBufferTest, ACutOrMissingNormFileFailsTheLoadWithTheFilesText) {
    auto plan = NullRec<fr::TRec_M_STDPLAN>(M_STDPLAN);
    OpenHead(plan, 1, 0, 'L', "QV");
    PutNorm(M_STDPLAN, plan);
    Create('L');
    // M_STDPLAN belongs to the open norms and M_HOVEDFORH to the closed ones. The closed file is
    // not written anywhere in this test, so M_HOVEDFORH fails here and again at the end.
    EXPECT_THROW(TableToDBB(M_HOVEDFORH)->RecCount(), EKvIOErr) << "no closed-norm file";
    WriteOpenNorms('L', "QV");
    const std::string file = OpenNormBinFileName('L', "QV");
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    // A buffer that still held records would answer from memory, so the national blocks are
    // emptied to send the next RecCount to the shortened file.
    for (ODBCTableNo t : NationalOpenNormBlocks())
        TableToDBB(t)->Clear();
    EXPECT_THROW(TableToDBB(M_STDPLAN)->RecCount(), EKvIOErr);
    // The repeated call is the point: if a failed load left the buffer marked as loaded, this one
    // would return 0 instead of throwing.
    EXPECT_THROW(TableToDBB(M_STDPLAN)->RecCount(), EKvIOErr) << "not kept as a loaded empty table";
    EXPECT_THROW(TableToDBB(M_HOVEDFORH)->RecCount(), EKvIOErr);
}

TEST_F(NormBufferTest, TheFirstAccessToOnePlantProtectionBufferFillsBoth) {
    Create('L');
    if (ThisGeneration().PCPBlocks == 0) {
        // No plant-protection table: nil slots, and the file is neither read nor needed.
        EXPECT_EQ(TableToDBB(M_MIDDELAFGR), nullptr);
        EXPECT_EQ(TableToDBB(M_ANERKENDELSER), nullptr);
        ASSERT_FALSE(std::filesystem::exists(PCPNormBinFileName()));
        EXPECT_NO_THROW(ReadPCPNorms());
        EXPECT_NO_THROW(ClearPCPNorms());
        EXPECT_FALSE(std::filesystem::exists(PCPNormBinFileName()));
        return;
    }
    // The plant-protection file is delivered with the field program; here it is written by hand.
    {
        // The approvals block is written before the crops block. The contents are all zero because
        // the test looks only at the counts, and two approvals against one crop show that the
        // blocks did not change places.
        TRAMTable approvals(layer.Catalogue.RecordSize(M_ANERKENDELSER), RAMTableModeDatabase, "AKN", 1);
        TRAMTable crops(layer.Catalogue.RecordSize(M_MIDDELAFGR), RAMTableModeDatabase, "MIA", 1);
        std::vector<uint8_t> rec(static_cast<size_t>(approvals.GetRecSize()), 0);
        approvals.AddRec(rec.data());
        approvals.AddRec(rec.data());
        rec.assign(static_cast<size_t>(crops.GetRecSize()), 0);
        crops.AddRec(rec.data());
        TBinFile file(PCPNormBinFileName());
        file.OpenWrite();
        approvals.SaveToBinFile(file);
        crops.SaveToBinFile(file);
        file.CloseWrite();
    }
    // This RecCount on the crops starts the load. IsLoaded is asked of the approvals before their
    // own RecCount, which would load them itself and hide a missing shared load.
    EXPECT_EQ(Buf<TDBBMiddelAfgr>(M_MIDDELAFGR)->RecCount(), 1);
    EXPECT_TRUE(Buf<TDBBAnerkendelser>(M_ANERKENDELSER)->IsLoaded());
    EXPECT_EQ(Buf<TDBBAnerkendelser>(M_ANERKENDELSER)->RecCount(), 2);
}

// Table decides the record size and the number stored in the record, while Name is what the file
// shows. Keeping them apart lets a test write one table's block under another's name.
struct TBlock {
    ODBCTableNo Table;
    const char* Name; // the prefix the block carries
};

// A closed-norm file of the given blocks in generation gen's record sizes, one record in each,
// whose first four bytes are the number of the table the block was written for.
void WriteClosedFile(const TCatalogueGeneration& gen, const std::vector<TBlock>& blocks) {
    TBinFile file(ClosedNormBinFileName());
    file.OpenWrite();
    for (const TBlock& b : blocks) {
        TRAMTable table(gen.RecordSize(b.Table), RAMTableModeDatabase, b.Name, 1);
        std::vector<uint8_t> rec(static_cast<size_t>(gen.RecordSize(b.Table)), 0);
        // The number goes through an int32_t so that exactly four bytes are copied, whatever the
        // width of ODBCTableNo. The record must be at least that long.
        const int32_t number = b.Table;
        std::memcpy(rec.data(), &number, sizeof number);
        table.AddRec(rec.data());
        table.SaveToBinFile(file);
    }
    file.CloseWrite();
}

// The blocks come in the order of ClosedNormBlocks, each under its own prefix. Tests reverse,
// rename, add or remove entries before writing the file.
std::vector<TBlock> ThisBuildsClosedBlocks() {
    std::vector<TBlock> blocks;
    for (ODBCTableNo t : ClosedNormBlocks())
        blocks.push_back({t, ODBCTablePrefixes[t]});
    return blocks;
}

void ClearClosedBuffers() {
    for (ODBCTableNo t : ClosedNormBlocks())
        TableToDBB(t)->Clear();
}

// Every closed-norm buffer holds the one record written for its own table.
void ExpectEveryBlockInItsOwnBuffer() {
    for (ODBCTableNo t : ClosedNormBlocks()) {
        TExDbBuffer* b = TableToDBB(t);
        // GetRecPtr counts from 1 and needs a record to be there, so a wrong count ends the helper
        // here. ASSERT_EQ leaves only this function, not the test that called it.
        ASSERT_EQ(b->RecCount(), 1) << ODBCTableNames[t];
        int32_t number = 0;
        std::memcpy(&number, b->GetRecPtr(1), sizeof number);
        EXPECT_EQ(number, t) << ODBCTableNames[t];
    }
}

// Reads the closed file into emptied buffers: refused with the reason, naming the file, before any
// block is loaded.
void ExpectRefused(const std::string& reason) {
    // Emptying first gives the last loop its meaning: a buffer found loaded there can only have
    // been filled by the refused read.
    ClearClosedBuffers();
    try {
        ReadClosedNorms();
        // Without this line a read that throws nothing would pass, since the message is compared
        // only in the catch.
        ADD_FAILURE() << "the file was read: " << reason;
    } catch (const EKvIOErr& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Normfilen " + ClosedNormBinFileName() + " kan ikke læses: " + reason);
    }
    for (ODBCTableNo t : ClosedNormBlocks())
        EXPECT_FALSE(TableToDBB(t)->IsLoaded()) << ODBCTableNames[t];
}

TEST_F(NormBufferTest, TheBlocksOfAClosedFileAreFoundByTheirNamesInAnyOrder) {
    Create('L');
    std::vector<TBlock> blocks = ThisBuildsClosedBlocks();
    // With the order reversed, a reader that went by position would put records into the wrong
    // buffers, and the table number in each record would reveal it.
    std::reverse(blocks.begin(), blocks.end());
    WriteClosedFile(layer.Catalogue, blocks);
    ClearClosedBuffers();
    ReadClosedNorms();
    ExpectEveryBlockInItsOwnBuffer();
}

TEST_F(NormBufferTest, AClosedFileOfTheOtherGenerationIsRefused) {
    Create('L');
    // The generations' closed files differ by M_SORTSINDEKS, which generation 4 alone has, and by
    // the record size of M_HUSDYRPRODPARAM.
    const TCatalogueGeneration other{ThisGeneration().Other};
    std::vector<TBlock> blocks = ThisBuildsClosedBlocks();
    // The list starts as this build's blocks and is turned into the other generation's. An added
    // M_SORTSINDEKS goes in front of the first block with a higher table number, and in the other
    // direction it is removed.
    if (other.Carries(M_SORTSINDEKS))
        blocks.insert(std::ranges::find_if(blocks, [](const TBlock& b) { return b.Table > M_SORTSINDEKS; }),
                      {M_SORTSINDEKS, ODBCTablePrefixes[M_SORTSINDEKS]});
    else
        std::erase_if(blocks, [](const TBlock& b) { return b.Table == M_SORTSINDEKS; });
    WriteClosedFile(other, blocks);
    // When the file has M_SORTSINDEKS in excess, the refusal names the record size of
    // M_HUSDYRPRODPARAM and not the extra block. When the file lacks M_SORTSINDEKS, the record
    // size differs too, but the missing table is what is reported.
    ExpectRefused(other.Carries(M_SORTSINDEKS)
                      ? "tabellen M_HUSDYRPRODPARAM har poster på " +
                            std::to_string(other.RecordSize(M_HUSDYRPRODPARAM)) +
                            " byte i filen, men programmet læser poster på " +
                            std::to_string(layer.Catalogue.RecordSize(M_HUSDYRPRODPARAM)) + " byte"
                      : "tabellen M_SORTSINDEKS mangler i filen");
}

TEST_F(NormBufferTest, ABlockOfTheRightSizeUnderAnotherTablesNameIsRefused) {
    Create('L');
    std::vector<TBlock> blocks = ThisBuildsClosedBlocks();
    // The next line changes the block by its index, so the test first makes sure that index 1
    // really is M_BIHSPEC.
    ASSERT_EQ(blocks[1].Table, M_BIHSPEC);
    // Only the name changes; Table still gives the record size of M_BIHSPEC. A reader that
    // compared sizes alone would accept this block.
    blocks[1].Name = ODBCTablePrefixes[M_HOVEDFORH];
    WriteClosedFile(layer.Catalogue, blocks);
    ExpectRefused("tabellen M_BIHSPEC mangler i filen");
}

TEST_F(NormBufferTest, ADamagedOrStrangeClosedFileIsRefusedWithTheReasonBeforeAnythingIsRead) {
    Create('L');
    WriteClosedFile(layer.Catalogue, ThisBuildsClosedBlocks());
    const std::string file = ClosedNormBinFileName();
    // The intact bytes are kept in memory, so each case starts from a good file and carries a
    // single kind of damage.
    const std::string whole = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // The second block's header follows the first block's records, whose size is at offset 12 of
    // its header; a header's record size is at offset 4, its mode (1 to 3) at 16.
    int32_t firstRecords = 0;
    std::memcpy(&firstRecords, whole.data() + 12, sizeof firstRecords);
    // If the first block's records took 100 bytes, the second header would start at
    // TableBlockHeader::Size + 100.
    const size_t second = TableBlockHeader::Size + static_cast<size_t>(firstRecords);
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const int32_t size = layer.Catalogue.RecordSize(M_BIHSPEC);
    std::string strangeMode = whole, narrowed = whole;
    strangeMode[second + 16] = 9;
    // Only the lowest byte of the record size is changed, with no borrow from the next one. The
    // result is size - 4 as long as that byte is at least 4.
    narrowed[second + 4] = static_cast<char>(narrowed[second + 4] - 4);
    // The last block, M_STRUKVERS, has its name 20 bytes into its header.
    const size_t last = whole.rfind("STV") - 20;
    // Damage is reported at the start of the block it was found in: losing the file's final byte
    // gives the offset of the last header, not the end of the file. The narrowed block is reported
    // as a size mismatch instead.
    for (const Case& c :
         {Case{"Dette er ikke en normfil, men tekst.", "filen er beskadiget fra byte 0"},
          Case{whole.substr(0, whole.size() - 1), "filen er beskadiget fra byte " + std::to_string(last)},
          Case{strangeMode, "filen er beskadiget fra byte " + std::to_string(second)},
          Case{narrowed, "tabellen M_BIHSPEC har poster på " + std::to_string(size - 4) +
                             " byte i filen, men programmet læser poster på " + std::to_string(size) +
                             " byte"}}) {
        // The stream is a temporary and closes at the end of this statement, so the whole case is
        // on disk before ExpectRefused reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        ExpectRefused(c.reason);
    }
}

TEST_F(NormBufferTest, TheAdviserDeletionTakesOnlyTheSourcesRows) {
    // The apostrophe in the source is deliberate: it must reach the SQL as part of the value and
    // not end the string.
    SetKilde("QV", "O'B", "1234");
    for (const char* source : {"O'B", "OTHER"}) {
        auto plan = NullRec<fr::TRec_M_STDPLAN>(M_STDPLAN);
        OpenHead(plan, 1, 0, 'V', source);
        PutNorm(M_STDPLAN, plan);
    }
    Create('V');
    try {
        DeleteNormAaben('L');
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "DeleteNormAaben kan i øjeblikket kun bruges på V-niveau");
    }
    try {
        // The deletor refuses level L by itself, with its own text, and does not rely on the check
        // in DeleteNormAaben.
        TTableRecDeletor().Delete(AdviserDeleteSet(), 'L');
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "TTableRecDeletor.Delete kan ikke benyttes på niveau = L");
    }
    DeleteNormAaben('V');
    // The count is read from the database, not from a buffer. Starting at -1 keeps a column that
    // was never filled from looking like a result.
    int32_t n = -1;
    TDynSQL count("count", *connections->MNormConn);
    count.AddColumn("n", &n, 'I');
    count.Execute("select count(*) from M_STDPLAN");
    EXPECT_EQ(n, 1) << "only the rows of source O'B went";
}

TEST_F(NormBufferTest, CreatingTheRegistryMakesTheKeyFiguresOnceAndFreeingResetsThem) {
    int made = 0, reset = 0;
    // The counter also answers whether the key figures exist. Create finds none and makes them;
    // the later CreateDBBuffers finds made at 1 and skips the step. The reset hook only counts, so
    // made stays at 1.
    NormEnv().KeyFiguresExist = [&] { return made > 0; };
    NormEnv().CreateKeyFigures = [&] { ++made; };
    NormEnv().ResetKeyFigures = [&] { ++reset; };
    Create('L');
    FreeDBBuffers();
    CreateDBBuffers();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(reset, 1);
    // The catalogue is switched to the other generation before the buffers are created again. The
    // refusal must leave no buffers behind, which the nil slot of M_STDPLAN shows.
    layer.Catalogue = TCatalogueGeneration{ThisGeneration().Other};
    FreeDBBuffers();
    EXPECT_THROW(CreateDBBuffers(), EKvFatalErr) << "the buffers are written against one generation";
    EXPECT_EQ(TableToDBB(M_STDPLAN), nullptr);
}

TEST_F(NormBufferTest, TheInconsistencyWarningNamesTheModuleUntilTheTick) {
    std::vector<std::string> shown;
    NormEnv().InconsistencyBox = [&](const std::string& caption, const std::string& text, const std::string& button,
                                     bool& dontShow) {
        shown.push_back(caption + "|" + text + "|" + button);
        dontShow = true;
    };
    // The flag is shared state outside the test, so it is cleared before the first call.
    DontShowInkonsistensAgain() = false;
    ShowInkonsistens(DataModuleNumber());
    ShowInkonsistens(DataModuleNumber());
    // The box sets dontShow through its reference during the first call, so the second call shows
    // nothing.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Advarsel|INKONSISTENS i Databasen!! \r\nAFSLUT mark programmet og kør Hjælpeprogrammet: "
                        "Genopretning af database|OK");
    // Clearing the tick leaves batch mode as the only thing that can hold the next warning back.
    DontShowInkonsistensAgain() = false;
    NormEnv().BatchMode = true;
    ShowInkonsistens(3);
    EXPECT_EQ(shown.size(), 1u);
    DontShowInkonsistensAgain() = false;
}

TEST(DbErrorTexts, AreFilledWhenAsked) {
    // This holds only if nothing earlier in the same process has called FillDbErrorTexts.
    EXPECT_TRUE(DbErrorTexts()[0].empty());
    FillDbErrorTexts();
    EXPECT_EQ(DbErrorTexts()[0], "Alvorlig databasefejl.");
    EXPECT_EQ(DbErrorTexts()[2], "Der er desværre sket en fejl ved læsning af databasen. Fejlkode: ");
}

} // namespace
} // namespace kv::test
