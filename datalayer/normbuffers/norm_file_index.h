// The blocks of a binary norm file found by their names, the tables' buffer names: a block's place
// in the file is no promise (a file of another build may order them otherwise or hold other tables
// between them), its name and record size are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalayer/buffers/table_block_header.h"
#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/normbuffers/table_set.h"

namespace kv {

class TNormFileIndex {
public:
    struct TBlock {
        int64_t Offset = 0; // of its header
        TableBlockHeader Header;
    };

    // Walks every block of the file from its start. False, with Problem() in Danish, when the file
    // cannot be opened or read, or a block's header does not hold together or its records run
    // past the end of the file.
    bool Read(const std::string& fileName);
    const std::string& Problem() const { return problem_; }

    // The first block named as the table's buffer; nullptr when there is none.
    const TBlock* Find(ODBCTableNo table) const;
    // Empty when every table of the set has a block of this program's record size; else why not,
    // in Danish.
    std::string MissingFrom(const TTableSet& tables) const;

private:
    std::vector<TBlock> blocks_;
    std::string problem_;
};

// Empty when the file holds a readable block of every table of the set; else why not, in Danish.
std::string NormFileProblem(const TTableSet& tables, const std::string& fileName);

} // namespace kv
