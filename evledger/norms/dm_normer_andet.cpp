// The other norm tables.
#include "evledger/norms/dm_normer_andet.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/norm_table_kinds.h"
#include "evledger/shell/dataset_helpers.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// NormNiveau gets this filter text after each opening; it matches the rows with level id 1 or 2
// and no others.
const char* kLevelFilter = "f_niv_id = 2 or  f_niv_id = 1";

// The join of a waste norm table with the texts of its methods, filtered on the texts' dates.
std::string WasteTextsSql(const std::string& table, const std::string& tag, const std::string& method) {
    // The tag and the method build the column names: "afo" with "opbevar" gives
    // f_afo_tek_affald_opbevar_id, the column joined to f_tek_id. The arguments go into the SQL as
    // they are, so pass fixed names; the period's bounds alone are parameters. A text qualifies
    // when its dates overlap the period: for the year 2010, one that ended on 2009-12-31 is out
    // and one that ends on 2010-01-01 is in. The inner join drops norm rows whose method id
    // matches no text, and the norm row's own dates are not tested.
    return "SELECT f_" + tag + "_tek_affald_type_id, f_" + tag + "_tek_affald_" + method +
           "_id, f_tek_tekst, f_tek_startdato, f_tek_slutdato, f_tek_niv_id, f_tek_teg_id FROM " + table +
           " INNER JOIN tbl_norm_tekster ON f_" + tag + "_tek_affald_" + method +
           "_id = f_tek_id WHERE datetime(f_tek_startdato) <= datetime(:par_periode_slutdato) AND "
           "(datetime(f_tek_slutdato) >= datetime(:par_periode_startdato) OR f_tek_slutdato IS NULL)";
}

} // namespace

// Counts characters and not bytes, so a cut never lands inside a well-formed multi-byte letter.
// With "Brændstof" and n = 3 the steps are 1, 1 and 2 bytes, i ends at 4 and the result is "Bræ".
// A text with fewer than n characters comes back whole, and n = 0 gives an empty text.
std::string FirstCharacters(const std::string& text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 sequence tells its length: æ starts with 0xC3, which is below
        // 0xE0, so i moves 2 bytes. This holds as long as i stands on the first byte of a
        // sequence, which each full step ensures for valid text.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    // A sequence broken off at the end of the text can carry i past the size, so the count is
    // bounded by it.
    return text.substr(0, std::min(i, text.size()));
}

// The initialisers name each table's SQL table, column tag and kind; the body then adds columns,
// look-ups and open actions. NormNiveau is declared first in the class because most of the later
// tables take the address of its dataset. The open actions capture this, so the module must stay
// at one address while its tables are in use. NormKommune is left without columns here and cannot
// serve before SetCropNorms has run.
TdmNormerAndet::TdmNormerAndet(TDAODatabase& db, TEvSession& ctx)
    : NormNiveau(db, ctx, UnlevelledList({"NormNiveau", "tbl_norm_niveau", "niv"}), nullptr),
      NormTekstgruppe(db, ctx,
                      UnlevelledList({"NormTekstgruppe", "tbl_norm_tekstgruppe", "teg"}, "f_teg_tekst", "ID",
                                     {AdministratorsOnly}),
                      nullptr),
      NormBraendstofart(db, ctx,
                        UnlevelledList({"NormBraendstofart", "tbl_norm_braendstofart", "brt"}, "f_brt_art",
                                       "ID", {AdministratorsOnly}),
                        nullptr),
      NormEnheder(db, ctx,
                  NationalNorms({"NormEnheder", "tbl_norm_enheder", "enh"}, "f_enh_enhed", "Enhed ID",
                                {[](TNormTableDef& d) { d.CheckDates = false; }}),
                  &NormNiveau.cds),
      NormTekster(db, ctx,
                  LevelledNorms({"NormTekster", "tbl_norm_tekster", "tek"}, "f_tek_tekst", "Tekst ID",
                                {UnfilteredAfterClose}),
                  &NormNiveau.cds),
      NormAmt(db, ctx, NationalNorms({"NormAmt", "tbl_norm_amt", "amt"}, "f_amt_amt", "Amt ID", {LevelOpen}),
              &NormNiveau.cds),
      NormKommune(db, ctx,
                  NationalNorms({"NormKommune", "tbl_norm_kommune", "kom"}, {}, "Kommune ID", {LevelOpen}),
                  &NormNiveau.cds),
      NormVaretype(db, ctx,
                   NationalNorms({"NormVaretype", "tbl_norm_varetype", "var"},
                                 "f_var_gruppenr, f_var_varetype", "Varetype ID",
                                 {LevelOpen, UnfilteredAfterClose}),
                   &NormNiveau.cds),
      NormBraendstoftype(db, ctx,
                         LevelledNorms({"NormBraendstoftype", "tbl_norm_braendstoftype", "bra"},
                                       "f_bra_brt_id, f_bra_braendstof", "Brændstof ID",
                                       {StartAndLevelOptional, UnfilteredAfterClose}),
                         &NormNiveau.cds),
      NormAffaldBortskaf(db, ctx,
                         LevelledNorms({"NormAffaldBortskaf", "tbl_norm_affald_bortskaffelse", "afb"}, {},
                                       "Affald bortskaffelse ID", {LevelOpen, UnfilteredAfterClose}),
                         &NormNiveau.cds),
      NormAffaldOpbevar(db, ctx,
                        LevelledNorms({"NormAffaldOpbevar", "tbl_norm_affald_opbevaring", "afo"}, {},
                                      "Affald opbevaring ID", {LevelOpen, UnfilteredAfterClose}),
                        &NormNiveau.cds),
      NormAffaldOpbevarTekster(
          db, ctx, UnlevelledRows({"NormAffaldOpbevarTekster", "tbl_norm_affald_opbevaring", "afo"}),
          nullptr),
      NormAffaldBortdkafTekster(
          db, ctx, UnlevelledRows({"NormAffaldBortdkafTekster", "tbl_norm_affald_bortskaffelse", "afb"}),
          nullptr) {
    // Levels, text groups, fuel kinds.
    NormNiveau.Str("f_niv_niveau", 1, "Niveau");
    // The tables that get columns here follow one order: columns and look-ups first, then Finish,
    // and after it the indexes, the id field's label, CloseAlso and any open action of their own.
    // Keep to it when adding a column.
    NormNiveau.Finish();
    NormNiveau.IdField().DisplayLabel = "Niveau ID";
    NormNiveau.cds.SetIndexFieldNames("f_niv_niveau");
    // This action binds no period. It closes the query, so that the next read runs it again
    // instead of going on from a cursor that is already open.
    NormNiveau.OpenQuery = [this] { NormNiveau.qry.Close(); };
    // Setting the filter after every opening also replaces a filter text that other code put on
    // the levels while they were open.
    NormNiveau.cds.AfterOpen = [this](TDataSet&) { NormNiveau.cds.SetFilter(kLevelFilter); };

    NormTekstgruppe.Str("f_teg_tekst", 50, "Gruppe");
    NormTekstgruppe.Finish();
    NormTekstgruppe.OpenQuery = [this] { NormTekstgruppe.qry.Close(); };

    NormBraendstofart.Str("f_brt_art", 50, "Art");
    NormBraendstofart.Finish();
    NormBraendstofart.OpenQuery = [this] { NormBraendstofart.qry.Close(); };

    // Units.
    NormEnheder.Str("f_enh_enhed", 10, "Enhed");
    NormEnheder.Finish();
    NormEnheder.cds.AddIndex("idxEnhedId", "f_enh_id");

    // Texts.
    NormTekster.Lookup("lf_tek_gruppe", "Gruppe", "f_tek_teg_id", NormTekstgruppe.cds, "f_teg_id",
                       "f_teg_tekst", 50, "Gruppe ID");
    TNormTable::Require(NormTekster.Str("f_tek_tekst", 50, "Tekst"), "Tekst skal udfyldes");
    NormTekster.Finish();
    // The source of a look-up goes into CloseAlso: it then closes together with the table, and the
    // next opening reads the group names anew.
    NormTekster.CloseAlso.push_back(&NormTekstgruppe.cds);

    // Counties and municipalities.
    NormAmt.Str("f_amt_amt", 50, "Amt");
    NormAmt.Finish();

    // Municipalities are completed when the crop module is wired in (SetCropNorms).

    // Goods types.
    NormVaretype.Int("f_var_gruppenr", "Gruppe", "###");
    NormVaretype.Str("f_var_varetype", 50, "Type");
    NormVaretype.Finish();
    NormVaretype.cds.AddIndex("idx_alfa", "f_var_varetype");
    // Puts the rows of one level together, by name within the level, where idx_alfa runs by name
    // across the levels.
    NormVaretype.cds.AddIndex("idx_niveau", "f_var_niv_id;f_var_varetype");

    // Fuel types.
    NormBraendstoftype.Str("f_bra_braendstof", 50, "Navn");
    // The look-up reads the rows of NormEnheder directly. That is why LoadUnitNames, which closes
    // and rereads the units, leaves them open again if it found them open.
    NormBraendstoftype.Lookup("lf_bra_enhed", "Enhed", "f_bra_enh_id", NormEnheder.cds, "f_enh_id",
                              "f_enh_enhed", 10, "Enhed");
    NormBraendstoftype.Lookup("lf_bra_brt", "Art", "f_bra_brt_id", NormBraendstofart.cds, "f_brt_id",
                              "f_brt_art", 50, "Art ID");
    NormBraendstoftype.Real("f_bra_omregningsfaktor", "Omregningsfaktor", "#0,#");
    NormBraendstoftype.Finish();
    NormBraendstoftype.CloseAlso.push_back(&NormEnheder.cds);
    NormBraendstoftype.CloseAlso.push_back(&NormBraendstofart.cds);

    // Waste.
    NormAffaldBortskaf.Lookup("lf_afb_affald_type", "Type", "f_afb_tek_affald_type_id", NormTekster.cds,
                              "f_tek_id", "f_tek_tekst", 50, "Affald type ID");
    // Type and disposal method are both rows of NormTekster, reached through two key columns. A
    // row with type id 12 and method id 40 shows the texts with f_tek_id 12 and 40.
    NormAffaldBortskaf.Lookup("lf_afb_affald_bortskaf", "Bortskaffelse", "f_afb_tek_affald_bortskaf_id",
                              NormTekster.cds, "f_tek_id", "f_tek_tekst", 50,
                              "Affald bortskaffelse tekst ID");
    NormAffaldBortskaf.Finish();
    NormAffaldBortskaf.CloseAlso.push_back(&NormTekster.cds);
    // Replaces the open action from the table's definition, so that levels and texts are read
    // again each time the disposal rows open.
    NormAffaldBortskaf.OpenQuery = [this] {
        // Closing before opening forces the reread, since opening an open dataset would keep its
        // rows. The levels come before the texts because NormTekster was given the level dataset
        // in its constructor.
        NormNiveau.cds.Close();
        NormNiveau.cds.Open();
        NormTekster.cds.Close();
        NormTekster.cds.Open();
        // The flag is read when the query opens and not when the action is set up, so one action
        // serves both the norm pages and the registration.
        OpenNormQuery(NormAffaldBortskaf.qry, NormAffaldBortskaf.Context().TablesPageShown);
    };

    NormAffaldOpbevar.Lookup("lf_afo_affald_type", "Type", "f_afo_tek_affald_type_id", NormTekster.cds,
                             "f_tek_id", "f_tek_tekst", 50, "Affald type ID");
    NormAffaldOpbevar.Lookup("lf_afo_affald_opbevar", "Opbevaring", "f_afo_tek_affald_opbevar_id",
                             NormTekster.cds, "f_tek_id", "f_tek_tekst", 50, "Affald opbevaring tekst ID");
    // Unlike the disposal table, this one keeps the open action of its definition.
    NormAffaldOpbevar.Finish();
    NormAffaldOpbevar.CloseAlso.push_back(&NormTekster.cds);

    NormAffaldOpbevarTekster.qry.SetSQL(WasteTextsSql("tbl_norm_affald_opbevaring", "afo", "opbevar"));
    // A row here joins columns of two tables, so an edit would have no single table to go back to.
    NormAffaldOpbevarTekster.cds.ReadOnly = true;
    NormAffaldBortdkafTekster.qry.SetSQL(WasteTextsSql("tbl_norm_affald_bortskaffelse", "afb", "bortskaf"));
    NormAffaldBortdkafTekster.cds.ReadOnly = true;
}

// Call this once both modules exist, since the deposition look-up points into the crop module,
// which must live as long as the municipalities are used. Later calls return at once, even with
// another module; running the body again would add the same columns a second time.
void TdmNormerAndet::SetCropNorms(TdmNormerAfgroeder& crops) {
    if (crops_) {
        return;
    }
    crops_ = &crops;
    NormKommune.Str("f_kom_kommune", 50, "Kommune");
    NormKommune.Lookup("lf_kom_amt", "Amt", "f_kom_amt_id", NormAmt.cds, "f_amt_id", "f_amt_amt", 50,
                       "Amt ID");
    // The value shown is a group number and not a text, hence the integer type and the size 0.
    NormKommune.Lookup("lf_kom_deposition", "Deposition", "f_kom_dep_id", crops.NormDeposition.cds,
                       "f_dep_id", "f_dep_gruppenr", 0, "Deposition ID", {}, 1, TFieldType::ftInteger);
    NormKommune.Int("f_kom_klimaomraade", "Klimaområde", "#");
    NormKommune.Finish();
    NormKommune.cds.SetIndexFieldNames("f_kom_kommune");
    NormKommune.CloseAlso.push_back(&NormAmt.cds);
    NormKommune.CloseAlso.push_back(&crops.NormDeposition.cds);
    // The municipality's deposition look-up sees the deposition rows of the same period, and on
    // the norm pages every row.
    NormKommune.OpenQuery = [this] {
        const TEvSession& ctx = NormKommune.Context();
        TNormTable& dep = crops_->NormDeposition;
        // Deposition rows that are already open stay as they are, with the period they were opened
        // for. Otherwise the period has to be set before Open, because the query takes it as it
        // runs.
        if (!dep.cds.Active()) {
            dep.SetPeriod(ctx.CurrentPeriodStart, ctx.CurrentPeriodEnd);
            dep.cds.Open();
        }
        if (!NormAmt.cds.Active()) {
            NormAmt.cds.Open();
        }
        // Taken from the session at each opening, so a change of period shows the next time the
        // municipalities open.
        NormKommune.SetPeriod(ctx.CurrentPeriodStart, ctx.CurrentPeriodEnd);
        OpenNormQuery(NormKommune.qry, ctx.TablesPageShown);
    };
}

// The names are stored at the index of their unit id, so a grid finds a name without a search.
// Nothing clears the array first: an id without a row in the current period keeps the name an
// earlier call gave it, or stays empty.
void TdmNormerAndet::LoadUnitNames() {
    // Closing the units closes their look-ups, the levels among them: a norm page showing them
    // gets them back open, and an open page's unit look-ups get the units themselves back.
    std::vector<TDataSet*> shown;
    // The open look-ups must be noted before anything is closed, since Active says nothing about
    // their former state afterwards. Entries may be null and are skipped.
    for (TDataSet* ds : NormEnheder.CloseAlso) {
        if (ds && ds->Active()) {
            shown.push_back(ds);
        }
    }
    // Reopening sits in a destructor so that it happens on the normal way out and also when an
    // exception leaves the function. It holds a reference to shown, which is declared earlier and
    // therefore destroyed later. Sets that are open again by then are left alone.
    struct Reopen {
        std::vector<TDataSet*>& sets;
        ~Reopen() {
            for (TDataSet* ds : sets) {
                if (!ds->Active()) {
                    ds->Open();
                }
            }
        }
    } reopen{shown};
    // Remembered before the close below; it decides at the end whether the units stay open.
    const bool wasOpen = NormEnheder.cds.Active();
    if (wasOpen) {
        // Store comes before Close so that changes on an open unit page are dealt with before its
        // rows go.
        NormEnheder.Store();
        NormEnheder.cds.Close();
    }
    NormEnheder.SetPeriod(NormEnheder.Context().CurrentPeriodStart, NormEnheder.Context().CurrentPeriodEnd);
    NormEnheder.cds.Open();
    try {
        // The fields are fetched once; the same two references give the values of whichever row
        // the loop stands on.
        const TField& id = NormEnheder.cds.FieldByName("f_enh_id");
        const TField& name = NormEnheder.cds.FieldByName("f_enh_enhed");
        for (NormEnheder.cds.First(); !NormEnheder.cds.Eof(); NormEnheder.cds.Next()) {
            const int64_t i = id.AsInteger();
            // The array has 1001 places, so 0 and 1000 pass while -1 and 1001 raise the error. The
            // size is cast to a signed type because a negative id compared as unsigned would turn
            // into a huge number.
            if (i < 0 || i >= static_cast<int64_t>(UnitNames.size())) {
                throw ERangeError("Range check error: enhed " + std::to_string(i));
            }
            UnitNames[static_cast<std::size_t>(i)] = FirstCharacters(name.AsString(), 10);
        }
    } catch (...) {
        // The units are closed before the error goes on; the destructor of reopen then runs and
        // brings the noted look-ups back.
        NormEnheder.cds.Close();
        throw;
    }
    if (wasOpen) {
        // The loop left the cursor behind the last row, so an open page is put back on the first.
        NormEnheder.cds.First();
    } else {
        NormEnheder.cds.Close();
    }
}

} // namespace kv
