// The consumptions a writer could not transfer, listed in xferev.log under a heading written
// before the first of them.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"

namespace kv {

class TXferevLog;

class TLeftOutLog {
public:
    // heading: UTF-8 with its own CR LF.
    TLeftOutLog(const TXferevLog& log, std::string heading) : log_(log), heading_(std::move(heading)) {}

    // The next consumption then gets a heading of its own.
    void NewHeading() { headed_ = false; }
    // "<field>-<sub-field>\t<date>\t<type name>\tManglende normreference\r\n"; a missing number is
    // one blank, the type name the consumption type's fixed text (blank when it has none).
    void MissingNorm(int32_t markNr, int32_t delmarkNr, const TDateRec& date, int32_t forbrugsType);

private:
    const TXferevLog& log_;
    std::string heading_;
    bool headed_ = false;
};

} // namespace kv
