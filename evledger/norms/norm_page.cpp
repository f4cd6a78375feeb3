// The norm pages' table handling.
#include "evledger/norms/norm_page.h"

#include <algorithm>

#include "evledger/norms/norm_rights.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/field_tags.h"

namespace kv {

namespace {

const char* kNotChosen = "Der er ikke valgt normtabel.";
const char* kStoreFailed = "Programmet fejlede. Data blev ikke gemt.";

} // namespace

// Fills the page's list with the item text, a fixed id and the table. On the crop and livestock
// pages the id equals the position in the list.
TNormPage::TNormPage(TNormPageKind kind, TNormModuleSet norms, TEvSession& session, TdmEvMain& dm)
    : kind_(kind), norms_(norms), session_(session), dm_(dm) {
    TdmNormerAfgroeder& c = norms.dmNormerAfgroeder;
    TdmNormerHusdyr& h = norms.dmNormerHusdyr;
    TdmNormerAndet& a = norms.dmNormerAndet;
    switch (kind) {
    case TNormPageKind::Afgroeder:
        choices_ = {{"Afgrøder", 0, &c.NormAfgroeder},
                    {"Afgrødeprodukter", 1, &c.NormAfgroedeprodukter},
                    {"Deposition", 2, &c.NormDeposition},
                    {"Gødningsnorm afgrøder", 3, &c.NormGoednnormAfgroede},
                    {"Handelsgødning", 4, &c.NormHandelsgoedning},
                    {"Jordtype", 5, &c.NormJordtype},
                    {"Kvælstoffikserende afgrøder", 6, &c.NormKvaelstoffiksAfgr},
                    {"Kvælstofoverskud", 7, &c.NormKvaelstofoverskud},
                    {"Sprøjtemidler", 8, &c.NormSproejtemiddel},
                    {"Udsæd", 9, &c.NormUdsaed},
                    {"Vandingsvand", 10, &c.NormVandingsvand},
                    {"Måltal for glyphosatmidler", 11, &c.NormMaaltalGlyphosatmidler},
                    {"Kvælstoffikserende afgrøde konstanter", 12, &c.NormKvaelstoffiksAfgrType}};
        break;
    case TNormPageKind::Husdyr:
        choices_ = {{"Foderhalm", 0, &h.NormFoderhalm},
                    {"Fodermiddel", 1, &h.NormFodermiddel},
                    {"Husdyr", 2, &h.NormHusdyr},
                    {"Husdyrart", 3, &h.NormHusdyrart},
                    {"Mælk", 4, &h.NormMaelk},
                    {"Organisk gødning", 5, &h.NormOrganiskGoedning},
                    {"Staldsystem", 6, &h.NormStaldsystem},
                    {"Staldsystem - husdyrart", 7, &h.NormHusdyrartStaldsystem},
                    {"Strøelse", 8, &h.NormStroelse},
                    {"Æg", 9, &h.NormAeg}};
        break;
    case TNormPageKind::Andet:
        choices_ = {{"Amt", 0, &a.NormAmt},
                    {"Brændstof", 1, &a.NormBraendstoftype},
                    {"Kommune", 2, &a.NormKommune},
                    {"Tekster", 3, &a.NormTekster},
                    {"Varetype", 4, &a.NormVaretype},
                    {"Affald - bortskaffelse", 5, &a.NormAffaldBortskaf},
                    {"Affald - opbevaring", 6, &a.NormAffaldOpbevar}};
        // Sorting parts position from id: Amt has id 0 but lands at position 2, after the two
        // Affald items. Callers holding an id must therefore go through ChooseId.
        std::sort(choices_.begin(), choices_.end(),
                  [](const TNormChoice& x, const TNormChoice& y) { return x.Item < y.Item; });
        break;
    }
}

// Null while chosen_ lies outside the list; the methods that work on the shown table test for this
// first.
TNormTable* TNormPage::Shown() const {
    return chosen_ >= 0 && chosen_ < static_cast<int>(choices_.size())
               ? choices_[static_cast<std::size_t>(chosen_)].Table
               : nullptr;
}

int TNormPage::PageHelpContext() const {
    return kind_ == TNormPageKind::Afgroeder ? 21000000
           : kind_ == TNormPageKind::Husdyr  ? 22000000
                                             : 23000000;
}

// Counts from the position in the list, not the id: position 3 gives 4 on the crop page and 5 on
// the other two.
int TNormPage::ItemHelpContext() const {
    return chosen_ + (kind_ == TNormPageKind::Afgroeder ? 1 : 2);
}

// Opens the chosen table afresh, with the right to edit worked out anew from the session's current
// level and role. Does nothing while no table is chosen.
void TNormPage::OpenTable() {
    TNormTable* t = Shown();
    if (!t) {
        return;
    }
    t->cds.ReadOnly =
        NormTableReadOnly(session_.UserLevel, session_.NormAdministrator, t->Def().DeclaredReadOnly);
    // An open dataset is closed first, so that Open reads the rows again, as after an interval
    // copy.
    t->cds.Close();
    // A norm database of another structure has not the crop tables' columns: the page stays empty.
    if (kind_ == TNormPageKind::Afgroeder && dm_.NormVersion != 13) {
        return;
    }
    t->cds.Open();
    // Closing a norm table closes the look-ups it shows (the levels, text groups, units), also
    // those of the table just opened: they are read again, so that every row shows its level and
    // names.
    for (int i = 0; i < t->cds.FieldCount(); ++i) {
        // A look-up into the table itself is passed over, as that table has just been opened, and
        // look-ups still active keep their rows.
        TDataSet* lookup = t->cds.Fields(i).LookupDataSet;
        if (t->cds.Fields(i).FieldKind() == TFieldKind::fkLookup && lookup && lookup != &t->cds &&
            !lookup->Active()) {
            lookup->Open();
        }
    }
}

// An empty input line makes sense only where the user may write, so this follows the ReadOnly set
// by OpenTable.
bool TNormPage::KeepEmptyLine() const {
    const TNormTable* t = Shown();
    return t && !t->cds.ReadOnly;
}

// Stores and closes the shown table; true also when there is nothing to close. On false the user
// has been told and the table has not been closed, so Choose stays on it.
bool TNormPage::CloseTable() {
    TNormTable* t = Shown();
    if (!t || !t->cds.Active()) {
        return true;
    }
    try {
        // A new row the grid has not committed is its empty input line: it goes. A changed row
        // is stored.
        if (t->cds.State() == TDataSetState::dsInsert) {
            t->cds.Cancel();
        } else if (t->cds.State() == TDataSetState::dsEdit) {
            t->cds.Post();
        }
        // Post only puts the row in the dataset; Store is what reports whether the changes reached
        // the database. A false result and an exception end in the same message.
        if (!t->Store()) {
            session_.Dialogs.Fail(kStoreFailed);
            return false;
        }
        t->cds.Close();
    } catch (const std::exception&) {
        session_.Dialogs.Fail(kStoreFailed);
        return false;
    }
    return true;
}

// The norm database is closed while the backup is made and opened again before OpenTable needs it.
// Choose closes the shown table, and so stores its changes, before it comes here.
void TNormPage::IntervalCopy() {
    dm_.dbEvNormer.Close();
    dm_.MakeIntervalBackup(0);
    dm_.dbEvNormer.Open();
}

// Turns the fixed id into a position in the list; an unknown id gives a message and leaves the
// shown table as it is.
bool TNormPage::ChooseId(int id) {
    const auto it =
        std::find_if(choices_.begin(), choices_.end(), [&](const TNormChoice& c) { return c.Id == id; });
    if (it == choices_.end()) {
        session_.Dialogs.Inform(kNotChosen);
        return false;
    }
    return Choose(static_cast<int>(it - choices_.begin()));
}

// Switches to another table: store and close the old one, set filter or index for the new one,
// back up, open. Choosing the same position again runs the same steps and so reads the table
// again. Only the Andet page gives a message for a position outside the list.
bool TNormPage::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(choices_.size())) {
        if (kind_ == TNormPageKind::Andet) {
            session_.Dialogs.Inform(kNotChosen);
        }
        return false;
    }
    // Must come before chosen_ changes, because CloseTable works on the table Shown() gives. If
    // the store fails, the choice stays where it was.
    if (!CloseTable()) {
        return false;
    }
    chosen_ = index;
    const std::string& item = choices_[static_cast<std::size_t>(index)].Item;
    if (kind_ == TNormPageKind::Afgroeder) {
        // The crop-type and pesticide-type texts.
        if (item == "Kvælstoffikserende afgrøder") {
            // Sets the filter text only. FieldFilter has none for the crop page, so DropDownRows
            // finds this text on the look-up dataset and switches it on while it reads.
            norms_.dmNormerAndet.cdsNormTekster.SetFilter("f_tek_teg_id = 84");
        } else if (item == "Sprøjtemidler") {
            norms_.dmNormerAndet.cdsNormTekster.SetFilter("f_tek_teg_id = 83");
        }
    } else if (kind_ == TNormPageKind::Husdyr && item == "Fodermiddel") {
        // Set ahead of OpenTable, so that the rows are in this index's order when they are shown.
        norms_.dmNormerHusdyr.NormFodermiddel.cds.SetIndexName("idx_periode_foder");
    }
    IntervalCopy();
    OpenTable();
    return true;
}

// The choice is kept when the page is left, so coming back backs up and opens the same table.
void TNormPage::Activated(bool active) {
    if (active) {
        IntervalCopy();
        OpenTable();
    } else {
        CloseTable();
    }
}

// The text group a look-up field may offer, by field name; for example lf_hsa_kategori offers
// group 81 and lf_hsa_type group 82, both from the same kind of text rows. An empty result means
// that the look-up dataset's own filter applies.
std::string TNormPage::FieldFilter(const TField& lookupField) const {
    const std::string& name = lookupField.FieldName();
    if (kind_ == TNormPageKind::Husdyr) {
        if (name == "lf_hsa_kategori") {
            return "f_tek_teg_id = 81";
        }
        if (name == "lf_hsa_type") {
            return "f_tek_teg_id = 82";
        }
    } else if (kind_ == TNormPageKind::Andet) {
        if (name == "lf_afb_affald_type" || name == "lf_afo_affald_type") {
            return "f_tek_teg_id = 1";
        }
        if (name == "lf_afb_affald_bortskaf") {
            return "f_tek_teg_id = 3";
        }
        if (name == "lf_afo_affald_opbevar") {
            return "f_tek_teg_id = 2";
        }
    }
    return {};
}

// Reads the text and key of the rows a look-up field offers. A dataset that is closed is opened
// and stays open, and its cursor is left at the end.
std::vector<TDropDownRow> TNormPage::DropDownRows(const TField& lookupField) {
    std::vector<TDropDownRow> rows;
    TDataSet* ds = lookupField.LookupDataSet;
    if (!ds) {
        return rows;
    }
    if (!ds->Active()) {
        ds->Open();
    }
    const std::string own = FieldFilter(lookupField);
    // The page's own filter replaces the dataset's for this reading only; the old text is put back
    // on both ways out, since other fields may share the dataset.
    const std::string kept = ds->Filter();
    if (!own.empty()) {
        ds->SetFilter(own);
    }
    try {
        // With neither an own nor a kept filter the rows are read unfiltered.
        if (!ds->Filter().empty()) {
            ds->SetFiltered(true);
        }
        // The two references are fetched once; their values follow the cursor as the loop moves
        // it.
        const TField& key = ds->FieldByName(lookupField.LookupKeyFields);
        const TField& result = ds->FieldByName(lookupField.LookupResultField);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            rows.push_back({result.AsString(), key.Value()});
        }
    } catch (...) {
        // The filter is switched off and restored here too, or a failed reading would leave the
        // look-up narrowed to one group.
        ds->SetFiltered(false);
        ds->SetFilter(kept);
        throw;
    }
    ds->SetFiltered(false);
    ds->SetFilter(kept);
    return rows;
}

void TNormPage::EmptyLineAppended() {
    // The tables, by dataset name, whose level look-up is locked on a new line.
    static const char* national[] = {"cdsNormDeposition",
                                     "cdsNormJordtype",
                                     "cdsNormGoedningsnormgruppe",
                                     "cdsNormKvaelstofoverskud",
                                     "cdsNormGoednnormAfgroede",
                                     "cdsNormHusdyrart",
                                     "cdsNormStaldsystem",
                                     "cdsNormHusdyrartStaldsystem",
                                     "cdsNormAffaldBortskaf",
                                     "cdsNormAffaldOpbevar",
                                     "cdsNormEnheder",
                                     "cdsNormVaretype",
                                     "cdsNormAmt",
                                     "cdsNormKommune"};
    TNormTable* t = Shown();
    if (!t) {
        return;
    }
    if (std::find(std::begin(national), std::end(national), t->cds.Name) != std::end(national)) {
        // A table without a level look-up has nothing to lock.
        if (TField* lf = t->LevelLookupField()) {
            lf->Tag = LockFieldTag(lf->Tag);
        }
    }
}

std::string TNormPage::CopyQuestion() const {
    return kind_ == TNormPageKind::Husdyr
               ? "Der er ikke ændret i kopien af landsnormen, ønsker du at gemme den"
               : "Der er ikke ændret i kopien af normen, ønsker du at gemme den";
}

bool TNormPage::AllowCommit(bool copyUnchanged) {
    // The question comes up only for an unchanged copy; other rows pass without a dialog.
    return !copyUnchanged || session_.Dialogs.Ask(CopyQuestion());
}

// Posts the row being edited and stores the table; false when no table is shown, the user declines
// or the store fails.
bool TNormPage::CommitRow(bool copyUnchanged) {
    TNormTable* t = Shown();
    if (!t) {
        return false;
    }
    const bool editing = t->cds.State() == TDataSetState::dsEdit || t->cds.State() == TDataSetState::dsInsert;
    // Answering no to an unchanged copy drops the row instead of leaving it half entered.
    if (editing && !AllowCommit(copyUnchanged)) {
        t->cds.Cancel();
        return false;
    }
    if (editing) {
        t->cds.Post();
    }
    // Reached also when no row is being edited, so changes posted earlier are still stored.
    return t->Store();
}

} // namespace kv
