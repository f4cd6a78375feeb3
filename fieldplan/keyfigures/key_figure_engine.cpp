// The engine's registry lifetime, reset and log hook.
#include "fieldplan/keyfigures/key_figure_engine.h"

#include <algorithm>
#include <exception>

#include "datalayer/normbuffers/norm_env.h"
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/efter_afgr.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/mark_eff.h"
#include "fieldplan/keyfigures/noegle_tal.h"
#include "fieldplan/keyfigures/udb_norm.h"
#include "framework/core/translate.h"

namespace kv {

// Owns the lifetime of the key figures and links the engine to the norm buffers. The registry
// holds the figures, while cells and a few plain pointers in the engine remember where they are,
// so ResetNoegleTal drops the registry and those pointers together. Getters reach a figure through
// its cell. ConnectToBuffers lends NormEnv three hooks by which the buffers can ask for, create or
// reset the registry, and the engine's destructor gives the earlier hooks back.
TntList::~TntList() {
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
        TntList::Clear();
    } catch (...) {
        // Only a log client raises here, and the figures are gone all the same.
    }
}

// Works in two passes: every figure cancels its subscriptions while all the others still exist,
// and only then are the items removed. The first exception is held back so that one failing figure
// can't stop the rest.
void TntList::Clear() {
    std::exception_ptr failure;
    for (int i = 0; i < Count(); ++i)
        if (auto* figure = dynamic_cast<TNoegleTal*>(Items(i))) {
            try {
                figure->CancelSubscriptions();
            } catch (...) {
                // Only the first failure is kept: if the first and third figures throw, the caller
                // sees the first one's exception.
                if (!failure)
                    failure = std::current_exception();
            }
        }
    // Runs after a failure too, so the list is empty by the time the exception reaches the caller.
    TObjList::Clear();
    if (failure)
        std::rethrow_exception(failure);
}

// Each cell enters itself in the engine's list, which is how InitializeFuncPointers finds it.
// cells_ must therefore be constructed before the first cell and destroyed after the last.
TFigureCellBase::TFigureCellBase(TKeyFigureEngine& engine) : engine_(engine) {
    engine_.cells_.push_back(this);
}

TFigureCellBase::~TFigureCellBase() {
    std::erase(engine_.cells_, this);
}

// The registry exists from the start, without waiting for the CreateKeyFigures hook. TBeregnBehov
// receives an engine still under construction, so its constructor must not rely on members
// initialised later.
TKeyFigureEngine::TKeyFigureEngine()
    : registry_(std::make_unique<TntList>()), beregnBehov_(std::make_unique<TBeregnBehov>(*this)) {}

TKeyFigureEngine::~TKeyFigureEngine() {
    // The figures go first, while the engine's other members are still alive.
    registry_.reset();
    if (connected_) {
        TNormEnv& env = NormEnv();
        // Puts back what was found at connection time, so engines connected one after another must
        // be destroyed in the opposite order.
        env.KeyFiguresExist = std::move(savedExist_);
        env.CreateKeyFigures = std::move(savedCreate_);
        env.ResetKeyFigures = std::move(savedReset_);
    }
}

void TKeyFigureEngine::ConnectToBuffers() {
    // A second pass would save the engine's own hooks as the earlier ones, and the destructor
    // would then restore hooks to a dead engine.
    if (connected_)
        return;
    TNormEnv& env = NormEnv();
    savedExist_ = std::move(env.KeyFiguresExist);
    savedCreate_ = std::move(env.CreateKeyFigures);
    savedReset_ = std::move(env.ResetKeyFigures);
    env.KeyFiguresExist = [this] { return HasRegistry(); };
    env.CreateKeyFigures = [this] { CreateRegistry(); };
    env.ResetKeyFigures = [this] { ResetNoegleTal(); };
    connected_ = true;
}

// An existing registry is left alone with its figures; a new one is made only after a reset.
void TKeyFigureEngine::CreateRegistry() {
    if (registry_ == nullptr)
        registry_ = std::make_unique<TntList>();
}

// Throws after ResetNoegleTal until CreateRegistry has run, since a reset doesn't make a new
// registry.
TntList& TKeyFigureEngine::Registry() {
    if (registry_ == nullptr)
        throw EKvFatalErr("Nøgletal: der findes intet register over nøgletal");
    return *registry_;
}

void TKeyFigureEngine::ResetNoegleTal() {
    // The list's destructor swallows exceptions from cancelling, so the two steps below are always
    // reached. registry_ is already null while the figures are being destroyed.
    registry_.reset();
    InitializeFuncPointers();
    host_.Clear();
}

bool TKeyFigureEngine::YieldNormRunning() const {
    // IfMade only looks, so asking doesn't create the figure; one that was never made counts as
    // not running.
    const TntUdbNorm* figure = udbNorm_.IfMade();
    return figure != nullptr && figure->Running();
}

// Here and in the figure getters below, the name given to the cell is the getter's own name. The
// reference is good only until the next ResetNoegleTal, so callers should fetch it again instead
// of storing it.
TntBeIndexMiddel& TKeyFigureEngine::ntBeIndexMiddel() {
    return beIndexMiddel_.Get("ntBeIndexMiddel");
}

TntJBnrGrundlForProg& TKeyFigureEngine::ntJBnrGrundlForProg() {
    return jbNrGrundlForProg_.Get("ntJBnrGrundlForProg");
}

TntJBGruppe_lag1& TKeyFigureEngine::ntJBGruppe_lag1() {
    return jbGruppeLag1_.Get("ntJBGruppe_lag1");
}

TntJBGruppe_lov& TKeyFigureEngine::ntJBGruppe_lov() {
    return jbGruppeLov_.Get("ntJBGruppe_lov");
}

TntJBGruppe_MaxN& TKeyFigureEngine::ntJBGruppe_MaxN() {
    return jbGruppeMaxN_.Get("ntJBGruppe_MaxN");
}

TntJBGruppe_GeoNMin& TKeyFigureEngine::ntJBGruppe_GeoNMin() {
    return jbGruppeGeoNMin_.Get("ntJBGruppe_GeoNMin");
}

TntJBGruppeProg& TKeyFigureEngine::ntJBGruppeProg() {
    return jbGruppeProg_.Get("ntJBGruppeProg");
}

TntPrognoseBetingelser& TKeyFigureEngine::ntPrognoseBetingelser() {
    return prognoseBetingelser_.Get("ntPrognoseBetingelser");
}

TntEjendomOmraade& TKeyFigureEngine::ntEjendomOmraade() {
    return ejendomOmraade_.Get("ntEjendomOmraade");
}

TntDelmarkAntal& TKeyFigureEngine::ntDelmarkAntal() {
    return delmarkAntal_.Get("ntDelmarkAntal");
}

TntDelmarkAntalWithAfgr& TKeyFigureEngine::ntDelmarkAntalWithAfgr() {
    return delmarkAntalWithAfgr_.Get("ntDelmarkAntalWithAfgr");
}

TntEfterAfgrDelmark& TKeyFigureEngine::ntEfterAfgrDelmark() {
    return efterAfgrDelmark_.Get("ntEfterAfgrDelmark");
}

TntMarkEff& TKeyFigureEngine::ntMarkEff() {
    return markEff_.Get("ntMarkEff");
}

TnxMarkforbrugInfo& TKeyFigureEngine::nxMarkforbrugInfo() {
    return markforbrugInfo_.Get("nxMarkforbrugInfo");
}

TntPlanlagtUdnytPct& TKeyFigureEngine::ntPlanlagtUdnytPct() {
    return planlagtUdnytPct_.Get("ntPlanlagtUdnytPct");
}

TntUdbNorm& TKeyFigureEngine::ntUdbNorm() {
    return udbNorm_.Get("ntUdbNorm");
}

TntUdbPLDAfgr& TKeyFigureEngine::ntUdbPLDAfgr() {
    return udbPLDAfgr_.Get("ntUdbPLDAfgr");
}

TntUdbGnsPLD& TKeyFigureEngine::ntUdbGnsPLD() {
    return udbGnsPLD_.Get("ntUdbGnsPLD");
}

TnxDelmarkInfo& TKeyFigureEngine::nxDelmarkInfo() {
    return delmarkInfo_.Get("nxDelmarkInfo");
}

TnxDispAreal& TKeyFigureEngine::nxDispAreal() {
    return dispAreal_.Get("nxDispAreal");
}

TntArealHarmoni& TKeyFigureEngine::ntArealHarmoni() {
    return arealHarmoni_.Get("ntArealHarmoni");
}

TntHarmoniGraesRoer& TKeyFigureEngine::ntHarmoniGraesRoer() {
    return harmoniGraesRoer_.Get("ntHarmoniGraesRoer");
}

TnxGdnHusdyrHold& TKeyFigureEngine::nxGdnHusdyrHold() {
    return gdnHusdyrHold_.Get("nxGdnHusdyrHold");
}

TnxGdnAar& TKeyFigureEngine::nxGdnAar() {
    return gdnAar_.Get("nxGdnAar");
}

TntDEKvaeg& TKeyFigureEngine::ntDEKvaeg() {
    return deKvaeg_.Get("ntDEKvaeg");
}

TntDESvin& TKeyFigureEngine::ntDESvin() {
    return deSvin_.Get("ntDESvin");
}

TntDEAndet& TKeyFigureEngine::ntDEAndet() {
    return deAndet_.Get("ntDEAndet");
}

TntDEFjerPels& TKeyFigureEngine::ntDEFjerPels() {
    return deFjerPels_.Get("ntDEFjerPels");
}

TntDEFaarGeder& TKeyFigureEngine::ntDEFaarGeder() {
    return deFaarGeder_.Get("ntDEFaarGeder");
}

// The one getter whose figure type is named differently: a TntDEPrHusdyrHold under the name
// ntDEModtag.
TntDEPrHusdyrHold& TKeyFigureEngine::ntDEModtag() {
    return deModtag_.Get("ntDEModtag");
}

TntDEPrHusdyrholdFradrag& TKeyFigureEngine::ntDEPrHusdyrholdFradrag() {
    return dePrHusdyrholdFradrag_.Get("ntDEPrHusdyrholdFradrag");
}

TntOrgGdnPrHusdyrHold& TKeyFigureEngine::ntOrgGdnPrHusdyrHold() {
    return orgGdnPrHusdyrHold_.Get("ntOrgGdnPrHusdyrHold");
}

TntBrugsType& TKeyFigureEngine::ntBrugsType() {
    return brugsType_.Get("ntBrugsType");
}

TnxDyrkMarkAfgr& TKeyFigureEngine::nxDyrkMarkAfgr() {
    return dyrkMarkAfgr_.Get("nxDyrkMarkAfgr");
}

TntPrognosePrMarkAfgr& TKeyFigureEngine::ntPrognosePrMarkAfgr() {
    return prognosePrMarkAfgr_.Get("ntPrognosePrMarkAfgr");
}

TntGridNr& TKeyFigureEngine::ntGridNr() {
    return gridNr_.Get("ntGridNr");
}

TMarkAfgrList& TKeyFigureEngine::MarkAfgrListe() {
    // Built on first use with the host's year at that moment. A later change of year doesn't
    // rebuild it here; only a reset clears the pointer.
    if (markAfgrListe_ == nullptr)
        markAfgrListe_ = &Adopt(std::make_unique<TMarkAfgrList>(NormEnv().Notifications, host_.Aar()));
    return *markAfgrListe_;
}

void TKeyFigureEngine::InitializeFuncPointers() {
    // Nothing is destroyed here, only forgotten. These three are plain pointers outside the cells,
    // so another one like them must be cleared here by hand, while a new cell is covered by the
    // loop.
    markAfgrListe_ = nullptr;
    prisCache_ = nullptr;
    normDataCache_ = nullptr;
    for (TFigureCellBase* cell : cells_)
        cell->Forget();
}

void TKeyFigureEngine::CallLogStart(const std::string& name, const std::string& what) const {
    if (LogStart)
        LogStart(name, what);
}

void TKeyFigureEngine::CallLogLeave(const std::string& name, const std::string& what) const {
    if (LogLeave)
        LogLeave(name, what);
}

void TKeyFigureEngine::NoegletalLog(const std::string& text) const {
    // The notes list gets the bare text even when no LogMsg hook is set; with both present, the
    // text goes to both.
    if (logNotes_ != nullptr)
        logNotes_->push_back(text);
    if (LogMsg)
        LogMsg(Translate("¤0 Nøgletal "), text);
}

} // namespace kv
