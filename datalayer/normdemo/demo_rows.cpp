// Parsing the demo rows into records.
#include "datalayer/normdemo/demo_rows.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/date_records.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Turns tab-separated text lines into binary table records of the catalogue's layout. LoadDemoRows
// cuts each line with Split, finds the table by the first field and lets InitRecord prepare the
// record. Put then converts each value by its column's type and copies the bytes to the column's
// offset. The first bad line ends the load; rows read before it stay in the caller's vector.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(sep, start);
        // Even an empty line gives one part, so fields[0] exists for the caller. Two separators in
        // a row give an empty part between them.
        parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool Put(const TColumnDesc& c, const std::string& value, uint8_t* rec, std::string& why) {
    uint8_t* p = rec + c.Offset;
    switch (c.Type) {
    case TColumnType::Integer: {
        int32_t v;
        // The comma expression sets why and then yields false; the other cases fail the same way,
        // before a byte of the record is written.
        if (!TryStrToInt(value, v))
            return why = "ikke et heltal: " + value, false;
        std::memcpy(p, &v, 4);
        return true;
    }
    case TColumnType::Double: {
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // strtod stops at the first character it cannot use, so 12x leaves end on the x. An empty
        // text leaves end on the terminating zero and needs its own test; a comma is refused even
        // where the locale takes it as the decimal sign.
        if (value.empty() || end == nullptr || *end != 0 || value.find(',') != std::string::npos)
            return why = "ikke et tal: " + value, false;
        std::memcpy(p, &v, 8);
        return true;
    }
    case TColumnType::Date: {
        int y, m, d;
        char tail;
        // The extra %c catches trailing text: 2004-06-01 converts three items, 2004-06-01x four
        // and 2004-06 two.
        if (std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
            return why = "ikke en dato: " + value, false;
        const TDateRec v{static_cast<int16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
        std::memcpy(p, &v, sizeof v);
        return true;
    }
    case TColumnType::Timestamp: {
        int y, mo, d, h, mi, s;
        char tail;
        if (std::sscanf(value.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
            return why = "ikke et tidspunkt: " + value, false;
        const TTimeStampRec v{static_cast<int16_t>(y),  static_cast<uint16_t>(mo), static_cast<uint16_t>(d),
                              static_cast<uint16_t>(h), static_cast<uint16_t>(mi), static_cast<uint16_t>(s), 0};
        std::memcpy(p, &v, sizeof v);
        return true;
    }
    case TColumnType::Char:
    case TColumnType::Memo: {
        const std::string bytes = Utf8ToCp1252(value);
        // Measured after conversion, since æ takes two bytes in UTF-8 but one in Windows-1252.
        if (bytes.size() > c.Width)
            return why = std::string("teksten er længere end ") + std::to_string(c.Width) + " tegn", false;
        // Clears the whole field, so that nothing InitRecord put there remains behind a shorter
        // text.
        std::memset(p, 0, c.Size);
        std::memcpy(p, bytes.data(), bytes.size());
        return true;
    }
    }
    return false;
}

} // namespace

bool LoadDemoRows(const std::filesystem::path& file, const TCatalogueGeneration& catalogue,
                  std::vector<TDemoRow>& rows, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return error = file.string() + ": kan ikke læses", false;
    std::string line;
    // Skipped lines count too, so the number in an error is the line's place in the file.
    for (int no = 1; std::getline(in, line); ++no) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        auto fail = [&](const std::string& why) {
            error = file.string() + ":" + std::to_string(no) + ": " + why;
            return false;
        };
        const std::vector<std::string> fields = Split(line, '\t');
        const TTableLayout* layout = nullptr;
        for (ODBCTableNo t : catalogue.Tables())
            if (fields[0] == ODBCTableNames[t])
                layout = catalogue.Layout(t);
        if (layout == nullptr)
            return fail("ingen tabel " + fields[0] + " i generationen");
        TDemoRow row{layout->Table, std::vector<uint8_t>(static_cast<size_t>(layout->RecordSize))};
        // Must come before the Put calls, whose values it would otherwise overwrite.
        InitRecord(catalogue, layout->Table, row.Record.data());
        for (size_t i = 1; i < fields.size(); ++i) {
            // The first '=' divides name from value, so a text value may itself contain '='.
            const size_t eq = fields[i].find('=');
            if (eq == std::string::npos)
                return fail("intet '=' i " + fields[i]);
            const std::string name = fields[i].substr(0, eq);
            const TColumnDesc* column = nullptr;
            for (const TColumnDesc& c : layout->Columns)
                if (name == c.Name)
                    column = &c;
            if (column == nullptr)
                return fail("ingen kolonne " + name + " i " + layout->Name);
            std::string why;
            if (!Put(*column, fields[i].substr(eq + 1), row.Record.data(), why))
                return fail(name + ": " + why);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace kv
