// Filling and storing one transfer file.
#include "transfer/xferev/ev_file_writer.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "datalayer/general/date_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "platform/date_time.h"
#include "platform/delphi_format.h"
#include "transfer/common/transfer_file.h"

namespace kv {

// Gathers records in memory and touches the file only at the end. Execute runs the derived class's
// Fill, which hands each record to Append; Append checks the reals and adds the record to the
// table, and Store then saves the table or removes the file. The field list is kept by reference,
// so it must outlive the writer.
TEvFileWriter::TEvFileWriter(std::string fileName, int32_t aar, int32_t recSize, std::string_view tableName,
                             const std::vector<XferevField>& fields)
    : fileName_(std::move(fileName)), aar_(aar), fields_(fields),
      table_(recSize, RAMTableModePlain, tableName, 1) {}

TEvFileWriter::~TEvFileWriter() = default;

void TEvFileWriter::Execute() {
    Fill();
    Store();
}

void TEvFileWriter::RequireNumbers(const void* rec) {
    const auto* bytes = static_cast<const char*>(rec);
    // Gives null when the record type has no such integer field, so the message can leave out the
    // field numbers. The pointer reaches into rec itself.
    const auto intField = [&](const char* name) -> const int32_t* {
        for (const XferevField& f : fields_)
            if (f.kind == XferevFieldKind::Int && std::strcmp(f.name, name) == 0)
                return reinterpret_cast<const int32_t*>(bytes + f.offset);
        return nullptr;
    };
    for (const XferevField& f : fields_) {
        if (f.kind != XferevFieldKind::Real)
            continue;
        double value = 0;
        // Copied bytewise, so the field's offset need not be aligned for a double.
        std::memcpy(&value, bytes + f.offset, sizeof value);
        if (std::isfinite(value))
            continue;
        // The record by its field and the day it tells of, where it has them.
        std::string record = "post " + std::to_string(table_.RecCount() + 1);
        const int32_t* mark = intField("MarkNr");
        const int32_t* delmark = intField("DelmarkNr");
        if (mark != nullptr && delmark != nullptr)
            record += Format(" (mark %0:d-%1:d)", {*mark, *delmark});
        // Only the first date field counts; the search stops there even when its date is missing.
        for (const XferevField& d : fields_)
            if (d.kind == XferevFieldKind::Date) {
                TDateRec date{};
                std::memcpy(&date, bytes + d.offset, sizeof date);
                if (!IsMissingDate(date))
                    record += " den " + DateToStr(DateRecToDateTime(date));
                break;
            }
        // The exception passes out through Append and Fill, so Store is not reached. With three
        // records in the table, the refused one is named post 4.
        throw EKvFatalErr(Format("%0:s i %1:s af %2:s er ikke et endeligt tal: filen skrives ikke",
                                 {f.name, record, std::filesystem::path(fileName_).filename().string()}));
    }
}

void TEvFileWriter::Append(const void* rec, int32_t capacity) {
    // Checked before the table is touched, so a refused record is never stored.
    RequireNumbers(rec);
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
    // A file left from an earlier run would otherwise pass for this run's data.
    RemoveTransferFile(fileName_);
}

} // namespace kv
