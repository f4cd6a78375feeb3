// The export libraries' key figures, one shared instance each, made on first use and registered
// with the engine under the accessor's name; the engine's reset forgets them with its own.
#pragma once

#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

class TntBeIndexMarkAfgr;
class TntBeIndexEjendom;
class TntForbrugIGdnPlan;
class TntGraesPctPrHusdyrHold;
class TntLagerIndhold;
class TntOrgGdnPrLager;
class TntTilledtPrLager;
class TntNKravPctPrLager;
class TntNKravPrLagerAndenOrgGdn;

// Made after the engine and gone before it: its cells are the engine's.
class TTransferKeyFigures {
public:
    explicit TTransferKeyFigures(TKeyFigureEngine& engine) : engine_(engine) {}
    TTransferKeyFigures(const TTransferKeyFigures&) = delete;
    TTransferKeyFigures& operator=(const TTransferKeyFigures&) = delete;

    TKeyFigureEngine& Engine() const { return engine_; }

    // The product figure is the engine's own.
    TntBeIndexMiddel& ntBeIndexMiddel() { return engine_.ntBeIndexMiddel(); }
    TntBeIndexMarkAfgr& ntBeIndexMarkAfgr();
    TntBeIndexEjendom& ntBeIndexEjendom();
    TntForbrugIGdnPlan& ntForbrugIGdnPlan();
    TntGraesPctPrHusdyrHold& ntGraesPctPrHusdyrHold();
    TntOrgGdnPrLager& ntOrgGdnPrLager();
    TntLagerIndhold& ntLagerIndhold();
    TntTilledtPrLager& ntTilledtPrLager();
    TntNKravPctPrLager& ntNKravPctPrLager();
    TntNKravPrLagerAndenOrgGdn& ntNKravPrLagerAndenOrgGdn();

private:
    TKeyFigureEngine& engine_;
    TFigureCell<TntBeIndexMarkAfgr> beIndexMarkAfgr_{engine_};
    TFigureCell<TntBeIndexEjendom> beIndexEjendom_{engine_};
    TFigureCell<TntForbrugIGdnPlan> forbrugIGdnPlan_{engine_};
    TFigureCell<TntGraesPctPrHusdyrHold> graesPct_{engine_};
    TFigureCell<TntOrgGdnPrLager> orgGdnPrLager_{engine_};
    TFigureCell<TntLagerIndhold> lagerIndhold_{engine_};
    TFigureCell<TntTilledtPrLager> tilledtPrLager_{engine_};
    TFigureCell<TntNKravPctPrLager> nKravPct_{engine_};
    TFigureCell<TntNKravPrLagerAndenOrgGdn> nKravAndenOrgGdn_{engine_};
};

} // namespace kv
