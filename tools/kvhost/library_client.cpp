/*
 * Converts between UTF-8 strings and the length-prefixed Windows-1252 texts of the library
 * interface, for arguments going in and error messages coming out.
 */
#include "tools/kvhost/library_client.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstring>

namespace kv::kvhost {

LastError LibraryClient::Error(int32_t maxLen) const {
    kv_short_string message{};
    LastError error;
    GetLastError(&error.code, &message, maxLen);
    error.text = Cp1252ToUtf8(std::string_view(message.text, message.length));
    return error;
}

kv_short_string LibraryClient::ShortString(const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    kv_short_string text{};
    // Capped at 255, the most a one-byte length can hold; longer text is cut.
    text.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 255));
    std::memcpy(text.text, bytes.data(), text.length);
    return text;
}

} // namespace kv::kvhost
