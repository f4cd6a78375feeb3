// HandGdn.bin: the commercial fertiliser applied to the harvest year's field crops.
#pragma once

#include "transfer/xferev/ev_file_writer.h"

namespace kv {

class TKeyFigureEngine;
class TXferevLog;

class THandGoedToEv : public TEvFileWriter {
public:
    THandGoedToEv(std::string fileName, int32_t aar, TKeyFigureEngine& engine, const TXferevLog& log);
    std::string FallbackText() const override;

protected:
    void Fill() override;

private:
    TKeyFigureEngine& engine_;
    const TXferevLog& log_;
};

} // namespace kv
