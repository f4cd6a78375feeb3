// The texts a date column is tried on, with the day and time each names or none: every reader of
// a date held as text (a field, the data layer on every backend) takes exactly these.
#pragma once

#include "platform/file_date_text.h"

namespace kv::test {

struct TFileDateCase {
    const char* text;
    bool date; // one of the files' forms, of a day and time that exist
    TFileDateTime value;
};

inline constexpr TFileDateCase FileDateCases[] = {
    {"2024-01-31", true, {2024, 1, 31}},
    {"2024-01-31 12:00:00", true, {2024, 1, 31, 12, 0, 0}},
    {"2024-01-31 12:34:56.250", true, {2024, 1, 31, 12, 34, 56, 250}},
    {"31-01-2024", true, {2024, 1, 31}},
    {"31-01-2024 12:00:00", true, {2024, 1, 31, 12, 0, 0}},
    {"1899-12-29 06:00:00", true, {1899, 12, 29, 6, 0, 0}},
    {"0001-01-01", true, {1, 1, 1}},
    {"9999-12-31 23:59:59.999", true, {9999, 12, 31, 23, 59, 59, 999}},
    {"0000-01-01", false, {}},
    {"2024-02-29", true, {2024, 2, 29}},
    {"29-02-2024", true, {2024, 2, 29}},
    {"2023-02-29", false, {}},
    {"29-02-2023", false, {}},
    {"1900-02-29", false, {}},
    {"2024-04-31", false, {}},
    {"2024-12-31 23:59:59", true, {2024, 12, 31, 23, 59, 59}},
    {"2024-01-31 24:00:00", false, {}},
    {"2024-01-31 23:60:00", false, {}},
    {"2024-01-31 23:59:60", false, {}},
    {"2024-01-31 99:99:99", false, {}},
    {"2024-12-01", true, {2024, 12, 1}},
    {"2024-13-01", false, {}},
    {"2024-00-10", false, {}},
    {"2024-01-00", false, {}},
    {"31-12-2024", true, {2024, 12, 31}},
    {"32-01-2024", false, {}},
    {"00-01-2024", false, {}},
    {"31-13-2024", false, {}},
    {"2024-01-31T12:00:00", false, {}},
    {"2024-01-31Tjunk", false, {}},
    {"2024-01-31 xyz", false, {}},
    {"2024-1-31 12:0:0", false, {}},
    {"2024-01-31  12:00:00", false, {}},
    {"2024-01-31 12:00", false, {}},
    {"2024-01-31 12:00:00x", false, {}},
    {"2024-01-31 12:00:00.5", false, {}},
    {"2024-01-31 12:00:00.2500", false, {}},
    {"2024-01-31 12:00:00,250", false, {}},
    {"31-01-2024 12:00:00.250", false, {}},
    {" 2024-01-31", false, {}},
    {"2024-01-31 ", false, {}},
    {"2024-01-3", false, {}},
    {"31-1-2024", false, {}},
    {"31-01-24", false, {}},
    {"31/01/2024", false, {}},
    {"31-01-2024x", false, {}},
    {"+024-01-31", false, {}},
    {"12345.5", false, {}},
    {"", false, {}},
};

} // namespace kv::test
