// The one key-figure engine of a program: the registry that owns every figure, the harvest-year
// host, the accessors' cells, the log hook and the state the calculators share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/obj_list.h"
#include "fieldplan/keyfigures/host_aar.h"

namespace kv {

class TKeyFigureEngine;
class TMarkAfgrList;
class TntBeIndexMiddel;
class TntJBnrGrundlForProg;
class TntJBGruppe_lag1;
class TntJBGruppe_lov;
class TntJBGruppe_MaxN;
class TntJBGruppe_GeoNMin;
class TntJBGruppeProg;
class TntPrognoseBetingelser;
class TntEjendomOmraade;
class TntDelmarkAntal;
class TntDelmarkAntalWithAfgr;
class TntEfterAfgrDelmark;
class TntMarkEff;
class TnxMarkforbrugInfo;
class TntPlanlagtUdnytPct;
class TntUdbNorm;
class TntUdbPLDAfgr;
class TntUdbGnsPLD;
class TBeregnBehov;
class TnxDelmarkInfo;
class TnxDispAreal;
class TntArealHarmoni;
class TntHarmoniGraesRoer;
class TnxGdnHusdyrHold;
class TnxGdnAar;
template <int Kategori> class TntDEKategori;
using TntDEKvaeg = TntDEKategori<1>;
using TntDESvin = TntDEKategori<2>;
using TntDEAndet = TntDEKategori<3>;
using TntDEFjerPels = TntDEKategori<4>;
using TntDEFaarGeder = TntDEKategori<5>;
class TntDEPrHusdyrHold;
class TntDEPrHusdyrholdFradrag;
class TntOrgGdnPrHusdyrHold;
class TntBrugsType;
class TnxDyrkMarkAfgr;
class TntPrognosePrMarkAfgr;
class TntGridNr;

// The registry: freeing it ends every figure's subscriptions before the first figure goes, so no
// source keeps a callback into a freed figure.
class TntList : public TObjList {
public:
    ~TntList() override;
    void Clear() override;
};

// An accessor's reference to its figure; the engine empties every cell on reset.
class TFigureCellBase {
public:
    explicit TFigureCellBase(TKeyFigureEngine& engine);
    virtual ~TFigureCellBase();
    TFigureCellBase(const TFigureCellBase&) = delete;
    TFigureCellBase& operator=(const TFigureCellBase&) = delete;

    void Forget() { object_ = nullptr; }
    bool Empty() const { return object_ == nullptr; }

protected:
    TKeyFigureEngine& engine_;
    TObject* object_ = nullptr;
};

template <class T> class TFigureCell : public TFigureCellBase {
public:
    using TFigureCellBase::TFigureCellBase;
    // The figure, made with name (and args after the engine) and registered when the cell is
    // empty.
    template <class... TArgs> T& Get(std::string_view name, TArgs&&... args);
    // The figure when it has been made; nil otherwise.
    T* IfMade() const { return static_cast<T*>(object_); }
};

class TKeyFigureEngine {
public:
    // Makes the host (year 0) and an empty registry.
    TKeyFigureEngine();
    // Frees the registry with its figures and gives the buffer set its hooks back.
    ~TKeyFigureEngine();
    TKeyFigureEngine(const TKeyFigureEngine&) = delete;
    TKeyFigureEngine& operator=(const TKeyFigureEngine&) = delete;

    // Puts this engine behind the buffer set's key-figure hooks: CreateDBBuffers makes a registry
    // when none exists, FreeDBBuffers resets the figures first. Until the engine goes.
    void ConnectToBuffers();

    bool HasRegistry() const { return registry_ != nullptr; }
    // A new empty registry when none exists.
    void CreateRegistry();
    // EKvFatalErr when there is none: figures are made only while a registry exists.
    TntList& Registry();
    // Hands obj (a figure or agent made by its owner) to the registry and answers it.
    template <class T> T& Adopt(std::unique_ptr<T> obj);

    // Frees the registry, forgets every accessor's figure and empties the host; the year stays.
    void ResetNoegleTal();
    // Empties every cell of this engine, whenever it was made.
    void InitializeFuncPointers();

    TntHostAar& Host() { return host_; }

    // The key figures, by their registered names.
    TntBeIndexMiddel& ntBeIndexMiddel();
    TntJBnrGrundlForProg& ntJBnrGrundlForProg();
    TntJBGruppe_lag1& ntJBGruppe_lag1();
    TntJBGruppe_lov& ntJBGruppe_lov();
    TntJBGruppe_MaxN& ntJBGruppe_MaxN();
    TntJBGruppe_GeoNMin& ntJBGruppe_GeoNMin();
    TntJBGruppeProg& ntJBGruppeProg();
    TntPrognoseBetingelser& ntPrognoseBetingelser();
    TntEjendomOmraade& ntEjendomOmraade();
    TntDelmarkAntal& ntDelmarkAntal();
    TntDelmarkAntalWithAfgr& ntDelmarkAntalWithAfgr();
    TntEfterAfgrDelmark& ntEfterAfgrDelmark();
    TntMarkEff& ntMarkEff();
    TnxMarkforbrugInfo& nxMarkforbrugInfo();
    TntPlanlagtUdnytPct& ntPlanlagtUdnytPct();
    TntUdbNorm& ntUdbNorm();
    TntUdbPLDAfgr& ntUdbPLDAfgr();
    TntUdbGnsPLD& ntUdbGnsPLD();
    TnxDelmarkInfo& nxDelmarkInfo();
    TnxDispAreal& nxDispAreal();
    TntArealHarmoni& ntArealHarmoni();
    TntHarmoniGraesRoer& ntHarmoniGraesRoer();
    TnxGdnHusdyrHold& nxGdnHusdyrHold();
    TnxGdnAar& nxGdnAar();
    TntDEKvaeg& ntDEKvaeg();
    TntDESvin& ntDESvin();
    TntDEAndet& ntDEAndet();
    TntDEFjerPels& ntDEFjerPels();
    TntDEFaarGeder& ntDEFaarGeder();
    // A TntDEPrHusdyrHold registered under this name.
    TntDEPrHusdyrHold& ntDEModtag();
    TntDEPrHusdyrholdFradrag& ntDEPrHusdyrholdFradrag();
    TntOrgGdnPrHusdyrHold& ntOrgGdnPrHusdyrHold();
    TntBrugsType& ntBrugsType();
    TnxDyrkMarkAfgr& nxDyrkMarkAfgr();
    TntPrognosePrMarkAfgr& ntPrognosePrMarkAfgr();
    TntGridNr& ntGridNr();

    // Whether the yield norm has been made and is computing an answer.
    bool YieldNormRunning() const;

    // The fertiliser-need calculation records, one object for the engine's life.
    TBeregnBehov& BeregnBehov() { return *beregnBehov_; }

    // The shared crop list, made for the host's year when none exists and then registered.
    TMarkAfgrList& MarkAfgrListe();

    // The conversion's log client; empty hooks log nothing.
    std::function<void(const std::string& name, const std::string& text)> LogMsg;
    std::function<void(const std::string& name, const std::string& what)> LogStart;
    std::function<void(const std::string& name, const std::string& what)> LogLeave;
    void CallLogStart(const std::string& name, const std::string& what) const;
    void CallLogLeave(const std::string& name, const std::string& what) const;
    // LogMsg under the key figures' log name.
    void NoegletalLog(const std::string& text) const;
    // While one lives, every text NoegletalLog logs is noted in notes too.
    class TLogNotes {
    public:
        TLogNotes(TKeyFigureEngine& engine, std::vector<std::string>& notes)
            : engine_(engine), outer_(engine.logNotes_) {
            engine.logNotes_ = &notes;
        }
        ~TLogNotes() { engine_.logNotes_ = outer_; }
        TLogNotes(const TLogNotes&) = delete;
        TLogNotes& operator=(const TLogNotes&) = delete;

    private:
        TKeyFigureEngine& engine_;
        std::vector<std::string>* outer_;
    };

    // The price cache of the price look-up: made by make on first use and registered, so it goes
    // with the figures before the buffers do.
    template <class T, class TMake> T* PrisCache(TMake make) {
        if (prisCache_ == nullptr)
            prisCache_ = &Adopt(make());
        return static_cast<T*>(prisCache_);
    }
    // The norm-data cache of SkafNormData, held the same way.
    template <class T, class TMake> T* NormDataCache(TMake make) {
        if (normDataCache_ == nullptr)
            normDataCache_ = &Adopt(make());
        return static_cast<T*>(normDataCache_);
    }

    // The municipality's grid element, set by SkafKommune for a property.
    int32_t KommuneGridElement = MissingInt;
    // The N-norm number the last norm look-up found.
    int32_t SidstFundneNormNr = MissingInt;
    // The position of the price row the last price look-up found.
    int32_t SidstePrisIndex = MissingInt;

private:
    friend class TFigureCellBase;

    std::unique_ptr<TntList> registry_;
    TntHostAar host_;
    std::vector<TFigureCellBase*> cells_;
    TMarkAfgrList* markAfgrListe_ = nullptr;
    TFigureCell<TntBeIndexMiddel> beIndexMiddel_{*this};
    TFigureCell<TntJBnrGrundlForProg> jbNrGrundlForProg_{*this};
    TFigureCell<TntJBGruppe_lag1> jbGruppeLag1_{*this};
    TFigureCell<TntJBGruppe_lov> jbGruppeLov_{*this};
    TFigureCell<TntJBGruppe_MaxN> jbGruppeMaxN_{*this};
    TFigureCell<TntJBGruppe_GeoNMin> jbGruppeGeoNMin_{*this};
    TFigureCell<TntJBGruppeProg> jbGruppeProg_{*this};
    TFigureCell<TntPrognoseBetingelser> prognoseBetingelser_{*this};
    TFigureCell<TntEjendomOmraade> ejendomOmraade_{*this};
    TFigureCell<TntDelmarkAntal> delmarkAntal_{*this};
    TFigureCell<TntDelmarkAntalWithAfgr> delmarkAntalWithAfgr_{*this};
    TFigureCell<TntEfterAfgrDelmark> efterAfgrDelmark_{*this};
    TFigureCell<TntMarkEff> markEff_{*this};
    TFigureCell<TnxMarkforbrugInfo> markforbrugInfo_{*this};
    TFigureCell<TntPlanlagtUdnytPct> planlagtUdnytPct_{*this};
    TFigureCell<TntUdbNorm> udbNorm_{*this};
    TFigureCell<TntUdbPLDAfgr> udbPLDAfgr_{*this};
    TFigureCell<TntUdbGnsPLD> udbGnsPLD_{*this};
    TFigureCell<TnxDelmarkInfo> delmarkInfo_{*this};
    TFigureCell<TnxDispAreal> dispAreal_{*this};
    TFigureCell<TntArealHarmoni> arealHarmoni_{*this};
    TFigureCell<TntHarmoniGraesRoer> harmoniGraesRoer_{*this};
    TFigureCell<TnxGdnHusdyrHold> gdnHusdyrHold_{*this};
    TFigureCell<TnxGdnAar> gdnAar_{*this};
    TFigureCell<TntDEKvaeg> deKvaeg_{*this};
    TFigureCell<TntDESvin> deSvin_{*this};
    TFigureCell<TntDEAndet> deAndet_{*this};
    TFigureCell<TntDEFjerPels> deFjerPels_{*this};
    TFigureCell<TntDEFaarGeder> deFaarGeder_{*this};
    TFigureCell<TntDEPrHusdyrHold> deModtag_{*this};
    TFigureCell<TntDEPrHusdyrholdFradrag> dePrHusdyrholdFradrag_{*this};
    TFigureCell<TntOrgGdnPrHusdyrHold> orgGdnPrHusdyrHold_{*this};
    TFigureCell<TntBrugsType> brugsType_{*this};
    TFigureCell<TnxDyrkMarkAfgr> dyrkMarkAfgr_{*this};
    TFigureCell<TntPrognosePrMarkAfgr> prognosePrMarkAfgr_{*this};
    TFigureCell<TntGridNr> gridNr_{*this};
    std::unique_ptr<TBeregnBehov> beregnBehov_;
    TObject* prisCache_ = nullptr;
    TObject* normDataCache_ = nullptr;
    std::vector<std::string>* logNotes_ = nullptr;
    bool connected_ = false;
    std::function<bool()> savedExist_;
    std::function<void()> savedCreate_;
    std::function<void()> savedReset_;
};

template <class T> T& TKeyFigureEngine::Adopt(std::unique_ptr<T> obj) {
    T& ref = *obj;
    Registry().Add(std::move(obj));
    return ref;
}

template <class T> template <class... TArgs> T& TFigureCell<T>::Get(std::string_view name, TArgs&&... args) {
    if (object_ == nullptr) {
        TntList& registry = engine_.Registry();
        auto made = std::make_unique<T>(engine_, std::string(name), std::forward<TArgs>(args)...);
        T& ref = *made;
        registry.Add(std::move(made));
        object_ = &ref;
    }
    return *static_cast<T*>(object_);
}

} // namespace kv
