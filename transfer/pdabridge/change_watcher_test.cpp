// The change watcher over the 60 buffers an import may write to.
#include "transfer/pdabridge/change_watcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "transfer/pdabridge/pdabridge_fixture.h"

namespace kv {
namespace {

// Builds rows from the catalogue's layout instead of the record structs, so one helper serves all
// the watched tables.
class ChangeWatcherTest : public test::PdaBridgeTest {
protected:
    // A new row of the table: every column missing but the first (a fresh id), the year columns
    // 2004 and the member's id.
    std::vector<char> NewRow(ODBCTableNo table) {
        const TTableLayout& layout = *layer.Catalogue.Layout(table);
        std::vector<char> rec(static_cast<size_t>(layout.RecordSize));
        // Must come before the loop, which overwrites only some of the columns it fills.
        InitRecord(layer.Catalogue, table, rec.data());
        for (size_t i = 0; i < layout.Columns.size(); ++i) {
            const TColumnDesc& c = layout.Columns[i];
            const std::string name = c.Name;
            char* p = rec.data() + c.Offset;
            if (c.Type == TColumnType::Integer &&
                (i == 0 || name.ends_with("_HOSTAAR") || name.ends_with("_AAR"))) {
                // The first column gets the id even if its name ends like a year column.
                const int32_t v = i == 0 ? 90001 : 2004;
                // Copied bytewise, since p points into a plain character buffer at the column's
                // offset.
                std::memcpy(p, &v, sizeof v);
            } else if (c.Type == TColumnType::Char && name.ends_with("_EJENDOM_ID")) {
                PutFieldText(p, c.Size, "1234");
            }
        }
        return rec;
    }
};

TEST_F(ChangeWatcherTest, WatchesSixtyDifferentBuffers) {
    // A set drops duplicates, so a table listed twice in place of another would leave 59.
    const std::set<ODBCTableNo> distinct(WatchedTables.begin(), WatchedTables.end());
    EXPECT_EQ(distinct.size(), 60u);
}

TEST_F(ChangeWatcherTest, ARunThatOnlyReadsChangesNothing) {
    TNotifdbb watcher(&notifications);
    std::vector<char> rec(8192);
    for (ODBCTableNo t : WatchedTables) {
        TExDbBuffer& b = Buffer(t);
        const int32_t n = b.RecCount();
        // An empty table has no record 1 to read.
        if (n > 0)
            b.FindRec(rec.data(), 1);
    }
    EXPECT_FALSE(watcher.Changed);
    // The stamp starts zeroed, so year 0 means the handler never ran.
    EXPECT_EQ(watcher.Stamp().OPTID.year, 0) << "never stamped";
}

TEST_F(ChangeWatcherTest, AnInsertIntoAnyWatchedBufferIsSeenStampedAndPassedOn) {
    for (ODBCTableNo t : WatchedTables) {
        SCOPED_TRACE(ODBCTableNames[t]);
        // A new watcher for each table starts with Changed false, so only this table's insert can
        // set it.
        TNotifdbb watcher(&notifications);
        TExDbBuffer& b = Buffer(t);
        TNotifier other(&notifications);
        int told = 0;
        other.OnPropagate = [&told](TNotifier&) {
            ++told;
            return false;
        };
        b.Notifier().AddListener(&other);
        b.RecCount();
        std::vector<char> rec = NewRow(t);
        b.Insert(rec.data());
        EXPECT_TRUE(watcher.Changed);
        // Any number above 0 will do: the test asks that the second listener is reached, not how
        // often one insert tells it.
        EXPECT_GT(told, 0) << "the change goes on to the buffer's other listeners";
        EXPECT_STREQ(watcher.Stamp().REDIGERETAF, "PD1");
        EXPECT_STREQ(watcher.Stamp().EJENDOM_ID, "1234");
        EXPECT_GE(watcher.Stamp().OPTID.year, 2024);
        // The stamp's time is held in whole seconds.
        EXPECT_EQ(watcher.Stamp().OPTID.fraction, 0u);
        // The notifier is local to this pass while the buffer lives on, so it is taken off before
        // it goes out of scope.
        b.Notifier().RemoveListener(&other);
    }
}

} // namespace
} // namespace kv
