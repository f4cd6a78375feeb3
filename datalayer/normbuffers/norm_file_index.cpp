// Walking a binary norm file's blocks.
#include "datalayer/normbuffers/norm_file_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "platform/delphi_format.h"
#include "platform/file_error_reason.h"

namespace kv {

// Indexes a norm file from its block headers alone and tells whether the wanted tables are there
// in the record size of this build. Read hops from header to header and keeps either every block
// or, at the first fault, none and a problem text. Find and MissingFrom answer from the last Read,
// so that must come first; NormFileProblem runs the two steps and returns the first trouble met.
bool TNormFileIndex::Read(const std::string& fileName) {
    blocks_.clear();
    problem_.clear();
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem_ = Format(NormEnv().Tr("¤0 filen kan ikke åbnes: %0:s"), {FileErrorReason(errno)});
        return false;
    }
    struct stat st {};
    // A directory can be opened for reading too, but only a regular file has a size that the walk
    // can use as its end.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem_ = NormEnv().Tr("¤0 det er ikke en almindelig fil");
        ::close(fd);
        return false;
    }
    const int64_t size = st.st_size;
    for (int64_t at = 0; at < size;) {
        TableBlockHeader::TBytes bytes;
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), at);
        if (got < 0) {
            problem_ = Format(NormEnv().Tr("¤0 filen kan ikke læses: %0:s"), {FileErrorReason(errno)});
            break;
        }
        const TableBlockHeader h = TableBlockHeader::Decode(bytes);
        // A short read means that the file ends inside a header. The last test compares with what
        // remains after the header: with 500 bytes left, 500 passes and 501 fails. It must come
        // before the step forward, so that the walk never passes the end.
        if (got != static_cast<ssize_t>(bytes.size()) || !h.IsConsistent() ||
            h.AllocBytes > size - at - TableBlockHeader::Size) {
            problem_ = Format(NormEnv().Tr("¤0 filen er beskadiget fra byte %0:d"), {at});
            break;
        }
        blocks_.push_back({at, h});
        at += TableBlockHeader::Size + h.AllocBytes;
    }
    ::close(fd);
    // Blocks read before the fault are dropped, so Find cannot return a table from a damaged file.
    if (!problem_.empty())
        blocks_.clear();
    return problem_.empty();
}

const TNormFileIndex::TBlock* TNormFileIndex::Find(ODBCTableNo table) const {
    for (const TBlock& block : blocks_)
        if (block.Header.NameText() == ODBCTablePrefixes[table])
            return &block;
    return nullptr;
}

std::string TNormFileIndex::MissingFrom(const TTableSet& tables) const {
    // Tables are tested in ascending number and the first fault is returned, so a file with
    // several faults names only the lowest table.
    for (int t = 0; t < TTableSet::Places; ++t) {
        if (!tables.Contains(t))
            continue;
        const auto table = static_cast<ODBCTableNo>(t);
        const TBlock* block = Find(table);
        if (block == nullptr)
            return Format(NormEnv().Tr("¤0 tabellen %0:s mangler i filen"),
                          {std::string(ODBCTableNames[table])});
        const int32_t recSize = ODBCRecordSize(FieldGeneration, table);
        if (block->Header.RecSize != recSize)
            return Format(
                NormEnv().Tr("¤0 tabellen %0:s har poster på %1:d byte i filen, men programmet læser "
                             "poster på %2:d byte"),
                {std::string(ODBCTableNames[table]), block->Header.RecSize, recSize});
    }
    return {};
}

std::string NormFileProblem(const TTableSet& tables, const std::string& fileName) {
    TNormFileIndex index;
    if (!index.Read(fileName))
        return index.Problem();
    return index.MissingFrom(tables);
}

} // namespace kv
