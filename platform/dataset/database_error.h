// The errors of datasets, fields and providers.
#pragma once

#include "platform/platform_errors.h"

namespace kv {

// A dataset or field operation the dataset's state or rules refuse, or a database's error.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The failure of one change while a change log is applied.
class EUpdateError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The error handed to a client dataset's reconcile handler for one failed change.
class EReconcileError : public EUpdateError {
public:
    using EUpdateError::EUpdateError;
};

} // namespace kv
