// The table-treatment tools.
#include "datalayer/normbuffers/db_treat.h"

#include <fcntl.h>
#include <unistd.h>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/dbb_all.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/odbc/odbc_statement.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Runs one operation over a set of tables: save to a norm file, load, empty or delete. The public
// call stores the set, level and file in members and starts TreatAll, which calls TreatTable for
// each table number; TreatTable reads those members, so it relies on them being set first. The
// visitors here answer false for skipped and treated tables alike, so a walk ends early only by an
// exception. TTableBinCheck stands apart and walks the blocks of a file instead of the table list.
void RefusePropertyTable(ODBCTableNo tableNo) {
    if (IsPropertyTable(tableNo))
        throw EKvFatalErr(Format(NormEnv().Tr("¤0 TTableBinWriter virker i øjeblikket ikke for ejendomstabeller, og "
                                              "%0:s er en sådan"),
                                 {std::string(ODBCTableNames[tableNo])}));
}

// The buffer the registry holds; a registry that is not created has none.
TExDbBuffer& BufferOf(ODBCTableNo tableNo, char level) {
    // The level picks the buffer, so the same table can be asked for at different levels.
    TExDbBuffer* b = TableToDBBNiv(tableNo, level);
    if (b == nullptr)
        KvSysError(std::string("Intern fejl: bufferregistret er ikke oprettet (") + ODBCTableNames[tableNo] + ")");
    return *b;
}

} // namespace

void DBTreat::TreatAll(bool& allDone) {
    allDone = true;
    for (int t = 0; t < ODBCTableCount; ++t)
        if (TreatTable(static_cast<ODBCTableNo>(t))) {
            allDone = false;
            return;
        }
}

TTableBinWriter::~TTableBinWriter() = default;

void TTableBinWriter::Write(const TTableSet& tables, char level, const std::string& fileName) {
    tables_ = tables;
    level_ = level;
    file_ = std::make_unique<TBinFile>(fileName);
    file_->OpenWrite();
    bool allDone;
    TreatAll(allDone);
    file_->CloseWrite();
    file_.reset();
}

bool TTableBinWriter::TreatTable(ODBCTableNo tableNo) {
    if (!tables_.Contains(tableNo))
        return false;
    RefusePropertyTable(tableNo);
    TExDbBuffer& b = BufferOf(tableNo, level_);
    // Emptied first so that the saved block holds the rows of this read and none that were already
    // in memory.
    b.Clear();
    b.ReadODBC(b.GetWhere(level_), 1000);
    b.SaveToBinFile(*file_);
    return false;
}

TTableBinReader::~TTableBinReader() = default;

void TTableBinReader::Read(const TTableSet& tables, char level, const std::string& fileName) {
    tables_ = tables;
    level_ = level;
    hasFile_ = !fileName.empty();
    if (hasFile_) {
        // The missing-table test runs only on an index that was read; otherwise the index's own
        // problem is the reason. An empty text means the file can be used. Both tests come before
        // the walk, so a refused file leaves the buffers as they were.
        std::string problem = index_.Read(fileName) ? index_.MissingFrom(tables) : index_.Problem();
        if (!problem.empty())
            throw EKvIOErr(
                Format(NormEnv().Tr("¤0 Normfilen %0:s kan ikke læses: %1:s"), {fileName, problem}));
        file_ = std::make_unique<TBinFile>(fileName);
        file_->OpenRead();
    }
    bool allDone;
    TreatAll(allDone);
    file_.reset();
}

bool TTableBinReader::TreatTable(ODBCTableNo tableNo) {
    if (!tables_.Contains(tableNo))
        return false;
    RefusePropertyTable(tableNo);
    TExDbBuffer& b = BufferOf(tableNo, level_);
    // Blocks are found through the index, so their order in the file need not follow the table
    // list. Without a file, a TDBBAll is read through ReadODBCRows, so that a table which adds to
    // its rows does so here too.
    if (hasFile_) {
        // Read checked that the block is there in the catalogue's record size.
        file_->SeekTo(index_.Find(tableNo)->Offset);
        b.ReadBinFile(*file_);
    }
    else if (auto* all = dynamic_cast<TDBBAll*>(&b))
        all->ReadODBCRows(all->GetWhere(level_), 1000);
    else
        b.ReadODBC(b.GetWhere(level_), 1000);
    return false;
}

TTableBinCheck::~TTableBinCheck() {
    CloseFile();
}

void TTableBinCheck::CloseFile() {
    if (fd_ >= 0)
        ::close(fd_);
    // The value -1 marks the file as closed, so a second CloseFile, from Check or the destructor,
    // does nothing.
    fd_ = -1;
}

bool TTableBinCheck::Check(const TTableSet& tables, const std::string& fileName, void* buffer, int32_t bufSize) {
    // Results are reset before anything can fail, so a caller never sees those of an earlier
    // Check.
    Found = false;
    EndPos = -1;
    CloseFile();
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    // True tells only that the file opened; a wanted table outside the set still leaves Found
    // false.
    if (!tables.Contains(WantedTable))
        return true;
    const std::string wantedName = ODBCTablePrefixes[WantedTable];
    while (NextBlock(wantedName, buffer, bufSize)) {
    }
    return true;
}

bool TTableBinCheck::NextBlock(const std::string& wantedName, void* buffer, int32_t bufSize) {
    TableBlockHeader::TBytes bytes;
    // A short read, including none at the end of the file, ends the walk.
    if (::read(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return false;
    const TableBlockHeader h = TableBlockHeader::Decode(bytes);
    // The step to the next block relies on the header's sizes, so the walk cannot go on past an
    // inconsistent one.
    if (!h.IsConsistent())
        return false;
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (h.NameText() == wantedName) {
        // Only the start of the first record is copied. With bufSize 40 and RecSize 64, 40 bytes
        // are read and EndPos becomes here + 40; with RecSize 32 nothing is read.
        if (h.Count > 0 && bufSize > 0 && h.RecSize >= bufSize &&
            ::read(fd_, buffer, static_cast<size_t>(bufSize)) == bufSize) {
            EndPos = here + bufSize;
            Found = true;
        }
        // The first block with the wanted name settles the search, even when nothing could be
        // copied from it.
        return false;
    }
    // Seeking past the end of a file succeeds, so a block cut short is noticed by the next header
    // read, not here.
    return ::lseek(fd_, here + h.AllocBytes, SEEK_SET) >= 0;
}

void TDBBufClearer::ClearTables(const TTableSet& tables) {
    tables_ = tables;
    bool allDone;
    TreatAll(allDone);
}

bool TDBBufClearer::TreatTable(ODBCTableNo tableNo) {
    if (!tables_.Contains(tableNo))
        return false;
    // A table without a buffer has nothing to empty, so null is passed over instead of raising an
    // error as BufferOf does.
    if (TExDbBuffer* b = TableToDBB(tableNo))
        b->Clear();
    return false;
}

void TTableRecDeletor::Delete(const TTableSet& tables, char level) {
    if (level != 'V')
        throw EKvFatalErr(
            Format(NormEnv().Tr("¤0 TTableRecDeletor.Delete kan ikke benyttes på niveau = %0:s"), {std::string(1, level)}));
    tables_ = tables;
    level_ = level;
    bool allDone;
    TreatAll(allDone);
}

bool TTableRecDeletor::TreatTable(ODBCTableNo tableNo) {
    if (!tables_.Contains(tableNo))
        return false;
    TExDbBuffer& b = BufferOf(tableNo, level_);
    // The buffer is needed just for its WHERE text, which is what keeps the rows of other levels
    // out of the delete.
    const std::string sql = std::string("DELETE FROM ") + ODBCTableNames[tableNo] + " " + b.GetWhere(level_);
    TConnVar conn = NormEnv().Connections ? NormEnv().Connections->TableToODBCNiv(tableNo, level_) : nullptr;
    if (conn == nullptr || *conn == nullptr)
        throw EKvFatalErr(Format(NormEnv().Tr("¤0 Kunne ikke slette poster ved SQL = %0:s"), {sql}));
    ODBCSTMT stmt(**conn);
    stmt.SQLExecDirect(sql);
    if (!stmt.Succeeded())
        throw EKvFatalErr(Format(NormEnv().Tr("¤0 Kunne ikke slette poster ved SQL = %0:s"), {sql}));
    return false;
}

} // namespace kv
