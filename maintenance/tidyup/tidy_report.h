// The tidy-up's report: each line translated, then formatted, then handed to the sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datalayer/general/date_records.h"
#include "platform/delphi_format.h"

namespace kv {

class TTidyReport {
public:
    explicit TTidyReport(std::function<void(const std::string& text)> sink) : sink_(std::move(sink)) {}

    void Line(const std::string& text, const std::vector<FormatArg>& args = {}) const;
    // The step's total line when it counted anything: %0:d the count, %1:s the plural ending
    // (empty for one row), then any further arguments.
    void Total(int32_t count, const std::string& text, const std::string& ending,
               std::vector<FormatArg> more = {}) const;

private:
    std::function<void(const std::string& text)> sink_;
};

// A date as the lines show it: the short date.
std::string LineDate(const TDateRec& date);
// A zero-terminated Windows-1252 field as UTF-8.
std::string LineText(const char* field, size_t size);
template <size_t N> std::string LineText(const char (&field)[N]) {
    return LineText(field, N);
}

} // namespace kv
