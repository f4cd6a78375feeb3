// Bringing a member's field database into the working folder and checking the four structures the
// export libraries read: closed norms, national open norms, the field database and the member's
// norm set.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The structure versions this build reads.
inline constexpr int32_t ClosedNormStrukVers = 14;
inline constexpr int32_t OpenNormStrukVers = 9;
inline constexpr int32_t EjdDbStrukVers = 19;

// The help-context numbers of the checks' errors (EKvNonFatalErr).
enum TEjdDbCheckCode : int32_t {
    EjdDbNoStructure = 900001,
    ClosedNormsUnreadable = 900002,
    OpenNormMdbNoStructure = 900003,
    OpenNormBinUnreadable = 900004,
    ClosedNormsWrongVersion = 900005,
    OpenNormMdbWrongVersion = 900006,
    EjdDbWrongVersion = 900007,
    OpenNormBinWrongVersion = 900008,
    EjdDbNotUpdated = 900009,
    EjdDbNotCopied = 900010,
};

// Frees the buffers, copies the member's ZUZI\markdb.mdb into the working folder, checks the
// structures in the order closed norms, national open norms, field database, norm set, update
// state (the first fault raises), creates the buffers and sets the sources "QV", the member's norm
// set and the member. The norm level stays what the caller set. The buffers and connections of
// NormEnv() are used. A member number that cannot name a folder, and a copy that fails, raise
// before anything connects; a database the driver cannot read raises with the driver's text.
void OpenEjdDb(const std::string& member);
// Frees the buffers and closes the field database.
void CloseEjdDb();

// The version of the first row, or the code as the value when the structure cannot be read.
int32_t ReadEjdDbVersion();
int32_t CheckedClosedNormVersion();
int32_t ReadOpenNormMdbVersion();
int32_t CheckedOpenNormBinVersion(const std::string& normSet);

} // namespace kv
