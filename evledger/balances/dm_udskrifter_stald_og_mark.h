// The stable and field balance engine: for the selected nutrient, the figures of the stable and
// the field balance of the current period and the two before it, read from the period totals the
// registration areas keep, and the norm-based reference figures per livestock unit and the
// utilisation requirements of manure. It only reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "evledger/balances/balance_figures.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/ev_instances.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {

class TdmNormerHusdyr;
struct TEvSession;

class TdmUdskrifterStaldOgMark : public TEvInstance {
public:
    TdmUdskrifterStaldOgMark(TDAODatabase& dbEvEjendom, TDAODatabase& dbEvNormer, TEvSession& session,
                             TdmNormerHusdyr& normerHusdyr);
    ~TdmUdskrifterStaldOgMark() override;
    TdmUdskrifterStaldOgMark(const TdmUdskrifterStaldOgMark&) = delete;
    TdmUdskrifterStaldOgMark& operator=(const TdmUdskrifterStaldOgMark&) = delete;

    // The datasets. The first two and the livestock lines hold the member's periods among the
    // three latest ending on or before the session's current period end, newest first (ties by
    // f_per_id descending); each sets par_Slutdato and par_per_med_id when it opens. A report
    // narrows the first two with its period filter ("(F_PER_ID = 7) "); a row beyond those left
    // is absent.
    //
    // cdsStaldMarkUdskrift: f_per_id, f_per_periode_start, f_per_periode_slut and, for x = n, p,
    // k, mg, s, cu, zn: f_bek_besaetnforsk_kg_x, f_bek_antal_de_ialt, f_gok_kg_x, f_fok_kg_x,
    // f_sdk_solgt_kg_x, f_smk_kg_x, f_sek_kg_x, f_stk_kg_x (n..cu) and f_stk_zn_kg,
    // f_rek_n_oversk_mark_kg_pr_ha, f_kok_husdg_kg_x, f_kok_anden_org_goedn_kg_x,
    // f_sok_husdg_solgt_kg_x, f_sok_husdg_start_beh_kg_x, f_sok_husdg_start_jordb_kg_x,
    // f_sok_husdg_slut_beh_kg_x, f_sok_and_org_solgt_kg_x, f_sok_and_org_start_beh_kg_x,
    // f_sok_and_org_slut_beh_kg_x, f_sok_and_org_start_jord_kg_x, f_sok_and_org_slut_jord_kg_x,
    // f_khk_udbragt_mgd_kg_x, f_uhk_kg_x_udbragt_hsdg, f_kuk_udbragt_mgd_kg_x,
    // f_kvk_kg_n_fikseret, f_kdk_kg_x, f_are_dyrket_ha, f_rod_n_overskud_mark_kg_pr_ha,
    // f_rod_x_overskud_kg_pr_ha (p..zn; cu and zn reals), f_vak_deposition_x and
    // f_vak_vanding_kg_x (n..s), f_sak_solgt_mgd_kg_x, f_sak_beholdn_start_kg_x,
    // f_sak_beholdn_slut_kg_x, f_sgk_solgt_mgd_kg_x, f_sgk_start_beholdn_kg_x,
    // f_sgk_slut_beholdn_kg_x, f_ahk_tab_ammoniak_kg_n, f_kfk_opfodret_kg_x.
    TEvChain StaldMarkUdskrift{"StaldMarkUdskrift"};
    // cdsStaldOgMarkUdskrift2: f_per_id, f_per_periode_start, f_per_periode_slut,
    // f_sok_husdg_slut_jordb_kg_x, f_kfk_opfodret_kg_x, f_kgk_opfodret_kg_x,
    // f_sdk_tilvaekst_kg_x, f_fok_kg_x, f_amh_kg_n (the period's ammonia-treated straw).
    TEvChain StaldOgMarkUdskrift2{"StaldOgMarkUdskrift2"};
    // One row per livestock line (a period without lines gives one row of NULLs): f_bed_antal_de,
    // f_bed_hsa_id, f_bed_sta_id, f_bed_andel_aar_paa_graes_pct, f_per_id, the look-ups
    // lf_bed_reftal_x of the animal type's kg per DE ex animal and their copies cf_bed_reftal_x.
    // Opening it opens the two norm datasets below; closing it closes them.
    TEvChain Besaetningsdata{"Besaetningsdata"};
    // tbl_norm_husdyrart: f_hsa_id, f_hsa_kg_x_pr_de_ab_dyr. tbl_norm_staldsystem: f_sta_id,
    // f_sta_stald_lager_tab_pct. Both on the norm database.
    TEvChain Husdyrart{"Husdyrart"};
    TEvChain StaldOgLagertabNorm{"StaldOgLagertab"};
    TClientDataSet& cdsStaldMarkUdskrift = StaldMarkUdskrift.cds;
    TClientDataSet& cdsStaldOgMarkUdskrift2 = StaldOgMarkUdskrift2.cds;
    TClientDataSet& cdsBesaetningsdata = Besaetningsdata.cds;
    TClientDataSet& cdsHusdyrart = Husdyrart.cds;
    TClientDataSet& cdsStaldOgLagertab = StaldOgLagertabNorm.cds;
    // Per period of the same choice: f_per_id, f_sum_StaldLagerTab = sum(loss % x DE) and
    // f_sum_graes = sum(grazing % x DE) of its livestock lines. Opened by the first figure that
    // needs it, closed again whenever cdsStaldMarkUdskrift opens.
    TDAOQuery qryTidPaaGraes{"qryTidPaaGraes"};

    // 0..6 = N, P, K, Mg, S, Cu, Zn; starts at N. Any other value makes every figure missing.
    void SetNaeringsstof(uint8_t value) { Naeringsstof = value; }
    uint8_t Naeringsstof = 0;

    // Opens the three datasets (and the norm look-ups), and closes them.
    void OpenDataSets();
    void CloseDataSets();

    // The selected nutrient's values of a period row (1 = the newest), as the figures read them;
    // a row beyond those present is absent. Opens qryTidPaaGraes when it is closed.
    balance::TBalancePeriod Period(int periodRow);

    // Integer figures in kg of the nutrient, MissingInt when missing (balance_figures.h).
    int32_t AegSolgt(int periodRow);
    int32_t DyrIndkoebt(int periodRow);
    int32_t DyrSolgt(int periodRow);
    int32_t FoderOpfodret(int periodRow);
    int32_t FoderOpfodretIalt(int periodRow);
    int32_t HusdyrgoedningAbDyr(int periodRow);
    int32_t HusdyrgoedningIndkoebt(int periodRow);
    int32_t HusdyrgoedningBehStart(int periodRow);
    int32_t HusdyrgoedningSolgt(int periodRow);
    int32_t HusdyrgoedningBehSlut(int periodRow);
    int32_t HusdyrgoedningUdbragtRegistreret(int periodRow);
    int32_t HusdyrgoedningUdbragt(int periodRow);
    int32_t MaelkSolgt(int periodRow);
    int32_t Stroelse(int periodRow);
    int32_t AmmoniakTab(int periodRow);
    int32_t HusdyrgoedningAfsatUnderGraesning(int periodRow);
    int32_t StaldOgLagertab(int periodRow);
    int32_t HusdyrgoedningAbLager(int periodRow);
    int32_t HusdyrgoedningAbLagerPrDE(int periodRow);
    int32_t HandelsGoedning(int periodRow);
    int32_t AndenOrganiskGoedningUdbragt(int periodRow);
    int32_t Udsaed(int periodRow);
    int32_t Kvaelstoffiksering(int periodRow);
    int32_t Deposition(int periodRow);
    int32_t Markvanding(int periodRow);
    int32_t TilfoertMarkenIalt(int periodRow);
    int32_t AfgroederProduceret(int periodRow);
    int32_t Overskud(int periodRow);
    int32_t AfgroederBeholdningStart(int periodRow);
    int32_t AfgroederBeholdningSlut(int periodRow);
    int32_t AfgroederSolgt(int periodRow);
    int32_t GrovfoderBeholdningStart(int periodRow);
    int32_t GrovfoderBeholdningSlut(int periodRow);
    int32_t GrovfoderSolgt(int periodRow);
    int32_t IndkoebtGrovfoderOpfodret(int periodRow);
    int32_t IndkoebtFoderHalmOpfodret(int periodRow);
    int32_t AmmoniakbehandletHalm(int periodRow);
    // Real figures, MissingFloat (-1e125) when missing.
    double AntalDE(int periodRow);
    double HusdyrgoedningAbDyrPrDE(int periodRow);
    double DyrketAreal(int periodRow);
    double OverskudPrHa(int periodRow);
    double ReftalPrHa(int periodRow);
    double NaeringsstofeffektivitetHusdyr(int periodRow);

    // The row's period: its dates as text in the user's short date format (empty when absent),
    // as values (0 when absent), and its f_per_id (0 when absent).
    void PeriodeStartTekst(int periodRow, std::string& text);
    void PeriodeSlutTekst(int periodRow, std::string& text);
    TDateTime PeriodeStartDato(int periodRow);
    TDateTime PeriodeSlutDato(int periodRow);
    int PeriodeId(int periodRow);

    // kg of the nutrient per DE by the livestock norms: ex animal, and ex storage by animal type
    // and stable system (norms valid in the row's period). MissingFloat for an absent row, a
    // period without herd totals or with DE 0, or no livestock lines. ReftalPrDE leaves the
    // livestock lines filtered to the period; ReftalStaldPrDE leaves them unfiltered and the
    // norm module's cdsNormHusdyrartStaldsystem as it found it.
    double ReftalPrDE(int periodRow);
    double ReftalStaldPrDE(int periodRow);
    // The year-1 plus year-2 N effect % of a stable system (kind 0) or organic fertiliser type
    // (kind 1); 0 without a row or for another kind.
    double NVirkningPct(int kind, int id);
    // The weighted utilisation requirements (%) of the period's livestock manure and other
    // organic fertiliser; 0 when not computable and for nutrients other than N, P, K. A database
    // error of the manure's requirement reaches the caller; the other's gives 0.
    double UdnyttelseskravHusdyrgoedning(int periodeId);
    double UdnyttelseskravAndenOrgGoedning(int periodeId);
    // The inputs of both requirements of the period, read for the selected nutrient.
    balance::TUtilisationPeriod UtilisationPeriod(int periodeId, bool manure);

    // kg of each nutrient (N..Zn) of manure ex storage in the period with this id, NULL when
    // missing or when the period is not among the datasets' rows: read fresh, whatever the
    // datasets showed before, which are left as they were (open or closed, filtered or not),
    // and the selected nutrient with them.
    std::array<Variant, 7> ManureExStorageOfPeriod(int periodeId);

private:
    // Moves a dataset to a period row; false when the row is absent.
    static bool GoToRow(TDataSet& ds, int periodRow);
    // The livestock lines of a row's period (filter "f_per_id = <id>" switched on).
    std::vector<balance::TLivestockLine> FilterLivestock(int periodeId);

    // What a period's figures are read from: the nutrient, the row, and the datasets as they
    // stand (their content generations and whether open); kept only while none is being edited.
    struct TPeriodReadState {
        int nutrient = 0;
        int row = 0;
        std::array<std::uint64_t, 3> generations{};
        std::array<bool, 3> active{};
        bool browsing = false;
        bool operator==(const TPeriodReadState&) const = default;
    };
    struct TKeptPeriod {
        TPeriodReadState state;
        balance::TBalancePeriod period;
    };
    static constexpr std::size_t kKeptPeriods = 32;
    TPeriodReadState PeriodReadState(int periodRow) const;
    balance::TBalancePeriod ReadPeriod(int periodRow);
    std::vector<TKeptPeriod> keptPeriods_;

    // A livestock type's manure in a stable system: its validity and, per nutrient (N..Zn), kg
    // per DE ab lager.
    struct TStableNorm {
        Variant hsa, sta, from, to;
        std::array<Variant, 7> kgPerDe;
    };
    // The livestock norms valid in a period, in the order the norm module's dataset shows them.
    const std::vector<TStableNorm>& StableNormsOfPeriod(TDateTime start, TDateTime end);
    // The first of them for the livestock type in the stable system, valid in the period.
    static const TStableNorm* ValidNorm(const std::vector<TStableNorm>& norms, const Variant& hsa,
                                        const Variant& sta, TDateTime start, TDateTime end);

    TEvSession& session_;
    TdmNormerHusdyr& normerHusdyr_;
    struct TStableNormsOfPeriod {
        TDateTime start = 0, end = 0;
        bool allLevels = false;
        TDatabaseChangeStamp stamp;
        std::vector<TStableNorm> rows;
    };
    // Within a print job, while the norm file is unchanged; otherwise only the last read.
    std::vector<TStableNormsOfPeriod> jobStableNorms_;
    // The single-period look-ups, each prepared once and bound again for every use.
    TDAOQuery qryUdnyttelsesKrav_{"qryUdnyttelsesKrav"};
    TDAOQuery qryStaldsystemVirkningsProcent_{"qryStaldsystemVirkningsProcent"};
    TDAOQuery qryOrganiskGoedningDetail_{"qryOrganiskGoedningDetail"};
    TDAOQuery qryOrganiskGoedningVirkningsProcent_{"qryOrganiskGoedningVirkningsProcent"};
    TDAOQuery qryOrganiskGoedningSum_{"qryOrganiskGoedningSum"};
    TDAOQuery qryOrganiskGoedningKons_{"qryOrganiskGoedningKons"};
    TDAOQuery qryBesaetningKons_{"qryBesaetningKons"};
};

} // namespace kv
