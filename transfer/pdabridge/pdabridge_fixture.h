// Test fixture of the handheld library's units: the demo set of generation 6 (what `kvnormdemo
// --generation 6` writes) in a fresh folder, user PD1 on member 1234, the buffers created at
// level E, and the host hooks collected.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/test_records.h"
#include "datalayer/normdemo/demo_set_fixture.h"
#include "datalayer/odbc/odbc_statement.h"
#include "transfer/pdabridge/pda_hooks.h"

namespace kv::test {

class PdaBridgeTest : public DemoSetTest {
protected:
    void SetUp() override {
        DemoSetTest::SetUp();
        NormEnv().UserInitials = "PD1";
        NormEnv().MemberNo = "1234";
        SetNiveau('E');
        CreateDBBuffers();
    }

    template <class T = TExDbBuffer> T& Buffer(ODBCTableNo table) {
        T* b = BufferOf<T>(SlotOfTable(table));
        if (b == nullptr)
            throw std::logic_error(std::string("no buffer of ") + ODBCTableNames[table]);
        return *b;
    }
    // Appends the record to the buffer's memory alone (loading the buffer first), as the norm
    // file would have delivered it.
    template <class T> void AddToBuffer(ODBCTableNo table, const T& rec) {
        TExDbBuffer& b = Buffer(table);
        if (b.RecCount() == 0)
            b.InitWithRec(&rec, 4);
        else
            b.AddRec(&rec);
        b.ReleaseStatement();
    }
    // An empty buffer that counts as loaded.
    void EmptyBuffer(ODBCTableNo table) {
        TExDbBuffer& b = Buffer(table);
        b.Clear();
        b.ReleaseStatement();
    }
    // A row put into the field database (markdb) through SQL, not the buffers.
    template <class T> void PutMark(ODBCTableNo table, T rec) {
        ODBCSTMT stmt(*connections->MarkdbConn);
        stmt.SQLInsert(table, &rec);
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }

    std::vector<std::pair<std::string, int>> log;
    std::vector<std::string> boxes; // caption | text | buttons
    TPdaHooksScope hooks{
        TPdaHooks{[this](const std::string& text, int level) { log.emplace_back(text, level); },
                  [this](const std::string& caption, const std::string& text, const std::string& b1,
                         const std::string& b2) {
                      boxes.push_back(caption + " | " + text + " | " + b1 + (b2.empty() ? "" : "/" + b2));
                      return 1;
                  }}};
};

} // namespace kv::test
