// Code step 1 of the property upgrade.
#include "evledger/shell/ejd_konvert1.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/number_text.h"

namespace kv {

namespace {

using Values = std::vector<std::optional<double>>;

// Null and non-numeric values both become "no value" instead of zero, so an incomplete line is
// left out of the sums rather than counted as 0.
std::optional<double> Num(const TField& f) {
    const Variant v = f.Value();
    if (v.IsNull() || !v.IsNumeric()) {
        return std::nullopt;
    }
    return v.AsFloat();
}

// id -> the other columns of the first row with that id.
std::map<int64_t, Values> ReadNorms(TDAODatabase& db, const std::string& table,
                                    const std::vector<std::string>& cols) {
    // cols[0] is the id and is not stored among the values, so cols[1] ends up at index 0 and
    // cols[2] at index 1. Lookup's col counts in that way.
    std::map<int64_t, Values> rows;
    std::string sql = "SELECT " + cols[0];
    for (std::size_t i = 1; i < cols.size(); ++i) {
        sql += ", " + cols[i];
    }
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql + " FROM " + table);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const std::optional<double> id = Num(q.FieldByName(cols[0]));
        // A row without an id is skipped, and so is a repeated id: the first row read wins.
        if (!id || rows.count(static_cast<int64_t>(*id))) {
            continue;
        }
        Values v;
        for (std::size_t i = 1; i < cols.size(); ++i) {
            v.push_back(Num(q.FieldByName(cols[i])));
        }
        rows.emplace(static_cast<int64_t>(*id), std::move(v));
    }
    return rows;
}

// An empty or unknown id gives no value, which makes Expr drop the whole line. col is not checked
// against the row, so it must be below the number of columns given to ReadNorms minus one.
std::optional<double> Lookup(const std::map<int64_t, Values>& norms, const std::optional<double>& id,
                             std::size_t col) {
    if (!id) {
        return std::nullopt;
    }
    const auto it = norms.find(static_cast<int64_t>(*id));
    return it == norms.end() ? std::nullopt : it->second[col];
}

// A sum aggregate: rows whose expression is empty add nothing; no row at all gives no value.
struct GroupSums {
    std::map<int64_t, double> sums;
    void Add(const std::optional<double>& period, const std::optional<double>& value) {
        // The map entry is made only when a complete value arrives. A period whose lines are all
        // incomplete therefore has no entry at all, and WriteFieldLoss leaves its row alone
        // instead of writing 0.
        if (period && value) {
            sums[static_cast<int64_t>(*period)] += *value;
        }
    }
};

// The period's row of tbl_reftal_kons gets the value rounded to one decimal; a period without a
// row gets one.
void WriteFieldLoss(TDAODatabase& property, const GroupSums& groups, const std::string& column) {
    // Finds the period's row with the lowest id. Should a period have several rows, just that one
    // is updated.
    TDAOQuery find;
    find.SetDatabase(&property);
    find.SetSQL("SELECT f_rek_id FROM tbl_reftal_kons WHERE f_rek_per_id = :per ORDER BY f_rek_id LIMIT 1");
    TDAOQuery write;
    write.SetDatabase(&property);
    for (const auto& [period, sum] : groups.sums) {
        // Rounding takes place once, on the finished sum. Two lines of 2.25 give 4.5, whereas
        // rounding each of them first would give 2.3 + 2.3 = 4.6.
        const double value = StrToFloat(FormatFloat("##0.#", sum));
        find.ParamByName("per").SetAsInteger(period);
        find.Open();
        const bool found = !find.IsEmpty();
        // The id is copied out before Close, since the field belongs to the open query. Closing
        // here also lets the next period open the query again with a new parameter.
        const Variant id = found ? find.FieldByName("f_rek_id").Value() : Variant();
        find.Close();
        if (found) {
            // A column name cannot be a parameter, so it is joined into the text; the callers pass
            // fixed names. The old value is replaced and not added to, so a repeated pass gives
            // the same result.
            write.SetSQL("UPDATE tbl_reftal_kons SET " + column + " = :v WHERE f_rek_id = :id");
            write.ParamByName("id").Value = id;
        } else {
            // The new row gets just the period and this one column. A later pass finds the row and
            // updates its own column in it.
            write.SetSQL("INSERT INTO tbl_reftal_kons (f_rek_per_id, " + column + ") VALUES (:per, :v)");
            write.ParamByName("per").SetAsInteger(period);
        }
        write.ParamByName("v").SetAsFloat(value);
        write.ExecSQL();
    }
}

// The pass can only write when the totals table can be read.
bool CanOpenTotals(TDAODatabase& property) {
    // Names the columns of all three passes, so a missing one stops a pass even when that pass
    // writes another column. The error is shown and not passed on. Each pass asks again, so Run
    // reports the same problem three times.
    try {
        TDAOQuery q;
        q.SetDatabase(&property);
        q.SetSQL("SELECT f_rek_id, f_rek_per_id, f_rek_marktab_indk_husdyr, f_ref_marktab_indk_org, "
                 "f_rek_marktab_solgt_husdyr FROM tbl_reftal_kons");
        q.Open();
        return true;
    } catch (const std::exception& e) {
        KvError(e.what());
        return false;
    }
}

// The expression of an aggregate, empty as soon as one operand is.
template <class F> std::optional<double> Expr(std::initializer_list<std::optional<double>> operands, F f) {
    // f receives the operands as plain numbers in the order of the list, so the indexes in the
    // lambdas below depend on that order.
    std::vector<double> v;
    for (const auto& o : operands) {
        if (!o) {
            return std::nullopt;
        }
        v.push_back(*o);
    }
    return f(v);
}

} // namespace

void TdmEjdKonvert1::Run() {
    // Each pass writes its own column and makes the rows it lacks, so no pass needs the result of
    // another.
    FillLivestockFieldLoss();
    FillPurchasedManureFieldLoss();
    FillSoldManureFieldLoss();
}

void TdmEjdKonvert1::FillLivestockFieldLoss() {
    if (!CanOpenTotals(property_)) {
        return;
    }
    // The norms are read into maps first because they lie in another database than the lines and
    // cannot be joined to them in the query.
    const auto types = ReadNorms(norms_, "tbl_norm_husdyrart", {"f_hsa_id", "f_hsa_kg_n_pr_de_ab_dyr"});
    const auto stables = ReadNorms(norms_, "tbl_norm_staldsystem",
                                   {"f_sta_id", "f_sta_n_virkning_aar1_pct", "f_sta_n_virkning_aar2_pct"});
    TDAOQuery q;
    q.SetDatabase(&property_);
    q.SetSQL("SELECT f_bed_id, f_bed_per_id, f_bed_antal_de, f_bed_stald_lagertab_pct_af_n, f_bed_hsa_id, "
             "f_bed_sta_id FROM tbl_besaetning_detail ORDER BY f_bed_per_id");
    q.Open();
    GroupSums groups;
    // GroupSums keys on the period itself, so the grouping does not depend on the ORDER BY of the
    // query.
    for (q.First(); !q.Eof(); q.Next()) {
        const auto sta = Num(q.FieldByName("f_bed_sta_id"));
        groups.Add(
            Num(q.FieldByName("f_bed_per_id")),
            Expr({Num(q.FieldByName("f_bed_antal_de")), Lookup(types, Num(q.FieldByName("f_bed_hsa_id")), 0),
                  Num(q.FieldByName("f_bed_stald_lagertab_pct_af_n")), Lookup(stables, sta, 0),
                  Lookup(stables, sta, 1)},
                 [](const std::vector<double>& v) {
                     // Units times kg N per unit, less the percentage in v[2], then the share left
                     // after the effects of both years. With 4 units of 50 kg, 10 % and effects of
                     // 60 and 15 %: 200, then 180, then 180 * 25 / 100 = 45.
                     return v[0] * v[1] * (100 - v[2]) / 100 * (100 - v[3] - v[4]) / 100;
                 }));
    }
    // The lines are read to the end and closed before the same database is written to.
    q.Close();
    WriteFieldLoss(property_, groups, "f_rek_marktab_indk_husdyr");
}

void TdmEjdKonvert1::FillPurchasedManureFieldLoss() {
    if (!CanOpenTotals(property_)) {
        return;
    }
    const auto types = ReadNorms(norms_, "tbl_norm_organisk_goedntype",
                                 {"f_org_id", "f_org_n_virkning_aar1_pct", "f_org_n_virkning_aar2_pct"});
    TDAOQuery q;
    q.SetDatabase(&property_);
    q.SetSQL("SELECT f_kod_id, f_kod_per_id, f_kod_org_id, f_kod_indkoebt_maengde_ton, f_kod_kg_n_pr_ton "
             "FROM tbl_koeb_organisk_goedning_detail ORDER BY f_kod_per_id");
    q.Open();
    GroupSums groups;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto org = Num(q.FieldByName("f_kod_org_id"));
        // Tonnes times kg N per tonne, times the share left after the effects of both years: 3 t
        // of 4 kg with 30 and 20 % gives 12 * 50 / 100 = 6. A purchase of an unknown manure type
        // adds nothing.
        groups.Add(
            Num(q.FieldByName("f_kod_per_id")),
            Expr({Num(q.FieldByName("f_kod_indkoebt_maengde_ton")), Num(q.FieldByName("f_kod_kg_n_pr_ton")),
                  Lookup(types, org, 0), Lookup(types, org, 1)},
                 [](const std::vector<double>& v) { return v[0] * v[1] * (100 - v[2] - v[3]) / 100; }));
    }
    q.Close();
    WriteFieldLoss(property_, groups, "f_ref_marktab_indk_org");
}

void TdmEjdKonvert1::FillSoldManureFieldLoss() {
    if (!CanOpenTotals(property_)) {
        return;
    }
    const auto types = ReadNorms(norms_, "tbl_norm_organisk_goedntype",
                                 {"f_org_id", "f_org_n_virkning_aar1_pct", "f_org_n_virkning_aar2_pct"});
    TDAOQuery q;
    q.SetDatabase(&property_);
    q.SetSQL("SELECT f_sod_id, f_sod_per_id, f_sod_org_id, f_sod_solgt_mgd_ton, f_sod_kg_n_pr_ton, "
             "f_sod_goedningsgruppe FROM tbl_salg_beh_org_goedn_detail "
             "ORDER BY f_sod_per_id, f_sod_goedningsgruppe");
    q.Open();
    GroupSums groups;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto group = Num(q.FieldByName("f_sod_goedningsgruppe"));
        // A line without a group is skipped just like one of another group. The test is made here
        // and not in the SQL, before any norm is looked up.
        if (!group || *group != 1) {
            continue;
        }
        const auto org = Num(q.FieldByName("f_sod_org_id"));
        // The same calculation as for purchased manure, on the quantity sold. The result is stored
        // as a positive number in its own column and is not subtracted from the others.
        groups.Add(
            Num(q.FieldByName("f_sod_per_id")),
            Expr({Num(q.FieldByName("f_sod_solgt_mgd_ton")), Num(q.FieldByName("f_sod_kg_n_pr_ton")),
                  Lookup(types, org, 0), Lookup(types, org, 1)},
                 [](const std::vector<double>& v) { return v[0] * v[1] * (100 - v[2] - v[3]) / 100; }));
    }
    q.Close();
    WriteFieldLoss(property_, groups, "f_rek_marktab_solgt_husdyr");
}

} // namespace kv
