// The sub-fields that exist in a harvest year, their field crops in field, sub-field and term
// order, and the record-less buffer that signals a change of the field data.
#pragma once

#include <cstdint>
#include <string_view>

#include "datalayer/buffers/kv_buffer.h"

namespace kv {

class TGroupNr {
public:
    // The counter, then one more; the first call gives 0.
    int32_t Next() { return counter_++; }
    void Reset() { counter_ = 0; }

private:
    int32_t counter_ = 0;
};

struct TMarkEksistererRow {
    int32_t MarkId;
    int32_t MarkNr;
    int32_t DelmarkNr;
    int32_t DelmarkId;
    int32_t DelmarkAarAar;
    int32_t GroupNr;
};
static_assert(sizeof(TMarkEksistererRow) == 24);

// "MarkX": one row per sub-field that exists, with its field, in a year.
class TMarkEksistererList_KvBuffer : public TKvBuffer {
public:
    TMarkEksistererList_KvBuffer(int32_t recSize, bool notify, uint16_t block, std::string_view name);
    // Nothing for the year held (false). A sub-field without its field, or without a year record
    // back to its creation year, raises EKvFatalErr with the rows so far kept.
    bool Rebuild(int32_t year);
    int32_t GetAar() const { return aar_; }
    int32_t ChangeCount() const { return changeCount_; }
    // ERangeError outside 1..RecCount.
    const TMarkEksistererRow& Get(int32_t n);

private:
    bool notify_;
    int32_t aar_ = 0;
    int32_t changeCount_ = 0;
    TGroupNr group_;
};

struct TMarkAfgroedeEksistererRow {
    int32_t MarkId;
    int32_t DelmarkNr;
    int32_t MarkNr;
    int32_t DelmarkId;
    int32_t DelmarkAarAar;
    int32_t MafId;
    int32_t Termin;
    int32_t GroupNr;
    int32_t Unused;
};
static_assert(sizeof(TMarkAfgroedeEksistererRow) == 36);

// "MarkAfgrX": the field crops of the sub-fields of a "MarkX" list.
class TMarkAfgroedeEksistererList_KvBuffer : public TKvBuffer {
public:
    TMarkAfgroedeEksistererList_KvBuffer(int32_t recSize, bool notify, uint16_t block, std::string_view name);
    // Nothing (false) when the field list has not been rebuilt since.
    bool Rebuild(TMarkEksistererList_KvBuffer& fieldList);
    // By field number, sub-field number and term.
    void Sort();
    int32_t GetAar() const { return aar_; }
    // ERangeError outside 1..RecCount.
    const TMarkAfgroedeEksistererRow& Get(int32_t n);

private:
    bool notify_;
    int32_t aar_ = 0;
    int32_t sourceChangeCount_ = 0;
    TGroupNr group_;
};

// "FIELDCHANGE": no rows, only a change signal.
class TUpdateField_KvBuffer : public TKvBuffer {
public:
    TUpdateField_KvBuffer(uint16_t block, std::string_view name) : TKvBuffer(1, name, block) {}
};

} // namespace kv
