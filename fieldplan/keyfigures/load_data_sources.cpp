// The sources of the fertiliser-need records.
#include "fieldplan/keyfigures/load_data_sources.h"

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/odbc/odbc_layer.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "fieldplan/keyfigures/udb_norm.h"

namespace kv {

namespace {

// The load's own reading (the crop plan, its soil, consumptions and norms, the property's
// municipality) and that of the yield norm it asks for each crop.
constexpr ODBCTableNo Sources[] = {
    M_EJENDOMINFO, M_STDKOMMUNE,  M_STDAFGR,    M_DELMARK,        M_MARK,        M_MARKAAR,
    M_MARKAFGR,    M_DELMARKAAR,  M_N_AFGRTYPE, M_BONITET,        M_MARKFORBRUG, M_MARKFORBRUGSPAKKE,
    M_BEHANDLING,  M_STDUDBLINIE, M_UDBTYPE,    M_HUSDYRGDNHAEND, M_ENHEDER,     M_PLDBEKENDTGORELSE,
};

} // namespace

TLoadDataSources::TLoadDataSources(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : Sources)
        Subscribe(TableBuffer<TDBBuffer>(t));
    Subscribe(engine.ntEjendomOmraade());
    Subscribe(engine.ntJBGruppe_MaxN());
    Subscribe(engine.ntUdbNorm());
}

uint64_t TLoadDataSources::TableWrites() const {
    uint64_t sum = 0;
    for (ODBCTableNo t : Sources)
        sum += TableBuffer<TDBBuffer>(t).Layer().TableWrites.Of(t);
    return sum;
}

} // namespace kv
