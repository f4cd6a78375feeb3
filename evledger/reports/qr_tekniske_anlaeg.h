// The technical installations section "Tekniske anlæg": six lists of the current period (manure
// storage, waste water, filling and washing places, fuel tanks, water abstraction, stable
// installations), each with its heading, column titles, one line per installation and the
// user's comment, between an introduction and a closing text.
#pragma once

#include <array>
#include <string>

#include "evledger/reports/qr_ev.h"
#include "platform/dataset/client_data_set.h"
#include "platform/format_settings.h"

namespace kv {

// A capacity as printed: whole number with thousand separators, then the unit; only the unit
// when there is no capacity (NULL or 0).
std::string CapacityText(const TField& capacity, const std::string& unit, const FormatSettings& fs);

class TqrTekniskeAnlaeg : public TqrEv {
public:
    explicit TqrTekniskeAnlaeg(TReportEnvironment& env);

    // The six datasets back in the open or closed state they had before the section ran.
    void AfterOutput() override;

protected:
    void QuickRepBeforePrint(bool& printReport) override;

private:
    std::array<TClientDataSet*, 6> Datasets() const;

    std::array<bool, 6> wasOpen_{};
    bool restorePending_ = false;
};

} // namespace kv
