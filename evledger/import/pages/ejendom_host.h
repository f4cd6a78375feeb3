// What the property pages ask of the main form and the database manager, and where the
// databases and the two diskette drives are. The main form fills it in.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TKvBasisForm;

struct TEjendomHost {
    // The norm database and the property database's working copy.
    std::filesystem::path NormDb, WorkPropertyDb;
    // "Diskettedrev A" and "Diskettedrev B": the folders drevA and drevB of section [Udlaes] of
    // evledger.ini; empty when not set.
    std::filesystem::path DriveA, DriveB;
    // The mount points of the removable media now there (RemovableMediaMountPoints).
    std::function<std::vector<std::filesystem::path>()> RemovableMedia;

    // Closes and opens dbEvNormer and dbEvEjendom.
    std::function<void()> CloseDatabases;
    std::function<void()> OpenDatabases;
    // The folder dialog "Vælg placering" with the offered folder chosen; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& offered)> ChooseFolder;
    // The main form's restart action.
    std::function<void()> Restart;
    // The Registrering banner page.
    std::function<void(bool enabled)> SetRegistrationEnabled;
    // The tool bar's work-block setup box, period box and period buttons.
    std::function<void(bool enabled)> SetPeriodControlsEnabled;
    // The five layout-setup actions.
    std::function<void(bool enabled)> SetLayoutActionsEnabled;
    // Gives a page form its menu of the main form's actions, by the menu's name
    // ("mnuIndtastData"); the form merges it into the main menu while it is active.
    std::function<void(TKvBasisForm& form, const char* menuName)> BuildMenu;
};

// Reads drevA and drevB of [Udlaes] of evledger.ini into host (paths as the suite writes them).
void ReadDiskDrives(TEjendomHost& host, const std::filesystem::path& evledgerIni);

// The folder an export to a drive (drive: DriveA or DriveB) offers first: the drive's folder when
// it is one, else the first removable medium, else the home folder.
std::filesystem::path OfferedDriveFolder(const TEjendomHost& host, const std::filesystem::path& drive);

} // namespace kv
