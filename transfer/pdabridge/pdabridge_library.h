// What the handheld library holds from its load to its unload: the key-figure engine with the
// harvest-year host, the id counters, the timing probes, the economy library and the trace level.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fieldplan/keyfigures/key_figure_engine.h"
#include "transfer/pdabridge/unique_ids.h"

namespace kv {

class tTidSonde;

// The trace level: the rest of the first of the host's first nine arguments that begins with
// "-L" or "/L" (either case), as an integer; 0 without one or when it is no number.
int TraceLevelFromArguments(const std::vector<std::string>& arguments);

class TPdaBridgeLibrary {
public:
    // The load: the engine and its host, the probes "KopiDyrk" and "MarkOpstart" (started), the
    // economy library when present, the trace level, and the stamp of the rows the buffers write.
    explicit TPdaBridgeLibrary(const std::vector<std::string>& hostArguments);
    // The unload: the economy library, the probes and the engine go; the stamp hook is put back.
    ~TPdaBridgeLibrary();
    TPdaBridgeLibrary(const TPdaBridgeLibrary&) = delete;
    TPdaBridgeLibrary& operator=(const TPdaBridgeLibrary&) = delete;

    TKeyFigureEngine& Engine() { return engine_; }
    TntHostAar& Host() { return engine_.Host(); }
    TUniqueIds& UniqueIds() { return uniqueIds_; }
    tTidSonde& KopiDyrk() { return *kopiDyrk_; }
    tTidSonde& MarkOpstart() { return *markOpstart_; }
    int TraceLevel() const { return traceLevel_; }
    // The suite's installation check, on the first run after the load only.
    void CheckInstallationOnce();

    // "Starter " + what (level above 0) and "Parametre" + params (level above 1); "Forlader " +
    // what (level above 0). They go to the engine's log client, which this library leaves off.
    void LogStart(const std::string& name, const std::string& what, const std::string& params = {});
    void LogLeave(const std::string& name, const std::string& what);

private:
    TKeyFigureEngine engine_;
    TUniqueIds uniqueIds_;
    tTidSonde* kopiDyrk_;
    tTidSonde* markOpstart_;
    int traceLevel_;
    bool installationChecked_ = false;
    std::function<void(int table, void* rec)> savedStamp_;
};

} // namespace kv
