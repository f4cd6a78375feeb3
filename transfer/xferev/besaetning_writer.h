// Besaetn.bin: one record per livestock holding of the harvest year.
#pragma once

#include "transfer/xferev/ev_file_writer.h"

namespace kv {

class TTransferKeyFigures;

class TBesatoEv : public TEvFileWriter {
public:
    TBesatoEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures);
    std::string FallbackText() const override;

protected:
    void Fill() override;

private:
    TTransferKeyFigures& figures_;
};

} // namespace kv
