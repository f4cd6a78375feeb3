// Evledger's demo norm database.
#include "evledger/normdemo/ev_norm_demo.h"

#include <fstream>
#include <sstream>

#include "evledger/schema/ev_schema.h"

namespace kv {

// Reads the demo rows and passes them to the schema parser as one more schema file after the
// embedded files of the norm database, so that the ordinary creation code builds and fills the new
// database in one go.
bool WriteEvNormDemo(const std::filesystem::path& file, const std::filesystem::path& demoFile,
                     std::string& error) {
    std::ifstream in(demoFile, std::ios::binary);
    if (!in) {
        error = "Kan ikke læse " + demoFile.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string rows = text.str();
    // Goes along as the entry's file name, so that a bad row in bad.demo gives an error text that
    // names bad.demo.
    const std::string name = demoFile.filename().string();
    std::vector<EvSchemaFile> files;
    for (const EvSchemaFile& f : EmbeddedEvSchemaFiles()) {
        if (std::string(f.Database) == EvDatabaseFolder(EvDatabase::Norm)) {
            files.push_back(f);
        }
    }
    // Last, so that every table is known and the schema's own rows come first.
    files.push_back({EvDatabaseFolder(EvDatabase::Norm), name.c_str(), rows.c_str()});
    try {
        return CreateEvDatabase(ParseEvSchema(files), file, error);
    } catch (const EvSchemaError& e) {
        error = e.what();
        return false;
    }
}

} // namespace kv
