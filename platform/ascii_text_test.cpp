// The ASCII test: every length past its word sizes, with one byte of 0x80 or more at each place.
#include <gtest/gtest.h>

#include <string>

#include "platform/ascii_text.h"

namespace kv {
namespace {

TEST(AsciiTextTest, ABytePast0x7FAnywhereInTextOfAnyLengthIsFound) {
    // The text lies inside other bytes that are not ASCII: none of them may be read.
    for (size_t length = 0; length <= 40; ++length) {
        std::string around(length + 16, '\xE6');
        const std::string ascii = "Kolding \"J\" 'N' 0123456789 abcdefghijklmn~\x7F";
        around.replace(8, length, ascii.substr(0, length));
        const std::string_view text(around.data() + 8, length);
        EXPECT_TRUE(IsAscii(text)) << "length " << length;
        for (size_t at = 0; at < length; ++at) {
            for (const char high : {'\x80', '\xC3', '\xFF'}) {
                std::string changed = around;
                changed[8 + at] = high;
                EXPECT_FALSE(IsAscii(std::string_view(changed.data() + 8, length)))
                    << "length " << length << ", at " << at << ", byte "
                    << int(static_cast<unsigned char>(high));
            }
        }
    }
}

} // namespace
} // namespace kv
