// A property's field database held while Ravnport converts the property: a write transaction that
// writes nothing. No other program changes the file between the copy into the working folder and
// the copy back, and no copy is taken half-way through another program's write.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kv {

class SqliteDatabase;

class TFieldDatabaseHold {
public:
    // How long another program's write may keep the file before it counts as locked.
    static constexpr int WaitMs = 2000;

    // Holds the member's ZUZI\markdb.mdb. Raises EKvFatalErr with the log's text when another
    // program holds it, it is read-only or it is no database.
    explicit TFieldDatabaseHold(const std::string& member);
    ~TFieldDatabaseHold();
    TFieldDatabaseHold(const TFieldDatabaseHold&) = delete;
    TFieldDatabaseHold& operator=(const TFieldDatabaseHold&) = delete;

    // The held database as the working copy ZUZI\markdb.mdb; raises EKvFatalErr.
    void CopyToWorking();
    // The working copy back over the held file (whole, by a rename); false when it failed and the
    // file is as it was.
    bool CopyBack();

private:
    std::string member_;
    std::filesystem::path file_;
    std::unique_ptr<SqliteDatabase> db_;
};

} // namespace kv
