// EjdToEv.bin: the property's land areas and its property-wide treatment indexes.
#pragma once

#include "transfer/xferev/ev_file_writer.h"

namespace kv {

class TTransferKeyFigures;

class TEjdInfotoEv : public TEvFileWriter {
public:
    TEjdInfotoEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures);
    std::string FallbackText() const override;

protected:
    void Fill() override;

private:
    TTransferKeyFigures& figures_;
};

} // namespace kv
