// Ravnport's start-up checks, run before its conversion page shows: the closed norms, the norm
// database (raised through the converter libraries when older) and the national open norms, each
// at the structure version the conversion reads; then the data sources the conversion needs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class TBufferConnections;
class TRavnConversion;

inline constexpr int32_t ClosedNormStructureVersion = 13;
inline constexpr int32_t NormDatabaseStructureVersion = 8;
inline constexpr int32_t OpenNormStructureVersion = 8;

struct TStartCheckHooks {
    // The error box (text already translated).
    std::function<void(const std::string& text)> Error;
    // The yes/no question: 6 yes, 7 no.
    std::function<int(const std::string& text)> Question;
    // Raises the norm database from its version (the converter chain); its answer is not used.
    std::function<bool(int32_t fromVersion)> UpgradeNormDatabase;
    // Sending to the log server on or off.
    std::function<void(bool on)> SetLogOn;
    // Lets the screen repaint between the steps.
    std::function<void()> ProcessMessages;
};

struct TStartCheckSettings {
    bool PCPAloneMode = false;
    bool Restart = false;      // the start file's [START] foerstegang = 0
    int StartFileLogLevel = 0; // its [START] LogLevel (0 without a start file)
    int InterfaceVersion = 1;  // its [START] interfaceversion
    int LogLevel = 0;          // the program's; replaced by the start file's unless PCPAloneMode
};

class TRavnportStartChecks {
public:
    TRavnportStartChecks(TBufferConnections& connections, TRavnConversion& conversion,
                         TStartCheckHooks hooks);

    // The main form's StartModule: false when a check failed (its box shown), the connections closed.
    bool StartInitialise(TStartCheckSettings& settings);

    // The closed norms' version, and that the file can be read through.
    bool CheckmLNormBinVersion(int logLevel);
    bool CheckNormMdbVersion();
    bool CheckmAanlaBinVersion(int logLevel);
    // Every adviser norm set of the norm database has its open-norm file, which can be read
    // through; a missing or damaged one is named.
    bool CheckAdviserNormFiles();

    // N\source to N\dest, N being the field module's norm folder.
    bool CopyInNormFolder(const std::string& source, const std::string& dest);
    // <normerdir>mark\ with its separator.
    static std::string NormFolder();

private:
    enum class TNormDbRead { Read, NoRow, Unreadable };
    // The first M_STRUKVERS row of the norm database: NoRow without one, Unreadable when the
    // database that opened cannot be read (a statement refused, another program's lock).
    TNormDbRead ReadNormDbVersion(int32_t& version);
    void DeleteOpenNormFiles();
    // The names ("ABC03") of the norm database's adviser norm sets.
    std::vector<std::string> AdviserNormSets();
    // The national file and every adviser norm set's file, from the norm database.
    void RebuildOpenNormFiles();
    // The refusal of an open-norm file that cannot be read through, with the reason.
    static std::string OpenNormFileFault(const std::string& file, const std::string& set,
                                         const std::string& problem);
    void CloseAll();
    void Message(const std::string& text);
    void Pump();

    TBufferConnections& connections_;
    TRavnConversion& conversion_;
    TStartCheckHooks hooks_;
};

} // namespace kv
