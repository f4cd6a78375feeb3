// What the six writers of a transfer run share: an in-memory table of their record, filled record
// by record and then stored as one table block in the writer's file, or the file deleted when the
// table stays empty. A record with a real that is no finite number is refused, and the file is
// left as it was: Evledger would read it as a figure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/buffers/ram_table.h"
#include "datalayer/transferfiles/xferev_fields.h"

namespace kv {

class TEvFileWriter {
public:
    // fields: the record's fields (XferevFields of the file).
    TEvFileWriter(std::string fileName, int32_t aar, int32_t recSize, std::string_view tableName,
                  const std::vector<XferevField>& fields);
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
    // A real field that is no finite number raises EKvFatalErr naming the record and the field.
    void Append(const void* rec, int32_t capacity);

    int32_t Aar() const { return aar_; }

private:
    void Store();
    void RequireNumbers(const void* rec);

    std::string fileName_;
    int32_t aar_;
    const std::vector<XferevField>& fields_;
    TRAMTable table_;
};

} // namespace kv
