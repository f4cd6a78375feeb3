// One import of field data: asks the transfer library for the six files of a harvest year,
// reads them into in-memory tables and answers the grouped queries and the manure window
// totals that the raw tables are filled from. Missing values are the suite's markers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/transferfiles/xferev_records.h"

namespace kv {

class TRAMTable;
class TXferevLibrary;

// N per animal unit, N, P, K, Mg, S, Cu, Zn (kg) and the utilisation and after-effect
// requirements (per cent, missing until something contributed nitrogen).
struct TManureTotals {
    double NPrDE = 0, N = 0, P = 0, K = 0, Mg = 0, S = 0, Cu = 0, Zn = 0;
    double UdnKrav, EftVirkKrav;
    TManureTotals();
};

struct TAfgroede {
    int32_t Code;
    double Area;
    double YieldPrHa;
    int32_t Unit;
};

struct TUdsaed {
    int32_t Kind;
    double Quantity;
};

struct TBesaetning {
    int32_t AnimalType, Housing;
    double AnnualAnimals, EntryWeight, ExitWeight;
    int32_t GrassPct, ProductionParameter;
    double AnimalUnits;
};

struct TKvaelstoffiksering {
    int32_t Crop;
    double Area;
    int32_t SoilType;
    double Yield;
    int32_t Unit;
    double MineralNPrHa, ManureNPrHa;
};

struct TBehandlingsIndex {
    int32_t Crop;
    std::string Varieties; // UTF-8
    double Area, Weeds, GrowthRegulation, Diseases, Pests;
};

struct TAktivStof {
    std::string Name; // UTF-8
    double Quantity;
    int32_t NormNo;
};

class TXferevImport {
public:
    // Calls saveToBin (when the library has it) and reads the files when it answers success.
    TXferevImport(int harvestYear, std::string memberNo, std::string source, const TXferevLibrary* library,
                  std::filesystem::path dataDir);
    ~TXferevImport();
    TXferevImport(const TXferevImport&) = delete;
    TXferevImport& operator=(const TXferevImport&) = delete;

    int HarvestYear() const { return year_; }
    // -1 success; 0 or the library's error code.
    int ResultCode() const { return result_; }
    // The library's message (UTF-8).
    const std::string& Message() const { return message_; }

    // Reads the six tables again from the data directory; a missing file leaves its table empty.
    // A corrupt one raises EKvIOErr.
    void LoadFiles();

    bool FirstAfgroede(TAfgroede& out);
    bool NextAfgroede(TAfgroede& out);
    bool FirstUdsaed(TUdsaed& out);
    bool NextUdsaed(TUdsaed& out);
    bool FirstBesaetning(TBesaetning& out);
    bool NextBesaetning(TBesaetning& out);
    bool FirstKvaelstoffiksering(TKvaelstoffiksering& out);
    bool NextKvaelstoffiksering(TKvaelstoffiksering& out);
    bool FirstBehandlingsIndex(TBehandlingsIndex& out);
    bool NextBehandlingsIndex(TBehandlingsIndex& out);
    bool FirstAktivStof(TAktivStof& out);
    bool NextAktivStof(TAktivStof& out);

    bool HasJordtype(int jb);
    double JordtypeAreal(int jb);
    double DyrketAreal();
    double EjDyrketAreal();
    double ForpagtetAreal();
    double HarmoniAreal();
    double MarkvandingAreal();
    double FlyvehavreValue();
    double GlyphosatValue();
    // The fertiliser norm groups and plant-directorate crop groups of the field list, numbered
    // from 1 in order of first appearance.
    int NormGroupCount() const { return static_cast<int>(normGroups_.size()); }
    int PldGroupCount() const { return static_cast<int>(pldGroups_.size()); }
    double ReferenceAreal(int normGroupNo, int pldGroupNo, int term, bool strawRemoved, int32_t& pldGroup,
                          int32_t& normGroup);

    // Kind 1 livestock manure, 2 other organic manure; true when a record contributed.
    bool ManureHarvestYear(int kind, int type, TManureTotals& totals);
    bool ManureCalendarYear(int kind, int type, TManureTotals& totals);
    bool ManureAutumn(int kind, int type, TManureTotals& totals);
    bool ManureApplied(int kind, int type, TManureTotals& totals);

    // The in-memory table of a file (index in XferevFiles).
    TRAMTable& Table(int index) { return *tables_[index]; }

private:
    struct Sums;
    template <class Rec> std::vector<Rec> Records(int index);
    void BuildGroupLists();
    void Window(int table, int eventType, int flag, int yearFrom, int yearTo, double from, double to,
                Sums& sums);
    bool Finish(const Sums& sums, bool absolute, TManureTotals& totals) const;

    int year_;
    std::string member_, source_, message_;
    int result_ = -1;
    std::filesystem::path dataDir_;
    std::vector<std::unique_ptr<TRAMTable>> tables_;
    std::vector<int32_t> normGroups_, pldGroups_;
    // Rows already given by a grouped query, per query.
    std::vector<bool> visitedCrops_, visitedSeed_, visitedIndex_, visitedPesticides_;
    std::size_t livestockCursor_ = 0, fixationCursor_ = 0;
};

} // namespace kv
