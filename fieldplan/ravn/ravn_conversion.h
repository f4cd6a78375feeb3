// The conversion to the RAVN database: one object holds what a run shares (the buffer set, the
// property-year being converted, the year values, the log, the question hook and the program's
// version) and offers the id look-ups, the rerun clean-up, the target's version check and
// upgrade, and the target's maintenance.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/normbuffers/field_records.h"
#include "fieldplan/ravn/conv_buffers.h"
#include "fieldplan/ravn/conv_log.h"
#include "fieldplan/ravn/crop_section.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/treatment_classification.h"

namespace kv {

class ODBCdbCl;
class TDBBLKMaskiner;
class TKeyFigureEngine;
class TTransferKeyFigures;
class TBufferConnections;
class TDbStructure;

// The sub-field being converted (filled by the sub-field conversion).
struct TCurrentSubField {
    int32_t MrkID = -99;
    fr::TRec_M_MARK Mark{};
    fr::TRec_M_MARKAAR MarkAar{};
    fr::TRec_M_DELMARK Delmark{};
    fr::TRec_M_DELMARKAAR DelmarkAar{};
    fr::TRec_M_BONITET Bonitet{};
};

// The property-year being converted; the per-year driver writes it before anything of the year.
struct TConversionContext {
    int32_t OplandNr = 0;
    int32_t HostAar = 0;
    std::string EjendomId; // the member number of the monitoring record
    int32_t EjdLbnr = 0;
    int32_t EjdId = -99;
    TCurrentSubField CurrentSubField;
};

// Livestock units, quantity, N, P and K of one removal group.
using TGrazeValues = std::array<double, 5>;

struct TYearValues {
    double SaldoAreal = 0;
    double SumEAA = 0;
    double SumPct1Areal = 0;
    double SumGRA = 0;
    double SumBrakAreal = 0;
    std::array<TGrazeValues, 2> GrazeTotals{};
    double UdbTot1 = 0;
    double UdbTot2 = 0;
    bool NoEAAflag = true;
};

// The target's structure version the converters write.
inline constexpr int32_t TargetStructureVersion = 14;
// The source's structure version they read.
inline constexpr int32_t SourceStructureVersion = 5;

// The 35 target tables whose rows a property-year's conversion writes, in clean-up order.
const std::array<ODBCTableNo, 35>& PriorConversionTables();

class TRavnConversion {
public:
    // The conversion connections ("wmt_fra", "wmt_til") are opened through connections when needed;
    // the norm environment must point at them before the buffers are created.
    explicit TRavnConversion(TBufferConnections& connections);
    ~TRavnConversion();
    TRavnConversion(const TRavnConversion&) = delete;
    TRavnConversion& operator=(const TRavnConversion&) = delete;

    void CreateConvBuffers() { Buffers.CreateConvBuffers(); }
    void FreeConvBuffers();
    TConvBufferSet Buffers;

    TConversionContext Context;
    TYearValues Year;
    fr::TRec_AAD_EFTERAFGROEDEAREAL CatchCropAreaRow{};
    bool ResetStoresFlag = false;

    void SetCurrentNormSetName(const std::string& name) { normSetName_ = name; }
    const std::string& CurrentNormSetName() const { return normSetName_; }

    TConvLog Log;
    void WriteConvLog(int kind, const std::string& text) { Log.WriteConvLog(kind, text); }

    // A yes/no question (the framework's KvQuestion): 6 for yes, 7 for no. Empty: no.
    std::function<int(const std::string& text)> Question;
    // The hour-glass cursor on (true) and off.
    std::function<void(bool on)> HourGlass;
    // RavnVersionFra of the run's last successful target check (CheckTargetVersion); -99 before one.
    int32_t RavnVersionFra = -99;
    // The running program's version text; tests set their own.
    std::string ProgramVersionText;
    // Its four numbers; a part that is no number raises EConvertError.
    std::array<int32_t, 4> ProgramVersion() const;

    // Value look-ups of the monitoring data.
    // The land-use code's area type, -99 when there is none.
    int32_t WmtMarkAnv(int32_t code);
    // The RAVN manure type of a field-program type and a category mask, -99 when there is none.
    int32_t LkGoedningsType(int32_t kvTypeNr, int32_t categoryMask);
    // The remark text of a monitoring remark row (kept only when it begins with letters).
    std::string WmtRemarkText(const fr::TRec_M_WMT_BEMAERK& remark) const;
    // The label "<field number>-<sub-field number>" of the current sub-field for log texts.
    std::string SubFieldLabel() const;
    // The same label of any sub-field of the field database; blank parts when it is unknown.
    std::string SubFieldLabelOf(int32_t delmarkId);

    // The link look-ups: the RAVN id (or sequence number) of a field-program key, created on first
    // use; -99 refused by a guard (an empty member, a missing sub-field id), -2 a full group, -3
    // an id beyond the id columns.
    int32_t LkEjendom(int32_t year, const std::string& member);
    int32_t LkMark(int32_t year, const std::string& member, int32_t delmarkId);
    int32_t LkUdbytte(int32_t year, const std::string& member, int32_t delmarkId, int32_t udbytteType);
    int32_t LkGdnLager(int32_t year, const std::string& member, int32_t gdnLagerId);
    int32_t LkHusdyrhold(int32_t year, const std::string& member, int32_t husdyrholdId);
    int32_t LkGdnAftale(int32_t year, const std::string& member, int32_t haendelseId);
    int32_t LkGdnUdbringning(int32_t year, const std::string& member, int32_t haendelseId, int32_t delmarkId);
    int32_t LkJordbundsproeve(int32_t year, const std::string& member, int32_t dato);
    int32_t LkBehandling(int32_t year, const std::string& member, int32_t delmarkId, int32_t behandlingId);

    // Adds the crop's treatments of the current harvest year to lists, read from the field
    // database's year buffers, machines from LK_MASKINER at 1 August of the year before.
    bool ClassifyTreatments(const fr::TRec_M_MARKAFGR& crop, TSubFieldWorkLists& lists);

    // The key figures of the property's field database and the export layer's figures over
    // them (the stores' and holdings'); the caller owns them.
    TKeyFigureEngine* KeyFigures = nullptr;
    TTransferKeyFigures* TransferFigures = nullptr;

    // The field of a sub-field year: its RAVN field id, the current sub-field's records, the
    // AAD_MARKER row, the field's soil samples, sub-catchment shares, stations and chronology;
    // false with a log line when the field gets no id.
    bool ConvertFieldBlock(const fr::TRec_M_DELMARKAAR& subFieldYear);
    // Kind 3 for each sub-field of the current one's field, of a lower number, whose RAVN field
    // number is fieldNumber too (sub-fields 1 and 10 of field 12 are both 12.1).
    void LogSameFieldNumber(double fieldNumber);
    // The remark text of the monitoring remark id of a year; empty when there is none.
    std::string WmtRemarkText(int32_t remarkId, int32_t year);

    // The crop's rows: AAD_AFGROEDER by product and yield category, its AAD_NORMER row and the
    // AAD_FJERNET removal rows; kind 20 main crop, 22 catch crop (false and a log line for
    // another kind). cropIndex is its position in the year's crop buffer; lists hold the
    // sub-field's operations classified so far.
    bool ConvertCropYields(const fr::TRec_M_MARKAFGR& crop, int32_t cropIndex,
                           const fr::TRec_M_STDAFGR& stdCrop, const fr::TRec_LK_AFGROEDETYPE& cropType,
                           int32_t kind, const TSubFieldWorkLists& lists);

    // Converts one property-year of the monitoring data: the property's rows (property, the area
    // and operation rows, average yields, silage, point sources, livestock units), the
    // grazing and removal totals, every sub-field year, then the catch-crop areas and balance.
    bool ConvertPropertyYear(const fr::TRec_M_WMT_EJENDOMINFO& info);
    // Asked before each sub-field year is converted; empty: yes.
    std::function<bool(const fr::TRec_M_DELMARKAAR& subFieldYear)> AcceptSubField;
    // One sub-field year: its field block and catch-crop area, then its crops with their removal
    // by grazing, their treatments and crop rows, and from the working lists the field
    // operations, irrigations, green cover, plant protection, fertiliser and manure rows.
    bool ConvertSubFieldYear(const fr::TRec_M_DELMARKAAR& subFieldYear);
    // The harvested removal of a crop of removal group 1: treated area × quantity of its
    // harvests of a yield type 8xx whose yield line is in unit 4.
    double CropGrazingRemoval(const fr::TRec_M_MARKAFGR& crop, int32_t cropIndex);
    // The year's removal totals of groups 1 and 2 over all crops; a crop without its link or
    // standard crop is logged and skipped.
    void ComputeRemovalTotals();

    // DeletePriorConversion and ConvertPropertyYear as one transaction on the target and one on
    // the field database (the events' shares), committed when the year converted; else (false or an
    // exception, logged as kind 4) rolled back, the earlier conversion of the year back and the buffers
    // emptied so that they reload.
    bool ConvertPropertyYearInTransaction(const std::string& member, const fr::TRec_M_WMT_EJENDOMINFO& info);
    // Inserts a row through its target buffer; a row the target refuses raises EKvFatalErr, so
    // that no year is reported converted without it.
    void InsertTargetRow(ODBCTableNo table, const void* rec);

    // The year's grazing totals of the two removal groups, from the livestock holdings of the
    // harvest year (October to July) and of the next (August and September); false when a
    // holding gets no link id.
    bool ComputeGrazeTotals();

    // Deletes the member's target rows of that catchment and year from the 35 target tables, by
    // their id column; a delete the target refuses raises. The link rows stay, so a rerun hands
    // out the same ids.
    void DeletePriorConversion(const std::string& member, int32_t oplandNr, int32_t year);

    // Why the target may not be written (its SQLite file or folder without write permission);
    // empty when it may.
    std::string TargetReadOnlyReason();

    // The target's version check: true when the run may convert. The source must be at structure
    // 5; the target is raised to 14 and its code tables refreshed when the source's are newer.
    bool CheckTargetVersion(int32_t& targetStructVers, int32_t& ravnVersionTil, int32_t& ravnVersionFra);
    // KO_KV3_PARAMETER code 0 := version (a negative version inserts the row); false when the row
    // to update is missing.
    bool SetTargetStructVersion(int32_t version);
    // Raises the target step by step from version to 14, each step one transaction; version holds
    // the version reached.
    bool UpgradeTargetStructure(int32_t& version);

    // The target's copies of KO_INTERV and KO_KONTAKT from the source when its code version is newer.
    bool UpdateCodeTables();
    // After the question: every target and link table dropped and made anew, the structure at 14.
    bool RecreateTargetDatabase();
    // After the question: the nine link tables and the tables their ids key made anew.
    bool ClearLinkTables();

private:
    ODBCdbCl& Target();
    // The property-level rows of the year (see ConvertPropertyYear).
    TKeyFigureEngine& Figures();
    // Livestock units of group 1 (cattle), 2 (pigs) or 3 (fur, poultry, sheep, goats and others).
    double LivestockUnits(int32_t group);
    // DAEJD_BEDRTP from the written units and the harmony type.
    int32_t OperationType(const fr::TRec_M_EJENDOMINFO& property, double units, int32_t harmonyType);
    fr::TRec_AAD_EJENDOM PropertyRow(const fr::TRec_M_WMT_EJENDOMINFO& info,
                                     const fr::TRec_M_EJENDOMINFO& property);
    double CommercialFertiliserN();
    double LivestockManureN();
    int32_t SubFieldYearStatus(const fr::TRec_M_DELMARKAAR& sub, int32_t year, int32_t firstFieldYear);
    void InsertAreaRow(int32_t areaType, double area);
    void ConvertAreaRows();
    void ConvertOperationRows(const fr::TRec_M_WMT_EJENDOMINFO& info);
    void ConvertAverageYields();
    void ConvertSilage();
    void ConvertPointSources(const fr::TRec_M_WMT_EJENDOMINFO& info);
    void ConvertLivestockUnits();
    // Area types 7, 8 and 9, and 5 and 6 when the year's basis allows, else the year's
    // AAD_EFTERAFGROEDEAREAL rows deleted.
    void ConvertCatchCropBalance();
    // Every store of the harvest year in ascending GLG_ID with its monitoring record; false when a
    // store gets no link id.
    bool ConvertManureStores();
    // One store: the balance with its write-back, then its statement, capacity, inflow,
    // analysis and agreement rows; true.
    bool ConvertManureStore(const fr::TRec_M_GDNLAGER& store, const fr::TRec_M_WMT_GDNLAGER& wmtStore,
                            int32_t lagerId);
    // The store's nitrogen by RAVN manure type over the harvest year and into the next, its
    // shares written into the store's events.
    void BalanceManureStore(const fr::TRec_M_GDNLAGER& store);
    // The RAVN manure type of a balanced event of year: -1 for status and removal, 0 for inflow,
    // -99 (logged) when it cannot be found.
    int32_t EventManureType(const fr::TRec_M_HUSDYRGDNHAEND& e, int32_t year);
    // HDT_KATEGORI of the livestock type valid on 1 August before year; nullopt when none is.
    std::optional<int32_t> LivestockCategory(int32_t livestockType, int32_t year);
    // The manure-type look-up's mask of a livestock category.
    static int32_t CategoryMask(int32_t category);
    void WriteStoreStatement(const fr::TRec_M_GDNLAGER& store, const fr::TRec_M_WMT_GDNLAGER& wmtStore,
                             int32_t lagerId);
    void WriteStoreCapacity(const fr::TRec_M_GDNLAGER& store, const fr::TRec_M_WMT_GDNLAGER& wmtStore,
                            int32_t lagerId);
    void WriteStoreInflows(const fr::TRec_M_GDNLAGER& store, int32_t lagerId);
    void WriteStoreAnalyses(const fr::TRec_M_GDNLAGER& store, int32_t lagerId);
    void WriteStoreAgreements(const fr::TRec_M_GDNLAGER& store, int32_t lagerId);
    // Every holding of the harvest year, and the link rows of the next year's; false (logged)
    // when a holding gets no link id.
    bool ConvertLivestockHoldings();
    // One holding's AAD_HUSDYRHOLD row, production corrections, manure production by store and
    // grazing periods; true.
    bool ConvertLivestockHolding(const fr::TRec_M_HUSDYRHOLD& holding, int32_t husdId);
    // The year's treatments, packages and consumptions: read once while a property-year's
    // sub-fields convert (nothing writes them meanwhile), else read anew at each call.
    const TYearTreatmentBuffers& YearTreatments(int32_t year);
    // What is read while it lives is the current property-year's alone: nothing read before it
    // is used, nothing read under it outlives it (the next property's field database holds other
    // treatments under the same harvest year).
    class TKeptYearTreatments {
    public:
        explicit TKeptYearTreatments(TRavnConversion& conversion);
        ~TKeptYearTreatments();
        TKeptYearTreatments(const TKeptYearTreatments&) = delete;
        TKeptYearTreatments& operator=(const TKeptYearTreatments&) = delete;

    private:
        TRavnConversion& conversion_;
    };
    std::unique_ptr<TYearTreatmentBuffers> yearTreatments_;
    bool keepYearTreatments_ = false;
    // The target table's rows whose id column matches, from the target and the buffer.
    void DeleteTargetRows(ODBCTableNo table, const std::function<bool(int32_t id)>& matches);
    // The LK_MASKINER row of a machine reference at 1 August before the harvest year.
    TMachineLookup MachineLink();
    TConvLogSink LogSink();
    // The crop's LK_AFGROEDETYPE row at a norm date; nullopt when there is none.
    std::optional<fr::TRec_LK_AFGROEDETYPE> CropTypeOf(const fr::TRec_M_MARKAFGR& crop, const TDateRec& date);
    // CatchCropAreaRow of the current sub-field, its AAD_EFTERAFGROEDEAREAL row and the year's
    // catch-crop sums; crops are the harvest year's.
    void ConvertCatchCropArea(const fr::TRec_M_DELMARKAAR& subFieldYear,
                              const std::vector<fr::TRec_M_MARKAFGR>& crops);
    // The rows of the working lists after the crops. mainCropRef is the sub-field's main crop.
    void ConvertIrrigations(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year);
    void ConvertPesticides(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year,
                           const std::string& mainCropRef);
    void ConvertFertilisers(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year);
    void ConvertManureApplications(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year);
    // The efficiency of one manure group of an application in the month of date; nullopt (logged)
    // when the norm table has none.
    std::optional<double> GroupEfficiency(int32_t nytteGrp, int32_t group, int32_t month, int32_t date,
                                          int32_t eventId, int32_t method, bool machineFound,
                                          const TIntPairList& operationList);
    // The green-cover rows of the current sub-field; firstCrop is the first of its crop list.
    void ConvertGreenCover(TGreenCover& green, const fr::TRec_M_MARKAFGR* firstCrop,
                           const TYearTreatmentBuffers& year);
    void AddIncorporatedStraw(TGreenCover& green, const fr::TRec_M_MARKAFGR& crop,
                              const TYearTreatmentBuffers& year);
    void InsertGreenArea(int32_t group, const std::string& ref, double area);
    // The first consumption, in buffer order, of the package a package list holds for a treatment.
    static const fr::TRec_M_MARKFORBRUG* FirstConsumptionOfPackage(const TYearTreatmentBuffers& year,
                                                                   const TIntPairList& packages,
                                                                   int32_t treatmentId);
    // A column of the LK_MASKINER row of the first consumption of the package a package list holds
    // for a treatment; -99 without package, and logged without row. found tells a row was found.
    int32_t MachineLinkColumn(const TIntPairList& packages, const TYearTreatmentBuffers& year,
                              int32_t treatmentId, int32_t date, int32_t fr::TRec_LK_MASKINER::*column,
                              bool* found = nullptr);
    // "Kunne ikke finde post i <table>: <ref> Pr. <date> på mark: <label>".
    std::string MissingRowText(const std::string& table, const std::string& ref, int32_t date) const;
    // False, logged as kind 4, for a link id below 1: a row under it would point nowhere.
    bool LinkAccepted(const char* what, int32_t id);
    ODBCdbCl& Source();
    bool Ask(const std::string& text);
    // The field block's rows of the monitoring sub-catchments and stations, and of the history.
    void ConvertSubCatchmentsAndStations();
    void ConvertFieldChronology();
    // The AAD_NORMER row of a crop's first main-product row.
    fr::TRec_AAD_NORMER CropNormRow(const fr::TRec_M_MARKAFGR& crop, const fr::TRec_M_STDAFGR& stdCrop,
                                    int32_t kind, int32_t udbId);
    // The standard yield line of a crop reference, its standard crop's time and a yield type
    // (the type's last digit not compared); nullopt when there is none.
    static std::optional<fr::TRec_M_STDUDBLINIE>
    FindYieldLine(const std::string& cropRef, const TDateRec& stdCropTime, int32_t yieldType);
    // The catch-crop figure of the current field's chronology in the rows written so far.
    double PreviousCatchCropFigure();
    // The N crop type of the crop grown before the sub-field's harvest year; missing when unknown.
    int32_t PreviousNCropType(int32_t delmarkId, int32_t year, bool& known);
    std::string Tr(const std::string& text) const;
    // The property's sequence number of the current year's member, for the lower link look-ups.
    int32_t PropertyNo(int32_t year, const std::string& member);
    int32_t FieldNo(int32_t year, const std::string& member, int32_t delmarkId);
    // The id of the link row of catchment, year, property id and keys, created on first use.
    int32_t Link(ODBCTableNo table, int32_t year, const std::string& propertyId,
                 std::initializer_list<int32_t> keys, int32_t propertyNo, int32_t fieldNo);
    // The rows of a property-year (sequence number lbnr) in one target table, by its id column.
    void DeletePriorRows(ODBCTableNo table, bool subKey, int32_t lbnr, int32_t oplandNr, int32_t year);
    bool RunUpgradeStep(int32_t from, int32_t& version, const std::function<bool(TDbStructure&)>& changes);
    bool RecreateTables(const ODBCTableNo* tables, size_t count);
    void ForgetBufferedRows();
    // The parameter buffers: the set's while it exists, else the object's own.
    TExDbBuffer& Kv3Parameters();
    TExDbBuffer& RavnParameters();
    // Reloads a buffer whole (the parameters are read anew at each use).
    static void Reload(TExDbBuffer& buffer);
    bool FindParameter(TExDbBuffer& buffer, int32_t code, void* rec);

    TBufferConnections& connections_;
    std::string normSetName_;
    std::unique_ptr<TExDbBuffer> ownKv3_;
    std::unique_ptr<TExDbBuffer> ownRavn_;
    // The machine link table, which the buffer set does not hold; made on first use.
    std::unique_ptr<TDBBLKMaskiner> machines_;
};

} // namespace kv
