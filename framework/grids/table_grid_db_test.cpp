// A table grid editing a working copy of a database buffer's rows, each accepted row written with
// SQLUpdate: on a fresh SQLite file and (in the postgres build of the test) on PostgreSQL.
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "datalayer/buffers/buffer_backend_fixture.h"
#include "framework/controls/kv_perform.h"
#include "framework/grids/grid_test_support.h"
#include "framework/grids/kv_table_grid.h"

namespace kv {
namespace {

using test::Enhed;
using test::MakeEnhed;

// Each test starts from three rows, ids 1 to 3 with factors 0.5, 1.0 and 1.5, held in the table,
// in the buffer and in copy. The grid is given only copy; OnEntityValue carries an edited row on
// to the other two, so a test can compare them afterwards.
class TableGridDbTest : public test::BufferBackendTest {
protected:
    void SetUp() override {
        BufferBackendTest::SetUp();
        // A skip in the base SetUp returns from that function only; without this check the set-up
        // below would still run.
        if (IsSkipped())
            return;
        for (int id = 1; id <= 3; ++id)
            InsertRow(M_ENHEDER, MakeEnhed(id, ("enhed " + std::to_string(id)).c_str(), id * 0.5));
        // Made after the inserts so that it reads the three rows; the record count is checked
        // before copy is filled from it.
        buffer = std::make_unique<test::WholeTableBuffer>(&db, M_ENHEDER, "enheder", 1, layer);
        ASSERT_EQ(buffer->RecCount(), 3);
        const auto* first = static_cast<const Enhed*>(buffer->Data());
        copy.assign(first, first + buffer->RecCount());

        form = std::make_unique<TKvBasisForm>();
        form->setObjectName("Enheder");
        form->resize(500, 240);
        grid = new TKvTableGrid(form.get());
        grid->setObjectName("EnhedGrid");
        grid->setGeometry(0, 0, 460, 200);
        grid->EditType = gridLine;
        grid->OnGetTypeDef = [](TKvGridColumnArray& gca) {
            struct Column {
                const char* super;
                char type;
                int offset, precision, decimals;
                char edit;
            };
            // The tests edit column 1, the text, and column 2, the number with two decimals:
            // MoveCell counts columns from 0, GetItem from 1.
            const Column columns[] = {{"Id", 'I', offsetof(Enhed, ENH_ID), 6, 0, ' '},
                                      {"Betegnelse", 'C', offsetof(Enhed, ENH_BETEGNELSE), 30, 0, 'C'},
                                      {"Faktor", 'R', offsetof(Enhed, ENH_FAKTOR), 8, 2, 'R'}};
            for (int k = 0; k < 3; ++k) {
                TKvGridColumnApp& app = gca.GetItem(k + 1).App;
                app.SuperCaption = columns[k].super;
                app.BaseType = columns[k].type;
                app.ShowOffset = app.EditOffset = columns[k].offset;
                app.BasePrecision = app.EditPrecision = columns[k].precision;
                app.BaseDecimal = app.EditDecimal = columns[k].decimals;
                app.EditType = columns[k].edit;
                app.DefWidth = 120;
            }
        };
        grid->OnReadyData = [this](QObject*) {
            grid->SetData(copy.data(), sizeof(Enhed), true, static_cast<int>(copy.size()));
        };
        // The result of the update decides: false keeps the grid on the row, which the second test
        // relies on.
        grid->OnEntityValue = [this](void* newData, const void*, int rowNo, bool& accept) {
            accept = buffer->SQLUpdate(newData, rowNo);
        };
        form->AfterConstruction();
        form->show();
        kvtest::Flush();
        grid->setGeometry(0, 0, 460, 200);
        grid->repaint();
        kvtest::Flush();
        ASSERT_TRUE(grid->Started());
    }

    // The grid's handlers reach into buffer, so the form goes first with its grid; buffer was
    // built on &db, so it goes before db. After a skipped SetUp the form and buffer are null and
    // their resets do nothing.
    void TearDown() override {
        form.reset();
        ResetFrameworkHooks();
        buffer.reset();
        db.reset();
        BufferBackendTest::TearDown();
    }

    static std::string Text(const Enhed& r) {
        return std::string(r.ENH_BETEGNELSE, strnlen(r.ENH_BETEGNELSE, sizeof r.ENH_BETEGNELSE));
    }
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(grid->CurrentEditor()); }
    Enhed Stored(int id) {
        ODBCSTMT stmt(*db);
        Enhed r{};
        stmt.SQLSelect(M_ENHEDER, &r, "where ENH_ID = " + std::to_string(id));
        EXPECT_TRUE(stmt.Succeeded()) << id;
        return r;
    }
    // index counts from 1, so Buffered(2) is the row at copy[1].
    Enhed Buffered(int index) {
        Enhed r{};
        buffer->FindRec(&r, index);
        return r;
    }

    std::unique_ptr<test::WholeTableBuffer> buffer;
    std::vector<Enhed> copy;
    std::unique_ptr<TKvBasisForm> form;
    TKvTableGrid* grid = nullptr;
};

TEST_F(TableGridDbTest, LeavingAnEditedRowStoresItInTheDatabaseAndTheBuffer) {
    ASSERT_EQ(grid->MoveCell(TKvEditGrid::mkGoto, 0, 1), 1);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("Hektar \"ø\" æ'å");
    ASSERT_EQ(grid->MoveCell(TKvEditGrid::mkRight), 1);
    Editor()->setText("2,75");
    // Moving right stayed within the row; moving down leaves it, and that brings the update.
    ASSERT_EQ(grid->MoveCell(TKvEditGrid::mkDown), 1);
    EXPECT_EQ(grid->CurrentDataNo(), 2);
    const Enhed stored = Stored(1);
    // The editor takes Unicode while the record holds one byte a letter, in code page 1252: ø is
    // F8, æ is E6, å is E5. The quotes and the apostrophe check that the update carries such
    // characters through.
    EXPECT_EQ(Text(stored), "Hektar \"\xF8\" \xE6'\xE5");
    EXPECT_EQ(stored.ENH_FAKTOR, 2.75);
    const Enhed buffered = Buffered(1);
    EXPECT_EQ(Text(buffered), Text(stored)) << "the buffer holds the stored row";
    EXPECT_EQ(buffered.ENH_FAKTOR, 2.75);
    EXPECT_EQ(Rows(M_ENHEDER), 3);
}

TEST_F(TableGridDbTest, ARowDeletedBehindTheBuffersBackIsRefusedAndCancelShowsTheStoredValues) {
    Exec("delete from M_ENHEDER where ENH_ID = 2");
    // Row 1, counted from 0, is id 2: gone from the table but still in the buffer and in copy.
    ASSERT_EQ(grid->MoveCell(TKvEditGrid::mkGoto, 1, 1), 1);
    Editor()->setText("forsvundet");
    EXPECT_EQ(grid->MoveCell(TKvEditGrid::mkDown), 0) << "the update changed no row";
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(grid->CurrentCol(), 1);
    // Still two rows: the refused update has not put the deleted one back by an insert.
    EXPECT_EQ(Rows(M_ENHEDER), 2);
    EXPECT_EQ(Rows(M_ENHEDER, "where ENH_BETEGNELSE = 'forsvundet'"), 0);
    EXPECT_EQ(Text(Buffered(2)), "enhed 2");
    EXPECT_EQ(CPerform(grid, KV_POSTEDIT), -1);
    grid->CancelRow();
    const Enhed kept = Buffered(2);
    // Compares whole records, so a field the test did not edit would show up too if it differed.
    EXPECT_EQ(std::memcmp(&copy[1], &kept, sizeof(Enhed)), 0);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "enhed 2");
    // The row is still missing from the table, so this move succeeds only because the cancelled
    // row no longer needs an update.
    EXPECT_EQ(grid->MoveCell(TKvEditGrid::mkDown), 1) << "nothing changed any more";
}

} // namespace
} // namespace kv
