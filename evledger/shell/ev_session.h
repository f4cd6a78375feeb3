// The program's state that every part of Evledger reads: the current period and member, the
// user's and member's values of the start file, the roles, and how the program speaks to the
// user (boxes and progress), which the main form wires to its dialogs and tests record.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/date_time.h"

namespace kv {

struct TEvUserDialogs {
    std::function<void(const std::string& text)> Information;
    std::function<void(const std::string& text)> Error;
    // Yes / No with No as the default; true for Yes.
    std::function<bool(const std::string& text)> Question;
    // A progress dialog: its caption and maximum at the start, a step, and the end.
    std::function<void(const std::string& caption, int maximum)> ProgressStart;
    std::function<void()> ProgressStep;
    std::function<void()> ProgressEnd;
    // Lets the window paint between long steps.
    std::function<void()> ProcessMessages;

    // Through the hooks above; a missing hook does nothing (Question answers No).
    void Inform(const std::string& text) const;
    void Fail(const std::string& text) const;
    bool Ask(const std::string& text) const;
};

class TDAODatabase;
class TJobRefreshes;

struct TEvSession {
    int CurrentPeriodId = 0;
    TDateTime CurrentPeriodStart = 0;
    TDateTime CurrentPeriodEnd = 0;
    int CurrentMemberId = 0;

    // BRUGER of the start file.
    std::string UserInitials, UserName, UserLevel, ToolbarSetting;
    bool ShowNormSymbols = false;
    bool ListsAlphabetical = false;
    // MEDLEM of the start file.
    std::string MemberNumber, MemberTitle, MemberName, CoTitle, CoName, Address1, Address2, Address3, City,
        Phone1, Phone2, Fax, Email, SeNumber;
    int PostCode = 0;

    // Roles of evledger.ini [Roller]; a translation administrator is always a norm administrator.
    bool NormAdministrator = false;
    bool TranslationAdministrator = false;
    bool LayoutAdministrator = false;
    // evledger.ini [Programmer] lommeregner: the calculator program; empty: none.
    std::string Calculator;

    // The tables banner page is shown: norm queries then read every validity.
    bool TablesPageShown = false;

    TEvUserDialogs Dialogs;
    // The norm file the norm modules read: an area's lines, read with the norm rows of the moment,
    // are read again once the file was written since. Null: the lines are never taken as stale.
    const TDAODatabase* NormFile = nullptr;
    // Set while a print job runs: what the job brought up to date is not done again until the
    // property file is written.
    TJobRefreshes* JobRefreshes = nullptr;
};

// Reads the start file's BRUGER and MEDLEM values in the order of the table of start values:
// a postnr that is the missing integer or empty gives 0, one that is no integer is reported
// through Dialogs.Error and gives 0, and the rest is still read.
void ReadStartValues(TEvSession& session, const std::filesystem::path& startFile);
// Reads evledger.ini of the module folder: the roles by the user's initials (upper-cased,
// ";"-separated lists) and the calculator. A missing file gives no roles and no calculator.
void ReadProgramSettings(TEvSession& session, const std::filesystem::path& evledgerIni);

} // namespace kv
