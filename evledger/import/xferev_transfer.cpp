// Translating the raw tables into the registration areas' lines.
#include "evledger/import/xferev_transfer.h"

#include <cmath>
#include <map>

#include "datalayer/general/user_message_hooks.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace {

// One row of a query, read by column name.
class Rows {
public:
    // The statement is prepared here but not stepped, so parameters must be bound through St()
    // before the first Next().
    Rows(SqliteDatabase& db, const std::string& sql) : st_(db, sql) {}
    SqliteStatement& St() { return st_; }
    bool Next() { return st_.Step(); }
    // Picks the variant by the storage class of the value actually in the row, not by the column's
    // declared type, so a REAL column holding 4.5 gives a double and a missing value stays
    // monostate. That lets a null travel from the raw table to the target as a null.
    TLineValue Value(int column) const {
        switch (st_.ColumnType(column)) {
        case SqliteType::Null:
            return std::monostate{};
        case SqliteType::Integer:
            return st_.ColumnInt64(column);
        case SqliteType::Float:
            return st_.ColumnDouble(column);
        default:
            return std::string(st_.ColumnText(column));
        }
    }
    // Keeps a null apart from a real 0; callers that want them treated alike say so with
    // value_or(0).
    std::optional<double> Num(int column) const {
        if (st_.ColumnIsNull(column)) {
            return std::nullopt;
        }
        return st_.ColumnDouble(column);
    }
    std::optional<int64_t> Int(int column) const {
        if (st_.ColumnIsNull(column)) {
            return std::nullopt;
        }
        return st_.ColumnInt64(column);
    }

private:
    SqliteStatement st_;
};

// Text counts as neither zero nor null, even "0", because only the two numeric alternatives are
// compared.
bool ZeroOrNull(const TLineValue& v) {
    if (std::holds_alternative<std::monostate>(v)) {
        return true;
    }
    if (const int64_t* i = std::get_if<int64_t>(&v)) {
        return *i == 0;
    }
    if (const double* d = std::get_if<double>(&v)) {
        return *d == 0;
    }
    return false;
}

// Drops the sign of a number: -120 becomes 120. Null and text pass through unchanged, so an absent
// amount stays absent.
TLineValue Abs(const TLineValue& v) {
    if (const int64_t* i = std::get_if<int64_t>(&v)) {
        return *i < 0 ? -*i : *i;
    }
    if (const double* d = std::get_if<double>(&v)) {
        return std::fabs(*d);
    }
    return v;
}

// Shown by TransferToRegistration for whatever stopped the transfer; the text of the exception
// itself is not passed on.
const char* const kFailed =
    "Importerede markdata kan ikke lægges på plads i Evledger.  Alle overførte data er slettet.";

// The fourteen target tables with their period column.
const std::pair<const char*, const char*> kTargets[] = {
    {"tbl_areal", "f_are_per_id"},
    {"tbl_jordtype", "f_jrt_per_id"},
    {"tbl_vandet_areal", "f_vaa_per_id"},
    {"tbl_afgroeder", "f_agr_per_id"},
    {"tbl_besaetning_detail", "f_bed_per_id"},
    {"tbl_koeb_beh_handelsg_sum", "f_khs_per_id"},
    {"tbl_koeb_organisk_goedning_sum", "f_kos_per_id"},
    {"tbl_salg_beh_org_goedn_sum", "f_sos_per_id"},
    {"tbl_koeb_beh_udsaed_detail", "f_kud_per_id"},
    {"tbl_kvaelstoffiksering_detail", "f_kvd_per_id"},
    {"tbl_udbr_husdyrgoedn_sum", "f_uhs_per_id"},
    {"tbl_pesticider_beh_index_detail", "f_pbd_per_id"},
    {"tbl_pesticider_aktivstof_detail", "f_pad_per_id"},
    {"tbl_reftal_n_overskud_detail", "f_rnd_per_id"},
};

// The caption of each target's step, in the order of kTargets.
const char* const kCaptions[] = {
    "      Overfører data til Areal og Produktion",
    "      Overfører data vedr. Jordtyper",
    "      Overfører data vedr. Jordtyper",
    "      Overfører data vedr. Afgrøder",
    "      Overfører data vedr. Besætning",
    "      Overfører data vedr. Køb og beholdning af handelsgødning",
    "      Overfører data vedr. Køb af organisk gødning",
    "      Overfører data vedr. Salg og beholdning af organisk gødning",
    "      Overfører data vedr. Køb og beholdning af udsæd",
    "      Overfører data vedr. Kvælstoffiksering",
    "      Overfører data vedr. Udbragt husdyrgødning",
    "      Overfører data vedr. Behandlingsindex",
    "      Overfører data vedr. Aktivstof",
    "      Overfører data vedr. Referencetal",
};
// Catches a target added without a caption, or the reverse, at compile time. It compares the
// lengths only, so the matching order has to be kept by hand.
static_assert(std::size(kCaptions) == std::size(kTargets));
// The treatment index's step also writes the period's target figures.
constexpr std::size_t kTreatmentIndexStep = 11;

// Answers nullptr for a table outside kTargets. Insert builds a std::string directly from the
// answer, so it must be given lines whose table is in that list; the matching loop in
// TransferToRegistration ensures that.
const char* PeriodColumn(const std::string& table) {
    for (const auto& [t, c] : kTargets) {
        if (table == t) {
            return c;
        }
    }
    return nullptr;
}

// Gives each variant alternative its own SQLite type, with monostate ending in the last branch as
// NULL. The index is one-based, as SQLite counts parameters.
void Bind(SqliteStatement& st, int index, const TLineValue& v) {
    if (const int64_t* i = std::get_if<int64_t>(&v)) {
        st.BindInt64(index, *i);
    } else if (const double* d = std::get_if<double>(&v)) {
        st.BindDouble(index, *d);
    } else if (const std::string* s = std::get_if<std::string>(&v)) {
        st.BindText(index, *s);
    } else {
        st.BindNull(index);
    }
}

} // namespace

// The pointer refers into Values, so it holds only as long as the line lives and its Values are
// not changed. A column that was left off the line gives nullptr, while a column stored as null
// gives a pointer to monostate.
const TLineValue* TTransferLine::Find(const std::string& column) const {
    for (const auto& [c, v] : Values) {
        if (c == column) {
            return &v;
        }
    }
    return nullptr;
}

TXferevTransfer::TXferevTransfer(TDAODatabase& property, TDAODatabase& norms, TTransferPeriod period)
    : property_(property), norms_(norms), period_(period) {}

// The text is in the form that SQLite's datetime() reads, which lets the queries compare the
// period with stored dates inside SQL.
std::string TXferevTransfer::PeriodStartText() const {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", period_.Start);
}

std::string TXferevTransfer::PeriodEndText() const {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", period_.End);
}

// Finds the norm whose validity overlaps the period: it must start no later than the period's end
// and end no earlier than the period's start, or have no end. For a period from 2003-08-01 to
// 2004-07-31, a norm valid from 2004-01-01 counts, and one that ended on 2003-07-31 does not. When
// several overlap, the one that starts first wins. Table, tag, column and extra become part of the
// SQL text, so they must be fixed strings from the code; only the value is bound.
std::optional<int64_t> TXferevTransfer::Norm(const std::string& table, const std::string& tag,
                                             const std::string& column, int64_t value, std::string extra) {
    Rows r(norms_.Connection(),
           "SELECT f_" + tag + "_id FROM " + table + " WHERE " + column + " = ?1 AND datetime(f_" + tag +
               "_startdato) <= datetime(?2) AND (f_" + tag + "_slutdato IS NULL OR datetime(f_" + tag +
               "_slutdato) >= datetime(?3))" + extra + " ORDER BY f_" + tag + "_startdato LIMIT 1");
    r.St().BindInt64(1, value);
    // The parameters cross over on purpose: the norm's start is held against the period's end, and
    // the norm's end against the period's start.
    r.St().BindText(2, PeriodEndText());
    r.St().BindText(3, PeriodStartText());
    return r.Next() ? r.Int(0) : std::nullopt;
}

// Reads the raw tables and the norms and writes nothing, so it can run before the period's old
// lines are deleted. The order of the calls does not decide the order of the tables on writing,
// since TransferToRegistration picks the lines out by table; within one table the lines keep the
// order they have here.
std::vector<TTransferLine> TXferevTransfer::Lines() {
    std::vector<TTransferLine> out;
    Areas(out);
    Crops(out);
    Livestock(out);
    Manure(out);
    Seed(out);
    NitrogenFixation(out);
    TreatmentIndex(out);
    Pesticides(out);
    ReferenceFigures(out);
    return out;
}

// Copies three raw tables column by column without looking up norms or leaving out rows. Zeros and
// nulls go through as they are, and a table that refuses them is dealt with in Insert.
void TXferevTransfer::Areas(std::vector<TTransferLine>& out) {
    SqliteDatabase& db = property_.Connection();
    const struct {
        const char* source;
        const char* target;
        std::vector<std::pair<const char*, const char*>> columns;
    } steps[] = {
        {"tbl_xferev_areal_og_produktion",
         "tbl_areal",
         {{"f_xferevap_dyrket_areal", "f_are_dyrket_ha"},
          {"f_xferevap_ej_dyrket_areal", "f_are_udyrket_ha"},
          {"f_xferevap_forpagt_areal", "f_are_forpagtet_ha"},
          {"f_xferevap_harmoni_areal", "f_are_harmoniareal"}}},
        {"tbl_xferev_jordtype",
         "tbl_jordtype",
         {{"f_xferevjt_jordtype", "f_jrt_jrd_id"}, {"f_xferevjt_jordtype_areal", "f_jrt_antal_ha"}}},
        {"tbl_xferev_markvanding",
         "tbl_vandet_areal",
         {{"f_xferevmv_markvand_areal", "f_vaa_areal_vandet_ha"}}},
    };
    // The select list is built from the same column pairs that name the targets, so result column
    // i always belongs to pair i. A new column therefore needs just one new pair.
    for (const auto& s : steps) {
        std::string cols;
        for (const auto& [from, to] : s.columns) {
            cols += (cols.empty() ? "" : ", ") + std::string(from);
        }
        Rows r(db, "SELECT " + cols + " FROM " + s.source + " ORDER BY f_id");
        while (r.Next()) {
            TTransferLine line{s.target, {}};
            for (std::size_t i = 0; i < s.columns.size(); ++i) {
                line.Values.emplace_back(s.columns[i].second, r.Value(static_cast<int>(i)));
            }
            out.push_back(std::move(line));
        }
    }
}

// Turns each raw crop into a line with the norm's id in place of the production branch number. A
// row with no number, or with a number that has no norm in the period, gives no line.
void TXferevTransfer::Crops(std::vector<TTransferLine>& out) {
    Rows r(property_.Connection(),
           "SELECT f_xferevafg_afgroede, f_xferevafg_afgroede_areal, "
           "f_xferevafg_udb_ho_pro_mgd_pr_ha, f_xferevafg_enhed FROM tbl_xferev_afgroeder ORDER BY f_id");
    while (r.Next()) {
        const auto code = r.Int(0);
        const auto crop = code ? Norm("tbl_norm_afgroeder", "afg", "f_afg_prodgrennr", *code) : std::nullopt;
        if (!crop) {
            continue;
        }
        const TLineValue area = r.Value(1), yield = r.Value(2);
        // Starts as null and stays so when the raw unit is null, has no row in the translation
        // table or is translated to null. These three cases are handled alike below.
        TLineValue unit;
        if (const auto rawUnit = r.Int(3)) {
            Rows u(norms_.Connection(),
                   "SELECT f_xferevneh_evid FROM tbl_xferev_norm_enhed WHERE f_xferevneh_markid = ? "
                   "ORDER BY f_xferevneh_id LIMIT 1");
            u.St().BindInt64(1, *rawUnit);
            if (u.Next()) {
                unit = u.Value(0);
            }
        }
        if (std::holds_alternative<std::monostate>(unit)) {
            // Without a known unit the row is kept only if it carries a figure. Area 0 and yield
            // null gives no line, while area 4.5 and yield 0 gives a line with area 4.5, yield
            // null and unit 0.
            if (ZeroOrNull(area) && ZeroOrNull(yield)) {
                continue;
            }
            unit = int64_t{0};
        }
        // A yield of 0 is stored as null, so the registration does not tell a zero yield from a
        // missing one. The area keeps its 0.
        out.push_back({"tbl_afgroeder",
                       {{"f_agr_afg_id", *crop},
                        {"f_agr_areal_ha", area},
                        {"f_agr_udbytte_kg_el_fe_pr_ha", ZeroOrNull(yield) ? TLineValue{} : yield},
                        {"f_agr_enhed", unit}}});
    }
}

// Each raw herd needs two ids, the animal type's and the stable system's. The translation rows for
// the animal type are walked from the oldest start date on, and each qualifying row overwrites the
// result of the one before, so the ids left at the end are the newest that fit the period.
void TXferevTransfer::Livestock(std::vector<TTransferLine>& out) {
    Rows r(property_.Connection(), "SELECT f_xferevbes_husdyrart, f_xferevbes_staldsystem, "
                                   "f_xferevbes_antal_aarsdyr, f_xferevbes_indgangs_vaegt, "
                                   "f_xferevbes_afgangs_vaegt, f_xferevbes_graespct_pr_husdyrh, "
                                   "f_xferevbes_antal_de FROM tbl_xferev_besaetning "
                                   "ORDER BY f_id");
    while (r.Next()) {
        const auto type = r.Int(0);
        const auto housing = r.Int(1);
        Rows t(norms_.Connection(),
               "SELECT f_xferevnha_evid, f_xferevnha_mark_staldsystem_id, f_xferevnha_ev_staldsystem_id, "
               "f_hsa_startdato "
               "FROM tbl_xferev_norm_husdyrart INNER JOIN tbl_norm_husdyrart ON f_xferevnha_evid = f_hsa_id "
               "WHERE f_xferevnha_markid = ? ORDER BY f_xferevnha_markid, datetime(f_hsa_startdato), "
               "datetime(f_hsa_slutdato)");
        // A null type is looked up as 0 and goes the same way as an unknown one: without a
        // translation row both ids stay 0 and the herd is left out.
        t.St().BindInt64(1, type.value_or(0));
        // 0: not set (norm ids are never 0).
        int64_t hsa = 0, sta = 0;
        bool any = false;
        while (t.Next()) {
            any = true;
            // Only the rows that start before the period ends; a later qualifying row wins.
            Rows before(norms_.Connection(), "SELECT datetime(?1) < datetime(?2)");
            before.St().BindText(1, std::string(t.St().ColumnText(3)));
            before.St().BindText(2, PeriodEndText());
            // The rows come sorted by start date, so once one starts at or after the period's end
            // the later ones do too, and the walk can stop.
            if (t.St().ColumnIsNull(3) || !before.Next() || before.St().ColumnInt64(0) == 0) {
                break;
            }
            // A row that names its own stable system applies to that housing alone. If the herd's
            // housing is 3 and the row pairs 3 with 12, both ids are taken from the row and the
            // stable system becomes 12. For other housing the row is passed over and the ids found
            // so far stand.
            if (!t.St().ColumnIsNull(2)) {
                if (housing && !t.St().ColumnIsNull(1) && t.St().ColumnInt64(1) == *housing) {
                    hsa = t.St().ColumnInt64(0);
                    sta = t.St().ColumnInt64(2);
                }
                continue;
            }
            // A row without a stable system fits whatever the housing is, so the stable system
            // comes from the general translation table instead.
            hsa = t.St().ColumnInt64(0);
            // Clears the stable system of an earlier row, so that it is not paired with the new
            // animal type. If the general table has no match either, it stays 0 and the herd is
            // left out, unless a later row sets it again.
            sta = 0;
            Rows s(norms_.Connection(),
                   "SELECT f_xferevnss_evid FROM tbl_xferev_norm_staldsystem WHERE f_xferevnss_markid = ?1 "
                   "AND f_xferevnss_startdato IS NOT NULL AND datetime(f_xferevnss_startdato) < "
                   "datetime(?2) ORDER BY datetime(f_xferevnss_startdato)");
            s.St().BindInt64(1, housing.value_or(0));
            s.St().BindText(2, PeriodEndText());
            // Sorted by start date, so the last value read is the newest translation that starts
            // before the period's end. With starts in 2000 and 2002 and a period ending in 2004,
            // the one from 2002 is used.
            while (s.Next()) {
                sta = s.St().ColumnInt64(0);
            }
        }
        // A line without animal type or stable system cannot be stored.
        if (!any || hsa == 0 || sta == 0) {
            continue;
        }
        Rows level(norms_.Connection(), "SELECT f_hsa_niv_id FROM tbl_norm_husdyrart WHERE f_hsa_id = ?");
        level.St().BindInt64(1, hsa);
        // The level follows the chosen animal norm and falls back to 1 when the norm has none. The
        // test for a row has to come first, since a column can be read only after a successful
        // step.
        const TLineValue niveau =
            level.Next() && !level.St().ColumnIsNull(0) ? level.Value(0) : TLineValue{int64_t{1}};
        out.push_back({"tbl_besaetning_detail",
                       {{"f_bed_hsa_id", hsa},
                        {"f_bed_sta_id", sta},
                        {"f_bed_ant_aarsdyr_el_dyr_prod", r.Value(2)},
                        {"f_bed_indgangsvaegt_kg", r.Value(3)},
                        {"f_bed_afgangsvaegt_kg", r.Value(4)},
                        {"f_bed_andel_aar_paa_graes_pct", r.Value(5)},
                        {"f_bed_antal_de", r.Value(6)},
                        {"f_bed_niveau", niveau}}});
    }
}

// Fills four targets from four raw tables, one block each. The nutrient loops build the target
// column from the short name and read the result columns by a running index, so the list of names
// must stay in the order of the select list.
void TXferevTransfer::Manure(std::vector<TTransferLine>& out) {
    SqliteDatabase& db = property_.Connection();
    {
        Rows r(db,
               "SELECT f_xferevkbh_hand_gdn_kg_n, f_xferevkbh_hand_gdn_kg_p, f_xferevkbh_hand_gdn_kg_k, "
               "f_xferevkbh_hand_gdn_kg_mg, f_xferevkbh_hand_gdn_kg_s, f_xferevkbh_hand_gdn_kg_cu, "
               "f_xferevkbh_hand_gdn_kg_zn FROM tbl_xferev_koeb_og_beh_handelsg WHERE f_xferevkbh_id = 1");
        while (r.Next()) {
            TTransferLine line{"tbl_koeb_beh_handelsg_sum",
                               {{"f_khs_var_id", int64_t{7}}, {"f_khs_niveau", int64_t{1}}}};
            int i = 0;
            // Seven names for result columns 0 to 6: "n" takes column 0 into f_khs_kg_n_ialt and
            // "zn" takes column 6 into f_khs_kg_zn_ialt.
            for (const char* n : {"n", "p", "k", "mg", "s", "cu", "zn"}) {
                line.Values.emplace_back(std::string("f_khs_kg_") + n + "_ialt", r.Value(i++));
            }
            out.push_back(std::move(line));
        }
    }
    {
        Rows r(
            db,
            "SELECT f_xferevkog_id, f_xferevkog_gdn_kg_n, f_xferevkog_gdn_kg_p, f_xferevkog_gdn_kg_k, "
            "f_xferevkog_gdn_kg_mg, f_xferevkog_gdn_kg_s, f_xferevkog_gdn_kg_n_pr_de, f_xferevkog_udnkrav, "
            "f_xferevkog_eftvirkkrav FROM tbl_xferev_koeb_org_goedn WHERE f_xferevkog_type = 1 AND "
            "f_xferevkog_id IN (1, 2) ORDER BY f_id");
        while (r.Next()) {
            // The raw id, which the query limits to 1 and 2, is stored directly as f_kos_gdg_id
            // without translation.
            TTransferLine line{"tbl_koeb_organisk_goedning_sum",
                               {{"f_kos_gdg_id", r.Value(0)}, {"f_kos_niveau", int64_t{1}}}};
            // Column 0 is the id, so the amounts start at 1. The six names use columns 1 to 6 and
            // leave 7 and 8 for the two requirement columns after the loop.
            int i = 1;
            for (const char* n : {"n", "p", "k", "mg", "s", "n_pr_de"}) {
                line.Values.emplace_back(std::string("f_kos_kg_") + n, r.Value(i++));
            }
            line.Values.emplace_back("f_udnkrav", r.Value(7));
            line.Values.emplace_back("f_eftvirkkrav", r.Value(8));
            out.push_back(std::move(line));
        }
    }
    {
        // The goods kinds of the sale and stock pairs that step 1 writes; 21 (other organic
        // manure sold) never comes.
        const std::map<std::pair<int64_t, int64_t>, int64_t> kinds = {
            {{1, 2}, 20}, {{1, 3}, 22}, {{2, 3}, 23}, {{1, 4}, 24}, {{2, 4}, 25},
            {{1, 5}, 26}, {{2, 5}, 27}, {{1, 6}, 28}, {{2, 6}, 29}};
        Rows r(db, "SELECT f_xferevsbog_id, f_xferevsbog_type, f_xferevsbog_kg_n, f_xferevsbog_kg_p, "
                   "f_xferevsbog_kg_k, "
                   "f_xferevsbog_kg_mg, f_xferevsbog_kg_s, f_xferevsbog_kg_n_pr_de, f_xferevsbog_udnkrav, "
                   "f_xferevsbog_eftvirkkrav FROM tbl_xferev_salg_og_beh_org_goedn ORDER BY f_id");
        while (r.Next()) {
            // Id and type together choose the kind: (1, 3) gives 22 and (2, 3) gives 23. A null
            // counts as 0, which is in no pair, so such a row is left out, as is a pair like (2,
            // 2) that the map does not hold.
            const auto kind = kinds.find({r.Int(0).value_or(0), r.Int(1).value_or(0)});
            if (kind == kinds.end()) {
                continue;
            }
            TTransferLine line{"tbl_salg_beh_org_goedn_sum",
                               {{"f_sos_var_id", kind->second}, {"f_sos_niveau", int64_t{1}}}};
            int i = 2;
            for (const char* n : {"n", "p", "k", "mg", "s"}) {
                // The target gets amounts without sign, so a raw -350 is stored as 350. The
                // columns begin at 2 because 0 and 1 hold the pair.
                line.Values.emplace_back(std::string("f_sos_kg_") + n, Abs(r.Value(i++)));
            }
            // Only kind 20 gets these three columns. The other kinds leave them out of the insert,
            // so the table's own defaults apply there.
            if (kind->second == 20) {
                line.Values.emplace_back("f_sos_kg_n_pr_de", Abs(r.Value(7)));
                line.Values.emplace_back("f_UdnKrav", r.Value(8));
                line.Values.emplace_back("f_EftVirkKrav", r.Value(9));
            }
            out.push_back(std::move(line));
        }
    }
    {
        // Takes the rows with id 1 and type 7; the others in the raw table give no line. Id 1 and
        // level 1 are fixed on the target line.
        Rows r(db, "SELECT f_xferevhgu_kg_n, f_xferevhgu_kg_p, f_xferevhgu_kg_k, f_xferevhgu_kg_mg, "
                   "f_xferevhgu_kg_s "
                   "FROM tbl_xferev_husdyrgdn_udbragt WHERE f_xferevhgu_id = 1 AND f_xferevhgu_type = 7");
        while (r.Next()) {
            TTransferLine line{"tbl_udbr_husdyrgoedn_sum",
                               {{"f_uhs_gdg_id", int64_t{1}}, {"f_uhs_niveau", int64_t{1}}}};
            int i = 0;
            for (const char* n : {"n", "p", "k", "mg", "s"}) {
                line.Values.emplace_back(std::string("f_uhs_kg_") + n, r.Value(i++));
            }
            out.push_back(std::move(line));
        }
    }
}

// Translates the seed kind through Norm in the same way as the crops. A null kind or one without a
// norm in the period gives no line, and the amount is copied unchanged.
void TXferevTransfer::Seed(std::vector<TTransferLine>& out) {
    Rows r(property_.Connection(), "SELECT f_xferevkbu_udsaed_art, f_xferevkbu_reg_udsaed_mgd_kg FROM "
                                   "tbl_xferev_koeb_og_beh_udsaed ORDER BY f_id");
    while (r.Next()) {
        const auto kind = r.Int(0);
        if (const auto seed =
                kind ? Norm("tbl_norm_udsaed", "uds", "f_uds_prodgrennr", *kind) : std::nullopt) {
            out.push_back({"tbl_koeb_beh_udsaed_detail",
                           {{"f_kud_uds_id", *seed}, {"f_kud_indkoebt_maengde_kg", r.Value(1)}}});
        }
    }
}

// The type of the crop norm decides which columns the line gets, so lines for the same table can
// have different column lists. Insert builds its statement from each line for that reason.
void TXferevTransfer::NitrogenFixation(std::vector<TTransferLine>& out) {
    Rows r(
        property_.Connection(),
        "SELECT f_xferevnfix_afgrode_n_fik, f_xferevnfix_afg_areal_n_fik, f_xferevnfix_udb_pro_n_fik_pr_ha, "
        "f_xferevnfix_hang_n_fik_pr_ha, f_xferevnfix_jordtype, f_xferevnfix_n_goedsk_husdyr FROM "
        "tbl_xferev_kvaelstoffiksering ORDER BY f_id");
    while (r.Next()) {
        // Every nitrogen-fixing crop norm, whatever its validity.
        Rows n(norms_.Connection(),
               "SELECT f_kva_id, f_kva_tek_afgroedetype_id FROM tbl_norm_kvaelstoffiks_afgr WHERE "
               "f_kva_prodgrennr = ? ORDER BY f_kva_startdato LIMIT 1");
        // A null crop is looked up as 0. When no norm carries the number the row gives no line.
        n.St().BindInt64(1, r.Int(0).value_or(0));
        if (!n.Next()) {
            continue;
        }
        // A norm without a type counts as 0, which matches none of the cases below, so the line
        // gets the common columns and the yield.
        const int64_t type = n.Int(1).value_or(0);
        TTransferLine line{"tbl_kvaelstoffiksering_detail", {{"f_kvd_kva_id", n.Value(0)}}};
        // Type 286 takes two nitrogen figures from the raw row, while 285 and 284 get the fixed
        // figures 60 and 100, which the raw table does not supply. Other types get no extra
        // column.
        if (type == 286) {
            line.Values.emplace_back("f_kvd_n_goedskning_kg_n_pr_ha", r.Value(3));
            line.Values.emplace_back("f_kvd_n_goedsk_kg_n_pr_ha_husd", r.Value(5));
        } else if (type == 285) {
            line.Values.emplace_back("f_kvd_udsaed_kg_pr_ha", int64_t{60});
        } else if (type == 284) {
            line.Values.emplace_back("f_kvd_kloeverprocent_pct_af_ts", int64_t{100});
        }
        line.Values.emplace_back("f_kvd_antal_ha", r.Value(1));
        // Type 66 is stored without its yield: the column is left out of the insert, even if the
        // raw row has a figure.
        if (type != 66) {
            line.Values.emplace_back("f_kvd_udbytte_kg_el_fe_pr_ha", r.Value(2));
        }
        line.Values.emplace_back("f_kvd_jordtype_id", r.Value(4));
        out.push_back(std::move(line));
    }
}

// These figures belong to the period as a whole and not to a crop, so they are kept apart from
// Lines() and written by WriteTargetFigures. The names returned go into SQL text, which is why
// they come from two literals and not from the data.
std::vector<std::pair<std::string, TLineValue>> TXferevTransfer::TargetFigures() {
    std::vector<std::pair<std::string, TLineValue>> values;
    Rows r(property_.Connection(),
           "SELECT f_xferevGF_type, f_xferevGF_Value FROM tbl_xferev_Glyphosat_og_Flyvhavre "
           "ORDER BY f_xferevGF_id");
    while (r.Next()) {
        const auto type = r.Int(0);
        // An empty optional equals neither 0 nor 1, so a row with a null type is skipped here and
        // the dereference below has a value.
        if (type == 0 || type == 1) {
            values.emplace_back(*type == 0 ? "f_pbd_flyvehavremidler_BI" : "f_pbd_kvik_BI", r.Value(1));
        }
    }
    return values;
}

// One line for each raw row whose crop has a usable norm; the index figures are copied unchanged,
// nulls included.
void TXferevTransfer::TreatmentIndex(std::vector<TTransferLine>& out) {
    Rows r(property_.Connection(),
           "SELECT f_xferevbix_afgrode, f_xferevbix_sort, f_xferevbix_afgrode_areal, f_xferevbix_bix_ukrudt, "
           "f_xferevbix_bix_vaekstreg, f_xferevbix_bix_sygdomme, f_xferevbix_bix_skadedyr FROM "
           "tbl_xferev_behandlingsindex ORDER BY f_id");
    while (r.Next()) {
        const auto code = r.Int(0);
        // The extra condition limits the search to norms whose f_afg_BI_afgr is set and not 0; a
        // null there fails the comparison as well. The text must begin with " AND" because Norm
        // places it straight after its own conditions.
        const auto crop =
            code ? Norm("tbl_norm_afgroeder", "afg", "f_afg_prodgrennr", *code, " AND f_afg_BI_afgr <> 0")
                 : std::nullopt;
        if (!crop) {
            continue;
        }
        out.push_back({"tbl_pesticider_beh_index_detail",
                       {{"f_pbd_afg_id", *crop},
                        {"f_pbd_sort", r.Value(1)},
                        {"f_pbd_areal_ha", r.Value(2)},
                        {"f_pbd_behindex_udkrudt", r.Value(3)},
                        {"f_pbd_behindex_vaekstreg", r.Value(4)},
                        {"f_pbd_behindex_sygdom", r.Value(5)},
                        {"f_pbd_behindex_skadedyr", r.Value(6)}}});
    }
}

// Translates the product number through the transfer table alone, without regard to the period. A
// product without a translation gives no line, and when there are several the lowest
// f_xferevnsm_id wins.
void TXferevTransfer::Pesticides(std::vector<TTransferLine>& out) {
    Rows r(property_.Connection(),
           "SELECT f_xferevast_sprojte_middel_normnr, f_xferevasf_sprojte_middel_mgd FROM "
           "tbl_xferev_aktivstof ORDER BY f_id");
    while (r.Next()) {
        Rows t(norms_.Connection(),
               "SELECT f_xferevnsm_evid FROM tbl_xferev_norm_sproejtemiddel WHERE f_xferevnsm_markid = ? "
               "ORDER BY f_xferevnsm_id LIMIT 1");
        t.St().BindInt64(1, r.Int(0).value_or(0));
        if (t.Next()) {
            out.push_back({"tbl_pesticider_aktivstof_detail",
                           {{"f_pad_spr_id", t.Value(0)}, {"f_pad_maengde", r.Value(1)}}});
        }
    }
}

// Each raw row needs a notice norm, and may have its fertilizer group translated. The two lookups
// differ on a miss: without a notice norm the row is dropped, without a group translation the raw
// group number is used.
void TXferevTransfer::ReferenceFigures(std::vector<TTransferLine>& out) {
    Rows r(property_.Connection(), "SELECT f_xferevref_pld_afg_fordeling, f_xferevref_gdn_norm_grp, "
                                   "f_xferevref_fjernet_halm_top, f_xferevref_areal, f_xferevref_termin FROM "
                                   "tbl_xferev_referencetal ORDER BY f_id");
    while (r.Next()) {
        // The notice norms of the plant-directorate group valid from the period start or earlier.
        Rows p(norms_.Connection(), "SELECT f_xferevnpdb_evid, f_xferevnpdb_ingen_beregnning FROM "
                                    "tbl_xferev_norm_pltdirbekendtg WHERE f_xferevnpdb_markid = ?1 AND "
                                    "datetime(BKG_NORMTID) <= datetime(?2) ORDER BY datetime(BKG_NORMTID)");
        // The raw figure is read as a double and cut to a whole number, so 3.0 is looked up as 3
        // and null as 0.
        p.St().BindInt64(1, static_cast<int64_t>(r.Num(0).value_or(0)));
        p.St().BindText(2, PeriodStartText());
        bool first = true, refused = false;
        TLineValue gna;
        while (p.Next()) {
            // The oldest notice alone decides on refusal; a mark on a later one has no effect. A
            // null mark does not equal 1 and so does not refuse.
            if (first && p.Int(1) == 1) {
                refused = true;
            }
            first = false;
            // Overwritten on each round, so the newest notice that is valid by the period's start
            // supplies the id. With notices from 2001 and 2003, the one from 2001 is tested for
            // refusal and the one from 2003 gives the id.
            gna = p.Value(0);
        }
        // No notice at all and a newest notice with a null id both leave gna null, and the row is
        // left out in either case.
        if (refused || std::holds_alternative<std::monostate>(gna)) {
            continue;
        }
        const int64_t group = static_cast<int64_t>(r.Num(1).value_or(0));
        Rows g(norms_.Connection(), "SELECT f_xferevngn_evid FROM tbl_xferev_norm_goedningsnormgrp WHERE "
                                    "f_xferevngn_markid = ? ORDER BY f_xferevngn_id LIMIT 1");
        g.St().BindInt64(1, group);
        const TLineValue gdn = g.Next() ? g.Value(0) : TLineValue{group};
        // The term flag is stored as 1 for a raw 1 and as 0 for everything else, null included, so
        // the target column gets a definite value.
        out.push_back({"tbl_reftal_n_overskud_detail",
                       {{"f_rnd_gna_id", gna},
                        {"f_rnd_areal_ha", r.Value(3)},
                        {"f_rnd_afgroede_2_termin", int64_t{r.Int(4) == 1 ? 1 : 0}},
                        {"f_rnd_gdn_id", gdn},
                        {"f_rnd_halm_top_fjernet", r.Value(2)}}});
    }
}

// Clears the period's rows from the fourteen targets, whatever put them there; other periods are
// untouched. It opens no transaction of its own, so it must run inside the caller's for the old
// rows to come back on failure. The table of target figures is not in the list and keeps its row.
void TXferevTransfer::DeleteTransferredData() {
    for (const auto& [table, column] : kTargets) {
        SqliteStatement st(property_.Connection(),
                           std::string("DELETE FROM ") + table + " WHERE " + column + " = ?");
        st.BindInt64(1, period_.Id);
        st.Step();
    }
}

// Writes one line under its own savepoint, so that a refused line can be undone without losing the
// lines already written in the surrounding transaction. Column names come from the line and go
// into the SQL text, while the values are bound.
void TXferevTransfer::Insert(SqliteDatabase& db, const TTransferLine& line) {
    std::string names = PeriodColumn(line.Table), marks = "?";
    for (const auto& [c, v] : line.Values) {
        names += ", " + c;
        marks += ", ?";
    }
    db.Exec("SAVEPOINT kv_transfer_line");
    try {
        SqliteStatement st(db, "INSERT INTO " + line.Table + " (" + names + ") VALUES (" + marks + ")");
        st.BindInt64(1, period_.Id);
        for (std::size_t i = 0; i < line.Values.size(); ++i) {
            // Parameter 1 is the period id, so value 0 belongs to parameter 2.
            Bind(st, static_cast<int>(i + 2), line.Values[i].second);
        }
        st.Step();
        db.Exec("RELEASE kv_transfer_line");
    } catch (const SqliteError& e) {
        // ROLLBACK TO undoes the work but leaves the savepoint open; the RELEASE after it closes
        // it. Without that, each refused line would leave one more savepoint on the stack.
        db.Exec("ROLLBACK TO kv_transfer_line");
        db.Exec("RELEASE kv_transfer_line");
        // A line the table refuses is left out; anything else stops the transfer.
        if (e.PrimaryCode() != 19 /* SQLITE_CONSTRAINT */) {
            throw;
        }
    }
}

// Keeps one row of figures for the period: an existing row is updated in place, otherwise one is
// inserted. There is no savepoint here, so a constraint error leaves through the exception and
// stops the whole transfer, unlike a refused line in Insert.
void TXferevTransfer::WriteTargetFigures(SqliteDatabase& db,
                                         const std::vector<std::pair<std::string, TLineValue>>& figures) {
    // Nothing was transferred, so an existing row keeps its figures and no empty row is made.
    if (figures.empty()) {
        return;
    }
    SqliteStatement find(db, "SELECT f_pbd_id FROM tbl_pesticider_beh_index_maaltal WHERE f_pbd_per_id = ? "
                             "ORDER BY f_pbd_id LIMIT 1");
    find.BindInt64(1, period_.Id);
    if (find.Step()) {
        const int64_t id = find.ColumnInt64(0);
        // One update per figure touches just the columns that came with the import; if only
        // f_pbd_kvik_BI arrived, f_pbd_flyvehavremidler_BI keeps its old value.
        for (const auto& [column, value] : figures) {
            SqliteStatement st(db, "UPDATE tbl_pesticider_beh_index_maaltal SET " + column +
                                       " = ? WHERE f_pbd_id = ?");
            Bind(st, 1, value);
            st.BindInt64(2, id);
            st.Step();
        }
        return;
    }
    std::string names = "f_pbd_per_id", marks = "?";
    for (const auto& [column, value] : figures) {
        names += ", " + column;
        marks += ", ?";
    }
    SqliteStatement st(db,
                       "INSERT INTO tbl_pesticider_beh_index_maaltal (" + names + ") VALUES (" + marks + ")");
    st.BindInt64(1, period_.Id);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        Bind(st, static_cast<int>(i + 2), figures[i].second);
    }
    st.Step();
}

// Reads everything first, then replaces the period's lines in one transaction, so the registration
// gets either the complete new set, less the refused lines, or stays as it was. Answers true after
// the commit; on failure it shows the error box and answers false without letting a std::exception
// out.
bool TXferevTransfer::TransferToRegistration(const std::function<void(const std::string& caption)>& onStep) {
    SqliteDatabase& db = property_.Connection();
    try {
        // Done before the transaction opens, so an error while reading the raw tables or the norms
        // leaves nothing to roll back.
        const std::vector<TTransferLine> lines = Lines();
        const auto figures = TargetFigures();
        // Takes the write lock at once, so a database locked by another connection shows up here,
        // before the first delete.
        db.Exec("BEGIN IMMEDIATE");
        DeleteTransferredData();
        // Goes by target and not by line, so that the captions follow kTargets and are shown even
        // for a table that gets no lines.
        for (std::size_t step = 0; step < std::size(kTargets); ++step) {
            if (onStep) {
                onStep(kCaptions[step]);
            }
            for (const TTransferLine& line : lines) {
                if (line.Table == kTargets[step].first) {
                    Insert(db, line);
                }
            }
            // Index 11 is the place of tbl_pesticider_beh_index_detail in kTargets, counted from
            // 0. The constant has to follow if the list is reordered.
            if (step == kTreatmentIndexStep) {
                WriteTargetFigures(db, figures);
            }
        }
        db.Exec("COMMIT");
        return true;
    } catch (const std::exception&) {
        // In autocommit there is no open transaction: either it was not begun, or SQLite has
        // already rolled it back itself, as it can on a full disk. A ROLLBACK would then be an
        // error of its own.
        if (!db.IsAutocommit()) {
            try {
                db.Exec("ROLLBACK");
            } catch (const std::exception&) {
                // Closing the connection rolls back in any case.
            }
        }
        KvError(kFailed);
        return false;
    }
}

} // namespace kv
