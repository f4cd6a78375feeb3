// The norm phase of an extraction: the units, fixed texts and standard consumption items the
// handheld program offers, written into a fresh PDANorm.mdb and flagged when the property's
// field-plan extract uses them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kv::pocksync {

class TClosedNorms;
class TSyncDatabase;

class TNormExtract {
public:
    using TAddLog = std::function<void(const std::string& line)>;

    // target: the open copy of the norm template. The norm database, the property's field
    // database (its own norms) and its field-plan extract are attached; raises EKvUtilError when
    // one cannot be. normSaet: the property's norm set, whose adviser norms are sent.
    TNormExtract(TSyncDatabase& target, const std::filesystem::path& normDatabase,
                 const std::filesystem::path& fieldDatabase, const std::filesystem::path& fieldPlanExtract,
                 TClosedNorms& closedNorms, std::string normSaet, TAddLog addLog);
    ~TNormExtract();
    TNormExtract(const TNormExtract&) = delete;
    TNormExtract& operator=(const TNormExtract&) = delete;

    // The steps in the order the norm phase runs them. A failing pass is logged ("Fejl: " and the
    // database's text) and leaves its rows out; the yield-line combination and the in-use flags
    // raise EKvUtilError when a statement fails, their changes undone.
    void ExtractEnheder();
    void ExtractStdAfgr(int firstYear, int lastYear);
    void ExtractUdbytteTyper(int firstYear, int lastYear);
    void ExtractUdbytteLinier();
    void ExtractNormSorter(int firstYear, int lastYear);
    void ExtractHandGdn(int firstYear, int lastYear);
    void ExtractMiddelHandNavn(int firstYear, int lastYear);
    void ExtractAndreForbrug(int firstYear, int lastYear);
    void ExtractMaskiner(int firstYear, int lastYear);
    void ExtractSortsgrupper(int firstYear, int lastYear);
    void ExtractFasteTekster();
    void MarkerNormerIBrug();

private:
    struct TOpenNorm;
    // Both passes of an open-norm table: the norm database, then the property's own norms.
    void ExtractOpenNorms(const TOpenNorm& norm, int firstYear, int lastYear);
    // Runs the statements in one transaction; false (logged) when one fails.
    bool Run(std::initializer_list<std::string> statements);
    // The same, raising EKvUtilError in place of the log line.
    void RunOrRaise(std::initializer_list<std::string> statements);

    TSyncDatabase& target_;
    TClosedNorms& closedNorms_;
    std::string normSaet_;
    TAddLog addLog_;
};

} // namespace kv::pocksync
