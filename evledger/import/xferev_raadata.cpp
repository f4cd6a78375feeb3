// Filling the raw tables of the field import.
#include "evledger/import/xferev_raadata.h"

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/import/xferev_import.h"
#include "evledger/import/xferev_library.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/dataset/database_error.h"
#include "platform/number_text.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// A value as the raw tables take it: a missing value is written as 0, an integer column gets the
// value rounded (halves to even), and a value outside the integer range 0.
struct Num {
    // May hold MissingFloat; Bind turns that into 0 at the time of writing.
    double value;
    // Selects rounding to a whole number in Bind; otherwise the value is bound as a real.
    bool integer;
};
Num I(double v) {
    return {v, true};
}
// Integers have their own missing marker. It is translated here, because after a plain cast Bind
// would take it for an ordinary number.
Num I(int32_t v) {
    return {IsMissingInt(v) ? MissingFloat : static_cast<double>(v), true};
}
Num F(double v) {
    return {v, false};
}

void Bind(SqliteStatement& st, int index, const Num& n) {
    // NaN needs its own test: a comparison with NaN is false, so it would slip past the range
    // check below and reach Round.
    if (IsMissingFloat(n.value) || std::isnan(n.value)) {
        st.BindInt64(index, 0);
    } else if (n.integer) {
        // The limit itself is excluded on both sides: 2147483646 is written as it is, while
        // 2147483647 and -2147483648 become 0.
        if (std::fabs(n.value) >= 2147483647.0) {
            st.BindInt64(index, 0);
        } else {
            // With halves to even, 2.5 is written as 2 and 3.5 as 4.
            st.BindInt64(index, Round(n.value));
        }
    } else {
        st.BindDouble(index, n.value);
    }
}

using Value = std::variant<Num, std::string>;

// Writes rows inside the transaction that Fill has opened. It keeps a reference to the connection,
// which must outlive it.
class Writer {
public:
    explicit Writer(SqliteDatabase& db) : db_(db) {}
    // An error here is not caught, so it reaches Fill and undoes the whole import, whereas Insert
    // gives up its own row and goes on.
    void Exec(const std::string& sql) { db_.Exec(sql); }
    // One row; a row that cannot be written is left out.
    void Insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Value>& values) {
        // Columns and values pair up by position. Two columns a and b give the texts "a, b" and
        // "?, ?". Table and column names become part of the SQL and must come from the code, while
        // values are bound, so quotes in a product name do no harm.
        std::string names, marks;
        for (const std::string& c : columns) {
            names += (names.empty() ? "" : ", ") + c;
            marks += marks.empty() ? "?" : ", ?";
        }
        // The savepoint confines a failure to this row; rows written earlier in the transaction
        // stay.
        db_.Exec("SAVEPOINT kv_raw_row");
        try {
            SqliteStatement st(db_, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
            for (std::size_t i = 0; i < values.size(); ++i) {
                // SQLite counts parameters from 1, the vector from 0.
                const int index = static_cast<int>(i + 1);
                if (const Num* n = std::get_if<Num>(&values[i])) {
                    Bind(st, index, *n);
                } else {
                    st.BindText(index, std::get<std::string>(values[i]));
                }
            }
            st.Step();
            db_.Exec("RELEASE kv_raw_row");
        } catch (const std::exception&) {
            // Leaving the try block has already destroyed the statement, so it is no longer open
            // when the row is undone.
            db_.Exec("ROLLBACK TO kv_raw_row");
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE takes
            // it off, so that the next row starts at the same level.
            db_.Exec("RELEASE kv_raw_row");
        }
    }
    // The table's one row gets the values: the first row is edited, or a row added.
    void EditOrAdd(const std::string& table, const std::vector<std::string>& columns,
                   const std::vector<Value>& values) {
        // The lowest f_id decides which row counts as the first. Callers whose table may hold
        // other rows delete those beforehand.
        SqliteStatement first(db_, "SELECT f_id FROM " + table + " ORDER BY f_id LIMIT 1");
        if (!first.Step()) {
            Insert(table, columns, values);
            return;
        }
        const int64_t id = first.ColumnInt64(0);
        // The edit is a delete followed by an insert under the same f_id. Columns that are not in
        // the list therefore lose their old values.
        Exec("DELETE FROM " + table + " WHERE f_id = " + std::to_string(id));
        std::vector<std::string> c = columns;
        std::vector<Value> v = values;
        c.insert(c.begin(), "f_id");
        // The id goes through Bind like other integers, so it has to be below 2147483647 to be
        // kept.
        v.insert(v.begin(), Num{static_cast<double>(id), true});
        Insert(table, c, v);
    }

private:
    SqliteDatabase& db_;
};

// Picks the given members in the order listed, which must be the order of the names passed to
// Columns. They go through I, so amounts are stored as whole numbers.
std::vector<Value> Totals(const TManureTotals& t, std::initializer_list<double TManureTotals::*> fields) {
    std::vector<Value> v;
    for (auto f : fields) {
        v.push_back(I(t.*f));
    }
    return v;
}

// The prefix f_xferevhgu_kg_ with n and p gives f_xferevhgu_kg_n and f_xferevhgu_kg_p.
std::vector<std::string> Columns(const std::string& prefix, std::initializer_list<const char*> names) {
    std::vector<std::string> c;
    for (const char* n : names) {
        c.push_back(prefix + n);
    }
    return c;
}

// The first list is taken by value, so the caller's own list is not changed.
std::vector<Value> Join(std::vector<Value> a, const std::vector<Value>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// A harvest year bears the number of the calendar year it ends in: August 2003 and July 2004 both
// give 2004.
int HarvestYearOfPeriod(int year, int month) {
    return month >= 8 ? year + 1 : year;
}

// Builds the member's evledger folder below the property folder. An empty path means that the
// member number was refused, as ../4711 is; callers must test for it before using the path.
std::filesystem::path XferevDataDir(const std::string& ejendomDir, const std::string& memberNo) {
    const std::optional<std::filesystem::path> member = PathInside(ResolvePath(ejendomDir), memberNo);
    if (!member) {
        return {};
    }
    return ResolveNativePath(*member / "evledger");
}

// Replaces the last import with the figures of x in a single transaction, so a reader sees either
// the old rows or the new ones. x must have loaded its files successfully. The order of the tables
// is free except where a delete or update belongs to the insert beside it.
void TdmXferevRaadata::Fill(TXferevImport& x) {
    SqliteDatabase& c = db_.Connection();
    // IMMEDIATE takes the write lock at the start, so a database locked by another writer fails
    // before a row is touched. It stands outside the try because there is no transaction to roll
    // back if it fails.
    c.Exec("BEGIN IMMEDIATE");
    try {
        Writer w(c);
        // Area and production, soil types and irrigation.
        w.EditOrAdd("tbl_xferev_areal_og_produktion",
                    {"f_xferevap_dyrket_areal", "f_xferevap_ej_dyrket_areal", "f_xferevap_forpagt_areal",
                     "f_xferevap_harmoni_areal"},
                    {F(x.DyrketAreal()), F(x.EjDyrketAreal()), F(x.ForpagtetAreal()), F(x.HarmoniAreal())});
        w.Exec("DELETE FROM tbl_xferev_jordtype");
        // Soil types are numbered 1 to 12. One that does not occur gets no row, and its old row
        // went with the delete above.
        for (int jb = 1; jb <= 12; ++jb) {
            if (x.HasJordtype(jb)) {
                w.Insert("tbl_xferev_jordtype", {"f_xferevjt_jordtype", "f_xferevjt_jordtype_areal"},
                         {I(jb), F(x.JordtypeAreal(jb))});
            }
        }
        w.EditOrAdd("tbl_xferev_markvanding", {"f_xferevmv_markvand_areal"}, {F(x.MarkvandingAreal())});

        // Crops and livestock.
        w.Exec("DELETE FROM tbl_xferev_afgroeder");
        TAfgroede crop;
        // First fills the struct and tells whether there was an entry, Next does the same for the
        // following one; an empty list skips the loop. The later lists are walked in the same way.
        for (bool more = x.FirstAfgroede(crop); more; more = x.NextAfgroede(crop)) {
            w.Insert("tbl_xferev_afgroeder",
                     {"f_xferevafg_afgroede", "f_xferevafg_afgroede_areal",
                      "f_xferevafg_udb_ho_pro_mgd_pr_ha", "f_xferevafg_enhed"},
                     {I(crop.Code), F(crop.Area), F(crop.YieldPrHa), I(crop.Unit)});
        }
        w.Exec("DELETE FROM tbl_xferev_besaetning");
        TBesaetning b;
        for (bool more = x.FirstBesaetning(b); more; more = x.NextBesaetning(b)) {
            // Year animals are a real number: half animals count.
            w.Insert("tbl_xferev_besaetning",
                     {"f_xferevbes_husdyrart", "f_xferevbes_staldsystem", "f_xferevbes_antal_aarsdyr",
                      "f_xferevbes_indgangs_vaegt", "f_xferevbes_antal_de", "f_xferevbes_prod_parm",
                      "f_xferevbes_afgangs_vaegt", "f_xferevbes_graespct_pr_husdyrh"},
                     {I(b.AnimalType), I(b.Housing), F(b.AnnualAnimals), F(b.EntryWeight), F(b.AnimalUnits),
                      I(b.ProductionParameter), F(b.ExitWeight), I(b.GrassPct)});
        }
        // A weight that is 0 once written is no weight.
        w.Exec("UPDATE tbl_xferev_besaetning SET f_xferevbes_indgangs_vaegt = NULL WHERE "
               "f_xferevbes_indgangs_vaegt = 0");
        w.Exec("UPDATE tbl_xferev_besaetning SET f_xferevbes_afgangs_vaegt = NULL WHERE "
               "f_xferevbes_afgangs_vaegt = 0");

        // Mineral fertiliser and the organic manure's totals.
        TManureTotals t;
        x.ManureHarvestYear(1, 0, t);
        // Leaves at most the row or rows with id 1, so that EditOrAdd does not pick up another id
        // as its first row.
        w.Exec("DELETE FROM tbl_xferev_koeb_og_beh_handelsg WHERE f_xferevkbh_id <> 1");
        // The column suffixes and the member list below must keep the same order, n, p, k, mg, s,
        // cu, zn, since nothing but position links them.
        w.EditOrAdd("tbl_xferev_koeb_og_beh_handelsg",
                    Join({"f_xferevkbh_id"},
                         Columns("f_xferevkbh_hand_gdn_kg_", {"n", "p", "k", "mg", "s", "cu", "zn"})),
                    Join({I(1)}, Totals(t, {&TManureTotals::N, &TManureTotals::P, &TManureTotals::K,
                                            &TManureTotals::Mg, &TManureTotals::S, &TManureTotals::Cu,
                                            &TManureTotals::Zn})));
        // Shared by the purchase and the sales and stock tables, whose columns differ in prefix:
        // f_xferevkog with _gdn_kg_ gives f_xferevkog_gdn_kg_n, and f_xferevsbog with _kg_ gives
        // f_xferevsbog_kg_n.
        const auto manureRow = [&](const std::string& table, const std::string& tag, const std::string& kg,
                                   int id, int type, const TManureTotals& m, bool absolute) {
            // Drops the sign of the amounts when absolute is set; the two requirements are not
            // passed through it. A missing value is left as it is, because without its sign it
            // would no longer be recognised as missing.
            const auto a = [absolute](double v) { return absolute && !IsMissingFloat(v) ? std::fabs(v) : v; };
            w.Insert(table,
                     Join({tag + "_id", tag + "_type"},
                          Join(Columns(tag + kg, {"n", "p", "k", "mg", "s", "n_pr_de"}),
                               {tag + "_eftvirkkrav", tag + "_udnkrav"})),
                     {I(id), I(type), I(a(m.N)), I(a(m.P)), I(a(m.K)), I(a(m.Mg)), I(a(m.S)), I(a(m.NPrDE)),
                      F(m.EftVirkKrav), F(m.UdnKrav)});
        };
        w.Exec("DELETE FROM tbl_xferev_koeb_org_goedn");
        for (int kind : {1, 2}) {
            // The answer is ignored on purpose: without matching records the totals come back
            // missing, and the row is written with zeros.
            x.ManureCalendarYear(kind, 1, t);
            manureRow("tbl_xferev_koeb_org_goedn", "f_xferevkog", "_gdn_kg_", kind, 1, t, false);
        }
        w.Exec("DELETE FROM tbl_xferev_salg_og_beh_org_goedn");
        // Type 2 is written for kind 1 alone; the types in the loop below get a row for each kind.
        x.ManureCalendarYear(1, 2, t);
        manureRow("tbl_xferev_salg_og_beh_org_goedn", "f_xferevsbog", "_kg_", 1, 2, t, true);
        for (int type : {3, 4, 5, 6}) {
            for (int kind : {1, 2}) {
                // Types 4 and 6 are totalled over the autumn, types 3 and 5 over the calendar
                // year.
                if (type == 4 || type == 6) {
                    x.ManureAutumn(kind, type, t);
                } else {
                    x.ManureCalendarYear(kind, type, t);
                }
                manureRow("tbl_xferev_salg_og_beh_org_goedn", "f_xferevsbog", "_kg_", kind, type, t, true);
            }
        }

        // Seed and nitrogen fixation.
        w.Exec("DELETE FROM tbl_xferev_koeb_og_beh_udsaed");
        TUdsaed seed;
        for (bool more = x.FirstUdsaed(seed); more; more = x.NextUdsaed(seed)) {
            // The quantity is rounded to a whole number, so 180.4 is stored as 180.
            w.Insert("tbl_xferev_koeb_og_beh_udsaed",
                     {"f_xferevkbu_udsaed_art", "f_xferevkbu_reg_udsaed_mgd_kg"},
                     {I(seed.Kind), I(seed.Quantity)});
        }
        w.Exec("DELETE FROM tbl_xferev_kvaelstoffiksering");
        TKvaelstoffiksering nf;
        for (bool more = x.FirstKvaelstoffiksering(nf); more; more = x.NextKvaelstoffiksering(nf)) {
            w.Insert("tbl_xferev_kvaelstoffiksering",
                     {"f_xferevnfix_afgrode_n_fik", "f_xferevnfix_afg_areal_n_fik",
                      "f_xferevnfix_udb_pro_n_fik_pr_ha", "f_xferevnfix_enhed",
                      "f_xferevnfix_hang_n_fik_pr_ha", "f_xferevnfix_jordtype",
                      "f_xferevnfix_n_goedsk_husdyr"},
                     {I(nf.Crop), F(nf.Area), I(nf.Yield), I(nf.Unit), I(nf.MineralNPrHa), I(nf.SoilType),
                      F(nf.ManureNPrHa)});
        }

        // Livestock manure applied.
        x.ManureApplied(1, 7, t);
        // Keeps just the row that is about to be edited, for the same reason as with the mineral
        // fertiliser above.
        w.Exec("DELETE FROM tbl_xferev_husdyrgdn_udbragt WHERE NOT (f_xferevhgu_id = 1 AND f_xferevhgu_type "
               "= 7)");
        w.EditOrAdd("tbl_xferev_husdyrgdn_udbragt",
                    Join({"f_xferevhgu_id", "f_xferevhgu_type"},
                         Columns("f_xferevhgu_kg_", {"n", "p", "k", "mg", "s"})),
                    Join({I(1), I(7)}, Totals(t, {&TManureTotals::N, &TManureTotals::P, &TManureTotals::K,
                                                  &TManureTotals::Mg, &TManureTotals::S})));

        // Reference figures per plant-directorate group, norm group, straw flag and term.
        w.Exec("DELETE FROM tbl_xferev_referencetal");
        for (int p = 1; p <= x.PldGroupCount(); ++p) {
            for (int q = 1; q <= x.NormGroupCount(); ++q) {
                for (int straw : {0, 1}) {
                    for (int term = 1; term <= 4; ++term) {
                        int32_t pld = 0, norm = 0;
                        // The norm group is passed before the plant-directorate group, the reverse
                        // of the loops. p and q are positions; the codes to store come back in pld
                        // and norm. A missing area means that the combination does not occur, and
                        // no row is written.
                        const double area = x.ReferenceAreal(q, p, term, straw == 1, pld, norm);
                        if (!IsMissingFloat(area)) {
                            // The term is reduced to 0 for term 1 and 1 for terms 2 to 4, without
                            // adding them up, so one group can have up to three rows with termin
                            // 1.
                            w.Insert("tbl_xferev_referencetal",
                                     {"f_xferevref_pld_afg_fordeling", "f_xferevref_gdn_norm_grp",
                                      "f_xferevref_fjernet_halm_top", "f_xferevref_areal",
                                      "f_xferevref_termin"},
                                     {F(pld), F(norm), F(straw), F(area), I(term == 1 ? 0 : 1)});
                        }
                    }
                }
            }
        }

        // Treatment index: the property's wild-oat and couch-grass figures as they are (a missing
        // one stays missing), then one row per crop.
        w.Exec("DELETE FROM tbl_xferev_behandlingsindex");
        w.Exec("DELETE FROM tbl_xferev_Glyphosat_og_Flyvhavre");
        for (const auto& [type, value] :
             {std::pair{0, x.FlyvehavreValue()}, std::pair{1, x.GlyphosatValue()}}) {
            // Written without Writer, because Bind would store a missing figure as 0. There is no
            // savepoint either, so a failure here undoes the whole import.
            SqliteStatement st(
                c, "INSERT INTO tbl_xferev_Glyphosat_og_Flyvhavre (f_xferevGF_type, f_xferevGF_Value) "
                   "VALUES (?, ?)");
            st.BindInt64(1, type);
            st.BindDouble(2, value);
            st.Step();
        }
        TBehandlingsIndex bi;
        for (bool more = x.FirstBehandlingsIndex(bi); more; more = x.NextBehandlingsIndex(bi)) {
            // Varieties is text and is bound as such; a crop without varieties gets an empty
            // string.
            w.Insert("tbl_xferev_behandlingsindex",
                     {"f_xferevbix_afgrode", "f_xferevbix_sort", "f_xferevbix_afgrode_areal",
                      "f_xferevbix_bix_ukrudt", "f_xferevbix_bix_vaekstreg", "f_xferevbix_bix_sygdomme",
                      "f_xferevbix_bix_skadedyr"},
                     {I(bi.Crop), bi.Varieties, F(bi.Area), F(bi.Weeds), F(bi.GrowthRegulation),
                      F(bi.Diseases), F(bi.Pests)});
        }

        // Pesticides.
        w.Exec("DELETE FROM tbl_xferev_aktivstof");
        TAktivStof a;
        for (bool more = x.FirstAktivStof(a); more; more = x.NextAktivStof(a)) {
            // The norm number's column has the prefix f_xferevast_, unlike its neighbours. Names
            // must match the table exactly, since Insert drops a row with an unknown column
            // without a message.
            w.Insert("tbl_xferev_aktivstof",
                     {"f_xferevasf_sprojte_middel_navn", "f_xferevast_sprojte_middel_normnr",
                      "f_xferevasf_sprojte_middel_mgd"},
                     {a.Name, I(a.NormNo), F(a.Quantity)});
        }
        // Inside the try, so that a failed commit is rolled back and reported like other errors.
        c.Exec("COMMIT");
    } catch (...) {
        // ROLLBACK can fail in its turn, for instance when SQLite has already ended the
        // transaction. That error is swallowed so that the throw below passes on the original one.
        try {
            c.Exec("ROLLBACK");
        } catch (const std::exception&) {
            // Closing the connection rolls back in any case.
        }
        throw;
    }
}

// Returns true once the rows are committed. On the paths that return false, one message has been
// shown and the rows of the last import stand.
bool ImportFromXferev(const TXferevLibrary* library, TDAODatabase& property, int harvestYear,
                      const std::string& memberNo, const std::string& ejendomDir) {
    if (!library || !library->XferevBound()) {
        KvError("Kan ikke hente data fra markprogrammet, da Zuzi ikke er installeret.");
        return false;
    }
    const std::filesystem::path dataDir = XferevDataDir(ejendomDir, memberNo);
    if (dataDir.empty()) {
        KvError("Medlemsnummeret '" + memberNo + "' kan ikke bruges som mappenavn");
        return false;
    }
    int code = -1; // what fails before the library is called is ours to tell
    std::string message;
    try {
        // Constructing the importer runs the transfer; its result is read from the object
        // afterwards.
        TXferevImport x(harvestYear, memberNo, "QV", library, dataDir);
        code = x.ResultCode();
        message = x.Message();
        // The exception just leads to the handler below. Its text is not shown, because for such a
        // code the handler uses the library's own message.
        if (code >= 0) {
            throw EDatabaseError("Fejl");
        }
        TdmXferevRaadata(property).Fill(x);
        return true;
    } catch (const std::exception& e) {
        const std::string advice =
            code == 900004 ? "Åbn ejendommen i markprogrammet. Vend tilbage til Evledger og prøv derefter "
                             "igen at importere data"
                           : "Ret fejlen i markprogrammet og prøv derefter igen at importere data";
        // Also covers errors thrown by the constructor, when code still has its starting value,
        // and by Fill.
        if (code < 0) {
            // The library answered success: what was wrong with its files, in full.
            KvError(e.what() + std::string("\r\n\r\n") + advice);
            return false;
        }
        // The library's short string: what lies beyond its 255th character is cut off.
        const std::string text = Utf8ToCp1252(message + "\r\n\r\n" + advice).substr(0, 255);
        // The cut was made in code page 1252, where a character is one byte, so it cannot split a
        // letter such as å as a cut in UTF-8 could.
        KvError(Cp1252ToUtf8(text));
        return false;
    }
}

} // namespace kv
