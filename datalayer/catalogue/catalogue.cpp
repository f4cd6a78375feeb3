// Look-ups over the generated catalogue arrays.
#include "datalayer/catalogue/catalogue.h"

#include "datalayer/catalogue/catalogue_data.h"

namespace kv {

namespace {

// Turns a generation and a table number into an entry of the constant arrays. GenIndex maps
// generations 1 to 6 onto 0 to 5 and anything else to -1; FindTableLayout checks both numbers
// before indexing, and the record size and name look-ups go through it. The SQL texts are indexed
// by the layout's own Id, so they need a layout that came from the catalogue.
int GenIndex(TSchemaGeneration gen) {
    int g = int(gen) - 1;
    return g >= 0 && g < SchemaGenerationCount ? g : -1;
}

} // namespace

const TTableLayout* FindTableLayout(TSchemaGeneration gen, ODBCTableNo table) {
    int g = GenIndex(gen);
    // The unsigned cast lets one bound catch negative numbers too: -1 becomes 65535.
    if (g < 0 || uint16_t(table) >= ODBCTableCount)
        return nullptr;
    int16_t id = catalogue_data::GenerationLayouts[g][uint16_t(table)];
    return id < 0 ? nullptr : &catalogue_data::Layouts[id];
}

int32_t ODBCRecordSize(TSchemaGeneration gen, ODBCTableNo table) {
    const TTableLayout* l = FindTableLayout(gen, table);
    return l ? l->RecordSize : 0;
}

std::span<const ODBCTableNo> GenerationTables(TSchemaGeneration gen) {
    int g = GenIndex(gen);
    return g < 0 ? std::span<const ODBCTableNo>() : catalogue_data::GenerationTableLists[g];
}

const char* CreateTableText(const TTableLayout& layout, TSqlDialect dialect) {
    // Any dialect but Access gets the other text.
    return dialect == TSqlDialect::Access ? catalogue_data::CreateTextsAccess[layout.Id]
                                          : catalogue_data::CreateTextsOther[layout.Id];
}

const char* CreateIndexText(const TTableLayout& layout) {
    return catalogue_data::CreateIndexTexts[layout.Id];
}

const char* DropTableText(const TTableLayout& layout) {
    return catalogue_data::DropTexts[layout.Id];
}

const char* TCatalogueGeneration::TableName(ODBCTableNo table) const {
    const TTableLayout* l = Layout(table);
    return l ? l->Name : nullptr;
}

} // namespace kv
