// Format with the placeholders of the suite's texts: %s %d %u %x %f %e %g %n, an optional
// index ("%0:s", "%1:d"), left alignment ("%-10s"), width and precision ("%8.2f", "%.3d"), "*"
// for any of them taken from the arguments, and "%%". Without an index a placeholder takes the
// argument after the one the previous placeholder took. As in Delphi, %d %u %x take integers,
// %f %e %g %n take reals and %s takes text; %f defaults to 2 decimals, %e and %g to 15 digits.
// Reals are formatted with the given settings' separators and rounded halves away from zero.
// Widths and the precision of %s count characters, not UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/format_settings.h"

namespace kv {

class FormatArg {
public:
    FormatArg(int v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(long v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string(v)) {}
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}

    const std::variant<int64_t, double, std::string>& Value() const { return value_; }

private:
    std::variant<int64_t, double, std::string> value_;
};

// Raises EConvertError "Format '<fmt>' invalid or incompatible with argument" for a bad
// placeholder, a missing argument or an argument of the wrong kind.
std::string Format(std::string_view format, const std::vector<FormatArg>& args,
                   const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
