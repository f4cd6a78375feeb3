// Test support: a converted RAVN target against the conversion's golden rows, the files
// expected/<set>/<TABLE>.tsv of fieldplan/ravn/testdata (KV_RAVN_TESTDATA_DIR).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/ravn/ravn_conversion.h"

namespace kv::test {

// The lines of a file of the conversion's test data; none when it does not exist.
inline std::vector<std::string> RavnExpectedLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(std::string(KV_RAVN_TESTDATA_DIR) + "/" + name);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The target table's rows as tab-separated lines, sorted, under a line of the column names;
// reals at 15 significant digits, dates yyyymmdd.
inline std::vector<std::string> DumpRavnTable(TConnVar target, ODBCTableNo table, TODBCLayer& layer) {
    TDBBuffer rows(target, table, "dump", 100, layer);
    rows.ReadODBC("", 100);
    const TTableLayout& l = *FindTableLayout(FieldGeneration, table);
    std::vector<uint8_t> rec(static_cast<size_t>(l.RecordSize));
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= rows.RecCount(); ++i) {
        rows.FindRec(rec.data(), i);
        std::string line;
        for (const TColumnDesc& c : l.Columns) {
            const uint8_t* p = rec.data() + c.Offset;
            std::string value;
            if (c.Type == TColumnType::Integer) {
                int32_t v;
                std::memcpy(&v, p, sizeof v);
                value = std::to_string(v);
            } else if (c.Type == TColumnType::Double) {
                double v;
                std::memcpy(&v, p, sizeof v);
                char text[32];
                std::snprintf(text, sizeof text, "%.15g", v);
                value = text;
            } else if (c.Type == TColumnType::Char || c.Type == TColumnType::Memo) {
                value = FieldText(reinterpret_cast<const char*>(p), c.Size);
            } else {
                value = "?";
            }
            line += (line.empty() ? "" : "\t") + value;
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string header;
    for (const TColumnDesc& c : l.Columns)
        header += (header.empty() ? "" : "\t") + std::string(c.Name);
    lines.insert(lines.begin(), header);
    return lines;
}

// The fields of a dumped or golden row, an empty last one kept.
inline std::vector<std::string> RavnFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (std::string::size_type tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

// The rows of a golden file with the named columns' values replaced, sorted again under the
// line of column names.
inline std::vector<std::string> WithColumns(std::vector<std::string> lines,
                                            const std::map<std::string, std::string>& columns) {
    if (lines.empty() || columns.empty())
        return lines;
    const std::vector<std::string> names = RavnFields(lines.front());
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        std::vector<std::string> fields = RavnFields(*line);
        std::string joined;
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto column = i < names.size() ? columns.find(names[i]) : columns.end();
            joined += (i == 0 ? "" : "\t") + (column != columns.end() ? column->second : fields[i]);
        }
        *line = joined;
    }
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

// The tables a property-year's conversion writes: the target tables and the link tables.
inline std::vector<ODBCTableNo> RavnTargetAndLinkTables() {
    std::vector<ODBCTableNo> tables(PriorConversionTables().begin(), PriorConversionTables().end());
    for (ODBCTableNo t : {LK_EJENDOM, LK_MARK, LK_UDBYTTE, LK_GDNLAGER, LK_HUSDYRHOLD, LK_GDNAFTALE,
                          LK_GDNUDBRINGNING, LK_JORDBUNDSPROEVE, LK_BEHANDLING})
        tables.push_back(t);
    return tables;
}

// Every target and link table against expected/<set>/<TABLE>.tsv, the columns named in columns
// holding the values given there; a table without a file must be empty.
inline void ExpectRavnTables(TConnVar target, TODBCLayer& layer, const std::string& set,
                             const std::map<std::string, std::string>& columns = {}) {
    for (ODBCTableNo t : RavnTargetAndLinkTables()) {
        const std::vector<std::string> actual = DumpRavnTable(target, t, layer);
        std::vector<std::string> expected =
            WithColumns(RavnExpectedLines("expected/" + set + "/" + ODBCTableNames[t] + ".tsv"), columns);
        if (expected.empty())
            expected.push_back(actual.front());
        EXPECT_EQ(actual, expected) << ODBCTableNames[t];
    }
}

} // namespace kv::test
