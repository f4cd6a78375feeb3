// The carry-over of lines with two stocks, in store and in the soil: a line of the previous
// period still holding either stock gives the line carried from it both its end stocks as start
// stocks (or a new line when none was carried yet); a line no longer held takes both start
// stocks and the link from the line carried from it. The copied columns (kind, level, contents)
// go with it. One transaction.
#pragma once

#include <string>
#include <vector>

namespace kv {

class TDAODatabase;
class TClientDataSet;

struct TTwoStockCarry {
    std::string table, id, period, link;
    std::string endStore, endSoil, startStore, startSoil;
    std::vector<std::string> copied;
};

void CarryTwoStocks(TDAODatabase& db, const TTwoStockCarry& c, int periodeId, int forrigePeriodeId);

// A calculated twin of a whole-kg quantity of such lines: it holds the kg figure itself (its
// display format shows it as hkg or tonnes), and a value typed into it is the kg figure.
void WireKgTwin(TClientDataSet& cds, const std::string& kg, const std::string& twin);

} // namespace kv
