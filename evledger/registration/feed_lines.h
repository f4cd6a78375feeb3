// What the feed areas share: the feed norm rows a line copies its dry matter and contents from
// (with the row -1 for a feed typed by hand), the name field that only that row unlocks, the
// nutrient totals of the three stock families and the carry-over of end stocks.
#pragma once

#include <string>
#include <vector>

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;
class TdmNormerAndet;

// The seven nutrients in the order of every Kons row.
const std::vector<std::string>& NutrientSymbols();

// The values a line takes from its feed norm row, in this order.
enum TFeedNorm { fnDryMatter, fnDmPerFe, fnProtein, fnP, fnK, fnMg, fnS, fnCu, fnZn, fnCount };

class TFeedArea : public TRegistrationArea {
protected:
    TFeedArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerHusdyr& husdyr,
              TdmNormerAndet& andet, const std::string& tag, int goodsGroup);

    // The feed look-up, the typed name and the code-lot look-up: the first three columns.
    void AddFeedColumns();
    // The hidden feed id, level and carry-over link.
    void AddFeedKeys();
    // The Sum's kind of goods of the area's group: the look-up (first column), and the hidden
    // key, period, kind id and level (after the visible columns).
    void AddGoodsLookup(TClientDataSet& sum, const std::string& sumTag, const std::string& label);
    void AddGoodsKeys(TClientDataSet& sum, const std::string& sumTag, const std::string& requiredMessage);
    // Reads the feed norms of the period (Detail BeforeOpen) and the goods kinds (Sum BeforeOpen).
    void LoadFeedNorms();
    void LoadGoodsKinds();
    const TNutrientNorms::TRow* FeedNorm(const Variant& id) const { return feeds_.Find(id); }

    // The name field is editable and required only for the feed typed by hand.
    void actCheckUkendtFodermiddelLaast();

    // One nutrient total: the rounded value, checked to fit the Kons row.
    static int64_t Whole(double value, const std::string& field) { return KonsInteger(value, field); }
    // bought + start − end for each nutrient, each checked.
    static TKonsFigures Fed(const std::vector<int64_t>& bought, const std::vector<int64_t>& start,
                            const std::vector<int64_t>& end, const std::string& prefix);

    // The carry-over of one table: the previous period's end stock (at least minimum) into the
    // start stock of the line carried from it, with the copied columns; one transaction.
    struct TCarry {
        std::string table, id, period, link, end, start;
        std::vector<std::string> copied;
        double minimum = 1;
    };
    void Carry(const TCarry& c, int periodeId, int forrigePeriodeId);
    void CutLinks(const std::string& table, const std::string& link, const std::string& period, int periodeId);

    TdmNormerHusdyr& husdyr_;
    TdmNormerAndet& andet_;
    const std::string tag_;
    const int goodsGroup_;

private:
    TNutrientNorms feeds_;
};

} // namespace kv
