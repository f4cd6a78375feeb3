// The key-figure overview ("Nøgletalsoversigt"): the previous plan period's figures beside the
// current ones, topic by topic, with the limit each current figure must respect. Keyfig001 and
// Keyfig005 are its two editions.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::reports {

enum class KeyfigEdition {
    From2000, // Keyfig001
    From2004, // Keyfig005
};

DllInfo KeyfigInfo(KeyfigEdition edition);

class TNogletalsRapport : public TBasisRapport {
public:
    explicit TNogletalsRapport(KeyfigEdition edition) : edition_(edition) {}
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

private:
    using Text = std::function<std::string()>;
    using Limit = std::function<std::optional<std::string>()>; // nullopt: the label is hidden
    struct Row {
        Text title;
        std::function<std::string(int period)> value;
        Text unit;
        Limit limit;
    };

    // A topic band: its title, the two period headings and its rows, printed once per run when
    // its flag in Nogletalsemner is set.
    report::ReportBand& Topic(const std::string& band, const std::string& title, std::vector<Row> rows,
                              uint8_t NogletalsemnerRec::*flag, double extraHeight = 0);
    void StartRun();

    void AddNameBand();
    void AddAreas();
    void AddCatchCrops();
    void AddPlantCover();
    void AddSupport();
    void AddFertiliser();
    void AddHarmony();
    void AddLivestockManure();
    void AddPesticides();
    void AddOrganicFarming();
    void AddSignatures();

    template <class Record> const Record& Rec(kv_list* list, int period) const {
        return RecordAt<Record>(*list, period);
    }
    const PeriodeRec& Period() const { return Rec<PeriodeRec>(periode_, 0); }
    const NogletalsemnerRec& Topics() const { return Rec<NogletalsemnerRec>(nogletal_, 0); }

    KeyfigEdition edition_;
    kv_list* adresse_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* arealsum_ = nullptr;
    kv_list* plantedaekke_ = nullptr;
    kv_list* hektarStotte_ = nullptr;
    kv_list* delMark_ = nullptr;
    kv_list* nKvote_ = nullptr;
    kv_list* harmoni_ = nullptr;
    kv_list* husdyrGdn_ = nullptr;
    kv_list* pesticider_ = nullptr;
    kv_list* okologi_ = nullptr;
    kv_list* ejendom_ = nullptr;
    kv_list* nogletal_ = nullptr;
    kv_list* forarbejdet_ = nullptr;
    std::vector<std::shared_ptr<int>> counters_;
};

} // namespace kv::reports
