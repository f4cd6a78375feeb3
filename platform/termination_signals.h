// Ctrl-C (SIGINT), the end of a session (SIGTERM) and a closed terminal (SIGHUP) taken as a
// request to end rather than the end itself: the program stops where it can, gives back its lock
// rows and files, and ends by itself.
#pragma once

#include <string>

namespace kv {

class TTerminationSignals {
public:
    // Catches the three signals from now on, but for one the process was started to ignore;
    // one object a process. Its end gives the signals their earlier action back.
    TTerminationSignals();
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // The last of the signals that came; 0 while none has.
    static int Received();
    // Readable once a signal came, for an event loop to watch; -1 when it could not be made.
    int WakeFd() const;
    // Empties WakeFd after the loop saw it.
    void Drain() const;
};

// "SIGINT", "SIGTERM", "SIGHUP"; any other as its number.
std::string SignalName(int signal);

} // namespace kv
