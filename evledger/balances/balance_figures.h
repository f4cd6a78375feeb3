// The arithmetic of the stable and field balances, the reference figures per livestock unit and
// the utilisation requirements: each figure a plain function of one period's values for one
// nutrient, with NULL (an empty column, or no row) kept apart from 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "datalayer/general/missing_values.h"

namespace kv::balance {

// The nutrients in the suite's order (0 = N .. 6 = Zn), as the column names end.
inline constexpr std::array<const char*, 7> kNutrientSuffixes = {"n", "p", "k", "mg", "s", "cu", "zn"};
inline constexpr int kNutrientCount = 7;

// A kg column of a period: empty is NULL.
using TKg = std::optional<int32_t>;
using TReal = std::optional<double>;

// One period's columns for the selected nutrient, as the balance reads them. A column that the
// nutrient has none of (deposition of Cu, ammonia of P, ...) is NULL.
struct TBalancePeriod {
    // 0..6 = N..Zn; any other value makes every figure missing (other organic manure then 0).
    int Nutrient = 0;
    // The period's row is present in the main dataset (cdsStaldMarkUdskrift) and in the second
    // one (cdsStaldOgMarkUdskrift2).
    bool Present = false;
    bool Present2 = false;

    // Main dataset.
    TKg AegSolgt;                                                          // f_sek_kg_x
    TKg DyrIndkoebt;                                                       // f_kdk_kg_x
    TKg MaelkSolgt;                                                        // f_smk_kg_x
    TKg Stroelse;                                                          // f_stk_kg_x (Zn: f_stk_zn_kg)
    TKg HusdyrgoedningIndkoebt;                                            // f_kok_husdg_kg_x
    TKg HusdyrgoedningSolgt;                                               // f_sok_husdg_solgt_kg_x
    TKg HusdyrgoedningUdbragtRegistreret;                                  // f_uhk_kg_x_udbragt_hsdg
    TKg HandelsGoedning;                                                   // f_khk_udbragt_mgd_kg_x
    TKg Udsaed;                                                            // f_kuk_udbragt_mgd_kg_x
    TKg AfgroederBeholdningStart, AfgroederBeholdningSlut, AfgroederSolgt; // f_sak_...
    TKg GrovfoderBeholdningStart, GrovfoderBeholdningSlut, GrovfoderSolgt; // f_sgk_...
    TKg AmmoniakTab;                                                       // f_ahk_tab_ammoniak_kg_n (N)
    TKg Kvaelstoffiksering;                                                // f_kvk_kg_n_fikseret (N)
    TKg Deposition;                                                        // f_vak_deposition_x (N..S)
    TKg Markvanding;                                                       // f_vak_vanding_kg_x (N..S)
    TKg Grovfoder;                                                         // f_gok_kg_x: own roughage fed
    TKg Foder;                                                             // f_fok_kg_x: feed fed
    TKg HusdyrgStartBeh, HusdyrgStartJordb, HusdyrgSlutBeh; // f_sok_husdg_start_beh/_start_jordb/_slut_beh
    TKg Solgt;                                              // f_sdk_solgt_kg_x: animals sold
    TKg Besaetningsforskel;                                 // f_bek_besaetnforsk_kg_x
    TReal AntalDE;                                          // f_bek_antal_de_ialt
    TReal DyrketAreal;                                      // f_are_dyrket_ha
    // Other organic fertiliser: bought, sold, store at start and end, soil at start and end.
    TKg AndenIndkoebt, AndenSolgt, AndenStartBeh, AndenSlutBeh, AndenStartJord, AndenSlutJord;
    // Reference surplus per ha: N from the other-nutrients table, then from the totals; P..S the
    // integer column, Cu and Zn the real one of the other-nutrients table.
    TKg RodNMark, RekNMark, RodOverskud;
    TReal RodOverskudReal;

    // Second dataset.
    TKg IndkoebtGrovfoderOpfodret; // f_kgk_opfodret_kg_x
    TKg IndkoebtFoderHalmOpfodret; // f_kfk_opfodret_kg_x
    TKg AmmoniakbehandletHalm;     // f_amh_kg_n (N)
    TKg HusdyrgSlutJordb;          // f_sok_husdg_slut_jordb_kg_x
    TKg Tilvaekst;                 // f_sdk_tilvaekst_kg_x

    // The period's row of the livestock-line sums (qryTidPaaGraes): present, and
    // sum(loss % x DE), sum(grazing % x DE).
    bool GrazingRow = false;
    TReal SumStaldLagerTab, SumGraes;
};

// Integer figures, in kg of the nutrient: MissingInt when missing. A composite sum that leaves
// the 32-bit range raises EIntOverflow (never wraps).
int32_t AegSolgt(const TBalancePeriod& p);
int32_t DyrIndkoebt(const TBalancePeriod& p);
int32_t DyrSolgt(const TBalancePeriod& p);
int32_t FoderOpfodret(const TBalancePeriod& p);
int32_t FoderOpfodretIalt(const TBalancePeriod& p);
int32_t HusdyrgoedningAbDyr(const TBalancePeriod& p);
int32_t HusdyrgoedningIndkoebt(const TBalancePeriod& p);
int32_t HusdyrgoedningBehStart(const TBalancePeriod& p);
int32_t HusdyrgoedningSolgt(const TBalancePeriod& p);
int32_t HusdyrgoedningBehSlut(const TBalancePeriod& p);
int32_t HusdyrgoedningUdbragtRegistreret(const TBalancePeriod& p);
int32_t HusdyrgoedningUdbragt(const TBalancePeriod& p);
int32_t MaelkSolgt(const TBalancePeriod& p);
int32_t Stroelse(const TBalancePeriod& p);
int32_t AmmoniakTab(const TBalancePeriod& p);
int32_t HusdyrgoedningAfsatUnderGraesning(const TBalancePeriod& p);
int32_t StaldOgLagertab(const TBalancePeriod& p);
int32_t HusdyrgoedningAbLager(const TBalancePeriod& p);
// Raises ERangeError when the rounded quotient leaves the 32-bit range.
int32_t HusdyrgoedningAbLagerPrDE(const TBalancePeriod& p);
int32_t HandelsGoedning(const TBalancePeriod& p);
// Never missing: 0 for an absent row, a nutrient outside 0..6, no columns, or any failure.
int32_t AndenOrganiskGoedningUdbragt(const TBalancePeriod& p);
int32_t Udsaed(const TBalancePeriod& p);
int32_t Kvaelstoffiksering(const TBalancePeriod& p);
int32_t Deposition(const TBalancePeriod& p);
int32_t Markvanding(const TBalancePeriod& p);
int32_t TilfoertMarkenIalt(const TBalancePeriod& p);
int32_t AfgroederProduceret(const TBalancePeriod& p);
int32_t Overskud(const TBalancePeriod& p);
int32_t AfgroederBeholdningStart(const TBalancePeriod& p);
int32_t AfgroederBeholdningSlut(const TBalancePeriod& p);
int32_t AfgroederSolgt(const TBalancePeriod& p);
int32_t GrovfoderBeholdningStart(const TBalancePeriod& p);
int32_t GrovfoderBeholdningSlut(const TBalancePeriod& p);
int32_t GrovfoderSolgt(const TBalancePeriod& p);
int32_t IndkoebtGrovfoderOpfodret(const TBalancePeriod& p);
int32_t IndkoebtFoderHalmOpfodret(const TBalancePeriod& p);
int32_t AmmoniakbehandletHalm(const TBalancePeriod& p);

// Real figures: MissingFloat (-1e125) when missing.
double AntalDE(const TBalancePeriod& p);
double HusdyrgoedningAbDyrPrDE(const TBalancePeriod& p);
double DyrketAreal(const TBalancePeriod& p);
double OverskudPrHa(const TBalancePeriod& p);
double ReftalPrHa(const TBalancePeriod& p);
// Missing also when the integer arithmetic overflows.
double NaeringsstofeffektivitetHusdyr(const TBalancePeriod& p);

// A livestock line of the period with what the norms say of it.
struct TLivestockLine {
    TReal AntalDE;                   // f_bed_antal_de
    std::optional<int32_t> GraesPct; // f_bed_andel_aar_paa_graes_pct
    // The animal type's kg per DE ex animal of the nutrient; empty when the type is not in the
    // norms (counts 0).
    TReal ReftalAbDyr;
    // The kg per DE ex storage of the type in the line's stable system valid in the period; empty
    // when no norm row is valid (the line adds nothing).
    TReal NormAbLager;
};

// The reference figures per livestock unit: herdDE is the period's AntalDE figure (MissingFloat
// without herd totals). MissingFloat for an absent row, DE 0 or missing, or no lines.
double ReftalPrDE(bool present, double herdDE, const std::vector<TLivestockLine>& lines);
double ReftalStaldPrDE(bool present, double herdDE, const std::vector<TLivestockLine>& lines);

// A bought organic fertiliser line (tbl_koeb_organisk_goedning_detail) of one group, NULL read
// as 0: tonnes, kg of the selected nutrient and of N per tonne, kg N per DE, and the sum of the
// N effect percentages of its type (NVirkningPct).
struct TBoughtOrganicLine {
    double Tonnes = 0;
    double KgPrTon = 0;
    double KgNPrTon = 0;
    int32_t KgNPrDE = 0;
    double NVirkningPct = 0;
};
// A group sum row (tbl_koeb_organisk_goedning_sum), NULL read as 0: kg of the selected nutrient
// and of N, kg N per DE, and the utilisation and after-effect requirements in %.
struct TBoughtOrganicSum {
    int32_t Kg = 0;
    int32_t KgN = 0;
    int32_t KgNPrDE = 0;
    double Udnkrav = 0;
    double Eftvirkkrav = 0;
};
// A livestock line for the manure's requirement: its DE and its stable system's N effect %.
struct TStableLine {
    double AntalDE = 0;
    double NVirkningPct = 0;
};

struct TUtilisationPeriod {
    int Nutrient = 0;
    double HerdDE = 0; // f_bek_antal_de_ialt, 0 without herd totals
    std::vector<TStableLine> Stables;
    std::vector<TBoughtOrganicLine> ManureLines, OtherLines; // groups 1 and 2
    std::vector<TBoughtOrganicSum> ManureSums, OtherSums;
    int32_t OtherKons = 0; // f_kok_anden_org_goedn_kg_x, 0 when NULL or no row
};

// In %, 0 when not computable; N, P and K only (0 for the rest).
double UdnyttelseskravHusdyrgoedning(const TUtilisationPeriod& p);
double UdnyttelseskravAndenOrgGoedning(const TUtilisationPeriod& p);

// Integer sums of the balances: raise EIntOverflow outside the 32-bit range.
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedSub(int32_t a, int32_t b);

} // namespace kv::balance
