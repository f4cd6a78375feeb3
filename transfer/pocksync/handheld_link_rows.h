// A handheld's link rows in a property's field database (group 14 of M_DIVERSEPARAMETRE): the
// plan number the import runs with, the times of the last sends and the norm version text sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::pocksync {

class TdtmMain;
class TSyncDatabase;

class THandheldLinkRows {
public:
    explicit THandheldLinkRows(TdtmMain& dtm) : dtm_(dtm) {}

    // The handheld's row id in the settings database (decimal text), its name, and the property
    // being imported.
    std::string PdaId;
    std::string PdaName;
    std::string CurrentBedrift;
    // Ends the program: a handheld linked twice in one field database cannot go on.
    std::function<void()> OnCloseProgram;

    // The handheld's plan number in CurrentBedrift's field database; false (with a message) when
    // it is linked there not once.
    bool FindLinkPlanNo(int32_t& planNo);
    // After the import reported property p changed: a still-linked property gets a new change
    // time; one whose link was removed in the settings loses its link rows. Raises EKvUtilError
    // when a database cannot be opened or a statement fails, changing nothing.
    void CheckPropertyLink(const std::string& p);
    // Whether the import's change table M_SYNC in <arbejddir>\Zuzi\Pocksync.mdb is empty.
    bool SyncTableEmpty();
    // The link rows of property p after a send: the times and the norm version text brought up to
    // date, or four new rows with a new plan number. All rows or none; raises EKvUtilError.
    void UpdateLinkRows(const std::string& p);
    // Once the handheld holds property p's fresh field data, the ids of its own records are gone
    // with its old database: what pdabridge kept of them is dropped. Raises EKvUtilError.
    void ForgetHandheldIdentities(const std::string& p);

private:
    // The plan numbers of the handheld's number-0 rows.
    std::vector<int32_t> LinkPlans(TSyncDatabase& db);
    void OpenFieldDatabase(TSyncDatabase& db, const std::string& p, bool forWriting);
    std::string SeveralHandheldsText() const;

    TdtmMain& dtm_;
};

} // namespace kv::pocksync
