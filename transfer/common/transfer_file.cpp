// Writing an exchange file through the binary table file.
#include "transfer/common/transfer_file.h"

#include <system_error>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/kv_exceptions.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"

namespace kv {

void SaveTransferFile(TRAMTable& table, const std::string& fileName) {
    try {
        TBinFile file(fileName);
        file.OpenWrite();
        table.SaveToBinFile(file);
        file.Close();
    } catch (const EInOutError& e) {
        // The file's own "I/O error <n>" names neither the file nor the reason.
        throw EKvIOErr(Format("Kan ikke skrive filen %0:s: %1:s",
                              {fileName, std::system_category().message(e.Code())}));
    }
}

} // namespace kv
