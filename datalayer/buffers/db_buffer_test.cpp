// Tests of the database table buffer: first-use loading, database-first writes, marks, stamps, notices.
#include "datalayer/buffers/db_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/buffer_backend_fixture.h"
#include "datalayer/buffers/buffer_cache_link.h"
#include "datalayer/buffers/record_cache.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using test::Enhed;
using test::MakeEnhed;
using test::MakeMark;
using test::Mark;
using test::WholeTableBuffer;

// Records what the subscribers saw: the change stamp and the records the modified scan gave.
struct Watcher {
    // Runs inside the notification, where the marks are still set, and walks them with the
    // modified scan until the index comes back as MissingInt. Each call adds one entry to every
    // vector, so entry n of stamps, modified and structureChanged describes the same notification.
    void Called(TKvBuffer& sender) {
        // The cast is unchecked, so a watcher may subscribe only to buffers that are TDBBuffer or
        // descend from it.
        auto& buffer = static_cast<TDBBuffer&>(sender);
        ++calls;
        stamps.push_back(buffer.GetChangeStamp());
        std::vector<uint8_t> rec(static_cast<size_t>(buffer.GetRecSize()));
        int32_t index = 0;
        std::vector<int32_t> seen;
        for (buffer.FirstModified(rec.data(), index); index != MissingInt;
             buffer.NextModified(rec.data(), index))
            seen.push_back(index);
        modified.push_back(seen);
        structureChanged.push_back(buffer.IsStructureChanged());
    }
    // Builds a new callback on each call. SetUp subscribes with one and TearDown unsubscribes with
    // another, which relies on two callbacks for the same watcher counting as the same subscriber.
    TBufferCallback Callback() { return MethodCallback<&Watcher::Called>(*this); }

    int calls = 0;
    std::vector<int32_t> stamps;
    std::vector<std::vector<int32_t>> modified;
    std::vector<bool> structureChanged;
};

// Gives each test a buffer on M_ENHEDER that has not loaded yet, with the watcher subscribed.
// InsertRow, Exec and Rows work on the table without passing through the buffer, so a test can
// change or count rows without the buffer knowing and compare memory with the database.
class DbBufferTest : public test::BufferBackendTest {
protected:
    void SetUp() override {
        BufferBackendTest::SetUp();
        // A skip in the base SetUp does not leave this function by itself, and TearDown runs even
        // then. Returning here keeps the buffer null, which is why TearDown tests it before
        // unsubscribing.
        if (IsSkipped())
            return;
        // The buffer receives the address of the connection variable, not the connection, so it
        // works with whatever db holds at the time of each statement.
        buffer = std::make_unique<WholeTableBuffer>(&db, M_ENHEDER, "enheder", 1, layer);
        buffer->Subscribe(watcher.Callback());
    }

    void TearDown() override {
        if (buffer)
            buffer->Unsubscribe(watcher.Callback());
        // The buffer goes before the connection it reaches through db, and both go before the base
        // fixture is torn down.
        buffer.reset();
        db.reset();
        BufferBackendTest::TearDown();
    }

    // Rows 1..n in the table and loaded into the buffer.
    void Fill(int n) {
        // The rows must be in the table before RecCount, whose first call loads them. On a buffer
        // that is already loaded the count would come from memory, miss the new rows and fail the
        // assertion. That assertion leaves only Fill, not the calling test.
        for (int i = 1; i <= n; ++i)
            InsertRow(M_ENHEDER, MakeEnhed(i, ("enhed " + std::to_string(i)).c_str()));
        ASSERT_EQ(buffer->RecCount(), n);
    }

    // Goes through FindRec, so it loads an unloaded buffer and raises ERangeError for an index
    // outside 1..RecCount.
    Enhed At(int32_t index) {
        Enhed r{};
        buffer->FindRec(&r, index);
        return r;
    }

    // The keys in record order, so one comparison checks both which records memory holds and where
    // they stand.
    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= buffer->RecCount(); ++i)
            ids.push_back(At(i).ENH_ID);
        return ids;
    }

    // ModifiedBits has a mark for every record the capacity holds, which can be more than there
    // are records. Only the first RecCount marks are returned, so expected values need not know
    // the capacity. The tests call it after the buffer has loaded.
    std::vector<bool> Marks() {
        const std::vector<bool>& bits = buffer->ModifiedBits();
        return std::vector<bool>(bits.begin(), bits.begin() + buffer->RecCount());
    }

    // Makes the next write of the buffer fail in the database.
    void BreakTable() { Exec("drop table M_ENHEDER"); }

    // A write refused with text: false and one message box with it while the layer does not
    // raise, EKvFatalErr with it while it does.
    void ExpectRefusedWith(const char* name, const std::function<bool()>& write, const std::string& text) {
        // The write runs twice, once with each setting of the switch, so it must be one that is
        // refused both times. Boxes are cleared first because exactly one is expected from the
        // first run. RaiseODBCErrors is left true afterwards.
        boxes.clear();
        layer.RaiseODBCErrors = false;
        EXPECT_FALSE(write()) << name;
        EXPECT_EQ(boxes, std::vector<std::string>{text});
        layer.RaiseODBCErrors = true;
        try {
            write();
            // Reached only when the write returned normally. It records a failure without
            // throwing, so the handler below sees nothing but the write's own exception.
            ADD_FAILURE() << name << ": no EKvFatalErr";
        } catch (const EKvFatalErr& e) {
            EXPECT_EQ(e.what(), text);
        }
    }

    std::unique_ptr<WholeTableBuffer> buffer;
    // Declared after the buffer and therefore destroyed before it, so the subscription has to be
    // ended in TearDown and not left to the destructors.
    Watcher watcher;
};

TEST_F(DbBufferTest, NothingIsReadUntilFirstUseAndThenOnce) {
    InsertRow(M_ENHEDER, MakeEnhed(1, "kg"));
    InsertRow(M_ENHEDER, MakeEnhed(2, "ton"));
    EXPECT_EQ(buffer->GetMode(), RAMTableModeDatabase);
    EXPECT_EQ(buffer->GetRecSize(), int32_t(sizeof(Enhed)));
    // Positional access does not load.
    EXPECT_EQ(buffer->First(), nullptr);
    EXPECT_EQ(buffer->GetRecPtr(1), nullptr);
    EXPECT_FALSE(buffer->IsLoaded());
    EXPECT_EQ(buffer->loads, 0);

    EXPECT_EQ(buffer->RecCount(), 2);
    EXPECT_TRUE(buffer->IsLoaded());
    EXPECT_STREQ(At(2).ENH_BETEGNELSE, "ton");
    // Written straight to the table after the load. The buffer is not told, so its count stays at
    // 2 until Clear makes it read again.
    InsertRow(M_ENHEDER, MakeEnhed(3, "g"));
    EXPECT_EQ(buffer->RecCount(), 2) << "served from memory after the first load";
    EXPECT_EQ(buffer->loads, 1);
    EXPECT_EQ(watcher.calls, 0) << "a load notifies nobody";

    // Cleared, the buffer is not loaded again until its next use, which rereads the table.
    buffer->Clear();
    EXPECT_FALSE(buffer->IsLoaded());
    // Data is the first use after Clear and does the second load. RecCount on the next line is
    // served by that same load, which is why loads ends at 2 and not 3.
    EXPECT_NE(buffer->Data(), nullptr);
    EXPECT_EQ(buffer->RecCount(), 3);
    EXPECT_EQ(buffer->loads, 2);
}

// A load leaves the connection's transactions as it found them: outside a group every write after
// it is committed by itself, and inside one the load commits nothing of the group.
TEST_F(DbBufferTest, ALoadLeavesTheConnectionsTransactionsAsItFoundThem) {
    TODBCDriverManager& odbc = layer.ODBC();
    // Undoes whatever is still uncommitted on the connection. If the load had left the connection
    // collecting statements in a transaction, row 2 would disappear here and the reload would
    // count 1 instead of 2.
    const auto rollBack = [&] { odbc.SQLTransact(layer.ODBCEnvHandle, db->ConnectionHandle(), SQL_ROLLBACK); };
    InsertRow(M_ENHEDER, MakeEnhed(1, "kg"));
    ASSERT_EQ(buffer->RecCount(), 1);
    InsertRow(M_ENHEDER, MakeEnhed(2, "ton"));
    rollBack();
    buffer->Clear();
    EXPECT_EQ(buffer->RecCount(), 2) << "the write after a load was committed by itself";

    {
        TODBCTransaction group(*db);
        ASSERT_TRUE(group.Active());
        InsertRow(M_ENHEDER, MakeEnhed(3, "g"));
        // Clearing forces the next RecCount to read the table again while the group is still open,
        // which puts a load in the middle of the transaction.
        buffer->Clear();
        EXPECT_EQ(buffer->RecCount(), 3) << "the load reads the group's own write";
    }
    buffer->Clear();
    // Row 3 went with the group, which left its scope without a commit. Had the load inside the
    // group committed anything, row 3 would have survived and the count would be 3.
    EXPECT_EQ(buffer->RecCount(), 2) << "the group left without its commit keeps nothing, the load neither";
}

TEST_F(DbBufferTest, EveryFirstUseLoads) {
    // Each use gets a fresh buffer, so a count of one load belongs to that use alone. The single
    // row in the table makes record 1 valid for FindRec and position 2, Count+1, valid for
    // SQLInsertAt. The insert comes last because it adds a row to the table.
    const std::vector<std::pair<const char*, std::function<void(WholeTableBuffer&)>>> uses = {
        {"RecCount", [](WholeTableBuffer& b) { b.RecCount(); }},
        {"Data", [](WholeTableBuffer& b) { b.Data(); }},
        {"FindRec",
         [](WholeTableBuffer& b) {
             Enhed r{};
             b.FindRec(&r, 1);
         }},
        {"FirstModified",
         [](WholeTableBuffer& b) {
             Enhed r{};
             int32_t i = 0;
             b.FirstModified(&r, i);
         }},
        {"SQLInsertAt",
         [](WholeTableBuffer& b) {
             const Enhed r = MakeEnhed(9, "ny");
             b.SQLInsertAt(&r, 2);
         }},
    };
    InsertRow(M_ENHEDER, MakeEnhed(1, "kg"));
    for (const auto& [name, use] : uses) {
        WholeTableBuffer b(&db, M_ENHEDER, "enheder", 1, layer);
        use(b);
        EXPECT_EQ(b.loads, 1) << name;
        EXPECT_TRUE(b.IsLoaded()) << name;
    }
}

TEST_F(DbBufferTest, ABaseBufferLoadsAnEmptyTable) {
    InsertRow(M_ENHEDER, MakeEnhed(1, "kg"));
    // The base class's own Load reads nothing, so the count is 0 although the table has a row.
    // Reading rows on first use is the work of a descendant such as WholeTableBuffer.
    TDBBuffer plain(&db, M_ENHEDER, "enheder", 1, layer);
    EXPECT_EQ(plain.RecCount(), 0);
    EXPECT_TRUE(plain.IsLoaded());
}

TEST_F(DbBufferTest, OtherWaysOfFillingMarkTheBufferLoaded) {
    const Enhed r = MakeEnhed(1, "kg");
    WholeTableBuffer byRec(&db, M_ENHEDER, "enheder", 1, layer);
    // The second argument is capacity, not a number of records: room for three is set aside, but
    // the buffer holds the one record given.
    byRec.InitWithRec(&r, 3);
    EXPECT_EQ(byRec.RecCount(), 1);

    WholeTableBuffer released(&db, M_ENHEDER, "enheder", 1, layer);
    released.ReleaseStatement();
    EXPECT_EQ(released.RecCount(), 0);

    WholeTableBuffer byQuery(&db, M_ENHEDER, "enheder", 1, layer);
    InsertRow(M_ENHEDER, r);
    InsertRow(M_ENHEDER, MakeEnhed(2, "ton"));
    // Only row 2 matches the condition, so the file written below holds one record with key 2.
    // That is the key the buffer read from the file must show at the end.
    byQuery.ReadODBC("where ENH_ID = 2", 0);
    EXPECT_EQ(byQuery.RecCount(), 1);

    const kvtest::TempFolder dir("kv_dbbuffer_");
    const auto file = dir / "enheder.bin";
    {
        TBinFile out(file.string());
        out.OpenWrite();
        byQuery.SaveToBinFile(out);
        out.CloseWrite();
    }
    WholeTableBuffer fromFile(&db, M_ENHEDER, "enheder", 1, layer);
    TBinFile in(file.string());
    in.OpenRead();
    fromFile.ReadBinFile(in);
    in.CloseRead();
    EXPECT_TRUE(fromFile.IsLoaded());
    ASSERT_EQ(fromFile.RecCount(), 1);
    Enhed got{};
    fromFile.FindRec(&got, 1);
    EXPECT_EQ(got.ENH_ID, 2);

    // None of the four buffers went through Load. Each was marked loaded by the way it was filled,
    // so the RecCount and FindRec calls above did not read the table over its contents.
    EXPECT_EQ(byRec.loads + released.loads + byQuery.loads + fromFile.loads, 0);
}

TEST_F(DbBufferTest, InsertGoesToTheDatabaseThenMemoryThenSubscribers) {
    Fill(2);
    const int32_t stampBefore = buffer->GetChangeStamp();
    const Enhed r = MakeEnhed(7, "stk   ");
    ASSERT_TRUE(buffer->SQLInsert(&r));
    EXPECT_EQ(Rows(M_ENHEDER, "where ENH_ID = 7"), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 7}));
    // Memory holds the row as the database got it, trailing blanks cut.
    EXPECT_STREQ(At(3).ENH_BETEGNELSE, "stk");
    ASSERT_EQ(watcher.calls, 1);
    EXPECT_GT(watcher.stamps[0], stampBefore) << "stamped before the subscribers ran";
    EXPECT_EQ(watcher.modified[0], (std::vector<int32_t>{3}));
    EXPECT_FALSE(watcher.structureChanged[0]) << "an append moves no record";
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false})) << "cleared after the notification";
    // SQLInsert puts the record at the end and moves no other, so it does not call IndexChanged,
    // unlike SQLInsertAt and SQLDelete.
    EXPECT_EQ(buffer->indexChanges, 0);
}

TEST_F(DbBufferTest, InsertAtAPositionMovesTheMarksWithTheirRecords) {
    Fill(2);
    // Locked, the marks stay until the lock is lifted.
    buffer->LockNotifications();
    const Enhed second = MakeEnhed(2, "ton ny");
    ASSERT_TRUE(buffer->SQLUpdate(&second, 2));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true}));

    const Enhed first = MakeEnhed(5, "forrest");
    ASSERT_TRUE(buffer->SQLInsertAt(&first, 1));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 1, 2}));
    // The mark of key 2 moved from position 2 to 3 together with its record, and the new record at
    // position 1 carries its own mark. Marks left in place would have read true, true, false and
    // pointed subscribers to key 1.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(buffer->IsStructureChanged());
    EXPECT_EQ(buffer->indexChanges, 1);
    EXPECT_EQ(Rows(M_ENHEDER), 3);
    EXPECT_EQ(watcher.calls, 0);

    const Enhed last = MakeEnhed(6, "bagerst");
    ASSERT_TRUE(buffer->SQLInsertAt(&last, 4)) << "Count+1 appends";
    EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 1, 2, 6}));

    // One notification for everything the lock held back, with every changed record.
    buffer->UnlockNotifications();
    // Three writes were held back by the lock, and lifting it gives one call. The marks have
    // gathered records 1, 3 and 4, and record 2, key 1, was never written and is not reported.
    ASSERT_EQ(watcher.calls, 1);
    EXPECT_EQ(watcher.modified[0], (std::vector<int32_t>{1, 3, 4}));
    EXPECT_TRUE(watcher.structureChanged[0]);
    EXPECT_FALSE(buffer->IsStructureChanged());
    EXPECT_EQ(Marks(), (std::vector<bool>(4, false)));
}

TEST_F(DbBufferTest, InsertAtAPositionOutsideTheTableSendsNothing) {
    Fill(2);
    const Enhed r = MakeEnhed(9, "x");
    // With two records the valid positions are 1 to 3, so 0 and 4 are the nearest values outside
    // on either side.
    for (int32_t index : {0, 4}) {
        EXPECT_FALSE(buffer->SQLInsertAt(&r, index)) << index;
    }
    EXPECT_EQ(buffer->indexChanges, 2) << "told of moved positions also when refused";
    EXPECT_EQ(Rows(M_ENHEDER), 2);
    EXPECT_EQ(buffer->RecCount(), 2);
    EXPECT_EQ(watcher.calls, 0);
}

TEST_F(DbBufferTest, DeleteMovesTheMarksDownWithTheirRecords) {
    Fill(4);
    buffer->LockNotifications();
    const Enhed third = MakeEnhed(3, "tredje");
    ASSERT_TRUE(buffer->SQLUpdate(&third, 3));
    ASSERT_EQ(Marks(), (std::vector<bool>{false, false, true, false}));

    ASSERT_TRUE(buffer->SQLDelete(2));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3, 4}));
    // Record 2 left, so the mark at position 3 follows key 3 down to position 2, and the list is
    // one shorter.
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(buffer->IsStructureChanged());
    EXPECT_EQ(buffer->indexChanges, 1);
    EXPECT_EQ(Rows(M_ENHEDER, "where ENH_ID = 2"), 0);
    EXPECT_EQ(Rows(M_ENHEDER), 3);

    // Three records are left, so position 4 is refused and the table stays as it is. IndexChanged
    // runs all the same, which brings the count to 2.
    EXPECT_FALSE(buffer->SQLDelete(4)) << "no record 4 any more";
    EXPECT_EQ(buffer->indexChanges, 2);
    buffer->UnlockNotifications();
    EXPECT_EQ(watcher.calls, 1);
}

TEST_F(DbBufferTest, DeleteRecsTakesRecordsOutOfMemoryWithTheirMarks) {
    Fill(5);
    buffer->LockNotifications();
    // After Fill the key of a row equals its record number, so id serves as both here.
    for (int32_t id : {2, 4}) {
        const Enhed changed = MakeEnhed(id, "ændret");
        ASSERT_TRUE(buffer->SQLUpdate(&changed, id));
    }
    ASSERT_EQ(Marks(), (std::vector<bool>{false, true, false, true, false}));
    ASSERT_FALSE(buffer->IsStructureChanged());

    // Records 1 and 3 leave together. The marks at positions 2 and 4 end up at 1 and 2, still on
    // keys 2 and 4, and key 5 stays unmarked at position 3.
    EXPECT_EQ(buffer->DeleteRecs({true, false, true, false, false}), 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(buffer->IsStructureChanged());
    // Counts over the whole capacity and not just the records, because Marks would hide a mark
    // left beyond the last record. Such a mark would fall on the next record appended there.
    EXPECT_EQ(std::count(buffer->ModifiedBits().begin(), buffer->ModifiedBits().end(), true), 2)
        << "no mark is left behind the records";
    EXPECT_EQ(Rows(M_ENHEDER), 5) << "memory only";
    buffer->UnlockNotifications();
}

TEST_F(DbBufferTest, UpdateOfAKeyFindsTheRowByTheStoredKey) {
    Fill(3);
    Enhed moved = MakeEnhed(20, "flyttet");
    // The statement looks for the stored key 2 and writes the new key 20, so the same row is
    // changed and the number of rows stays 3.
    ASSERT_TRUE(buffer->SQLUpdateUnik(&moved, 2));
    EXPECT_EQ(Rows(M_ENHEDER, "where ENH_ID = 2"), 0);
    EXPECT_EQ(Rows(M_ENHEDER, "where ENH_ID = 20 and ENH_BETEGNELSE = 'flyttet'"), 1);
    EXPECT_EQ(Rows(M_ENHEDER), 3);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 20, 3}));
    ASSERT_EQ(watcher.calls, 1);
    EXPECT_EQ(watcher.modified[0], (std::vector<int32_t>{2}));

    // A plain update looks for the new key, which no row has: nothing changed, nothing told.
    moved = MakeEnhed(30, "forkert");
    // The stored record now has key 20, but SQLUpdate searches with the new record's key 30 and
    // matches no row.
    EXPECT_FALSE(buffer->SQLUpdate(&moved, 2));
    EXPECT_EQ(At(2).ENH_ID, 20);
    EXPECT_EQ(Rows(M_ENHEDER, "where ENH_ID = 30"), 0);
    EXPECT_EQ(watcher.calls, 1);
}

TEST_F(DbBufferTest, AKeyedWriteThatChangedNoRowFails) {
    Fill(3);
    // The rows went away behind the buffer's back.
    Exec("delete from M_ENHEDER where ENH_ID = 2");
    const int32_t stamp = buffer->GetChangeStamp();
    const Enhed r = MakeEnhed(2, "ændret");
    EXPECT_FALSE(buffer->SQLUpdate(&r, 2));
    EXPECT_FALSE(buffer->SQLUpdateUnik(&r, 2));
    EXPECT_FALSE(buffer->SQLDelete(2));
    // Memory still holds three records although the table has two rows. A keyed write that finds
    // no row does not take its record out; only a new load would show that the row has gone.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_STREQ(At(2).ENH_BETEGNELSE, "enhed 2");
    EXPECT_EQ(buffer->GetChangeStamp(), stamp);
    EXPECT_EQ(Marks(), (std::vector<bool>(3, false)));
    EXPECT_FALSE(buffer->IsStructureChanged());
    EXPECT_EQ(watcher.calls, 0);
}

// Without a key the statement's condition is empty and would change every row: a write meant for
// one record must not reach the database at all.
TEST_F(DbBufferTest, KeyedWritesOnAKeylessTableAreRefusedBeforeAnySql) {
    using Version = gen6::TRec_M_STRUKVERS;
    {
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(M_STRUKVERS), 0);
    }
    for (int32_t v : {7, 8, 9})
        InsertRow(M_STRUKVERS, Version{v});
    WholeTableBuffer versions(&db, M_STRUKVERS, "strukvers", 1, layer);
    ASSERT_EQ(versions.RecCount(), 3);
    const Version nineteen{19};
    const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
        {"SQLUpdate", [&] { return versions.SQLUpdate(&nineteen, 1); }},
        {"SQLUpdateUnik", [&] { return versions.SQLUpdateUnik(&nineteen, 1); }},
        {"SQLDelete", [&] { return versions.SQLDelete(2); }},
    };
    for (const auto& [name, write] : writes) {
        const std::string text =
            std::string("TDBBuffer.") + name +
            ": Tabellen M_STRUKVERS har ingen nøgle, så en enkelt række kan ikke findes; "
            "intet er ændret";
        // Each write is tried twice in there, once answered false and once raised, so six refused
        // writes lie behind the row counts checked below.
        ExpectRefusedWith(name, write, text);
    }
    EXPECT_EQ(Rows(M_STRUKVERS), 3);
    EXPECT_EQ(Rows(M_STRUKVERS, "where STV_STRUKVERS = 19"), 0);
    ASSERT_EQ(versions.RecCount(), 3);
    EXPECT_EQ(static_cast<Version*>(versions.GetRecPtr(1))->STV_STRUKVERS, 7);
    // SQLDelete was refused twice, and each attempt called IndexChanged. The two kinds of update
    // move no positions and add nothing to the count.
    EXPECT_EQ(versions.indexChanges, 2) << "the refused deletes";
    // Inserting is no keyed write.
    EXPECT_TRUE(versions.SQLInsert(&nineteen));
    EXPECT_EQ(Rows(M_STRUKVERS), 4);
}

// The key's index is not unique: two rows may share a key, and a write meant for one record must
// not change both.
TEST_F(DbBufferTest, AKeyedWriteThatChangedMoreThanOneRowIsRolledBackAndFails) {
    InsertRow(M_ENHEDER, MakeEnhed(1, "kg"));
    InsertRow(M_ENHEDER, MakeEnhed(2, "liter"));
    InsertRow(M_ENHEDER, MakeEnhed(2, "liter"));
    ASSERT_EQ(buffer->RecCount(), 3);
    const int32_t stamp = buffer->GetChangeStamp();
    // Keeps the shared key 2, so SQLUpdate matches both rows, while the record with key 5 goes to
    // SQLUpdateUnik, which matches them through the stored key of record 2. The delete reaches the
    // same two rows through record 3.
    const Enhed renamed = MakeEnhed(2, "hektoliter");
    const Enhed rekeyed = MakeEnhed(5, "hektoliter");
    const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
        {"SQLUpdate", [&] { return buffer->SQLUpdate(&renamed, 2); }},
        {"SQLUpdateUnik", [&] { return buffer->SQLUpdateUnik(&rekeyed, 2); }},
        {"SQLDelete", [&] { return buffer->SQLDelete(3); }},
    };
    for (const auto& [name, write] : writes) {
        const std::string text =
            std::string("TDBBuffer.") + name + ": 2 rækker i M_ENHEDER har postens nøgle; intet er ændret";
        ExpectRefusedWith(name, write, text);
        // Both rows must still have their old key and text after each attempt. This shows that the
        // statement which changed two rows was undone, and not merely reported.
        EXPECT_EQ(Rows(M_ENHEDER, "where ENH_ID = 2 and ENH_BETEGNELSE = 'liter'"), 2) << name;
        EXPECT_EQ(Rows(M_ENHEDER), 3) << name;
    }
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(buffer->GetChangeStamp(), stamp);
    EXPECT_EQ(watcher.calls, 0);
    // The connection commits each statement again: a write of one row goes through and stays.
    EXPECT_TRUE(buffer->SQLDelete(1));
    // The rows are counted over a second connection, so the answer does not rest on changes the
    // first one might still have pending. Three rows less the deleted one gives 2.
    auto other = Connect();
    int32_t rows = -1;
    TDynSQL count("count", *other);
    count.AddColumn("n", &rows, 'I');
    count.Execute("select count(*) from M_ENHEDER");
    EXPECT_EQ(rows, 2);
}

TEST_F(DbBufferTest, ARefusedWriteLeavesMemoryAndSubscribersAlone) {
    Fill(2);
    // The buffer is loaded before the table is dropped, so the positions are valid and SQLInsertAt
    // needs no load. Each write therefore fails in its own statement.
    BreakTable();
    const int32_t stamp = buffer->GetChangeStamp();
    const Enhed r = MakeEnhed(2, "ændret");
    const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
        {"SQLInsert", [&] { return buffer->SQLInsert(&r); }},
        {"SQLInsertAt", [&] { return buffer->SQLInsertAt(&r, 1); }},
        {"SQLDelete", [&] { return buffer->SQLDelete(1); }},
        {"SQLUpdate", [&] { return buffer->SQLUpdate(&r, 2); }},
        {"SQLUpdateUnik", [&] { return buffer->SQLUpdateUnik(&r, 2); }},
    };
    for (const auto& [name, write] : writes) {
        // The layer's switch decides between a false answer and its exception.
        layer.RaiseODBCErrors = false;
        EXPECT_FALSE(write()) << name;
        layer.RaiseODBCErrors = true;
        EXPECT_THROW(write(), EKvFatalErr) << name;
    }
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
    EXPECT_STREQ(At(2).ENH_BETEGNELSE, "enhed 2");
    EXPECT_EQ(buffer->GetChangeStamp(), stamp);
    EXPECT_EQ(Marks(), (std::vector<bool>(2, false)));
    EXPECT_FALSE(buffer->IsStructureChanged());
    EXPECT_EQ(watcher.calls, 0);
    // SQLInsertAt and SQLDelete each ran twice, once answering false and once raising, and
    // IndexChanged was called every time: 2 x 2 = 4.
    EXPECT_EQ(buffer->indexChanges, 4) << "insert-at and delete, answered or raised";
}

TEST_F(DbBufferTest, AnUpdateBracketNotifiesOnceWithEveryChangedRecord) {
    Fill(4);
    buffer->BeginUpdate();
    // The records are changed out of order on purpose: the scan goes by record number and not by
    // time of change, so the watcher sees 1, 3, 4.
    for (int32_t index : {4, 1, 3}) {
        const Enhed r = MakeEnhed(index, "ny");
        ASSERT_TRUE(buffer->SQLUpdate(&r, index));
    }
    EXPECT_EQ(watcher.calls, 0);
    buffer->EndUpdate();
    ASSERT_EQ(watcher.calls, 1);
    EXPECT_EQ(watcher.modified[0], (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(Marks(), (std::vector<bool>(4, false)));

    // Nothing changed since: ending another bracket tells nobody.
    buffer->BeginUpdate();
    buffer->EndUpdate();
    EXPECT_EQ(watcher.calls, 1);
}

TEST_F(DbBufferTest, EverySuccessfulWriteTakesALaterStamp) {
    Fill(2);
    std::vector<int32_t> stamps{buffer->GetChangeStamp()};
    const Enhed r = MakeEnhed(8, "otte");
    ASSERT_TRUE(buffer->SQLInsert(&r));
    stamps.push_back(buffer->GetChangeStamp());
    // Record 3 is the row with key 8 just inserted after the two filled ones, so the plain update
    // finds it by that key.
    ASSERT_TRUE(buffer->SQLUpdate(&r, 3));
    stamps.push_back(buffer->GetChangeStamp());
    const Enhed nine = MakeEnhed(9, "ni"); // a key of its own: a delete changes exactly its row
    ASSERT_TRUE(buffer->SQLInsertAt(&nine, 1));
    stamps.push_back(buffer->GetChangeStamp());
    ASSERT_TRUE(buffer->SQLDelete(1));
    stamps.push_back(buffer->GetChangeStamp());
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_GT(stamps[i], stamps[i - 1]) << i;
    // The first stamp was taken before any write and has no notification, so it is left out. The
    // other four must equal what the watcher read during its calls, which shows that the stamp is
    // set before the subscribers run and not changed after.
    EXPECT_EQ(watcher.stamps, std::vector<int32_t>(stamps.begin() + 1, stamps.end()));
}

TEST_F(DbBufferTest, AutoNotifyNeedsALoadedBufferWithChanges) {
    // The question must not load the buffer either. If it did, the buffer would keep the empty
    // table, and Fill below would count 0 records instead of 2.
    EXPECT_FALSE(buffer->AutoNotify()) << "not loaded";
    Fill(2);
    EXPECT_FALSE(buffer->AutoNotify()) << "nothing changed";
    buffer->LockNotifications();
    const Enhed r = MakeEnhed(1, "ny");
    ASSERT_TRUE(buffer->SQLUpdate(&r, 1));
    EXPECT_TRUE(buffer->AutoNotify());
    buffer->ClearModified();
    EXPECT_FALSE(buffer->AutoNotify());
    // ClearModified has just removed the update's mark and the deleted record takes its own with
    // it, so only the changed structure is left to make AutoNotify answer true.
    ASSERT_TRUE(buffer->SQLDelete(2));
    EXPECT_TRUE(buffer->AutoNotify()) << "a structure change alone";
    buffer->UnlockNotifications();
    EXPECT_EQ(watcher.calls, 1);
}

TEST_F(DbBufferTest, MarksFollowTheCapacity) {
    Fill(3);
    EXPECT_EQ(buffer->ModifiedBits().size(), 3u) << "a load ends with an exact fit";
    const Enhed r = MakeEnhed(4, "fire");
    ASSERT_TRUE(buffer->SQLInsert(&r));
    // Growing may set aside room for more than the one new record, so the marks are compared with
    // the allocated capacity and not with 4.
    EXPECT_EQ(buffer->ModifiedBits().size(), size_t(buffer->GetAllocBytes() / buffer->GetRecSize()));
    buffer->Clear();
    EXPECT_TRUE(buffer->ModifiedBits().empty());
}

TEST_F(DbBufferTest, ModifiedScanEndsWithTheMissingMarker) {
    Fill(3);
    buffer->LockNotifications();
    const Enhed r = MakeEnhed(2, "to");
    ASSERT_TRUE(buffer->SQLUpdate(&r, 2));
    Enhed got = MakeEnhed(99, "urørt");
    int32_t index = 0;
    buffer->FirstModified(&got, index);
    EXPECT_EQ(index, 2);
    EXPECT_STREQ(got.ENH_BETEGNELSE, "to");
    // Filled again with key 99 because the first scan step overwrote it. Otherwise the last check
    // could not tell an untouched record from one that was written.
    got = MakeEnhed(99, "urørt");
    buffer->NextModified(&got, index);
    EXPECT_EQ(index, MissingInt);
    EXPECT_EQ(got.ENH_ID, 99) << "left untouched";
    buffer->UnlockNotifications();
}

TEST_F(DbBufferTest, PositionalWritesOutsideTheTableAreRefusedWithoutTheDatabase) {
    // No connection at all: a refusal must come before any database access.
    WholeTableBuffer loose(nullptr, M_ENHEDER, "enheder", 1, layer);
    // Marks the buffer loaded with no records, so SQLInsertAt does not try to load over the
    // missing connection. With a count of 0 only insert position 1 would be valid, and the 2 used
    // below is refused. A write that got as far as the connection would raise instead of answering
    // false.
    loose.ReleaseStatement();
    const Enhed r = MakeEnhed(1, "kg");
    EXPECT_FALSE(loose.SQLUpdate(&r, 0));
    EXPECT_FALSE(loose.SQLUpdate(&r, 1));
    EXPECT_FALSE(loose.SQLUpdateUnik(&r, 1));
    EXPECT_FALSE(loose.SQLDelete(1));
    EXPECT_FALSE(loose.SQLInsertAt(&r, 2));
}

TEST_F(DbBufferTest, FindRecOutsideTheRecordsIsARangeError) {
    WholeTableBuffer marks(&db, M_MARK, "mark", 1, layer);
    for (int32_t id = 1; id <= 3; ++id)
        InsertRow(M_MARK, MakeMark(id, "12345678", id));
    Mark r{};
    marks.FindRec(&r, 3);
    EXPECT_EQ(r.MAR_ID, 3);
    EXPECT_STREQ(r.MAR_EJENDOM_ID, "12345678");
    for (const auto& [index, text] : std::vector<std::pair<int32_t, const char*>>{
             {5, "TDBBuffer.FindRec (M_MARK): Rec.no. 5 is out of range (1-3)"},
             {0, "TDBBuffer.FindRec (M_MARK): Rec.no. 0 is out of range (1-3)"},
             {-1, "TDBBuffer.FindRec (M_MARK): Rec.no. -1 is out of range (1-3)"}}) {
        try {
            marks.FindRec(&r, index);
            ADD_FAILURE() << index;
        } catch (const ERangeError& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST_F(DbBufferTest, ABufferWithoutConnectionFailsWithTheOperationsText) {
    std::unique_ptr<ODBCdbCl> unopened;
    const Enhed r = MakeEnhed(1, "kg");
    // Covers both ways of having no connection: no variable at all, and a variable that holds
    // nothing at the moment. Both must give the same text.
    for (TConnVar connVar : {TConnVar(nullptr), TConnVar(&unopened)}) {
        WholeTableBuffer b(connVar, M_ENHEDER, "enheder", 1, layer);
        const std::vector<std::pair<std::string, std::function<void()>>> uses = {
            {"ReadODBC", [&] { b.ReadODBC("", 10); }},
            {"SQLInsert", [&] { b.SQLInsert(&r); }},
            {"SQLInsertAt",
             [&] {
                 // Loaded already, so that the insert reaches its own write.
                 b.ReleaseStatement();
                 b.SQLInsertAt(&r, 1);
             }},
        };
        for (const auto& [operation, use] : uses) {
            try {
                use();
                ADD_FAILURE() << operation;
            } catch (const EKvFatalErr& e) {
                EXPECT_EQ(e.what(), "TDBBuffer." + operation +
                                        ": The following table does not have an ODBC-connection: M_ENHEDER");
            }
            // Checked only after ReadODBC, because the last use marks the buffer loaded itself.
            if (operation == "ReadODBC") {
                EXPECT_FALSE(b.IsLoaded()) << "a failed load leaves the buffer unloaded";
            }
        }
        // The buffer was marked loaded by the SQLInsertAt case, so this count needs no connection.
        // It also shows that the failed inserts put nothing in memory.
        EXPECT_EQ(b.RecCount(), 0);
    }
}

TEST_F(DbBufferTest, KeyedWritesWithoutConnectionFailWithTheirText) {
    std::unique_ptr<ODBCdbCl> gone;
    WholeTableBuffer b(&gone, M_ENHEDER, "enheder", 1, layer);
    const Enhed r = MakeEnhed(1, "kg");
    // Puts one record in memory and marks the buffer loaded without a connection. Index 1 is then
    // in range, and the writes get past that check to the missing connection.
    b.InitWithRec(&r, 1);
    const std::vector<std::pair<std::string, std::function<void()>>> uses = {
        {"SQLDelete", [&] { b.SQLDelete(1); }},
        {"SQLUpdate", [&] { b.SQLUpdate(&r, 1); }},
        {"SQLUpdateUnik", [&] { b.SQLUpdateUnik(&r, 1); }},
    };
    for (const auto& [operation, use] : uses) {
        try {
            use();
            ADD_FAILURE() << operation;
        } catch (const EKvFatalErr& e) {
            EXPECT_EQ(e.what(), "TDBBuffer." + operation +
                                    ": The following table does not have an ODBC-connection: M_ENHEDER");
        }
    }
    EXPECT_EQ(b.RecCount(), 1);
}

TEST_F(DbBufferTest, AConnectionThatFailedCannotBeUsed) {
    // Switched off before the connection is tried, since its failure is expected here and should
    // not be shown. The variable then holds an object that did not connect, which gives a
    // different text from a variable that holds nothing.
    layer.ShowODBCErrors = false;
    auto broken = std::make_unique<ODBCdbCl>("broken", "admin", "", layer);
    ASSERT_FALSE(broken->Succeeded());
    WholeTableBuffer b(&broken, M_ENHEDER, "enheder", 1, layer);
    const Enhed r = MakeEnhed(1, "kg");
    for (const auto& [operation, use] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"ReadODBC", [&] { b.ReadODBC("", 10); }}, {"SQLInsert", [&] { b.SQLInsert(&r); }}}) {
        try {
            use();
            ADD_FAILURE() << operation;
        } catch (const EKvFatalErr& e) {
            EXPECT_EQ(e.what(), "TDBBuffer." + operation +
                                    ": Could not access ODBC-reference for the following table: M_ENHEDER");
        }
    }
}

TEST_F(DbBufferTest, AConnectionOfAnotherGenerationIsRefused) {
    // Declared before the connection opened through it, so it is destroyed after it. Both layers
    // use the same connect string and the connection succeeds, so the difference in generation is
    // the only reason left for refusing.
    TODBCLayer older;
    older.Catalogue = TCatalogueGeneration{TSchemaGeneration::Gen5};
    older.GetODBCConnectString = layer.GetODBCConnectString;
    auto conn = std::make_unique<ODBCdbCl>(DataSource, "admin", "", older);
    ASSERT_TRUE(conn->Succeeded());
    WholeTableBuffer b(&conn, M_ENHEDER, "enheder", 1, layer);
    try {
        b.ReadODBC("", 10);
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "TDBBuffer.ReadODBC: The connection's schema generation differs from the "
                               "buffer's for the following table: M_ENHEDER");
    }
    EXPECT_FALSE(b.IsLoaded());
}

TEST_F(DbBufferTest, TheBufferUsesWhateverConnectionItsVariableHoldsNow) {
    std::unique_ptr<ODBCdbCl> later;
    WholeTableBuffer b(&later, M_ENHEDER, "enheder", 1, layer);
    InsertRow(M_ENHEDER, MakeEnhed(1, "kg"));
    // The variable is filled only after the buffer was built, and the first load still finds the
    // connection, because the buffer looks in the variable each time.
    later = Connect();
    EXPECT_EQ(b.RecCount(), 1);
    const Enhed r = MakeEnhed(2, "ton");
    ASSERT_TRUE(b.SQLInsert(&r));
    later.reset();
    EXPECT_THROW(b.SQLInsert(&r), EKvFatalErr);
    // Losing the connection does not empty a loaded buffer. The two records are the one loaded and
    // the one inserted, and the insert that raised added nothing to memory or table.
    EXPECT_EQ(b.RecCount(), 2);
    EXPECT_EQ(Rows(M_ENHEDER), 2);
}

TEST_F(DbBufferTest, LookUpCachesAreClearedWhenTheTableIsReloaded) {
    Fill(2);
    TCache cache(4, 4, 8, "enheder");
    // Ties the cache to the buffer for the rest of the test. An entry is added again before each
    // step, so every count of 0 shows that this step emptied the cache, and not an earlier one.
    TBufferCacheLink link(*buffer, cache);
    const int32_t key = 1;
    cache.Add(&key, &key);
    buffer->Clear();
    EXPECT_EQ(cache.Count(), 0) << "cleared";
    cache.Add(&key, &key);
    InsertRow(M_ENHEDER, MakeEnhed(3, "g"));
    // The first use after Clear loads the table. Loading calls no subscribers, yet the linked
    // cache has to be emptied by it.
    EXPECT_EQ(buffer->RecCount(), 3);
    EXPECT_EQ(cache.Count(), 0) << "reloaded";
    cache.Add(&key, &key);
    const Enhed r = MakeEnhed(3, "gram");
    ASSERT_TRUE(buffer->SQLUpdate(&r, 3));
    EXPECT_EQ(cache.Count(), 0) << "written";
}

TEST_F(DbBufferTest, ATableOutsideTheGenerationHasNoBuffer) {
    // The exception comes from the constructor itself, so no buffer ever exists for such a table
    // and no later call has to check for it.
    EXPECT_THROW(TDBBuffer(&db, M_MIDDEL, "middel", 1, layer), ERangeError);
}

} // namespace
} // namespace kv
