// Step 1 of the field import: the raw tables tbl_xferev_* of the property database filled from
// one TXferevImport, and the import as the main form runs it.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class TDAODatabase;
class TXferevImport;
class TXferevLibrary;

class TdmXferevRaadata {
public:
    explicit TdmXferevRaadata(TDAODatabase& property) : db_(property) {}

    // Replaces the raw tables' rows with the import's, as one transaction: a failure leaves the
    // last import's rows. A row that cannot be written (a second product with the same norm
    // number, say) is left out and the others go on.
    void Fill(TXferevImport& import);

private:
    TDAODatabase& db_;
};

// The harvest year of a period that starts on the date: its year, the next from August on.
int HarvestYearOfPeriod(int year, int month);

// The member's data folder of the transfer files: <ejendomdir><member>/evledger, checked to stay
// inside ejendomdir. Empty when the member number cannot be a folder name.
std::filesystem::path XferevDataDir(const std::string& ejendomDir, const std::string& memberNo);

// Fetches the harvest year's field data into the raw tables. Shows the error box and answers
// false when the library is missing, when it reports an error or when the files cannot be read.
bool ImportFromXferev(const TXferevLibrary* library, TDAODatabase& property, int harvestYear,
                      const std::string& memberNo, const std::string& ejendomDir);

} // namespace kv
