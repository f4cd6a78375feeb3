// What the feed areas share: the feed norm rows a line copies its dry matter and contents from
// (with the row -1 for a feed typed by hand), the name field that only that row unlocks, the
// nutrient totals of the three stock families and the carry-over of end stocks.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "evledger/registration/feed_contents.h"
#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/nutrient_total.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;
class TdmNormerAndet;

// The seven nutrients in the order of every Kons row.
const std::vector<std::string>& NutrientSymbols();

// The values a line takes from its feed norm row, in this order.
enum TFeedNorm { fnDryMatter, fnDmPerFe, fnProtein, fnP, fnK, fnMg, fnS, fnCu, fnZn, fnCount };

class TFeedArea : public TRegistrationArea {
public:
    // An area that keeps stocks (CarryStocks) carries them and cuts the carried lines loose.
    bool KeepsStocks() const override { return !carry_.table.empty(); }
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    void SletBeholdningerPeriode(int periodeId) override;
    // One of the line's three quantities (CheckLines) must be given; an area that names none
    // requires none.
    virtual void actCheckFelter();

protected:
    // feedColumn is the line's feed id ("f_<tag>_fdm_id" when empty).
    TFeedArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerHusdyr& husdyr,
              TdmNormerAndet& andet, const std::string& tag, int goodsGroup,
              const std::string& feedColumn = "");
    // An area of goods that are not feed (crops): Sum lines, totals and carry-over only.
    TFeedArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerAndet& andet,
              const std::string& tag, int goodsGroup);

    // The feed look-up, the typed name (Tag nameTag) and the code-lot look-up, the name second
    // or last: the first three columns.
    void AddFeedColumns(int nameTag = 1000011, bool nameSecond = true);
    // The hidden key, period, feed id, level and (withLink) carry-over link.
    void AddFeedKeys(bool withLink = true);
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
    // A line read, scrolled to or made is checked for one of the quantities (actCheckFelter)
    // and, with typedName, for the name of a feed typed by hand.
    void CheckLines(std::array<std::string, 3> quantities, bool typedName);

    // One nutrient total: the rounded value, checked to fit the Kons row.
    static int64_t Whole(double value, const std::string& field) { return KonsInteger(value, field); }
    // bought + start − end for each nutrient, each checked.
    static TKonsFigures Fed(const std::vector<int64_t>& bought, const std::vector<int64_t>& start,
                            const std::vector<int64_t>& end, const std::string& prefix);

    // Makes the area one that keeps stocks: a line's end column (at least 1) is carried into
    // the start column of the Detail table's line carried from it (f_<tag>_opr_id), with the
    // copied columns and the contents.
    void CarryStocks(const std::string& table, const std::string& end, const std::string& start,
                     std::vector<std::string> copied, std::span<const char* const> contents);
    void CutLinks(const std::string& table, const std::string& link, const std::string& period,
                  int periodeId);

    // A row of a table, its columns and values.
    using TRow = std::vector<std::pair<std::string, Variant>>;
    // The value of a column of a row; NULL when the row has no such column.
    static const Variant& Column(const TRow& row, const std::string& column);
    void InsertRow(const std::string& table, const TRow& row);
    // The take-over of another area's lines: on Yes to question the period's lines of the Detail
    // and Sum tables are replaced by rows() and the totals recomputed, all in one transaction.
    // A failure keeps the earlier lines and says "Der blev ikke overført data". True when done.
    bool TakeOver(const std::string& question, TEvChain& sum, const std::string& detailTable,
                  const std::string& detailPeriod, const std::string& sumTable, const std::string& sumPeriod,
                  const std::function<void()>& rows);
    // The rows of a table for the current period, each as its columns' values.
    std::vector<TRow> PeriodRows(const std::string& sql);

    // One amount in FE with its kg DM, ae (the FE figure, shown in hundreds), hkg and t twins,
    // all through the line's kg DM per FE (perFeField_). Typing any unit stores FE; clearing any
    // clears the amount (bought: through its FE, stocks: through its kg).
    struct TFeAmount {
        TField* fe;
        TField* kg;
        TField* ae;
        TField* hkg;
        TField* ton;
        bool bought;
    };
    void AddFeAmount(const TFeAmount& a);
    // A new kg DM per FE: the units of each amount given follow, the FE stay.
    void FeAmountsFromPerFe();
    // OnCalcFields: every unit of each amount from its FE.
    void CalcFeAmounts(TDataSet& ds);
    // A kg field and its hkg and t twins, which hold the same whole number of kg and keep each
    // other; with checkQuantities a kg change checks the line's quantities (actCheckFelter).
    void WireKgTwins(TField& kg, TField& hkg, TField& ton, bool checkQuantities);
    // The contents of a line in their three forms, seven nutrients each: per kg dry matter, per
    // kg product (the trace elements' columns mgWidth wide) and percent of the product
    // (f_<tag>_procent_af_vare_<n>, captioned pctCaption); returns the forms for TFeedContents.
    std::vector<TFeedContent> AddContentForms(std::span<const char* const> perKgDm,
                                              std::span<const char* const> perKgProduct,
                                              const std::string& pctCaption, int mgWidth);
    // Called after an amount's FE changed (the required-one-of rule).
    virtual void QuantityChanged(TField& fe) { (void)fe; }
    // Grams per kg DM and their percent-of-DM twins (g / 10) keep each other; a gram change and a
    // change of the levelOnly contents set the line's level to 3.
    void WirePercentOfDm(const std::vector<std::string>& grams, const std::vector<std::string>& pcts,
                         const std::vector<std::string>& levelOnly, const std::string& level);
    static void CalcPercentOfDm(TDataSet& ds, const std::vector<std::string>& grams,
                                const std::vector<std::string>& pcts);
    std::string perFeField_;
    // True: kg DM per FE converts kg to FE only when it rounds to a whole number other than 0.
    bool perFeMustRound_ = true;
    std::vector<TFeAmount> feAmounts_;
    // The feed norm rows the lines offer.
    std::string feedFilter_ = "f_fdm_id >= -1";

    TdmNormerHusdyr* husdyr_;
    TdmNormerAndet& andet_;
    const std::string tag_;
    const int goodsGroup_;
    const std::string feedColumn_;

private:
    // The carry-over of one table: the previous period's end stock (at least minimum) into the
    // start stock of the line carried from it, with the copied columns; one transaction.
    struct TCarry {
        std::string table, id, period, link, end, start;
        std::vector<std::string> copied;
        double minimum = 1;
    };
    void Carry(const TCarry& c, int periodeId, int forrigePeriodeId);
    TNutrientNorms feeds_;
    TCarry carry_;
    std::array<std::string, 3> quantities_;
};

} // namespace kv
