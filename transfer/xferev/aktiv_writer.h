// Aktvstof.bin: the pesticide consumptions of the harvest year's field crops.
#pragma once

#include "transfer/xferev/ev_file_writer.h"

namespace kv {

class TKeyFigureEngine;
class TLeftOutLog;
class TXferevLog;
struct TAktivstofRec;

class TAktivtoEv : public TEvFileWriter {
public:
    TAktivtoEv(std::string fileName, int32_t aar, TKeyFigureEngine& engine, const TXferevLog& log);
    std::string FallbackText() const override;

protected:
    void Fill() override;

private:
    // The crop's consumptions of the mask's types, each as a record from rec's field numbers.
    void AddConsumptions(int32_t row, int32_t mask, TAktivstofRec& rec, TLeftOutLog& leftOut);

    TKeyFigureEngine& engine_;
    const TXferevLog& log_;
};

} // namespace kv
