// The run log of Xferev.
#include "transfer/xferev/xferev_log.h"

#include "platform/code_page.h"
#include "transfer/common/transfer_file.h"

namespace kv {

void TXferevLog::Write(const std::string& text) const {
    AppendToTransferFile(file_.string(), Utf8ToCp1252(text));
}

} // namespace kv
