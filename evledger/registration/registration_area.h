// What every registration area's data module shares: the period's lines (Detail) and its one row
// of totals (Kons) over the property database, each line stored together with the recomputed
// totals in one transaction, the per-period delete statements and the print datasets of the
// three latest periods.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "evledger/shell/ev_chain.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"
#include "platform/dao/change_stamp.h"
#include "platform/dataset/variant.h"

namespace kv {

class TDAODatabase;

// Sets a flag for the life of the scope; its old value comes back at the end, also on a raise.
class TFlag {
public:
    explicit TFlag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~TFlag() { flag_ = old_; }
    TFlag(const TFlag&) = delete;
    TFlag& operator=(const TFlag&) = delete;

private:
    bool& flag_;
    bool old_;
};

// One figure of the Kons row: its field and the value to store (NULL clears it).
struct TKonsFigure {
    std::string Field;
    Variant Value;
};
using TKonsFigures = std::vector<TKonsFigure>;

// A whole-number total of a Kons row: rounded to the nearest, halves to the even neighbour;
// raises ERangeError naming the figure when it does not fit a 32-bit integer.
int32_t KonsInteger(double value, const std::string& figure);

class TRegistrationArea : public TEvAreaModule {
public:
    // area is the stem of the component names: "EnergiEl" gives qryEnergiElDetail,
    // cdsEnergiElKons, qryEnergiElDetailSletPeriode and so on.
    TRegistrationArea(TDAODatabase& db, TEvSession& session, const std::string& area);
    ~TRegistrationArea() override;
    TRegistrationArea(const TRegistrationArea&) = delete;
    TRegistrationArea& operator=(const TRegistrationArea&) = delete;

    TEvChain Detail;
    TEvChain Kons;

    // Recomputes the Kons row from the Detail lines and stores it, with any pending Detail
    // change, in one transaction. Every figure is computed before anything is written; on any
    // failure nothing is stored, the datasets show the database again and the error is raised.
    void actUpdateKons();
    // The lines and totals shown are read again from the database first, then stored as above.
    void RecomputeKons() override;
    // In a print job: the period's totals were brought up to date, in this job or by an earlier
    // one on the same norms, while the file stood as it stands now, and no line waits to be
    // stored; opening the area on it recomputes nothing.
    bool TotalsUpToDateInJob(int periodId);
    // Deletes the area's rows of the period: Detail first, then Kons (then the rest).
    void SletPeriode(int periodeId) override;

    // Called for each figure as it is computed; a test raises here to break a recomputation.
    std::function<void(const std::string& field)> OnKonsFigure;

protected:
    // The Detail and Kons chains over their tables: every column of the row, narrowed to
    // par_per_id; the key field and the period field are added here (invisible, last).
    void WireDetail(const std::string& table, const std::string& tag);
    // periodColumn overrides "f_<tag>_per_id" for a table that names its period otherwise.
    void WireKons(const std::string& table, const std::string& tag, const std::string& periodColumn = "");
    // A second dataset of lines (group sums) over table, stored like the Detail's lines: with
    // the recomputed totals in one transaction, a refused line put back. Wire it after the
    // Detail and before the Kons: the period's rows are deleted in that order.
    void WireSum(TEvChain& sum, const std::string& table, const std::string& tag);
    // Adds a delete statement of the period's rows of table (in the order SletPeriode runs them).
    void AddDeleteStatement(const std::string& name, const std::string& table,
                            const std::string& periodColumn);
    // A print dataset over sql, with par_per_periode_slut and par_medlem_id (or the names given)
    // set from the session when it opens. The print queries name the period table tp and order
    // their periods by ThreeLatestPeriodsOrder("tp") (period_selection.h).
    void WirePrint(TEvChain& chain, const std::string& sql,
                   const std::string& endParam = "par_per_periode_slut",
                   const std::string& memberParam = "par_medlem_id");
    // The sub-select of the three latest end dates of the member's periods up to the given end,
    // counted by rows with ties kept (period_selection.h), for "tp.f_per_periode_slut IN ...".
    static std::string LatestThreeEnds(const std::string& endParam, const std::string& memberParam);

    // The figures of the Kons row from the Detail's aggregates; raises when one cannot be had.
    virtual TKonsFigures ComputeKons() = 0;
    // A period without lines: true removes its Kons row instead of storing the figures.
    virtual bool DeleteKonsWithoutLines() const { return false; }
    // True: while the Kons dataset is closed a stored line leaves the totals alone.
    virtual bool KonsOnlyWhenOpen() const { return false; }
    // False: opening the Kons dataset leaves the stored totals as they are.
    virtual bool RecomputeOnOpen() const { return true; }
    // The datasets the totals come from: the lines, and whatever else an area computes them from.
    // A period where all are empty keeps its stored totals when the area opens.
    virtual std::vector<TClientDataSet*> TotalsSources() { return Lines(); }

    // The base-values command's line: the current Detail line, put in edit; false, and nothing to
    // copy into, while the lines are closed or the line has no value in column.
    bool EditLineNaming(const std::string& column);

    // The aggregate's value, 0 when it has none; a missing aggregate raises.
    double AggregateOrZero(const std::string& name) const;
    Variant AggregateValue(const std::string& name) const;
    // The same over another dataset of lines (a Sum).
    static double AggregateOrZero(const TClientDataSet& lines, const std::string& name);
    static Variant AggregateValue(const TClientDataSet& lines, const std::string& name);
    // Calls OnKonsFigure, then returns value.
    Variant Figure(const std::string& field, Variant value);

    // What a destructor does with a dataset of lines it owns (a Sum): the handlers go, a line
    // being typed is dropped, what was posted is stored; never raises.
    static void StoreAsItStands(TClientDataSet& lines);

    // Lines left open on another period than the session's are read again on the current one, so
    // that no total stores one period's lines as another's; andOfTheNormFile: so are lines read
    // before the norm file was written, so that no total counts with norm rows the file no longer
    // holds (never while a line of them is being stored).
    void LinesOfCurrentPeriod(bool andOfTheNormFile);
    // True while a refused line is put back for correction: field rules stay quiet.
    bool Restoring() const { return restoring_; }
    // The dataset was read for the session's current period. A hand-over as a dataset closes is
    // skipped when not: the period has changed under it, and its figures belong to another period.
    bool OfCurrentPeriod(TClientDataSet& cds) const;

    TDAODatabase& db_;
    TEvSession& session_;
    const std::string area_;

private:
    struct TPendingLine {
        bool insert = false;
        Variant key;
        std::vector<std::pair<std::string, Variant>> values;
    };
    static TPendingLine CaptureLine(const TClientDataSet& lines);
    void PutBack(TClientDataSet& lines, const TPendingLine& line);
    // Computes, then writes the Detail's pending changes and the Kons row in one transaction.
    // keepTotalsWithoutLines: a stored Kons row of a period without any lines stays as it is.
    void Store(bool keepTotalsWithoutLines = false);
    // Where the session's norm file stands now; the empty stamp without one.
    TDatabaseChangeStamp NormStamp() const;
    // The open lines are read again when the file was written since they were last read or
    // stored here (by another program, or a write that went past the area).
    void LinesAsTheFileStands();
    // A line being typed or posted and not yet stored.
    bool LinesPending();
    // The figures (or, to remove, none) on the Kons dataset as a store would post them; true when
    // it was open before.
    bool StageKons(const TKonsFigures& figures, bool remove);
    // The open Kons dataset shows the file as it stands: it read its rows as it opened, and
    // nothing was written since.
    bool KonsShowTheFile() const;
    // Stages, applies and closes again what was closed.
    void WriteKons(const TKonsFigures& figures, bool remove);
    // True when the stored totals already are what WriteKons would store: nothing is left staged.
    bool KonsAsStored(const TKonsFigures& figures, bool remove);
    void ApplyOrRaise(TClientDataSet& cds, const std::string& what);
    void ShowDatabase();
    void LinesAfterPost(TClientDataSet& lines);
    void LinesAfterDelete(TClientDataSet& lines);
    // The datasets of lines: the Detail's, then any Sum's.
    std::vector<TClientDataSet*> Lines();

    // Where the property and norm files stood when a print job last brought a period's totals
    // up to date: a later job finds them so while neither was written since.
    struct TStoredByJob {
        TDatabaseChangeStamp property;
        TDatabaseChangeStamp norms;
    };
    std::map<int, TStoredByJob> storedByJob_;
    // Where the file stood when the open lines last showed it.
    TDatabaseChangeStamp linesRead_;
    // Where the norm file stood when each dataset of lines last opened.
    std::map<const TClientDataSet*, TDatabaseChangeStamp> normsRead_;
    // Where the file stood when the Kons dataset last opened to bring the totals up to date.
    TDatabaseChangeStamp konsRead_;

    struct TDeleteStatement;
    std::vector<std::unique_ptr<TDeleteStatement>> deletes_;
    std::vector<TEvChain*> sums_;
    std::string detailPer_, konsPer_;
    std::string lastError_;
    bool restoring_ = false;
    bool storing_ = false;
};

// The grid design of a field: caption rows, width, format and Tag; returns the field.
TField& Design(TField& field, const std::string& label, int width, const std::string& format, int tag);
// Sets the field's value only when it differs, so that twins keeping each other stop there.
void SetIfDiffers(TField& field, const Variant& value);
// Adds the invisible key (autonumber, in-key) and period fields of a table tag.
void AddKeyAndPeriod(TClientDataSet& cds, const std::string& tag);
// Adds an active, invisible aggregate.
void AddAggregate(TClientDataSet& cds, const std::string& name, const std::string& expression);

// True while the dataset's current row is being edited or inserted.
bool Editing(const TDataSet& ds);
// Puts the current line into edit (for a basis value); false when there is none: the lines are
// closed, or empty with no line being inserted.
bool EditCurrentLine(TClientDataSet& lines);

// Runs work in a transaction of db unless one is already open; rolls back and re-raises on failure.
void InTransaction(TDAODatabase& db, const std::function<void()>& work);

// Runs work with every dataset open: those that are closed are opened in the order given and
// closed again in the reverse order afterwards, also when work raises.
void WithOpened(std::initializer_list<TClientDataSet*> datasets, const std::function<void()>& work);

} // namespace kv
