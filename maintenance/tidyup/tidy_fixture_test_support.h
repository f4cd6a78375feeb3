// Test support for the tidy-up and Mendkit: a base folder with member 1234's field database from
// the generation-6 demo set (kvnormdemo --generation 6) in ejendom/1234/ZUZI/markdb.mdb, an
// empty working folder whose ZUZI\markdb.mdb is the data source "markdb", and rows planted in the
// member's database through the generation-6 records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datalayer/catalogue/odbc_table_no.h"
#include "framework/core/suite_test_fixture.h"
#include "maintenance/tidyup/tidy_rows_test_support.h"

namespace kv::test {

class TidyFixture : public SuiteFolderTest {
protected:
    void SetUp() override;

    std::filesystem::path MemberFile(const std::string& member = "1234") const {
        return root_ / "base" / "ejendom" / member / "ZUZI" / "markdb.mdb";
    }
    std::filesystem::path WorkingFile() const { return root_ / "base" / "arbejd" / "ZUZI" / "markdb.mdb"; }

    // CONFIG.INI with the base folder's property and working folders and the connect string of
    // the data source "markdb" (by default the working copy), read as Mendkit reads it.
    void WriteConfig(const std::string& markdbConnectString = {});
    // Into the member's own database, as the field program would have written it.
    void Plant(ODBCTableNo table, const void* rec) const;
    template <class Rec> void Plant(ODBCTableNo table, const Rec& rec) const { Plant(table, static_cast<const void*>(&rec)); }
    void Execute(const std::string& sql) const;
    // 2 to the power of doublings crops of 2004 on sub-field 77, which has no year: orphans, with
    // ids from 101 on.
    void PlantOrphanCrops(int doublings) const;
    // The rows of a query on the member's database, each as its columns joined by "|".
    std::vector<std::string> Rows(const std::string& sql) const;
    static std::string Bytes(const std::filesystem::path& file);
};

} // namespace kv::test
