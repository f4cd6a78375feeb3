// Format with Delphi's placeholder rules, on the suite's own settings.
#include "platform/delphi_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Expands a format text in one pass from left to right: ordinary characters are copied, and a
// percent sign starts a placeholder that is parsed, converted and then padded. The parsing methods
// share the read position and the argument index, so the order of their calls decides which
// argument each one gets. A star for width or precision therefore takes its integer before the
// value itself is taken. Lengths for padding and cutting are counted by skipping UTF-8
// continuation bytes. A bad placeholder or argument raises an exception that quotes the whole
// format.
size_t CharacterCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first count characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls on the lead byte after the last wanted character, so no character is
            // split: "æblegrød" cut to 3 ends before the "e", after 4 bytes.
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::string Digits(uint64_t value, int base) {
    // Holds the 20 decimal or 16 hexadecimal digits of the largest value; a base such as 2 would
    // need up to 64.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string s(buffer, result.ptr);
    // to_chars writes hexadecimal letters in lower case.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// %u and %x of a negative 32-bit argument show its 32 bits, as they did for an Integer.
uint64_t UnsignedBits(int64_t value) {
    // -1 becomes 4294967295, while a value below the 32-bit range keeps all 64 bits: -2147483649
    // shows in hexadecimal as FFFFFFFF7FFFFFFF.
    if (value < 0 && value >= INT32_MIN)
        return static_cast<uint32_t>(static_cast<int32_t>(value));
    return static_cast<uint64_t>(value);
}

// Keeps a view and references, so the format, arguments and settings must outlive it. Run does not
// reset the position, so an object serves one call.
class Formatter {
public:
    Formatter(std::string_view format, const std::vector<FormatArg>& args, const FormatSettings& settings)
        : format_(format), args_(args), settings_(settings) {}

    std::string Run() {
        std::string out;
        while (pos_ < format_.size()) {
            const char c = format_[pos_++];
            if (c != '%') {
                out += c;
                continue;
            }
            if (Peek() == '%') {
                ++pos_;
                out += '%';
                continue;
            }
            out += Placeholder();
        }
        return out;
    }

private:
    [[noreturn]] void Fail() const {
        throw EConvertError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
    }

    // The '\0' at the end matches none of the characters the parser looks for, which spares the
    // callers a bounds check.
    char Peek() const { return pos_ < format_.size() ? format_[pos_] : '\0'; }

    const std::variant<int64_t, double, std::string>& NextArg() {
        if (argIndex_ >= args_.size())
            Fail();
        return args_[argIndex_++].Value();
    }

    // Digits, or "*" for an integer taken from the arguments.
    bool ReadNumber(int64_t& number) {
        if (Peek() == '*') {
            ++pos_;
            const auto& arg = NextArg();
            if (!std::holds_alternative<int64_t>(arg))
                Fail();
            number = std::get<int64_t>(arg);
            return true;
        }
        const size_t start = pos_;
        // Without digits the result is false, the number is 0 and the position has not moved.
        number = 0;
        while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
            number = number * 10 + (format_[pos_] - '0');
            // Checked after each digit, so a long run of digits is refused before it can overflow.
            if (number > 1000000)
                Fail();
            ++pos_;
        }
        return pos_ > start;
    }

    // "%" [index ":"] ["-"] [width] ["." precision] type
    std::string Placeholder() {
        // The first number may be an index or a width, and only the next character tells: "%1:s"
        // has index 1, "%5d" has width 5.
        int64_t number = 0;
        bool haveNumber = ReadNumber(number);
        if (haveNumber && Peek() == ':') {
            ++pos_;
            if (number < 0)
                Fail();
            // Later placeholders count on from here, so "%1:s %s" takes the second and third
            // arguments. NextArg checks the range.
            argIndex_ = static_cast<size_t>(number);
            haveNumber = false;
        }
        bool left = false;
        if (!haveNumber && Peek() == '-') {
            ++pos_;
            left = true;
        }
        if (!haveNumber)
            haveNumber = ReadNumber(number);
        int64_t width = haveNumber ? number : 0;
        // Only a star can give a negative width; it means left alignment, as a minus sign does.
        if (width < 0) {
            left = true;
            width = -width;
        }
        // Negative means no precision, also when a star supplies it; a point without digits means
        // 0.
        int64_t precision = -1;
        if (Peek() == '.') {
            ++pos_;
            if (!ReadNumber(precision))
                precision = 0;
        }
        if (pos_ >= format_.size())
            Fail();
        const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(format_[pos_++])));
        std::string text = Convert(type, precision);
        const size_t length = CharacterCount(text);
        // Width is a minimum: longer text passes uncut.
        if (static_cast<size_t>(width) > length) {
            const std::string blanks(static_cast<size_t>(width) - length, ' ');
            text = left ? text + blanks : blanks + text;
        }
        return text;
    }

    std::string Convert(char type, int64_t precision) {
        const auto& arg = NextArg();
        switch (type) {
        case 'D':
        case 'U':
        case 'X': {
            if (!std::holds_alternative<int64_t>(arg))
                Fail();
            const int64_t value = std::get<int64_t>(arg);
            std::string sign;
            std::string digits;
            if (type == 'D') {
                if (value < 0)
                    sign = "-";
                // Negated as unsigned because the lowest int64_t has no positive counterpart; it
                // yields 9223372036854775808.
                digits =
                    Digits(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), 10);
            } else {
                digits = Digits(UnsignedBits(value), type == 'U' ? 10 : 16);
            }
            // Zeros go in before the sign is joined, so -5 with precision 3 gives "-005". The cap
            // of 64 stays above the at most 20 digits, so the subtraction cannot wrap.
            if (precision > static_cast<int64_t>(digits.size()))
                digits.insert(0, static_cast<size_t>(std::min<int64_t>(precision, 64)) - digits.size(), '0');
            return sign + digits;
        }
        case 'S': {
            if (!std::holds_alternative<std::string>(arg))
                Fail();
            const std::string& value = std::get<std::string>(arg);
            if (precision >= 0)
                return std::string(FirstCharacters(value, static_cast<size_t>(precision)));
            return value;
        }
        case 'F':
        case 'N':
        case 'E':
        case 'G': {
            if (!std::holds_alternative<double>(arg))
                Fail();
            const double value = std::get<double>(arg);
            if (type == 'F' || type == 'N') {
                const int decimals = precision < 0 ? 2 : static_cast<int>(std::min<int64_t>(precision, 18));
                return FloatToStrF(value, type == 'F' ? TFloatFormat::ffFixed : TFloatFormat::ffNumber, 18,
                                   decimals, settings_);
            }
            // Here precision counts significant digits, not decimals, and 0 is raised to 1.
            const int digits = precision < 0 ? 15 : static_cast<int>(std::clamp<int64_t>(precision, 1, 18));
            return FloatToStrF(value, type == 'E' ? TFloatFormat::ffExponent : TFloatFormat::ffGeneral,
                               digits, 3, settings_);
        }
        default:
            Fail();
        }
    }

    std::string_view format_;
    const std::vector<FormatArg>& args_;
    const FormatSettings& settings_;
    size_t pos_ = 0;
    size_t argIndex_ = 0;
};

} // namespace

std::string Format(std::string_view format, const std::vector<FormatArg>& args,
                   const FormatSettings& settings) {
    return Formatter(format, args, settings).Run();
}

} // namespace kv
