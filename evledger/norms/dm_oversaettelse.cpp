// The translation tables' data module.
#include "evledger/norms/dm_oversaettelse.h"

#include "evledger/norms/norm_table.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/hand_resolver.h"
#include "platform/date_time.h"

#include <exception>

namespace kv {

namespace {

// One message for both codes, since a row with either of them missing translates nothing.
const char* const kBothCodes = "Der skal vælges normer fra både Evledger og Zuzi";

// Adds a column that stores nothing itself: it shows the result field of the row in lookup whose
// lookupKey equals this row's keyField. With f_xferevneh_evid = 7, lf_ev_enhed shows f_enh_enhed
// of the unit with f_enh_id 7. The field keeps a pointer to lookup, which must live as long as the
// field. The width allows 7 pixels a character, so size 15 gives 105.
TField& Lookup(TClientDataSet& cds, const std::string& name, const std::string& label,
               const std::string& keyField, TDataSet& lookup, const std::string& lookupKey,
               const std::string& result, int size) {
    TField& f = cds.AddField<TStringField>(name, size, TFieldKind::fkLookup);
    f.DisplayLabel = label;
    f.KeyFields = keyField;
    f.LookupDataSet = &lookup;
    f.LookupKeyFields = lookupKey;
    f.LookupResultField = result;
    // The grid takes the width in pixels.
    f.DisplayWidth = 7 * size;
    return f;
}

// The two codes of a row: invisible, and a row needs both.
void Codes(TClientDataSet& cds, const std::string& tag) {
    // The tag "xferevneh" gives f_xferevneh_markid and f_xferevneh_evid. The user sees and picks
    // names through the look-ups, and these two fields hold the chosen keys.
    for (const char* side : {"_markid", "_evid"}) {
        TField& f = cds.AddField<TIntegerField>("f_" + tag + side);
        f.Visible = false;
        f.Required = true;
        f.ConstraintErrorMessage = kBothCodes;
    }
}

// A null date becomes an empty text; read as a number it could pass for a real day. 5 March 2010
// gives 05-03-10.
std::string ShortDate(const Variant& v) {
    return v.IsNull() ? std::string() : FormatDateTime("dd-mm-yy", v.AsFloat());
}
// Uses the default date format where ShortDate has a fixed one; the lists in DropDownItems choose
// between the two.
std::string DefaultDate(const Variant& v) {
    return v.IsNull() ? std::string() : DateToStr(v.AsFloat());
}
std::string Plain(const Variant& v) {
    return v.IsNull() ? std::string() : v.AsString();
}

} // namespace

// Rows go from the query through the provider into the client dataset. The three parts point to
// each other and the handler captures this, so the object must not be copied or moved once built.
TOversaetDataSet::TOversaetDataSet(const std::string& stem, TDAODatabase& db, const std::string& sql)
    : qry("qry" + stem), prv("prv" + stem), cds("cds" + stem) {
    qry.SetDatabase(&db);
    qry.SetSQL(sql);
    prv.DataSet = &qry;
    cds.SetProvider(&prv);
    // Always fresh rows: the query is read anew each time the list opens.
    cds.BeforeOpen = [this](TDataSet&) {
        // A query that is still open would go on with its old result, so it is closed and run
        // again.
        if (qry.Active()) {
            qry.Close();
        }
        qry.Open();
    };
}

// Sets up three groups of four datasets: the lists from Evledger's norms, the lists from the field
// program's norms, and the tables that pair their codes. The pairs are stored in Evledger's norm
// database. For each pair table the body adds the two look-ups first and then calls Translation,
// which finds the look-ups by going through the fields; the other order would leave it with none.
TdmOversaettelse::TdmOversaettelse(TdmEvMain& m)
    : EnhedEv(
          "EnhedEv", m.dbEvNormer,
          "SELECT f_enh_enhed, f_enh_id, f_enh_startdato, f_enh_slutdato, f_niv_niveau FROM tbl_norm_enheder "
          "INNER JOIN tbl_norm_niveau ON f_niv_id = f_enh_niv_id ORDER BY f_enh_enhed"),
      HusdyrartEv("HusdyrartEv", m.dbEvNormer,
                  "SELECT f_hsa_husdyrart, f_hsa_id, f_niv_niveau, f_hsa_startdato, f_hsa_slutdato FROM "
                  "tbl_norm_husdyrart INNER JOIN tbl_norm_niveau ON f_niv_id = f_hsa_niv_id ORDER BY "
                  "f_hsa_husdyrart"),
      SproejtemidlerEv(
          "SproejtemidlerEv", m.dbEvNormer,
          "SELECT f_spr_id, f_spr_startdato, f_spr_slutdato, f_spr_handelsnavn FROM tbl_norm_sproejtemiddel "
          "ORDER BY f_spr_handelsnavn"),
      StaldSystemEv(
          "StaldSystemEv", m.dbEvNormer,
          "SELECT f_sta_id, f_sta_startdato, f_sta_slutdato, f_sta_staldsystem FROM tbl_norm_staldsystem "
          "ORDER BY f_sta_staldsystem"),
      EnhedMark("EnhedMark", m.dbMarkLNormer,
                "SELECT ENH_BETEGNELSE, ENH_ID FROM M_ENHEDER ORDER BY ENH_BETEGNELSE"),
      Husdyrart("Husdyrart", m.dbMarkLNormer,
                "SELECT HDT_NORMNR, HDT_BESKRIVELSE, HDT_KATEGORI, HDT_PRODTYPE, HDT_SLUTTID, HDT_NORMTID, "
                "HDT_OPTID "
                "FROM M_HUSDYRTYPE ORDER BY HDT_BESKRIVELSE"),
      SproejtemidlerMark(
          "SproejtemidlerMark", m.dbMarkMNormer,
          "SELECT MHN_TEKST, MHN_NORMNR, MHN_PARTINR, MHN_NIVEAU, MHN_OPTID, MHN_NORMTID, MHN_SLUTTID, "
          "MHN_KILDE FROM M_MIDDELHANDNAVN ORDER BY MHN_TEKST"),
      StaldSystemMark(
          "StaldSystemMark", m.dbMarkLNormer,
          "SELECT FTK_TEKST, FTK_TEKSTNR FROM M_FASTETEKSTER WHERE FTK_TEKSTGRUPPE = 2 ORDER BY FTK_TEKST"),
      XferevEnhed("XferevEnhed", m.dbEvNormer,
                  "SELECT f_xferevneh_id, f_xferevneh_markid, f_xferevneh_evid FROM tbl_xferev_norm_enhed"),
      XferevHusdyrart(
          "XferevHusdyrart", m.dbEvNormer,
          "SELECT f_xferevnha_id, f_xferevnha_markid, f_xferevnha_evid, f_xferevnha_mark_normtid, "
          "f_xferevnha_mark_sluttid FROM tbl_xferev_norm_husdyrart"),
      XferevSproejteMidler(
          "XferevSproejteMidler", m.dbEvNormer,
          "SELECT f_xferevnsm_id, f_xferevnsm_markid, f_xferevnsm_evid FROM tbl_xferev_norm_sproejtemiddel"),
      XferevStaldSystem("XferevStaldSystem", m.dbEvNormer,
                        "SELECT f_xferevnss_id, f_xferevnss_markid, f_xferevnss_evid, f_xferevnss_startdato, "
                        "f_xferevnss_slutdato FROM tbl_xferev_norm_staldsystem"),
      evMain_(m) {
    {
        // The look-ups are added before the code fields, which puts the visible names first among
        // the columns.
        TClientDataSet& c = XferevEnhed.cds;
        Lookup(c, "lf_ev_enhed", "Enhed - Evledger", "f_xferevneh_evid", EnhedEv.cds, "f_enh_id",
               "f_enh_enhed", 15);
        Lookup(c, "lf_mark_enhed", "Enhed - Zuzi", "f_xferevneh_markid", EnhedMark.cds, "ENH_ID",
               "ENH_BETEGNELSE", 15);
        Translation(XferevEnhed, "xferevneh", true);
    }
    {
        TClientDataSet& c = XferevHusdyrart.cds;
        Lookup(c, "lf_mark_husdyrart", "Zuzi - Husdyrart", "f_xferevnha_markid", Husdyrart.cds, "HDT_NORMNR",
               "HDT_BESKRIVELSE", 50);
        Lookup(c, "lf_ev_husdyrart", "Husdyrart - Evledger", "f_xferevnha_evid", HusdyrartEv.cds, "f_hsa_id",
               "f_hsa_husdyrart", 50);
        // The query selects these two dates as well, so they get fields; they are hidden because
        // the user does not edit them here.
        for (const char* n : {"f_xferevnha_mark_normtid", "f_xferevnha_mark_sluttid"}) {
            c.AddField<TDateTimeField>(n).Visible = false;
        }
        // This is the one translation that passes false: after a post it keeps the rows it holds
        // and does not read them again.
        Translation(XferevHusdyrart, "xferevnha", false);
    }
    {
        TClientDataSet& c = XferevSproejteMidler.cds;
        Lookup(c, "lf_mark_sproejtemiddel", "Sprøjtemidler - Zuzi", "f_xferevnsm_markid",
               SproejtemidlerMark.cds, "MHN_NORMNR", "MHN_TEKST", 30);
        Lookup(c, "lf_ev_sproejtemiddel", "Sprøjtemidler - Evledger", "f_xferevnsm_evid",
               SproejtemidlerEv.cds, "f_spr_id", "f_spr_handelsnavn", 50);
        Translation(XferevSproejteMidler, "xferevnsm", true);
    }
    {
        TClientDataSet& c = XferevStaldSystem.cds;
        Lookup(c, "lf_mark_staldsystem", "Staldsystem - Zuzi", "f_xferevnss_markid", StaldSystemMark.cds,
               "FTK_TEKSTNR", "FTK_TEKST", 30);
        Lookup(c, "lf_ev_staldsystem", "Staldsystem - Evledger", "f_xferevnss_evid", StaldSystemEv.cds,
               "f_sta_id", "f_sta_staldsystem", 50);
        // The validity dates of a pair are shown and can be edited for stable systems; the units
        // and spray products have no such columns.
        TField& start = c.AddField<TDateTimeField>("f_xferevnss_startdato");
        start.DisplayLabel = "Startdato";
        start.Tag = 11;
        // Given in pixels, like the widths set in Lookup.
        start.DisplayWidth = 80;
        TField& slut = c.AddField<TDateTimeField>("f_xferevnss_slutdato");
        slut.DisplayLabel = "Slutdato";
        slut.Tag = 11;
        slut.DisplayWidth = 80;
        Translation(XferevStaldSystem, "xferevnss", true);
    }
}

// Sets up how a pair table is opened, checked and saved. Each posted or deleted row goes to the
// database at once: the event calls store, ApplyUpdates hands the changes to the provider, and
// BeforeUpdateRecord passes each one to ApplyUpdateRecord. The handlers keep a reference to t, so
// t must live as long as its dataset is used.
void TdmOversaettelse::Translation(TOversaetDataSet& t, const std::string& tag, bool reread) {
    TClientDataSet& c = t.cds;
    Codes(c, tag);
    TField& id = c.AddField<TAutoIncField>("f_" + tag + "_id");
    id.Visible = false;
    // pfInKey marks the id as the key, and pfInWhere lets an update or a delete find its row by
    // it.
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    t.prv.OnUpdateData = [&t](TDataSetProvider&, TClientDataSet&) { FilterSourceOnKey(t.qry, t.cds); };
    t.prv.BeforeUpdateRecord = [](TDataSetProvider& p, TDataSet& source, TClientDataSet& delta,
                                  TUpdateKind kind,
                                  bool& applied) { ApplyUpdateRecord(p, source, delta, applied, kind); };
    c.OnReconcileError = [&t](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
        // ApplyUpdates returns just a number of errors, so the messages are gathered here for
        // store to use.
        t.errors.push_back(e.what());
    };
    // Stops a row with a missing code before it enters the changes, so the user gets the field's
    // own message and not a database error.
    c.BeforePost = [](TDataSet& ds) { CheckRequiredMessages(ds); };
    // The handlers below hold copies of this function, so it outlives this call.
    const auto store = [&t] {
        // Messages from an earlier failed attempt must not be reported for this one.
        t.errors.clear();
        // Without changes nothing is sent, so closing an untouched table writes nothing. The
        // argument 0 means that no error is tolerated; any result but 0 is a failure.
        if (t.cds.ChangeCount() > 0 && t.cds.ApplyUpdates(0) != 0) {
            // The first message is the one shown, and the general text stands in when the failure
            // brought none.
            throw EDatabaseError(t.errors.empty() ? "Rækken kunne ikke gemmes" : t.errors.front());
        }
    };
    c.AfterPost = [&t, store, reread](TDataSet&) {
        // Saving comes before the refresh, since a client dataset cannot be refreshed while it has
        // changes waiting. If saving throws, the refresh is skipped and the change stays in the
        // dataset.
        store();
        if (reread) {
            t.cds.Refresh();
        }
    };
    c.AfterDelete = [store](TDataSet&) { store(); };
    // Exceptions from store stop the close, so a table that cannot be saved stays open with its
    // changes. Deactivate counts on this.
    c.BeforeClose = [store](TDataSet&) { store(); };
    // The look-ups read fresh rows before the translation shows them.
    TClientDataSet* mark = nullptr;
    // The loop below fills both pointers, and BeforeOpen uses them without a test. A translation
    // must therefore have one look-up on its _markid field and one on its _evid field before this
    // function is called.
    TClientDataSet* ev = nullptr;
    for (int i = 0; i < c.FieldCount(); ++i) {
        TField& f = c.Fields(i);
        if (f.FieldKind() == TFieldKind::fkLookup) {
            (f.KeyFields.find("_markid") != std::string::npos ? mark : ev) =
                static_cast<TClientDataSet*>(f.LookupDataSet);
        }
    }
    // Replaces the handler set by the constructor of TOversaetDataSet, which is why the closing
    // and reopening of the query is repeated here.
    c.BeforeOpen = [&t, mark, ev](TDataSet&) {
        for (TClientDataSet* l : {mark, ev}) {
            // An open list is closed first so that opening it runs its own BeforeOpen, which
            // executes its query again.
            if (l->Active()) {
                l->Close();
            }
            l->Open();
        }
        if (t.qry.Active()) {
            t.qry.Close();
        }
        t.qry.Open();
    };
}

const std::vector<std::string>& TdmOversaettelse::TableNames() {
    // The position in this list is the index that DataSetOf, Choose and Activate take, so a new
    // name needs a table at the same place in DataSetOf.
    static const std::vector<std::string> names = {"Enheder", "Husdyrarter", "Sprøjtemidler", "Staldsystem"};
    return names;
}

TClientDataSet& TdmOversaettelse::DataSetOf(int index) {
    TOversaetDataSet* sets[] = {&XferevEnhed, &XferevHusdyrart, &XferevSproejteMidler, &XferevStaldSystem};
    // An index outside 0 to 3 falls back to the units: -1 and 4 both give XferevEnhed.
    return sets[index < 0 || index > 3 ? 0 : index]->cds;
}

// The field program's databases must be open before a table is chosen, because opening a pair
// table also opens a list that reads from them. On false nothing was chosen and shown_ is as
// before.
bool TdmOversaettelse::Activate(int index) {
    if (!evMain_.OpenFieldProgramNorms()) {
        return false;
    }
    Choose(index);
    return true;
}

void TdmOversaettelse::Choose(int index) {
    if (shown_ && shown_->Active()) {
        // Closing saves waiting changes. If that fails the exception leaves here, with shown_
        // still on the old table. Choosing the table already shown closes and reopens it, which
        // reads it anew.
        shown_->Close();
    }
    shown_ = &DataSetOf(index);
    shown_->Open();
}

void TdmOversaettelse::Deactivate() {
    // The field program's databases close even when the shown table cannot be stored; the
    // table keeps its changes for the next try.
    std::exception_ptr failure;
    // Closing can throw when the save fails; the error is held back until the databases are
    // closed, and then passed on.
    try {
        if (shown_ && shown_->Active()) {
            shown_->Close();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The lists read from the field program's databases go with them.
    for (TOversaetDataSet* s : {&EnhedMark, &Husdyrart, &SproejtemidlerMark, &StaldSystemMark}) {
        // Both must go: the client dataset holds the copied rows and the query holds the cursor on
        // the database that is about to close.
        s->cds.Close();
        s->qry.Close();
    }
    // Comes after the lists are closed, so that none of their queries is still open on these
    // databases.
    evMain_.CloseFieldProgramNorms();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Builds the rows of a drop-down for one look-up field of the shown table: a text with its columns
// separated by tabs, and the key that belongs to it. The list is empty when no table is chosen,
// when the field does not exist, or when it is not a look-up.
std::vector<TDropDownItem> TdmOversaettelse::DropDownItems(const std::string& lookupField) {
    std::vector<TDropDownItem> items;
    if (!shown_) {
        return items;
    }
    TField* f = shown_->FindField(lookupField);
    if (!f || f->FieldKind() != TFieldKind::fkLookup || !f->LookupDataSet) {
        return items;
    }
    TDataSet& l = *f->LookupDataSet;
    // Opening the pair table opens its lists too, so this matters when the table has been closed
    // since.
    if (!l.Active()) {
        l.Open();
    }
    // Reads from the row the loop stands on at the time of the call.
    const auto v = [&l](const char* name) { return l.FieldByName(name).Value(); };
    for (l.First(); !l.Eof(); l.Next()) {
        std::vector<std::string> parts;
        // The list is recognised by its address. The order of the parts is the order of the
        // columns in the drop-down, so it differs from list to list.
        if (&l == &Husdyrart.cds) {
            parts = {Plain(v("HDT_BESKRIVELSE")), Plain(v("HDT_NORMNR")),      ShortDate(v("HDT_OPTID")),
                     ShortDate(v("HDT_NORMTID")), ShortDate(v("HDT_SLUTTID")), Plain(v("HDT_KATEGORI")),
                     Plain(v("HDT_PRODTYPE"))};
        } else if (&l == &HusdyrartEv.cds) {
            parts = {Plain(v("f_hsa_husdyrart")), DefaultDate(v("f_hsa_startdato")),
                     DefaultDate(v("f_hsa_slutdato"))};
        } else if (&l == &SproejtemidlerMark.cds) {
            parts = {Plain(v("MHN_TEKST")),       ShortDate(v("MHN_OPTID")), ShortDate(v("MHN_NORMTID")),
                     ShortDate(v("MHN_SLUTTID")), Plain(v("MHN_NORMNR")),    Plain(v("MHN_PARTINR")),
                     Plain(v("MHN_KILDE"))};
        } else if (&l == &SproejtemidlerEv.cds) {
            parts = {Plain(v("f_spr_handelsnavn")), ShortDate(v("f_spr_startdato")),
                     ShortDate(v("f_spr_slutdato"))};
        } else {
            // Units and stable systems, from either program, have one column: the name that the
            // look-up field itself shows.
            parts = {Plain(l.FieldByName(f->LookupResultField).Value())};
        }
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Empty parts keep their tab, so the columns stay in line: a missing middle date
            // leaves two tabs in a row. No tab goes before the first part.
            text += (i ? "\t" : "") + parts[i];
        }
        // The key is the value to be stored in the field's KeyFields when the item is chosen.
        items.push_back({text, l.FieldByName(f->LookupKeyFields).Value()});
    }
    // The loop has gone through the filtered rows by now. The filter is then switched off, because
    // the look-up fields read the same dataset and would show blanks for rows it hides.
    if (l.Filtered()) {
        l.SetFiltered(false);
    }
    return items;
}

} // namespace kv
