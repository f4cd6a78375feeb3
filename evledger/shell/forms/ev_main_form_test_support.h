// Evledger's main form as the program's tests start it: as of 1 March 2005, adopted by the
// application, its boxes written to a log.
#pragma once

#include <string>
#include <vector>

#include "evledger/shell/forms/ev_main_form.h"

namespace kvtest {

// The log gets "info: ", "fejl: " and "spørgsmål: " lines, a question cut to questionLength
// characters; every question is answered with answer.
kv::TfrmEvMain& AdoptLoggedMainForm(kv::TEvApplication& app, const kv::TEvRegistries& registries,
                                    std::vector<std::string>& log, bool answer,
                                    std::size_t questionLength = std::string::npos);

} // namespace kvtest
