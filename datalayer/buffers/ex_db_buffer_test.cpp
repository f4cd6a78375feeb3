// Tests of the extended buffer: the find/get rule, the notifier of every write, NULL record, sorting.
#include "datalayer/buffers/ex_db_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datalayer/buffers/buffer_backend_fixture.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/buffers/record_key.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

using test::Enhed;
using test::MakeEnhed;
using test::MakeMark;
using test::Mark;

// A table class as the field program has them: its rows read whole, ordered by id.
template <class Rec> class TableBuffer : public TExDbBuffer {
public:
    TableBuffer(TConnVar connVar, ODBCTableNo table, TODBCLayer& layer, TNotificationSystem* system)
        : TExDbBuffer(connVar, table, "test", 1, layer, system) {}
    // The counter lets a test see how often a look-up caused a load.
    void Load() override {
        ++loads;
        TDBBuffer::Load();
        ReadODBC("", 1000);
    }
    // The sign of the difference gives the order: 4 against 15 gives -11, so 4 comes first. This
    // relies on the ids being small enough for the subtraction not to overflow.
    int CompareRecs(const void* a, const void* b) override {
        return static_cast<const Rec*>(a)->ENH_ID - static_cast<const Rec*>(b)->ENH_ID;
    }
    int loads = 0;
};

class ExDbBufferTest : public test::BufferBackendTest {
protected:
    void SetUp() override {
        BufferBackendTest::SetUp();
        // A skipped base set-up leaves buffer null, which is why TearDown tests it before
        // unsubscribing.
        if (IsSkipped())
            return;
        // The root is created before the buffer, whose notifier registers with system on
        // construction.
        system.CreateRoot();
        buffer = std::make_unique<TableBuffer<Enhed>>(&db, M_ENHEDER, layer, &system);
        // Two separate counters are kept: fired for deliveries by the notifier, subscribed for
        // calls to the buffer's subscribers. The tests compare them to tell attempted writes from
        // successful ones.
        buffer->Notifier().OnDeliver = [this](TNotifier&) {
            ++fired;
            return false;
        };
        buffer->Subscribe(MethodCallback<&ExDbBufferTest::Subscribed>(*this));
    }

    void TearDown() override {
        if (buffer)
            buffer->Unsubscribe(MethodCallback<&ExDbBufferTest::Subscribed>(*this));
        // The buffer goes before the connection because it was built with a pointer to db.
        buffer.reset();
        db.reset();
        BufferBackendTest::TearDown();
    }

    void Subscribed(TKvBuffer&) { ++subscribed; }

    // The rows go straight into the table and not through the buffer, so neither counter moves and
    // the buffer sees them when it next loads.
    void Fill(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids)
            InsertRow(M_ENHEDER, MakeEnhed(id, ("enhed " + std::to_string(id)).c_str()));
    }

    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= buffer->RecCount(); ++i) {
            Enhed r{};
            buffer->Get(i, &r);
            ids.push_back(r.ENH_ID);
        }
        return ids;
    }

    // Declared ahead of buffer so that it is destroyed after it, as members are destroyed in
    // reverse order and the buffer's notifier is registered here.
    TNotificationSystem system;
    std::unique_ptr<TableBuffer<Enhed>> buffer;
    int fired = 0;
    int subscribed = 0;
};

TEST_F(ExDbBufferTest, FindAnswersTrueWhenTheRecordIsNotFound) {
    Fill({4, 8, 15});
    // Only the key is filled in, so the text and the 80 checked below can only have come from the
    // stored record.
    Enhed wanted{};
    wanted.ENH_ID = 8;
    int32_t index = -1;
    EXPECT_FALSE(buffer->Find(&wanted, index));
    EXPECT_EQ(buffer->loads, 1) << "the look-up loads on first use";
    EXPECT_EQ(index, 2);
    EXPECT_STREQ(wanted.ENH_BETEGNELSE, "enhed 8") << "the whole record is copied";
    EXPECT_EQ(wanted.ENH_BASISENHED_ID, 80);

    Enhed missing = MakeEnhed(16, "ingen");
    const Enhed before = missing;
    // Starting from -1 shows that a miss really writes 0 and does not just leave the argument
    // alone.
    index = -1;
    EXPECT_TRUE(buffer->Find(&missing, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(std::memcmp(&missing, &before, sizeof missing), 0) << "left as it was";
}

TEST_F(ExDbBufferTest, GetRaisesMissingDataInstead) {
    Fill({4, 8, 15});
    Enhed r{};
    buffer->Get(3, &r);
    EXPECT_EQ(r.ENH_ID, 15);
    // With three records, 0 and 4 are the numbers just outside the valid range on either side.
    for (const auto& [index, text] : std::vector<std::pair<int32_t, const char*>>{
             {0, "M_ENHEDER har ingen post med nummer 0"}, {4, "M_ENHEDER har ingen post med nummer 4"}}) {
        try {
            buffer->Get(index, &r);
            ADD_FAILURE() << index;
        } catch (const EKvMissingData& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    // The refused calls must not have touched the caller's record, which still holds what Get(3)
    // put there.
    EXPECT_EQ(r.ENH_ID, 15);
}

TEST_F(ExDbBufferTest, FindComparesEveryKeyColumn) {
    struct MarkBuffer : TExDbBuffer {
        using TExDbBuffer::TExDbBuffer;
        void Load() override {
            TDBBuffer::Load();
            ReadODBC("", 10);
        }
        // The order is irrelevant here: Find goes by the key columns, and this override is needed
        // only because the base declares it pure.
        int CompareRecs(const void*, const void*) override { return 0; }
    } marks(&db, M_MARK, "mark", 1, layer, nullptr);
    // The middle row shares its id with the first and its property with the last, so a look-up
    // comparing just one of the two columns would give a wrong number.
    InsertRow(M_MARK, MakeMark(1, "1111", 10));
    InsertRow(M_MARK, MakeMark(1, "2222", 20));
    InsertRow(M_MARK, MakeMark(2, "2222", 30));

    struct Case {
        int32_t id;
        const char* property;
        int32_t index; // 0: not found
    };
    // The misses cover a pair whose halves exist only in different rows (2 with "1111"), a mere
    // prefix ("22") and a trailing blank ("2222 ").
    for (const Case& c : std::vector<Case>{
             {1, "2222", 2}, {2, "2222", 3}, {1, "1111", 1}, {2, "1111", 0}, {1, "22", 0}, {1, "2222 ", 0}}) {
        Mark wanted{};
        wanted.MAR_ID = c.id;
        // Copying at most size minus one bytes into a zeroed record keeps the terminator in place.
        std::strncpy(wanted.MAR_EJENDOM_ID, c.property, sizeof wanted.MAR_EJENDOM_ID - 1);
        int32_t index = -1;
        EXPECT_EQ(marks.Find(&wanted, index), c.index == 0) << c.id << " " << c.property;
        EXPECT_EQ(index, c.index) << c.id << " " << c.property;
        if (c.index != 0) {
            // The rows carry 10, 20 and 30 in a column the look-up was not given, so the value
            // proves which row was copied.
            EXPECT_EQ(wanted.MAR_MARKNR, c.index * 10);
        }
    }
}

TEST_F(ExDbBufferTest, TheNotifierHearsOfEveryAttemptedWrite) {
    Fill({1, 2});
    // Loads the two rows before the first write, so the record numbers used below are known: the
    // inserted record becomes number 3.
    ASSERT_EQ(buffer->RecCount(), 2);
    const Enhed r = MakeEnhed(3, "tre");

    EXPECT_TRUE(buffer->Insert(&r));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(subscribed, 1);

    // A refused delete raises fired to 2 while subscribed stays at 1, which is the difference
    // between the two kinds of listener.
    EXPECT_FALSE(buffer->Delete(9)) << "no record 9";
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(subscribed, 1);

    EXPECT_TRUE(buffer->Update(&r, 3));
    EXPECT_TRUE(buffer->UpdateUnik(&r, 3));
    const Enhed four = MakeEnhed(4, "fire"); // a key of its own: a delete changes exactly its row
    EXPECT_TRUE(buffer->InsertAt(&four, 1));
    EXPECT_TRUE(buffer->Delete(1));
    // Four successful writes since the last check take fired from 2 to 6 and subscribed from 1 to
    // 5.
    EXPECT_EQ(fired, 6);
    EXPECT_EQ(subscribed, 5);

    // The database refuses: false, memory as it was, the subscribers not called, the notifier
    // told all the same.
    Exec("drop table M_ENHEDER");
    // With raising turned off, a database error comes back as false instead of an exception, so
    // the notifier call after the SQL call is still reached.
    layer.RaiseODBCErrors = false;
    EXPECT_FALSE(buffer->Insert(&r));
    // Two loaded records, plus Insert and InsertAt, less one Delete, give 3; the failed insert
    // adds none.
    EXPECT_EQ(buffer->RecCount(), 3);
    EXPECT_EQ(fired, 7);
    EXPECT_EQ(subscribed, 5);

    // A write that raises fires nothing.
    layer.RaiseODBCErrors = true;
    EXPECT_THROW(buffer->Insert(&r), EKvFatalErr);
    EXPECT_EQ(fired, 7);
}

TEST_F(ExDbBufferTest, InitRecGivesTheNullRecordOfTheTable) {
    // Both blocks start with the same filler, so bytes that the initialisation leaves alone
    // compare equal, and a byte written by only one of the two calls would show up.
    std::vector<uint8_t> expected(sizeof(Enhed), 0xAB);
    std::vector<uint8_t> got(sizeof(Enhed), 0xAB);
    InitRecord(layer.Catalogue, M_ENHEDER, expected.data());
    buffer->InitRec(got.data());
    EXPECT_EQ(got, expected);
    Enhed r;
    // Copying into a real record avoids reading an Enhed through a pointer into a byte vector.
    std::memcpy(&r, got.data(), sizeof r);
    EXPECT_EQ(r.ENH_ID, MissingInt);
}

TEST_F(ExDbBufferTest, SortIsAStableBubbleSortInMemoryOnly) {
    // The number of comparisons shows how many passes the sort makes.
    int comparisons = 0;
    const TRecordCompare byId = [&](const void* a, const void* b) {
        ++comparisons;
        return buffer->CompareRecs(a, b);
    };
    buffer->Sort(byId);
    EXPECT_EQ(comparisons, 0) << "empty";

    Fill({5});
    // Clear makes the buffer read the table again on its next use, so the rows added behind its
    // back are seen.
    buffer->Clear();
    buffer->Sort(byId);
    EXPECT_EQ(comparisons, 0) << "one record";

    Exec("delete from M_ENHEDER");
    Fill({1, 2, 3, 4});
    buffer->Clear();
    buffer->Sort(byId);
    // Four records have three neighbouring pairs, and a pass without a swap ends the sort.
    EXPECT_EQ(comparisons, 3) << "in order: one pass";

    Exec("delete from M_ENHEDER");
    InsertRow(M_ENHEDER, MakeEnhed(3, "a"));
    InsertRow(M_ENHEDER, MakeEnhed(1, "b"));
    InsertRow(M_ENHEDER, MakeEnhed(3, "c"));
    InsertRow(M_ENHEDER, MakeEnhed(2, "d"));
    buffer->Clear();
    ASSERT_EQ(buffer->RecCount(), 4);
    // The stamp is taken after the load, so that any change in it would come from the sort alone.
    const int32_t stamp = buffer->GetChangeStamp();
    buffer->Sort(byId);
    std::string texts;
    for (int32_t i = 1; i <= 4; ++i) {
        Enhed r{};
        buffer->Get(i, &r);
        texts += r.ENH_BETEGNELSE;
    }
    // Stored as 3a, 1b, 3c, 2d, the records end as 1b, 2d, 3a, 3c. The two with id 3 show
    // stability, since a still precedes c.
    EXPECT_EQ(texts, "bdac") << "equal ids keep their order";
    EXPECT_EQ(buffer->GetChangeStamp(), stamp);
    EXPECT_EQ(subscribed, 0);
    EXPECT_EQ(fired, 0);
    // The checks from the stamp onward establish that sorting is no write: no subscriber or
    // notifier is called, and the table keeps its rows.
    EXPECT_EQ(Rows(M_ENHEDER), 4);
}

TEST_F(ExDbBufferTest, TheNotifierLivesAsLongAsTheBuffer) {
    const int before = system.Count();
    {
        TableBuffer<Enhed> other(&db, M_ENHEDER, layer, &system);
        // Links a notifier that is about to die to one that lives on. After the inner scope the
        // survivor must no longer list it as a source, or it would refer to a destroyed object.
        other.Notifier().AddListener(&buffer->Notifier());
        EXPECT_EQ(system.Count(), before + 1);
    }
    EXPECT_EQ(system.Count(), before);
    EXPECT_TRUE(buffer->Notifier().Sources().empty());
}

} // namespace
} // namespace kv

namespace kv {
namespace {

using Sorter = gen6::TRec_M_SORTER;

class SorterBuffer : public TExDbBuffer {
public:
    SorterBuffer(TConnVar connVar, TODBCLayer& layer)
        : TExDbBuffer(connVar, M_SORTER, "sorter", 1, layer, nullptr) {}
    void Load() override {
        TDBBuffer::Load();
        ReadODBC("", 10);
    }
    // Orders by one column that takes just the values 0 and 1 in these tests, so a sort meets many
    // ties and the stored order differs from a full key order.
    int CompareRecs(const void* a, const void* b) override {
        return static_cast<const Sorter*>(a)->SOR_PARTINR - static_cast<const Sorter*>(b)->SOR_PARTINR;
    }
};

class KeyIndexTest : public test::BufferBackendTest {
protected:
    void SetUp() override {
        BufferBackendTest::SetUp();
        if (IsSkipped())
            return;
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(M_SORTER), 0);
        // Refused writes must come back as false here, because an exception would end the random
        // run at the first of them.
        SetRaiseODBCErrors(false, layer);
        SetShowODBCErrors(false, layer);
    }

    // A key from a small set, so that duplicates are common; the missing date among the dates.
    Sorter RandomRecord(std::mt19937& random, int serial) {
        // Starting from the NULL record gives the columns not set below their missing values
        // instead of random bytes.
        Sorter r = InitRecFor();
        r.SOR_NORMNR = static_cast<int32_t>(random() % 4);
        std::strcpy(r.SOR_NIVEAU, random() % 2 ? "A" : "B");
        r.SOR_PARTINR = static_cast<int32_t>(random() % 2);
        // The hex escape ends at the letter l, which is no hex digit, so the string holds the
        // single byte E6 followed by l. It puts a character outside ASCII among the values.
        std::strcpy(r.SOR_KILDE, random() % 2 ? "QV" : "Lok\xE6l");
        // About one record in three gets the missing date.
        r.SOR_NORMTID = random() % 3 ? TDateRec{2004, 5, 7} : MissingDate;
        // The serial tells records with equal keys apart, so the byte comparison after a look-up
        // notices when the wrong duplicate was copied.
        r.SOR_RAPSKODENR = serial;
        std::strcpy(r.SOR_ANVENDT, "J");
        std::strcpy(r.SOR_BESKYTTET, "N");
        std::strcpy(r.SOR_IKRAFT, "J");
        std::strcpy(r.SOR_UDVALG, "N");
        return r;
    }

    Sorter InitRecFor() {
        Sorter r{};
        InitRecord(layer.Catalogue, M_SORTER, &r);
        return r;
    }

    // What the look-up gave before it had an index: the first record in stored order.
    int32_t Scan(SorterBuffer& buffer, const Sorter& wanted) {
        // Compares the key columns directly from the catalogue's layout, without consulting the
        // buffer's index, which makes it an independent yardstick.
        const TRecordKey key(*layer.Catalogue.Layout(M_SORTER));
        for (int32_t i = 1; i <= buffer.RecCount(); ++i)
            if (key.Matches(buffer.GetRecPtr(i), &wanted))
                return i;
        // Zero stands for no match, as it does in the index that Find sets.
        return 0;
    }
};

// Random writes of every kind, refused ones among them, each followed by look-ups of keys that
// are there (often more than once) and keys that are not: the index answers as the scan does.
TEST_F(KeyIndexTest, TheIndexAnswersAsTheScanAfterEveryKindOfWrite) {
    for (const unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed starts from an empty table. The generator's sequence is fixed by the standard,
        // so a failing seed and step can be repeated.
        Exec("delete from M_SORTER");
        SorterBuffer buffer(&db, layer);
        std::mt19937 random(seed);
        int serial = 0;
        for (int step = 0; step < 60; ++step) {
            const int32_t n = buffer.RecCount();
            Sorter r = RandomRecord(random, ++serial);
            // A number within 1..n, or 1 while the buffer is empty. The cases that need an
            // existing record test n themselves.
            const int32_t at = n > 0 ? static_cast<int32_t>(1 + random() % static_cast<unsigned>(n)) : 1;
            std::string operation;
            switch (random() % 10) {
            case 0:
            case 1:
                operation = "insert";
                // The result is not checked: a write may succeed or be refused, and what matters
                // is that index and scan agree afterwards.
                buffer.Insert(&r);
                break;
            case 2:
                operation = "insert at " + std::to_string(at);
                buffer.InsertAt(&r, at);
                break;
            case 3:
                operation = "delete " + std::to_string(at);
                if (n > 0)
                    buffer.Delete(at);
                break;
            case 4:
                operation = "update with a new key " + std::to_string(at);
                if (n > 0)
                    buffer.UpdateUnik(&r, at);
                break;
            case 5: {
                operation = "update keeping the key " + std::to_string(at);
                if (n > 0) {
                    // The stored record is read back and only its serial changed, so the key
                    // columns stay the same while the bytes differ.
                    Sorter same{};
                    buffer.Get(at, &same);
                    same.SOR_RAPSKODENR = serial;
                    buffer.Update(&same, at);
                }
                break;
            }
            case 6:
                operation = "refused insert";
                std::memset(r.SOR_TEKST, 'x', sizeof r.SOR_TEKST); // no terminator: never written
                EXPECT_FALSE(buffer.Insert(&r));
                break;
            case 7:
                operation = random() % 2 ? "reload" : "sort";
                if (operation == "reload")
                    buffer.Load();
                else
                    buffer.Sort([&buffer](const void* a, const void* b) { return buffer.CompareRecs(a, b); });
                break;
            case 8:
                // StoreRec and DeleteRecs change memory without the table, so the two can drift
                // apart and later database writes run against a buffer that no longer mirrors its
                // rows.
                operation = "memory only " + std::to_string(at);
                if (n > 0)
                    buffer.StoreRec(&r, at);
                break;
            case 9: {
                std::vector<bool> marked(static_cast<size_t>(n));
                for (size_t i = 0; i < marked.size(); ++i)
                    marked[i] = random() % 3 == 0;
                operation = "memory only, every third or so deleted";
                buffer.DeleteRecs(marked);
                break;
            }
            }
            SCOPED_TRACE(operation);
            for (int probe = 0; probe < 6; ++probe) {
                Sorter wanted = RandomRecord(random, 0);
                // Odd probes borrow the key of a stored record, so at least three of the six
                // look-ups hit whenever the buffer is not empty.
                if (probe % 2 == 1 && buffer.RecCount() > 0)
                    buffer.Get(static_cast<int32_t>(1 + random() % static_cast<unsigned>(buffer.RecCount())),
                               &wanted);
                // The scan comes first because a successful Find overwrites wanted.
                const int32_t expected = Scan(buffer, wanted);
                // Neither a hit nor a miss yields -1, so an index left unset fails the comparison.
                int32_t index = -1;
                const bool missing = buffer.Find(&wanted, index);
                ASSERT_EQ(index, expected);
                ASSERT_EQ(missing, expected == 0);
                if (expected != 0) {
                    EXPECT_EQ(std::memcmp(&wanted, buffer.GetRecPtr(expected), sizeof wanted), 0);
                }
            }
            // The integer-column index: the records a scan meets, in its order; none for a value
            // no record holds.
            for (int32_t value = 0; value <= 4; ++value) {
                std::vector<int32_t> scanned;
                for (int32_t i = 1; i <= buffer.RecCount(); ++i)
                    if (static_cast<const Sorter*>(buffer.GetRecPtr(i))->SOR_NORMNR == value)
                        scanned.push_back(i);
                const auto found = buffer.RecordsWithInt(offsetof(Sorter, SOR_NORMNR), value);
                // Comparing whole lists checks the ascending order as well as the members, and the
                // next step's write then tests that the index is renewed.
                ASSERT_EQ(std::vector<int32_t>(found.begin(), found.end()), scanned) << "value " << value;
            }
        }
    }
}

} // namespace
} // namespace kv
