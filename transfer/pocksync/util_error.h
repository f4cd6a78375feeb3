// The synchroniser helpers' own error: raised with a Danish text for the user.
#pragma once

#include "platform/platform_errors.h"

namespace kv::pocksync {

class EKvUtilError : public Exception {
public:
    using Exception::Exception;
};

} // namespace kv::pocksync
