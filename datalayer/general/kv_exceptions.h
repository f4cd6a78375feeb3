// The suite's own exception classes: the class says how serious and what kind, the text what happened.
#pragma once

#include "platform/platform_errors.h"

namespace kv {

class EKvException : public Exception {
public:
    using Exception::Exception;
};

// The current operation cannot recover.
class EKvFatalErr : public EKvException {
public:
    using EKvException::EKvException;
};

// The program may go on; shown as a warning.
class EKvNonFatalErr : public EKvException {
public:
    using EKvException::EKvException;
};

// A wanted record, key or value does not exist.
class EKvMissingData : public EKvFatalErr {
public:
    using EKvFatalErr::EKvFatalErr;
};

// A binary table file cannot be created, opened, closed or read whole.
class EKvIOErr : public EKvFatalErr {
public:
    using EKvFatalErr::EKvFatalErr;
};

// A function of an outside library cannot be called because it is not bound.
class EKvKanIkkeKaldes : public EKvFatalErr {
public:
    EKvKanIkkeKaldes(const std::string& functionName, const std::string& libraryName)
        : EKvFatalErr("Kan ikke kalde funktion " + functionName + " i link-library " + libraryName) {}
};

} // namespace kv
