// A run that changes the menu database with its backup beside it (Ledgnum) keeps a marker file
// beside the backup: what the run has come to, and a lock on the marker, which the system lets go
// of however the process ends, so that a run at work is told from one killed midway (SIGKILL, a
// power cut). The next run and the menu's sign-on put right what a killed run left.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kv {

// The backup of the menu database that the console programs make: the work folder's
// menu\menubak.mdb.
std::string MenuBackupFile();
// Puts the backup back over the database (through a temporary file and a rename) and removes it.
bool PutMenuBackupBack(const std::string& backup, const std::string& database);

class TMenuBackupRun {
public:
    enum class TStage {
        Started,  // the backup is being made; nothing else is changed yet
        Changing, // the backup is made: the database (its lock rows too) may differ from it
        Done,     // the work stands; at most the run's menu lock is left
    };
    // What a killed run left at the backup.
    struct TLeft {
        long pid = 0;
        TStage stage = TStage::Started;
        std::string user; // whose menu lock it set (Windows-1252)
    };

    // The marker file of the backup, there while a run is at work or after one was killed.
    static std::string MarkerOf(const std::string& backup) { return backup + ".run"; }
    // The marker of the backup, held by this process for the run of user; null, with why, when
    // another run at work holds it or it cannot be made.
    static std::unique_ptr<TMenuBackupRun> Take(const std::string& backup, const std::string& user,
                                                std::string& why);
    // The marker goes (unless kept): the run has ended in order.
    ~TMenuBackupRun();
    TMenuBackupRun(const TMenuBackupRun&) = delete;
    TMenuBackupRun& operator=(const TMenuBackupRun&) = delete;

    // What a run killed before this one left; nothing when the last run ended in order.
    const std::optional<TLeft>& Left() const { return left_; }
    // Written through to the disk before it answers: false when it could not be.
    bool SetStage(TStage stage);
    // The marker stays for the next run: what is left could not be put right now.
    void Keep() { keep_ = true; }

private:
    TMenuBackupRun(std::string marker, int fd, std::string user);

    std::string marker_;
    int fd_ = -1;
    std::string user_;
    std::optional<TLeft> left_;
    bool keep_ = false;
};

} // namespace kv
