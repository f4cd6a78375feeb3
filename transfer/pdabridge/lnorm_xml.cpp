// Lnorm.xml is built whole in memory and replaced in one step, so the handheld never reads a cut
// document.
#include "transfer/pdabridge/lnorm_xml.h"

#include <vector>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "framework/core/suite_config.h"
#include "platform/file_bytes.h"
#include "platform/win_path.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/record_to_xml.h"

namespace kv {

namespace {

// Writes the rows of three norm tables into one XML document, one element per table in the order
// listed here. LnormXmlText takes the rows from buffers that must already exist, and WriteLnormXml
// hands the finished text on to replace the file.
constexpr ODBCTableNo LnormTables[] = {M_ENHEDER, M_FASTETEKSTER, M_UDBTYPE};

// A buffer that was never created stops the whole document with the table's name, so no table is
// silently left out.
TExDbBuffer& LoadedBuffer(ODBCTableNo table) {
    TExDbBuffer* buffer = BufferVar(SlotOfTable(table));
    if (buffer == nullptr)
        throw EKvFatalErr(std::string("Lnorm.xml: tabellen ") + ODBCTableNames[table] + " er ikke oprettet");
    return *buffer;
}

} // namespace

std::filesystem::path LnormXmlFileName() {
    return ResolvePath(GetUserArbejdDir() + std::string(ModuleKeys[3]) + "/Lnorm.xml");
}

std::string LnormXmlText() {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MARKDB>";
    std::string fragment;
    for (ODBCTableNo table : LnormTables) {
        const std::string name = ODBCTableNames[table];
        text += "<" + name + ">";
        TExDbBuffer& buffer = LoadedBuffer(table);
        const int32_t count = buffer.RecCount();
        // One record's room, sized for this table and used again for each of its rows, which count
        // from 1.
        std::vector<char> rec(static_cast<size_t>(buffer.GetRecSize()));
        for (int32_t i = 1; i <= count; ++i) {
            buffer.FindRec(rec.data(), i);
            RecordToXml(table, rec.data(), true, fragment);
            text += fragment;
        }
        // A table without rows still gets its opening and closing tags.
        text += "</" + name + ">";
    }
    text += "</MARKDB>";
    return text;
}

void WriteLnormXml(const std::filesystem::path& file) {
    PdaLog("Dump af lukkede normer til XMLfil", 60);
    // The text is complete before the replacement starts, so an exception while building it leaves
    // the existing file as it was.
    ReplaceFileContents(file, LnormXmlText());
}

void WriteLnormXml() {
    WriteLnormXml(LnormXmlFileName());
}

} // namespace kv
