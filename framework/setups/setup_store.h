// The rows of one form's named setups in the setup database: names, system setups, storing,
// removing, loading a text and the last-used mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/setups/setup_database.h"

namespace kv {

// The form's identity in OPSDB_OPSAET: a row of the form has its OPS_ID, OPS_KONTEKST, OPS_FAG.
struct TSetupIdentity {
    int32_t Fag = 0;
    int32_t SetupId = 0;
    int32_t ContextNumber = -1;
};

// Names are Windows-1252, as the rows hold them. Every change of rows (a save: remove, insert,
// mark; a delete; a mark) is one transaction on the setup database under the user's lock: a
// failure rolls it back whole and the buffer is read again, so memory and database agree.
class TSetupStore {
public:
    enum TMode { ModeSaveAs = 0, ModeChoose = 1, ModeDelete = 2 };

    // Opens the setup database through the program's instance, or works on the given buffer.
    explicit TSetupStore(TSetupIdentity identity, TDBBSysOps* buffer = nullptr);

    TSetupIdentity Identity;
    int Mode = ModeSaveAs;
    std::string Name;
    std::string CurrentName;
    int32_t SetupType = 0;
    int32_t Konsekvens = 0;
    // The setup text (at most SetupTextRoom characters).
    std::string Text;
    // Set when the setup database could not be written (damaged or removed while the program
    // runs): the user was told which database and why, and nothing changed.
    bool DatabaseFailed = false;

    int32_t SetupIndex(const std::string& name);
    std::vector<std::string> SetupNames();
    bool SetupExists(const std::string& name);
    bool IsSystemSetup(const std::string& name);
    // Refused (with its information box) for a system setup and, when deleting, for the current
    // one; true otherwise, also when nothing was stored under the name.
    bool RemoveSetup(const std::string& name, bool isDelete);
    // Text stored under name as the user's, marked last used. False (nothing changed) for a system
    // setup's name, and for a text longer than the room, with its information box.
    bool StoreSetup(const std::string& name);
    // The stored text into Text, and the setup marked last used.
    void LoadSetupText(const std::string& name);
    void MarkLastUsed(const std::string& name);
    // The last used setup, else the first system setup, else the first setup of the form; "".
    std::string StartSetupName();

private:
    bool OfForm(const TSetupRow& row) const;
    std::vector<TSetupRow> Rows();
    // Runs change as one transaction under the user's lock; a failure rolls back and rereads. A
    // database that fails (or whose file is gone) is reported by name and answers false.
    template <class Change> bool Transaction(Change change);
    void ReportDatabaseFailure(const std::string& reason);
    bool RemoveRows(const std::string& name);
    void MarkRows(const std::string& name);

    TDBBSysOps& buffer_;
};

} // namespace kv
