// The field-database tidy-up of one member: a working copy of the member's ZUZI\markdb.mdb is
// checked, tidied in one transaction and copied back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_login.h"
#include "maintenance/tidyup/rydop_hooks.h"

namespace kv {

// The field database's structure version that this tidy-up knows.
inline constexpr int32_t RydopStructureVersion = 19;

// Closed → OpenRydop true (working copy made, connection to "markdb" open) → RunRydop →
// CloseRydop (connection freed, copy back). The working copy stays in the working folder.
class TRydop {
public:
    explicit TRydop(TRydopHooks hooks, TODBCLayer& layer = ODBCLayer(),
                    TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile()));
    ~TRydop();
    TRydop(const TRydop&) = delete;
    TRydop& operator=(const TRydop&) = delete;

    // While RunRydop runs (its hooks may let the program's window answer), OpenRydop answers
    // false and CloseRydop and a second RunRydop do nothing: the run goes on with its copy.
    //
    // Makes the working copy and checks it: true when the tidy-up may run. A member number that
    // would leave the properties' folder, a missing or read-only database, more or fewer than
    // one administration row and another structure version answer false after their box. A
    // working copy another connection holds, and a data source that cannot be opened, raise
    // EKvFatalErr "Kunne ikke åbne ODBC-forbindelsen markdb".
    bool OpenRydop(const std::string& member);
    // Every step in one transaction, then the line with the error total. A step that fails rolls
    // back every step: its text is the last line and the answer false.
    bool RunRydop();
    // Frees the connection and copies the working copy back, only when a RunRydop of this member
    // committed corrections. False, after an error box naming the member's file, when that copy
    // failed (the member's file is then as it was).
    bool CloseRydop(const std::string& member);

    int32_t ErrorTotal() const { return errorTotal_; }
    // The hooks in force; a window that shows the report while it runs sets the sink for its life.
    TRydopHooks& Hooks() { return hooks_; }

private:
    void Report(const std::string& text) const;
    bool Refuse(const std::string& text, bool asError) const;
    bool CheckAdministration();

    TRydopHooks hooks_;
    TODBCLayer& layer_;
    TODBCLogin login_;
    std::unique_ptr<ODBCdbCl> connection_;
    // The member whose working copy OpenRydop made and RunRydop tidied with corrections.
    std::optional<std::string> openedFor_;
    bool corrected_ = false;
    bool running_ = false;
    int32_t errorTotal_ = 0;
};

} // namespace kv
