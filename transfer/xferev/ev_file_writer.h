// What the six writers of a transfer run share: an in-memory table of their record, filled record
// by record and then stored as one table block in the writer's file, or the file deleted when the
// table stays empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datalayer/buffers/ram_table.h"

namespace kv {

class TEvFileWriter {
public:
    TEvFileWriter(std::string fileName, int32_t aar, int32_t recSize, std::string_view tableName);
    virtual ~TEvFileWriter();
    TEvFileWriter(const TEvFileWriter&) = delete;
    TEvFileWriter& operator=(const TEvFileWriter&) = delete;

    // Fills the table and stores it. A failure before the store leaves the file as it was; a
    // failed store keeps the old file whole.
    void Execute();
    // The text for a failure without a message, with the member as %0.
    virtual std::string FallbackText() const = 0;

protected:
    virtual void Fill() = 0;
    // The first record starts the table with room for capacity records; later ones are appended.
    void Append(const void* rec, int32_t capacity);

    int32_t Aar() const { return aar_; }

private:
    void Store();

    std::string fileName_;
    int32_t aar_;
    TRAMTable table_;
};

} // namespace kv
