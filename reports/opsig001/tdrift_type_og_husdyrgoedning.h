// "Driftstype og husdyrgødning": the herd in animal units by group, the harmony figures that
// decide how many animal units the property may use on its own land, the manure received and
// delivered, and the manure analyses of the plan year.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

#include <string>

namespace kv::reports {

DllInfo OperationTypeInfo();

class TDriftTypeOgHusdyrgoedning : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

private:
    void StartRun();
    void BuildHerd();
    void BuildHarmony();
    void BuildAnalyses();
    const HusrdyrholdRec& Holding(int i) const { return RecordAt<HusrdyrholdRec>(*holdings_, i); }
    const HusdyrGdnHaendRec& Event(int i) const { return RecordAt<HusdyrGdnHaendRec>(*events_, i); }
    bool HoldingOfYear(int i) const { return Holding(i).Aar == year_; }
    bool ReceivedOrDelivered(int i) const;
    bool UsedAnalysis(int i) const;
    // The band that repeats a list's column heads at the top of each page its lines continue on:
    // from the print of the band that holds its heads until its last line. Takes the list's needData.
    report::ReportBand& ContinuedHeads(const char* name, report::SubDetail& list,
                                       report::ReportBand& headsBand, double height);
    // Steps the cursor to the next index that passes; false past the end. Without any passing
    // index the section gives one line of its own, once (given is its flag).
    bool Step(int& cursor, int count, bool (TDriftTypeOgHusdyrgoedning::*passes)(int) const, bool& noneLine,
              bool& given) const;
    std::string PartnerName(const HusdyrGdnHaendRec& event) const;
    const AfsatGdnRec* Delivery(const HusdyrGdnHaendRec& event) const;

    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* holdings_ = nullptr;
    kv_list* harmoni_ = nullptr;
    kv_list* arealsum_ = nullptr;
    kv_list* afsat_ = nullptr;
    kv_list* events_ = nullptr;
    kv_list* partners_ = nullptr;

    int32_t year_ = 0;
    int herdCursor_ = -1;
    int eventCursor_ = -1;
    int analysisCursor_ = -1;
    int32_t lastHoldNr_ = -1;
    bool noHoldings_ = false, noHoldingsGiven_ = false;
    bool noEvents_ = false, noEventsGiven_ = false;
    bool noAnalyses_ = false, noAnalysesGiven_ = false;
    // The list whose lines run onto the next page: its heads print again at that page's top.
    const char* runningList_ = nullptr;
    double groupDE_[4] = {}; // cattle, pigs, other, poultry and fur animals
    double eventsDE_ = 0;
    double eventsKgN_ = 0;
    double maximumDE_ = 0;
    double netDE_ = 0;
    TQREvMyFunc groupTrigger_{{"grpBesaet", "grpData", "grpModtagetOgAfsat", "grpAnalyser",
                               "grpOversigtHoestudbytter", "grpAdresseSkemaA2"}};
    ExpressionFunctions functions_;
};

} // namespace kv::reports
