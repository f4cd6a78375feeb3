// Filling and storing one transfer file.
#include "transfer/xferev/ev_file_writer.h"

#include "transfer/common/transfer_file.h"

namespace kv {

TEvFileWriter::TEvFileWriter(std::string fileName, int32_t aar, int32_t recSize, std::string_view tableName)
    : fileName_(std::move(fileName)), aar_(aar), table_(recSize, RAMTableModePlain, tableName, 1) {}

TEvFileWriter::~TEvFileWriter() = default;

void TEvFileWriter::Execute() {
    Fill();
    Store();
}

void TEvFileWriter::Append(const void* rec, int32_t capacity) {
    if (table_.RecCount() == 0)
        table_.InitWithRec(rec, capacity);
    else
        table_.AddRec(rec);
}

void TEvFileWriter::Store() {
    if (table_.RecCount() > 0) {
        SaveTransferFile(table_, fileName_);
        return;
    }
    RemoveTransferFile(fileName_);
}

} // namespace kv
