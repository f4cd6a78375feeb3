// Ledgnum's options and its work: every member's district, account-plan and economy numbers
// copied from the member's own economy database into the menu database.
#pragma once

#include "menudb/console/console_parameter.h"

namespace kv {

// "ledgnum [-afhov] [-l <logfile>] [-c <csvfile>]"; plain arguments are the log and csv files.
class TLedgnumParameter : public TParameter {
public:
    TLedgnumParameter();

    bool Force = false;
    bool AccessErrors = false;
    // Empty until given: the run then writes the base directory's okon_nr.csv.
    std::string CsvFile;
    bool CsvGiven = false;

protected:
    int HandleOption(const std::string& arg, size_t& pos) override;
    void HandleValue(int slot, const std::string& value) override;
    void NoArguments() override {}
};

void RunLedgnum(const TLedgnumParameter& parameter);

} // namespace kv
