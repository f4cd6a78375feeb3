/*
 * Copies text between UTF-8 strings and length-prefixed Windows-1252 buffers; the length byte
 * alone marks the end, as no terminating zero is written.
 */
#include "reports/abi/short_string.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstring>

namespace kv::reports {

std::string FromShortString(const kv_short_string* value) {
    if (value == nullptr)
        return {};
    return Cp1252ToUtf8(std::string_view(value->text, value->length));
}

void ToShortString(const std::string& utf8, kv_short_string* buffer, int maxLen) {
    if (buffer == nullptr)
        return;
    const std::string bytes = Utf8ToCp1252(utf8);
    // The cut follows the conversion, so it counts Windows-1252 bytes, one to a character: 300
    // bytes with maxLen 80 give 80. A negative maxLen is raised to 0 first, as the cast would make
    // it huge.
    const size_t length = std::min<size_t>({bytes.size(), 255, static_cast<size_t>(std::max(0, maxLen))});
    std::memcpy(buffer->text, bytes.data(), length);
    buffer->length = static_cast<uint8_t>(length);
}

} // namespace kv::reports
