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
#include "datalayer/catalogue/table_records.h"
#include "framework/core/suite_test_fixture.h"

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

// Fresh records of member 1234 with every other column missing, as the field program makes them.
gen6::TRec_M_MARKAFGR CropRow(int32_t id, int32_t subField, int32_t year);
gen6::TRec_M_BEHANDLING TreatmentRow(int32_t id, int32_t crop, int32_t year);
gen6::TRec_M_MARKFORBRUGSPAKKE PackageRow(int32_t id, int32_t treatment, int32_t crop, int32_t year, int32_t type,
                                          int32_t sequence);
gen6::TRec_M_MARKFORBRUG ConsumptionRow(int32_t id, int32_t package, int32_t crop, int32_t year, int32_t sequence);
gen6::TRec_M_HUSDYRGDNHAEND ManureEventRow(int32_t id, int32_t type, int32_t year);
gen6::TRec_M_PROBLEM ProblemRow(int32_t package, int32_t crop, int32_t year);
gen6::TRec_M_N_DELING NDistributionRow(int32_t crop, int32_t year, TDateRec day);
gen6::TRec_M_AFGRREGISTRERING RegistrationRow(int32_t crop, int32_t year, TDateRec day);
TDateRec D(int year, int month, int day);
// UTF-8 into a zero-terminated Windows-1252 field.
void SetText(char* field, size_t size, const std::string& utf8);
template <size_t N> void SetText(char (&field)[N], const std::string& utf8) {
    SetText(field, N, utf8);
}

} // namespace kv::test
