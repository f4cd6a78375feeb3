// Step 2 of the field import: the raw tables' rows translated into Evledger's norm ids and
// turned into the lines of the registration areas of the current period. The lines are worked
// out here; they are written into the areas' tables in one transaction after the period's
// earlier lines are removed, so a failure leaves the period as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/date_time.h"

namespace kv {

class SqliteDatabase;
class TDAODatabase;

using TLineValue = std::variant<std::monostate, int64_t, double, std::string>;

struct TTransferLine {
    std::string Table;
    std::vector<std::pair<std::string, TLineValue>> Values;
    // The value of a column, empty when the line has none.
    const TLineValue* Find(const std::string& column) const;
};

struct TTransferPeriod {
    int64_t Id = 0;
    TDateTime Start = 0;
    TDateTime End = 0;
};

class TXferevTransfer {
public:
    TXferevTransfer(TDAODatabase& property, TDAODatabase& norms, TTransferPeriod period);

    // Every line of the fourteen steps, in their order; raw rows without a translation give none.
    std::vector<TTransferLine> Lines();
    // The target figures of the treatment index (edited in the period's row, not replaced).
    std::vector<std::pair<std::string, TLineValue>> TargetFigures();

    // Removes the period's rows of the fourteen target tables and writes the lines, as one
    // transaction. A line the table refuses (a constraint) is left out; any other failure
    // undoes everything, shows "Importerede markdata kan ikke lægges på plads i Evledger.  Alle
    // overførte data er slettet." and answers false.
    // onStep gets each step's caption before the step is written.
    bool TransferToRegistration(const std::function<void(const std::string& caption)>& onStep = {});
    void DeleteTransferredData();

private:
    void Areas(std::vector<TTransferLine>& out);
    void Crops(std::vector<TTransferLine>& out);
    void Livestock(std::vector<TTransferLine>& out);
    void Manure(std::vector<TTransferLine>& out);
    void Seed(std::vector<TTransferLine>& out);
    void NitrogenFixation(std::vector<TTransferLine>& out);
    void TreatmentIndex(std::vector<TTransferLine>& out);
    void Pesticides(std::vector<TTransferLine>& out);
    void ReferenceFigures(std::vector<TTransferLine>& out);
    // The id of the first norm row valid in the period whose column equals value.
    std::optional<int64_t> Norm(const std::string& table, const std::string& tag, const std::string& column,
                                int64_t value, std::string extra = {});
    void Insert(SqliteDatabase& db, const TTransferLine& line);
    void WriteTargetFigures(SqliteDatabase& db,
                            const std::vector<std::pair<std::string, TLineValue>>& figures);
    std::string PeriodStartText() const;
    std::string PeriodEndText() const;

    TDAODatabase& property_;
    TDAODatabase& norms_;
    TTransferPeriod period_;
};

} // namespace kv
