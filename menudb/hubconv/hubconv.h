// Hubconv's options and its work: the menu database raised to structure version 2.
#pragma once

#include "menudb/console/console_parameter.h"

namespace kv {

// "hubconv [-aho] [-l <logfile>]"; a plain argument is the log file.
class TKonvParameter : public TParameter {
public:
    TKonvParameter();

protected:
    int HandleOption(const std::string& arg, size_t& pos) override;
    void HandleValue(int slot, const std::string& value) override;
    void NoArguments() override {}

private:
    bool logOptionSeen_ = false;
};

// The upgrade on the menudb data source of the suite configuration. Errors are reported
// through the console layer; an error it raises is reported by the program frame.
void RunHubconv();

} // namespace kv
