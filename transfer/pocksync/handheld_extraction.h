// TfrmUdtraek's work without its window: a linked property's two handheld databases,
// kvMarkPDA.mdb and PDANorm.mdb, rebuilt from their templates with progress, cancel and an error
// count. Each is built beside the old one and replaces it only when the extraction completes, so
// a cancel or failure leaves the property's extracts as they were.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "transfer/pocksync/dtm_main.h"

namespace kv::pocksync {

class TExtractionProgress;
class TSyncDatabase;

class TfrmUdtraek {
public:
    TfrmUdtraek(TdtmMain& dtm, TExtractionProgress& progress);

    // The program's status log; lines are dropped while it is empty.
    TSyncLog OnLog;

    // One line in the status log; a line with "Fejl" counts as an error.
    void AddLog(const std::string& text);
    int FejlAntal() const { return fejlAntal_; }
    const std::string& NormSaet() const { return normSaet_; }

    // Whether the norm and menu databases can be opened; with raiseOnError a failure is logged
    // ("makeConnections kan ikke åbne normfil" or "… menufil") and raises EKvUtilError.
    bool makeConnections(bool raiseOnError);

    // The link editor's properties, sorted: "<member> - <name>" for each property folder with a
    // field database whose member the menu database knows. Raises as makeConnections does.
    void GetEjendomsListe(std::vector<std::string>& list);

    // False when both databases were built (PDANorm.mdb only withNorms); true when the user
    // cancelled or the extraction failed. Raises when the norm or menu database, a template or
    // the closed norms cannot be read, or a norm statement fails; the extracts then stay as they
    // were.
    bool ExtractEjendom(const std::string& member, int firstYear, int lastYear, bool withNorms);

private:
    enum class TPhase { Done, Cancelled, Failed };
    TPhase ExtractMarkData(TSyncDatabase& fieldPlan, const std::string& member, int firstYear, int lastYear);
    // fieldPlanFile: the field-plan extract just built, whose references mark the norms in use.
    TPhase ExtractNormData(TSyncDatabase& norms, const std::filesystem::path& fieldPlanFile,
                           const std::string& member, int firstYear, int lastYear);
    bool CancelledNow();

    TdtmMain& dtm_;
    TExtractionProgress& progress_;
    int fejlAntal_ = 0;
    std::string normSaet_;
};

} // namespace kv::pocksync
