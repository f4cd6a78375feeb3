// The handheld's database of a member's property, for the import tests.
#include "framework/membertesting/handheld_transfer_database.h"

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "framework/membertesting/member_base_folder.h"

namespace kvtest {

// The property gets its second administration row before anything is copied, so that both
// databases end up with the same one. A failed creation comes back as text, while a failure in
// Execute is raised.
std::string MakeHandheldTransferDatabase(const MemberBaseFolder& folder, const std::filesystem::path& file) {
    MemberBaseFolder::Execute(folder.PropertyMarkdb(),
                              "insert into M_ADMEJDDATA2 select '2004-01-05 08:00:00', 'KV', '1234', 1, 0, 5, 7 "
                              "where not exists (select 1 from M_ADMEJDDATA2)");
    std::string error;
    if (!kv::CreateSchemaDatabase(*kv::FindDatabaseKind("pocksync"), kv::TSchemaGeneration::Gen6, file, error))
        return error;
    // The delete leaves the property's rows as the sole content of M_ADMEJDDATA. Each "select *"
    // fills columns by position, so a table needs the same columns in the same order in both
    // databases. The attached names f and n last as long as this one connection.
    MemberBaseFolder::Execute(file, "delete from M_ADMEJDDATA;"
                                    "attach '" +
                                        folder.PropertyMarkdb().string() +
                                        "' as f;"
                                        "insert into M_ADMEJDDATA select * from f.M_ADMEJDDATA;"
                                        "insert into M_ADMEJDDATA2 select * from f.M_ADMEJDDATA2;"
                                        "attach '" +
                                        folder.NormDatabase().string() +
                                        "' as n;"
                                        "insert into M_NORMSAET select * from n.M_NORMSAET;");
    return {};
}

} // namespace kvtest
