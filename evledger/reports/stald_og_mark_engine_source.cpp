/*
 * Answers the stable and field balance section's reads by passing them to the balance engine found
 * through the report environment. Open readies the engine's datasets and narrows them to the
 * chosen periods, the figure and period calls then read them row by row, and Close releases them.
 * Inside a print job the session's TJobRefreshes remembers for which period and database stamp the
 * datasets were opened, which lets the next section reuse them and moves the closing to the job's
 * end. The engine's missing markers leave here as empty optionals.
 */
#include "evledger/reports/stald_og_mark_engine_source.h"

#include "datalayer/general/missing_values.h"
#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/registration/job_refreshes.h"
#include "evledger/reports/report_environment.h"
#include "evledger/reports/section_layout.h"
#include "evledger/shell/dm_ev_main.h"

namespace kv {

namespace {

// Holds no figures of its own, just the environment. The engine and the job are looked up at each
// call, so an engine replaced between two calls is picked up.
class TEngineSource : public TStaldOgMarkSource {
public:
    explicit TEngineSource(TReportEnvironment& env) : env_(env) {}

    int Nutrient() const override { return Engine().Naeringsstof; }
    void SetNutrient(int nutrient) override {
        // Values outside 0 to 255 become 255 before the cast, since a plain cast would wrap: 256
        // would turn into 0 and select nitrogen.
        Engine().SetNaeringsstof(uint8_t(nutrient >= 0 && nutrient <= 255 ? nutrient : 255));
    }

    // In a print job the engine's datasets stay open from one nutrient's section to the next
    // while the property file is not written, and close as the job ends.
    void Open(const std::function<void(TDataSet&)>& narrow) override {
        TdmUdskrifterStaldOgMark& e = Engine();
        TJobRefreshes* job = Job();
        // All three datasets must be active to count as open; if one is closed, all are closed and
        // opened again.
        const bool open = e.cdsStaldMarkUdskrift.Active() && e.cdsStaldOgMarkUdskrift2.Active() &&
                          e.cdsBesaetningsdata.Active();
        // The job pointer is tested first, so StillFresh is reached only with a job. Without one,
        // the datasets are opened anew at every call.
        if (!job || !open || !job->StillFresh(&e, Period(), Stamp())) {
            e.CloseDataSets();
            e.OpenDataSets();
            if (job) {
                // Recorded after OpenDataSets has returned, so an opening that raises is not noted
                // as fresh.
                job->Refreshed(&e, Period(), Stamp());
            }
        }
        // Narrowing runs for reused datasets too, because the restriction passed in belongs to
        // this call and not to the opening.
        narrow(e.cdsStaldMarkUdskrift);
        narrow(e.cdsStaldOgMarkUdskrift2);
    }

    void Close() override {
        // Uses As with a null check instead of Engine(), which raises when the engine is missing;
        // closing must stay quiet then.
        auto* e = env_.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
        if (!e) {
            return;
        }
        // Captures the engine pointer by value and nothing of this object, because the job may run
        // it after the source is gone. The engine itself must still exist by then. Exceptions are
        // swallowed to keep the interface's promise that Close does not raise.
        auto close = [e] {
            try {
                e->CloseDataSets();
            } catch (...) {
            }
        };
        if (TJobRefreshes* job = Job()) {
            // Handing the closing to the job keeps the datasets active, which is what lets the
            // next nutrient's Open skip the reopening.
            job->CloseAtEnd(e, close);
        } else {
            close();
        }
    }

    // Each case must use the wrapper that fits the engine method's return type. Passing a double
    // to whole would cut its decimals, 1.7 becoming 1, and test it against the wrong missing
    // marker.
    std::optional<double> Figure(StaldFigure figure, int row) override {
        TdmUdskrifterStaldOgMark& e = Engine();
        // The marker is tested while the value is still an integer. A real 0 is kept as a figure
        // of 0; just the marker becomes empty.
        auto whole = [](int32_t v) -> std::optional<double> {
            return IsMissingInt(v) ? std::nullopt : std::optional<double>(v);
        };
        auto real = [](double v) -> std::optional<double> {
            return IsMissingFloat(v) ? std::nullopt : std::optional<double>(v);
        };
        using F = StaldFigure;
        switch (figure) {
        case F::FoderOpfodret:
            return whole(e.FoderOpfodret(row));
        case F::DyrIndkoebt:
            return whole(e.DyrIndkoebt(row));
        case F::DyrSolgt:
            return whole(e.DyrSolgt(row));
        case F::MaelkSolgt:
            return whole(e.MaelkSolgt(row));
        case F::AegSolgt:
            return whole(e.AegSolgt(row));
        case F::HusdyrgoedningAbDyr:
            return whole(e.HusdyrgoedningAbDyr(row));
        case F::HusdyrgoedningAbDyrPrDE:
            return real(e.HusdyrgoedningAbDyrPrDE(row));
        case F::ReftalPrDE:
            return real(e.ReftalPrDE(row));
        case F::NaeringsstofeffektivitetHusdyr:
            return real(e.NaeringsstofeffektivitetHusdyr(row));
        case F::Stroelse:
            return whole(e.Stroelse(row));
        case F::StaldOgLagertab:
            return whole(e.StaldOgLagertab(row));
        case F::HusdyrgoedningAfsatUnderGraesning:
            return whole(e.HusdyrgoedningAfsatUnderGraesning(row));
        case F::HusdyrgoedningAbLager:
            return whole(e.HusdyrgoedningAbLager(row));
        case F::HusdyrgoedningAbLagerPrDE:
            return whole(e.HusdyrgoedningAbLagerPrDE(row));
        case F::ReftalStaldPrDE:
            return real(e.ReftalStaldPrDE(row));
        case F::HusdyrgoedningIndkoebt:
            return whole(e.HusdyrgoedningIndkoebt(row));
        case F::HusdyrgoedningBehStart:
            return whole(e.HusdyrgoedningBehStart(row));
        case F::HusdyrgoedningSolgt:
            return whole(e.HusdyrgoedningSolgt(row));
        case F::HusdyrgoedningBehSlut:
            return whole(e.HusdyrgoedningBehSlut(row));
        case F::HusdyrgoedningUdbragt:
            return whole(e.HusdyrgoedningUdbragt(row));
        case F::HusdyrgoedningUdbragtRegistreret:
            return whole(e.HusdyrgoedningUdbragtRegistreret(row));
        case F::AmmoniakTab:
            return whole(e.AmmoniakTab(row));
        case F::HandelsGoedning:
            return whole(e.HandelsGoedning(row));
        case F::AndenOrganiskGoedningUdbragt:
            return whole(e.AndenOrganiskGoedningUdbragt(row));
        case F::Udsaed:
            return whole(e.Udsaed(row));
        case F::Kvaelstoffiksering:
            return whole(e.Kvaelstoffiksering(row));
        case F::Deposition:
            return whole(e.Deposition(row));
        case F::Markvanding:
            return whole(e.Markvanding(row));
        case F::TilfoertMarkenIalt:
            return whole(e.TilfoertMarkenIalt(row));
        case F::AfgroederProduceret:
            return whole(e.AfgroederProduceret(row));
        case F::Overskud:
            return whole(e.Overskud(row));
        case F::OverskudPrHa:
            return real(e.OverskudPrHa(row));
        case F::ReftalPrHa:
            return real(e.ReftalPrHa(row));
        }
        // Reached for a value outside the enumerators. The switch has no default, so a compiler
        // that checks enum switches can point out a new figure without a case.
        return std::nullopt;
    }

    std::string PeriodStartText(int row) override {
        // The engine fills the text through a reference, so it stays empty when nothing is
        // written.
        std::string text;
        Engine().PeriodeStartTekst(row, text);
        return text;
    }
    std::string PeriodEndText(int row) override {
        std::string text;
        Engine().PeriodeSlutTekst(row, text);
        return text;
    }
    int PeriodId(int row) override { return Engine().PeriodeId(row); }
    double ManureRequirement(int periodId) override {
        return Engine().UdnyttelseskravHusdyrgoedning(periodId);
    }
    double OtherOrganicRequirement(int periodId) override {
        return Engine().UdnyttelseskravAndenOrgGoedning(periodId);
    }

private:
    TdmUdskrifterStaldOgMark& Engine() const {
        return section::Module<TdmUdskrifterStaldOgMark>(env_.App, EvSlot::dmUdskrifterStaldOgMark);
    }
    // Without a session there is no job, and Open and Close then work as for a single section
    // printed by itself.
    TJobRefreshes* Job() const { return env_.Session ? env_.Session->JobRefreshes : nullptr; }
    int Period() const { return env_.Session ? env_.Session->CurrentPeriodId : 0; }
    TDatabaseChangeStamp Stamp() const { return env_.dmEvMain().dbEvEjendom.ChangeStamp(); }

    TReportEnvironment& env_;
};

} // namespace

// The source keeps a reference to env, so the environment must outlive the returned object.
std::unique_ptr<TStaldOgMarkSource> MakeEngineStaldOgMarkSource(TReportEnvironment& env) {
    return std::make_unique<TEngineSource>(env);
}

} // namespace kv
