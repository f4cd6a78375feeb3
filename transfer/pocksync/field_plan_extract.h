// The field phase of an extraction: a member's field plan for the harvest years of a link,
// copied from its field database (and the norm database's names) into a fresh kvMarkPDA.mdb.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kv::pocksync {

class TSyncDatabase;

class TFieldPlanExtract {
public:
    using TAddLog = std::function<void(const std::string& line)>;

    // target: the open copy of the template. The field and norm databases are attached to it
    // for the steps; raises EKvUtilError when one cannot be attached.
    TFieldPlanExtract(TSyncDatabase& target, const std::filesystem::path& fieldDatabase,
                      const std::filesystem::path& normDatabase, TAddLog addLog);
    ~TFieldPlanExtract();
    TFieldPlanExtract(const TFieldPlanExtract&) = delete;
    TFieldPlanExtract& operator=(const TFieldPlanExtract&) = delete;

    // The steps in the order the field phase runs them. Each writes its table in one
    // transaction; a failing statement is logged ("Fejl: " and the database's text) and leaves
    // its table empty, and the phase goes on.
    void ExtractMarkPlan(const std::string& member, int firstYear, int lastYear);
    void ExtractSorter(int firstYear, int lastYear);
    void ExtractDyrkningsplan(int firstYear, int lastYear);
    void ExtractGdnLager(int firstYear, int lastYear);
    void ExtractBM(int firstYear, int lastYear);
    // False when a copy failed; normSaet is the last administrative row's norm set, 8 characters.
    // The rows of M_AdmEjdData are stamped with the time of the extraction.
    bool ExtractAdmTabeller(std::string& normSaet);

private:
    // Runs the statements in one transaction; false (logged) when one fails.
    bool Run(std::initializer_list<std::string> statements);
    // The link's years as "a,b,c"; empty (logged as an error) when lastYear < firstYear.
    std::string YearList(int firstYear, int lastYear);

    TSyncDatabase& target_;
    TAddLog addLog_;
};

} // namespace kv::pocksync
