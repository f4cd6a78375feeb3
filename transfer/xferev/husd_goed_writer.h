// HusdrGdn.bin: the livestock-manure events of the harvest year and the next.
#pragma once

#include "transfer/xferev/ev_file_writer.h"

namespace kv {

class TTransferKeyFigures;

class THusdGoedToEv : public TEvFileWriter {
public:
    THusdGoedToEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures);
    std::string FallbackText() const override;

protected:
    void Fill() override;

private:
    TTransferKeyFigures& figures_;
};

} // namespace kv
