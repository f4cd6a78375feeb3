// The area of livestock manure applied.
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"

#include <cctype>

#include "evledger/norms/dm_normer_husdyr.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/database_error.h"

namespace kv {

namespace {

// The order is shared by every array of seven here: the norms' pcts, the ex storage figures, the
// sums and the query columns in ComputeKons are all matched by index. The names are also pasted
// into field names. Index 5 and up, cu and zn, get their own number formats.
const std::array<const char*, 7> kNutrients = {"n", "p", "k", "mg", "s", "cu", "zn"};

// Turns "mg" into the heading "Mg". The cast keeps toupper defined where char is signed.
std::string Symbol(const char* nutrient) {
    std::string s = nutrient;
    s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

double Num(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

// Built in the order of kNutrients, because CopyNorm and LevelRule read pcts[i] as the norm of
// kNutrients[i].
std::vector<std::string> ManureFields() {
    std::vector<std::string> f;
    for (const char* n : kNutrients) {
        f.push_back(std::string("f_org_kg_") + n + "_pr_ton_ab_lager");
    }
    return f;
}

std::string Content(const char* n) {
    return std::string("f_uhd_kg_") + n + "_pr_ton";
}

// The key and period fields of a table whose key is named by the table ("tbl_uhd_id").
void AddOwnKey(TClientDataSet& cds, const std::string& key, const std::string& period) {
    TField& id = cds.AddField<TAutoIncField>(key);
    id.DisplayLabel = "ID";
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    TField& per = cds.AddField<TIntegerField>(period);
    per.DisplayLabel = "Periode ID";
    per.Visible = false;
}

} // namespace

TdmUdbragtHusdyrgoedning::TdmUdbragtHusdyrgoedning(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                   TdmNormerHusdyr& husdyr)
    : TRegistrationArea(dbEvEjendom, session, "UdbragtHusdyrgoedning"), husdyr_(husdyr),
      manures_("f_org_id", "f_org_niv_id", ManureFields()) {
    WireDetail("tbl_udbr_husdyrgoedn_detail", "uhd");
    TClientDataSet& d = Detail.cds;
    TField& type = Design(d.AddField<TStringField>("lf_uhd_goedningstype", 100, TFieldKind::fkLookup), "Type",
                          200, "", 10011);
    // The line itself stores f_uhd_org_id; the type's name is looked up from the norms, which
    // therefore have to outlive this area.
    type.LookupDataSet = &husdyr_.NormOrganiskGoedning.cds;
    type.LookupKeyFields = "f_org_id";
    type.LookupResultField = "f_org_goedning";
    type.KeyFields = "f_uhd_org_id";
    Design(d.AddField<TFloatField>("f_uhd_udbragt_maengde_ton"), "Udbragt, ton", 70, "#####0,#", 1);
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        Design(d.AddField<TFloatField>(Content(kNutrients[i])), "Indhold, kg pr ton|" + Symbol(kNutrients[i]),
               55, i < 5 ? "#0,##" : "0,###", 1)
            .OnChange = [this, i](TField&) { LevelRule(i); };
    }
    AddOwnKey(d, "tbl_uhd_id", "f_uhd_per_id");
    TField& org = d.AddField<TIntegerField>("f_uhd_org_id");
    org.DisplayLabel = "Goedning ID";
    org.Visible = false;
    // Choosing a manure type fills in its contents and level. While Restoring() holds, values are
    // being put back and must not be overwritten by the norm.
    org.OnChange = [this](TField&) {
        if (!Restoring()) {
            CopyNorm();
        }
    };
    Design(d.AddField<TIntegerField>("f_uhd_niveau"), "Niveau", 10, "", 10000).Visible = false;
    d.BeforePost = [](TDataSet& ds) {
        // An empty amount is refused, while 0 passes.
        if (ds.FieldByName("f_uhd_udbragt_maengde_ton").IsNull()) {
            throw EDatabaseError("Der skal angives Udbragt mængde ton.");
        }
    };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        // Loads the norms that CopyNorm and LevelRule search. Until this has run they have no rows
        // to find, so it is tied to the opening of the lines, after the handler that was there
        // before.
        manures_.Load(husdyr_.NormOrganiskGoedning, session_);
    };

    WireSum(UdbragtHusdyrgoedningSum, "tbl_udbr_husdyrgoedn_sum", "uhs");
    TClientDataSet& s = UdbragtHusdyrgoedningSum.cds;
    TField& group = Design(s.AddField<TStringField>("lf_uhs_goedningstype", 100, TFieldKind::fkLookup),
                           "Type", 200, "", 10011);
    group.LookupDataSet = &husdyr_.NormGoedningsgruppe.cds;
    group.LookupKeyFields = "f_gdg_id";
    group.LookupResultField = "f_gdg_goedningsgruppe";
    group.KeyFields = "f_uhs_gdg_id";
    Design(s.AddField<TFloatField>("f_uhs_udbragt_maengde_ton"), "Mængde, ton", 70, "####0", 1);
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        Design(s.AddField<TIntegerField>(std::string("f_uhs_kg_") + kNutrients[i]),
               "Udbragt, kg|" + Symbol(kNutrients[i]), 55, i < 5 ? "####0" : "###0", 1);
    }
    AddKeyAndPeriod(s, "uhs");
    TField& gdg = s.AddField<TIntegerField>("f_uhs_gdg_id");
    gdg.DisplayLabel = "Goedning ID";
    gdg.Visible = false;
    Design(s.AddField<TIntegerField>("f_uhs_niveau"), "Niveau", 10, "", 10000).Visible = false;

    WireKons("tbl_udbr_husdyrgoedn_kons", "uhk");
    TClientDataSet& k = Kons.cds;
    // The first column of a group gets a tag of its own and the rest share another: here 100 for N
    // and 0 for the others, and below 111 and then 11.
    int tag = 100;
    for (const char* n : kNutrients) {
        Design(k.AddField<TIntegerField>(std::string("f_uhk_kg_") + n + "_udbragt_hsdg"),
               "Registreret udbragt|" + Symbol(n) + "|kg", 10, "", tag);
        tag = 0;
    }
    tag = 111;
    for (const char* n : kNutrients) {
        Design(k.AddField<TIntegerField>(std::string("f_uhk_kg_") + n + "_udbr_hsdg_regnsk"),
               "Beregnet udbragt|" + Symbol(n) + "|kg", 10, "", tag);
        tag = 11;
    }
    AddOwnKey(k, "tbl_uhk_id", "f_uhk_per_id");
    // Carried as hidden fields; ComputeKons gives no figures for them.
    for (const char* name : {"f_uhk_udn_krav_husdyrgdn", "f_uhk_udn_krav_anden_org_gdn"}) {
        k.AddField<TFloatField>(name).Visible = false;
    }
}

TdmUdbragtHusdyrgoedning::~TdmUdbragtHusdyrgoedning() {
    // Has to happen in this destructor: the sum chain is a member of this class and is already
    // destroyed when the base class destructor runs.
    StoreAsItStands(UdbragtHusdyrgoedningSum.cds);
}

// Overwrites the current line's seven contents and its level with those of its manure type,
// including contents typed by hand. A norm without a value empties the field. With no type, or one
// not among the loaded norms, the line stays as it is. The line must be open for editing.
void TdmUdbragtHusdyrgoedning::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* row = manures_.Find(d.FieldByName("f_uhd_org_id").Value());
    if (!row) {
        return;
    }
    // Each SetValue below fires the field's OnChange and so LevelRule, which would write level 1
    // or 3 over the line while it is half filled. The flag keeps LevelRule out.
    copying_ = true;
    try {
        for (std::size_t i = 0; i < kNutrients.size(); ++i) {
            d.FieldByName(Content(kNutrients[i])).SetValue(row->pcts[i]);
        }
        // The type's own level is taken over as it is, which need not be 1 or 3.
        d.FieldByName("f_uhd_niveau").SetValue(row->level);
    } catch (...) {
        // Cleared on failure too; left set, it would stop the level from following typed values
        // from then on.
        copying_ = false;
        throw;
    }
    copying_ = false;
}

// Sets the level after a content was typed: 1 when it equals the type's norm, otherwise 3. The
// nutrient just changed decides alone. Without a known type there is nothing to compare with and
// the level stays.
void TdmUdbragtHusdyrgoedning::LevelRule(std::size_t nutrient) {
    if (Restoring() || copying_) {
        return;
    }
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* row = manures_.Find(d.FieldByName("f_uhd_org_id").Value());
    if (!row) {
        return;
    }
    const Variant typed = d.FieldByName(Content(kNutrients[nutrient])).Value();
    const Variant& norm = row->pcts[nutrient];
    // Two empty values count as equal, an empty one against a number does not. With a norm of 4.5,
    // typing 4.5 gives level 1, while 4.6 or clearing the field gives 3.
    const bool same = typed.IsNull() ? norm.IsNull() : !norm.IsNull() && typed.AsFloat() == norm.AsFloat();
    d.FieldByName("f_uhd_niveau").SetAsInteger(same ? 1 : 3);
}

void TdmUdbragtHusdyrgoedning::actBasisVaerdi() {
    // CopyNorm writes to fields, so it runs only when the line could be put into edit.
    if (EditCurrentLine(Detail.cds)) {
        CopyNorm();
    }
}

// Gives fourteen figures, seven registered and then seven calculated. Registered is tonnes times
// content over the detail lines plus the kg of the group lines. Calculated is manure ex storage
// plus the net of purchases, sales and stock changes.
TKonsFigures TdmUdbragtHusdyrgoedning::ComputeKons() {
    std::array<double, 7> detail{};
    std::array<int64_t, 7> sums{};
    const TClientDataSet& d = Detail.cds;
    const TField& fTonnes = d.FieldByName("f_uhd_udbragt_maengde_ton");
    for (const TRecord* r : d.ViewRecords()) {
        const Variant tonnes = d.ValueOf(fTonnes, *r);
        for (std::size_t i = 0; i < kNutrients.size(); ++i) {
            const Variant c = d.ValueOf(d.FieldByName(Content(kNutrients[i])), *r);
            // A line lacking the tonnes or this content adds nothing for this nutrient but still
            // counts for the others. 10 tonnes at 4.5 kg add 45 kg; fractions are kept until the
            // whole sum is known.
            if (!tonnes.IsNull() && !c.IsNull()) {
                detail[i] += tonnes.AsFloat() * c.AsFloat();
            }
        }
    }
    TClientDataSet& s = UdbragtHusdyrgoedningSum.cds;
    // The group lines are part of the registered total, so they are opened here if nothing has
    // opened them yet.
    if (!s.Active()) {
        s.Open();
    }
    for (const TRecord* r : s.ViewRecords()) {
        for (std::size_t i = 0; i < kNutrients.size(); ++i) {
            const Variant kg = s.ValueOf(s.FieldByName(std::string("f_uhs_kg_") + kNutrients[i]), *r);
            sums[i] += kg.IsNull() ? 0 : kg.AsInt();
        }
    }
    // Ex storage from the stable balance, then what came in, left and changed in stock.
    const int periode = session_.CurrentPeriodId;
    // Stays null in all seven entries when no function is set; Num later turns null into 0.
    std::array<Variant, 7> exStorage{};
    if (HusdyrgoedningAbLager) {
        exStorage = HusdyrgoedningAbLager(periode);
    }
    std::array<int64_t, 7> transfers{};
    // The sales and purchase tables may be absent from the database. Without the sales table the
    // transfers stay 0, purchases included, as these are read through the same query.
    if (db_.TableExists("tbl_salg_beh_org_goedn_kons")) {
        const bool bought = db_.TableExists("tbl_koeb_organisk_goedning_kons");
        std::string cols;
        for (const char* n : kNutrients) {
            const std::string x = std::string("_kg_") + n;
            // Six columns per nutrient in a fixed order: sold, start and end stock, start and end
            // of the "jordb" stock, bought. Without a purchase table NULL takes the sixth place,
            // so that the positions still hold.
            cols += (cols.empty() ? "" : ", ") + std::string("s.f_sok_husdg_solgt") + x +
                    ", s.f_sok_husdg_start_beh" + x + ", s.f_sok_husdg_slut_beh" + x +
                    ", s.f_sok_husdg_start_jordb" + x + ", s.f_sok_husdg_slut_jordb" + x +
                    (bought ? ", k.f_kok_husdg" + x : ", NULL");
        }
        TDAOQuery q;
        q.SetDatabase(&db_);
        q.SetSQL("SELECT " + cols + " FROM tbl_salg_beh_org_goedn_kons s " +
                 (bought ? "LEFT JOIN tbl_koeb_organisk_goedning_kons k ON k.f_kok_per_id = s.f_sok_per_id "
                         : "") +
                 "WHERE s.f_sok_per_id = :par_per_id ORDER BY s.f_sok_id");
        q.ParamByName("par_per_id").SetAsInteger(periode);
        q.Open();
        if (!q.IsEmpty()) {
            // One row counts, the one with the lowest f_sok_id, should the period have several.
            q.First();
            for (std::size_t i = 0; i < kNutrients.size(); ++i) {
                auto v = [&](std::size_t j) {
                    // Column j of nutrient i is at i * 6 + j, so P starts at 6. A null, as from a
                    // missing purchase row, counts 0.
                    const Variant x = q.Fields(int(i * 6 + j)).Value();
                    return x.IsNull() ? int64_t(0) : x.AsInt();
                };
                // Bought plus both start stocks, less sold and both end stocks. Bought 100, start
                // 50 and 20, sold 30, end 40 and 10 gives 90 kg; a negative result means more left
                // or was stored than came in.
                transfers[i] = v(5) + v(3) + v(1) - v(0) - v(2) - v(4);
            }
        }
        q.Close();
    }
    TKonsFigures figures;
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        const std::string reg = std::string("f_uhk_kg_") + kNutrients[i] + "_udbragt_hsdg";
        // The detail sum is made whole before the whole kg of the group lines are added, so 45 kg
        // from details and 200 kg from groups give 245. The addition is done in 64 bits and passed
        // through KonsInteger again for the field.
        const int64_t registered = int64_t(KonsInteger(detail[i], reg)) + sums[i];
        figures.push_back({reg, Figure(reg, Variant::Int(KonsInteger(double(registered), reg)))});
    }
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        const std::string calc = std::string("f_uhk_kg_") + kNutrients[i] + "_udbr_hsdg_regnsk";
        const double ex = Num(exStorage[i]);
        figures.push_back(
            {calc,
             Figure(calc, Variant::Int(KonsInteger(KonsInteger(ex, calc) + double(transfers[i]), calc)))});
    }
    return figures;
}

void TdmUdbragtHusdyrgoedning::VisUdbragtInfo(int periodeId) {
    TDAOQuery q;
    q.SetDatabase(&db_);
    q.SetSQL("SELECT f_uhk_per_id, f_uhk_vis_ikke_dialog FROM tbl_udbr_husdyrgoedn_kons WHERE f_uhk_per_id = "
             ":par_per_id");
    q.ParamByName("par_per_id").SetAsInteger(periodeId);
    q.Open();
    // Noted for the write further down, which has to update an existing totals row but insert one
    // where the period has none.
    bool hasRow = false;
    for (q.First(); !q.Eof(); q.Next()) {
        hasRow = true;
        const Variant flag = q.Fields(1).Value();
        // One row with the flag set is enough to keep the notice away; null and 0 both let it
        // show.
        if (!flag.IsNull() && flag.AsInt() != 0) {
            q.Close();
            return;
        }
    }
    q.Close();
    const std::string text =
        "Information:\r\nRegistreret udbragt er fra gødningsplan ved overførsel fra ZUZI. "
        "Registreret udbragt kan indtastes/overskrives.\r\nBeregnet udbragt er beregnet af dette "
        "program ud fra næringsstofregnskabet.\r\n\r\nTryk JA hvis denne information ikke skal "
        "vises mere for aktuelle periode? ";
    // Any answer but Yes stores nothing, so the notice returns at the next call.
    if (!session_.Dialogs.Ask(text)) {
        return;
    }
    TDAOQuery w;
    w.SetDatabase(&db_);
    w.SetSQL(hasRow ? "UPDATE tbl_udbr_husdyrgoedn_kons SET f_uhk_vis_ikke_dialog = 1 WHERE f_uhk_per_id = "
                      ":par_per_id"
                    : "INSERT INTO tbl_udbr_husdyrgoedn_kons (f_uhk_per_id, f_uhk_vis_ikke_dialog) VALUES "
                      "(:par_per_id, 1)");
    w.ParamByName("par_per_id").SetAsInteger(periodeId);
    w.ExecSQL();
    TClientDataSet& k = Kons.cds;
    // An open totals dataset does not yet know the row or flag just written. It is reread only if
    // it has no pending changes and is not being edited, since a refresh could lose that input.
    if (k.Active() && k.ChangeCount() == 0 && !Editing(k)) {
        k.Refresh();
    }
}

} // namespace kv
