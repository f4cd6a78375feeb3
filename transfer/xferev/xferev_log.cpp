// The run log of Xferev.
#include "transfer/xferev/xferev_log.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"

namespace kv {

void TXferevLog::Write(const std::string& text) const {
    AppendToFile(file_, Utf8ToCp1252(text));
}

} // namespace kv
