/*
 * Drives client datasets from the caller's side: field access, states and events, indexes,
 * aggregates, calculated and lookup fields, and the change log from edit to apply, cancel and
 * refresh. The simpler cases build a dataset with CreateDataSet and no provider, and the index
 * cases share a small set of records. The apply cases run a client dataset through a provider to a
 * source whose writes land in a map, so what was stored can be compared with what the client
 * shows.
 */
#include "platform/dataset/client_data_set.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/delta_data_set.h"

namespace kv {
namespace {

// The event handlers write through this pointer, so the log it points at must live as long as
// events can fire.
std::vector<std::string>* gLog = nullptr;

// Hooks each event checked for order to push its own name. The handlers hold only the name, so
// tracking a second dataset would send both datasets' events to the newer log.
void Track(TDataSet& ds, std::vector<std::string>& log) {
    gLog = &log;
    auto ev = [](const char* name) { return [name](TDataSet&) { gLog->push_back(name); }; };
    ds.BeforeOpen = ev("BeforeOpen");
    ds.AfterOpen = ev("AfterOpen");
    ds.BeforeInsert = ev("BeforeInsert");
    ds.AfterInsert = ev("AfterInsert");
    ds.OnNewRecord = ev("OnNewRecord");
    ds.BeforeEdit = ev("BeforeEdit");
    ds.AfterEdit = ev("AfterEdit");
    ds.BeforePost = ev("BeforePost");
    ds.AfterPost = ev("AfterPost");
    ds.BeforeCancel = ev("BeforeCancel");
    ds.AfterCancel = ev("AfterCancel");
    ds.BeforeDelete = ev("BeforeDelete");
    ds.AfterDelete = ev("AfterDelete");
    ds.BeforeScroll = ev("BeforeScroll");
    ds.AfterScroll = ev("AfterScroll");
    ds.BeforeClose = ev("BeforeClose");
    ds.AfterClose = ev("AfterClose");
}

// Field names are looked up without regard to the case of ASCII letters; other bytes, among
// them the signs one case bit away from a letter and the bytes of æøå, must match exactly.
TEST(FieldNames, OnlyAsciiLettersMatchInEitherCase) {
    // Upper and lower case differ by 0x20 in ASCII. So do @ (0x40) and the backtick (0x60), [ and
    // {, _ and 0x7F, 1 and 0x11, and the last bytes of Å and å in UTF-8, which a comparison that
    // only masks that bit would take for equal.
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {{"f_agr_id", "F_AGR_ID", true},
                 {"f_agr_id", "f_agr_id", true},
                 {"Z", "z", true},
                 {"@", "`", false},
                 {"[", "{", false},
                 {"_", "\x7f", false},
                 {"f_å", "f_Å", false},
                 {"f_å", "f_å", true},
                 {"f_agr", "f_agr_id", false},
                 {"1", "\x11", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

TEST(ClientDataSetTest, StatesAndEventsComeInTheClassLibrarysOrder) {
    TClientDataSet ds("cdsEl");
    TField& name = ds.AddField<TStringField>("f_eed_elmaaler", 50);
    std::vector<std::string> log;
    Track(ds, log);
    name.OnChange = [](TField&) { gLog->push_back("OnChange"); };
    ds.CreateDataSet();
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll"}));

    log.clear();
    ds.Insert();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    name.SetAsString("Måler 1");
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                             "AfterScroll", "OnChange", "BeforePost", "AfterPost"}));

    log.clear();
    ds.Edit();
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    name.SetAsString("Måler 2");
    ds.Cancel();
    // Cancel brings back the posted value, although OnChange has already run for the dropped one.
    EXPECT_EQ(name.AsString(), "Måler 1");
    ds.Delete();
    ds.Close();
    // Cancel fires no scroll events, while Delete does, as the cursor leaves the removed record.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "OnChange", "BeforeCancel",
                                             "AfterCancel", "BeforeDelete", "BeforeScroll", "AfterDelete",
                                             "AfterScroll", "BeforeClose", "AfterClose"}));
    EXPECT_EQ(ds.State(), TDataSetState::dsInactive);
}

TEST(ClientDataSetTest, WritesOutsideEditAndReadOnlyFieldsAreRefused) {
    TClientDataSet ds("cds");
    TField& id = ds.AddField<TAutoIncField>("f_id");
    TField& n = ds.AddField<TIntegerField>("f_n");
    ds.CreateDataSet();
    EXPECT_THROW(n.SetAsInteger(1), EDatabaseError);
    ds.Append();
    EXPECT_THROW(id.SetAsInteger(1), EDatabaseError);
    EXPECT_THROW(n.SetAsString("abc"), EConvertError);
    // 3e9 lies above 2147483647, the largest 32-bit integer, and is refused rather than wrapped; a
    // text that is no number raises EConvertError instead.
    EXPECT_THROW(n.SetAsFloat(3e9), EDatabaseError);
    n.SetAsString(" 42 ");
    EXPECT_EQ(n.AsInteger(), 42);
    ds.Post();
    ds.ReadOnly = true;
    EXPECT_THROW(ds.Edit(), EDatabaseError);
}

TEST(ClientDataSetTest, AnEmptyRequiredFieldRefusesThePostNamingItsDisplayName) {
    TClientDataSet ds("cdsEnergiElDetail");
    TField& meter = ds.AddField<TStringField>("f_eed_elmaaler", 50);
    meter.DisplayLabel = "Elmåler|Navn eller nummer";
    meter.Required = true;
    ds.AddField<TIntegerField>("f_eed_elforbrug_registr_kwh");
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(1000);
    // An empty string counts as no value for a required field.
    meter.SetAsString("");
    try {
        ds.Post();
        FAIL() << "posted without the required field";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Field 'Elmåler|Navn eller nummer' must have a value"),
                  std::string::npos)
            << e.what();
    }
    // The refused post leaves the insert open, so the missing value can be filled in and posted
    // again.
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(ds.RecordCount(), 0);
    meter.SetAsString("M1");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

// Four records added as b, c, a, d in groups 2, 1, 2, 3, so that natural order, order by group and
// order by name all differ. f_antal and f_kg are the factors of the sums.
class IndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.AddField<TIntegerField>("f_grp");
        ds.AddField<TStringField>("f_navn", 20);
        ds.AddField<TIntegerField>("f_antal");
        ds.AddField<TFloatField>("f_kg");
        ds.CreateDataSet();
        Add(2, "b", 10, 30);
        Add(1, "c", 1, 1);
        Add(2, "a", 5, 40);
        Add(3, "d", 2, 2);
    }
    void Add(int grp, const char* navn, int antal, double kg) {
        ds.Append();
        ds.FieldByName("f_grp").SetAsInteger(grp);
        ds.FieldByName("f_navn").SetAsString(navn);
        ds.FieldByName("f_antal").SetAsInteger(antal);
        ds.FieldByName("f_kg").SetAsFloat(kg);
        ds.Post();
    }
    // Walks the whole view and leaves the cursor at its end, so a test that needs a position sets
    // it afterwards.
    std::string Names() {
        std::string s;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            s += ds.FieldByName("f_navn").AsString();
        }
        return s;
    }
    TClientDataSet ds{"cdsSum"};
};

TEST_F(IndexTest, AnIndexOrdersTheViewAndNaturalOrderStays) {
    EXPECT_EQ(Names(), "bcad");
    ds.SetIndexFieldNames("f_grp;f_navn");
    // Group first, then name: 1c, 2a, 2b, 3d.
    EXPECT_EQ(Names(), "cabd");
    ds.AddIndex("ixDesc", "f_navn", ixDescending);
    ds.SetIndexName("ixDesc");
    EXPECT_EQ(ds.IndexFieldNames(), "");
    EXPECT_EQ(Names(), "dcba");
    // Saving both settings, clearing them for natural order and putting them back.
    const std::string savedName = ds.IndexName(), savedFields = ds.IndexFieldNames();
    ds.SetIndexName("");
    ds.SetIndexFieldNames("");
    EXPECT_EQ(Names(), "bcad");
    // Setting the name clears the field list; the saved list is empty too, so the second call
    // changes nothing and the index stays.
    ds.SetIndexName(savedName);
    ds.SetIndexFieldNames(savedFields);
    EXPECT_EQ(Names(), "dcba");
    // A posted change moves the record to its place and the cursor stays on it.
    ds.First();
    ds.Edit();
    // The digit sorts below the letters, so in descending order the record goes from first to
    // last, position 4.
    ds.FieldByName("f_navn").SetAsString("0");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("f_navn").AsString(), "0");
    EXPECT_EQ(ds.RecNo(), 4);
    ds.SetIndexName("");
    // The renamed d still stands last in natural order, as sorting never moved the record itself.
    EXPECT_EQ(Names(), "bca0");
    // Insert goes before the current record, or after the last one at the end.
    ds.First();
    ds.Next();
    ds.Insert();
    ds.FieldByName("f_navn").SetAsString("i");
    ds.Post();
    ds.Last();
    ds.Insert();
    ds.FieldByName("f_navn").SetAsString("z");
    ds.Post();
    // From b, c, a, 0: i goes in before c, the second record, and z after 0.
    EXPECT_EQ(Names(), "bica0z");
    EXPECT_THROW(ds.SetIndexName("ixUkendt"), EDatabaseError);
    EXPECT_THROW(ds.SetIndexFieldNames("f_ukendt"), EDatabaseError);
    EXPECT_EQ(Names(), "bica0z");
}

TEST_F(IndexTest, GroupedAggregatesAndGroupStatesFollowTheIndex) {
    ds.AddIndex("ixGrp", "f_grp", 0, {}, {}, 1);
    ds.SetIndexName("ixGrp");
    TAggregate& kg = ds.Aggregates.Add();
    kg.AggregateName = "agKg";
    kg.Expression = "sum(f_antal * f_kg)";
    kg.GroupingLevel = 1;
    kg.IndexName = "ixGrp";
    TAggregate& total = ds.Aggregates.Add();
    total.AggregateName = "agTotal";
    total.Expression = "sum(f_antal * f_kg)";
    ds.SetAggregatesActive(true);

    // The products are 300, 1, 200 and 4, so group 1 gives 1, group 2 gives 300 + 200 = 500 and
    // group 3 gives 4; the ungrouped total is 505. Both records of group 2 read the same sum.
    struct Expect {
        int grp;
        double kg;
        unsigned state;
    } rows[] = {{1, 1, gbFirst | gbLast}, {2, 500, gbFirst}, {2, 500, gbLast}, {3, 4, gbFirst | gbLast}};
    ds.First();
    for (const Expect& e : rows) {
        ASSERT_FALSE(ds.Eof());
        EXPECT_EQ(ds.FieldByName("f_grp").AsInteger(), e.grp);
        EXPECT_DOUBLE_EQ(kg.Value().AsFloat(), e.kg);
        EXPECT_EQ(ds.GetGroupState(1), e.state);
        ds.Next();
    }
    EXPECT_DOUBLE_EQ(total.Value().AsFloat(), 505.0);
    // The same as a field, read-only, on the current record's group.
    ds.Close();
    TAggregateField& field = ds.AddField<TAggregateField>("agfKg");
    field.Expression = "sum(f_antal * f_kg)";
    field.GroupingLevel = 1;
    field.IndexName = "ixGrp";
    ds.CreateDataSet();
    // These come out as c, b, a under ixGrp, so Last lands in group 2.
    Add(2, "b", 10, 30);
    Add(2, "a", 5, 40);
    Add(1, "c", 1, 1);
    EXPECT_FALSE(field.Visible);
    EXPECT_DOUBLE_EQ(field.AsFloat(), 1.0); // on the record just posted, group 1
    ds.Last();
    EXPECT_DOUBLE_EQ(field.AsFloat(), 500.0);
    ds.Edit();
    EXPECT_THROW(field.SetAsFloat(1), EDatabaseError);
    ds.Cancel();
    ds.First();
    ds.First();
    // Level 0 takes the whole view as one group of three: first, then middle.
    EXPECT_EQ(ds.GetGroupState(0), static_cast<unsigned>(gbFirst));
    ds.Next();
    EXPECT_EQ(ds.GetGroupState(0), static_cast<unsigned>(gbMiddle));
    EXPECT_THROW(ds.GetGroupState(2), EDatabaseError);
}

TEST(ClientDataSetTest, CalculatedAndLookupFieldsFollowTheRecord) {
    TClientDataSet units("cdsEnheder");
    units.AddField<TIntegerField>("f_enh_id");
    units.AddField<TStringField>("f_enh_tekst", 20);
    units.CreateDataSet();
    for (auto [id, text] : {std::pair{1, "kg"}, std::pair{2, "hkg"}}) {
        units.Append();
        units.FieldByName("f_enh_id").SetAsInteger(id);
        units.FieldByName("f_enh_tekst").SetAsString(text);
        units.Post();
    }

    TClientDataSet ds("cdsFoder");
    ds.AddField<TFloatField>("f_kg");
    ds.AddField<TIntegerField>("f_enh_id");
    TField& hkg = ds.AddField<TFloatField>("lf_hkg", TFieldKind::fkCalculated);
    TField& unit = ds.AddField<TStringField>("lf_enhed", 20, TFieldKind::fkLookup);
    // The lookup takes the value of f_enh_id in this dataset, finds the unit with the same
    // f_enh_id and shows its f_enh_tekst: 2 gives hkg.
    unit.LookupDataSet = &units;
    unit.LookupKeyFields = "f_enh_id";
    unit.LookupResultField = "f_enh_tekst";
    unit.KeyFields = "f_enh_id";
    ds.OnCalcFields = [](TDataSet& d) {
        // With no weight the handler sets nothing; the last check relies on the calculated field
        // being emptied before each calculation, so the old 25 doesn't linger.
        if (!d.FieldByName("f_kg").IsNull()) {
            d.FieldByName("lf_hkg").SetAsFloat(d.FieldByName("f_kg").AsFloat() / 100);
        }
    };
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("f_kg").SetAsFloat(2500);
    EXPECT_DOUBLE_EQ(hkg.AsFloat(), 25.0); // recalculated while editing
    ds.FieldByName("f_enh_id").SetAsInteger(2);
    EXPECT_EQ(unit.AsString(), "hkg");
    ds.Post();
    EXPECT_DOUBLE_EQ(hkg.AsFloat(), 25.0);
    EXPECT_THROW(unit.SetAsString("kg"), EDatabaseError);
    ds.Edit();
    ds.FieldByName("f_kg").Clear();
    EXPECT_TRUE(hkg.IsNull());
}

// A source whose rows live in a map, resolved by key through the provider's handler, with a
// transaction that the test can observe.
class MapSource : public TClientDataSet {
public:
    MapSource() : TClientDataSet("qrySource") {}
    // The whole map is copied at the start and put back when the transaction isn't committed.
    // nextId is not restored, so a rolled back insert uses up its key.
    void PSStartTransaction() override { snapshot = table; }
    void PSEndTransaction(bool commit) override {
        if (!commit) {
            table = snapshot;
            ++rollbacks;
        }
    }
    std::map<int64_t, std::string> table, snapshot;
    int64_t nextId = 100;
    int rollbacks = 0;
};

// The client cds reads its rows from source through provider, while the handler writes changes to
// source.table alone. The records of source are therefore stale after an apply until a test
// rebuilds them.
class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.AddField<TIntegerField>("f_id").ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        source.AddField<TStringField>("f_tekst", 20);
        source.CreateDataSet();
        for (auto [id, t] : {std::pair{1, "en"}, std::pair{2, "to"}, std::pair{3, "tre"}}) {
            source.Append();
            source.FieldByName("f_id").SetAsInteger(id);
            source.FieldByName("f_tekst").SetAsString(t);
            source.Post();
            source.table[id] = t;
        }
        provider.DataSet = &source;
        provider.BeforeUpdateRecord = [this](TDataSetProvider&, TDataSet&, TClientDataSet& delta,
                                             TUpdateKind kind, bool& applied) {
            TField& id = delta.FieldByName("f_id");
            const std::string text = delta.FieldByName("f_tekst").AsString();
            // A text of fejl makes the change fail, which is how the tests provoke errors.
            if (text == "fejl") {
                throw EDatabaseError("refused: " + text);
            }
            if (kind == TUpdateKind::ukInsert) {
                const int64_t key = source.nextId++;
                source.table[key] = text;
                // The key given by the store goes into the delta, from where ApplyUpdates copies
                // it to the client's record.
                id.SetNewValue(Variant::Int(key));
            } else if (kind == TUpdateKind::ukModify) {
                // The row is found by the key's old value, the one it was stored under.
                source.table.at(id.OldValue().AsInt()) = text;
            } else {
                source.table.erase(id.OldValue().AsInt());
            }
            applied = true;
        };
        cds.SetProvider(&provider);
        cds.Open();
    }
    void SetText(const std::string& text) {
        cds.Edit();
        cds.FieldByName("f_tekst").SetAsString(text);
        cds.Post();
    }
    MapSource source;
    TDataSetProvider provider{"prvSource"};
    TClientDataSet cds{"cdsSource"};
};

TEST_F(ApplyTest, AppliedChangesLeaveTheLogAndKeysReachTheRecord) {
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_TRUE(cds.FieldByName("f_id").ProviderFlags & pfInKey);
    SetText("ét");
    cds.Append();
    cds.FieldByName("f_tekst").SetAsString("fire");
    cds.Post();
    // The key is still NULL here; the source gives it during the apply, 100 as the first value of
    // nextId.
    EXPECT_TRUE(cds.FieldByName("f_id").IsNull());
    cds.First();
    cds.Next();
    cds.Delete();
    EXPECT_EQ(cds.ChangeCount(), 3);
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(source.table, (std::map<int64_t, std::string>{{1, "ét"}, {3, "tre"}, {100, "fire"}}));
    cds.Last();
    EXPECT_EQ(cds.FieldByName("f_id").AsInteger(), 100);
}

TEST_F(ApplyTest, FailedChangesStayInTheLogAndReachTheReconcileHandler) {
    std::vector<std::string> seen;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind kind,
                               TReconcileAction& action) {
        seen.push_back(std::string(e.what()) + (kind == TUpdateKind::ukModify ? " (modify)" : ""));
        action = TReconcileAction::raSkip;
    };
    SetText("fejl");
    cds.Next();
    SetText("TO");
    cds.Next();
    SetText("fejl");

    // Two errors within a limit of 2 (and with no limit): the good change is stored and leaves the log.
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"refused: fejl (modify)", "refused: fejl (modify)"}));
    EXPECT_EQ(cds.ChangeCount(), 2);
    EXPECT_EQ(source.table.at(2), "TO");

    // Over the limit: the whole apply is rolled back and every change stays.
    cds.First();
    SetText("fejl");
    cds.Next();
    SetText("to igen");
    seen.clear();
    // The log now holds records 1, 3 and 2 in that order. The first fails, and one error is
    // already over a limit of 0, so the apply stops there and only that error is reported.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(source.rollbacks, 1);
    EXPECT_EQ(source.table.at(2), "TO");
    EXPECT_EQ(cds.ChangeCount(), 3);
    EXPECT_EQ(seen.size(), 1u);

    // Cancelling in the handler takes the change back in the client.
    cds.OnReconcileError = [](TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction& action) {
        action = TReconcileAction::raCancel;
    };
    // Both failures are returned as errors though the handler cancels them. The records fall back
    // to en and tre, the values before their first edit, not the text of the last try.
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(cds.ChangeCount(), 0);
    cds.First();
    EXPECT_EQ(cds.FieldByName("f_tekst").AsString(), "en");
    cds.Last();
    EXPECT_EQ(cds.FieldByName("f_tekst").AsString(), "tre");
    EXPECT_EQ(source.table.at(2), "to igen");
}

TEST_F(ApplyTest, AggregatesOverFieldsMadeAtOpenSurviveAReopen) {
    TAggregate& count = cds.Aggregates.Add();
    // The fields of cds are made at open, so the expression must be bound anew after the reopen.
    // Three texts and a highest key of 3 give 6.
    count.Expression = "count(f_tekst) + max(f_id)";
    cds.SetAggregatesActive(true);
    EXPECT_EQ(count.Value().AsInt(), 3 + 3);
    cds.Close();
    cds.Open();
    EXPECT_EQ(count.Value().AsInt(), 3 + 3);
}

TEST_F(ApplyTest, AReconcileHandlerThatRaisesLeavesAConsistentLog) {
    cds.Append();
    cds.FieldByName("f_tekst").SetAsString("fejl");
    cds.Post();
    cds.First();
    SetText("fejl");
    // The log holds the insert before the modify, so the insert is cancelled before the second
    // call raises.
    cds.OnReconcileError = [](TClientDataSet&, EReconcileError&, TUpdateKind kind, TReconcileAction& action) {
        if (kind == TUpdateKind::ukInsert) {
            action = TReconcileAction::raCancel;
            return;
        }
        throw EDatabaseError("stop");
    };
    EXPECT_THROW(cds.ApplyUpdates(-1), EDatabaseError);
    EXPECT_EQ(cds.ChangeCount(), 1); // the cancelled insert left, the modify stays
    EXPECT_EQ(cds.RecordCount(), 3);
    cds.OnReconcileError = nullptr;
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
}

TEST_F(ApplyTest, RefreshKeepsThePositionByKey) {
    cds.Last();
    SetText("TRE");
    EXPECT_THROW(cds.Refresh(), EDatabaseError);
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    // The source gains a row before the current one; the cursor follows the key, not the position.
    source.Close();
    source.CreateDataSet();
    // The apply changed only the map, so the source's records are made anew from it.
    for (auto& [id, t] : source.table) {
        source.Append();
        source.FieldByName("f_id").SetAsInteger(id);
        source.FieldByName("f_tekst").SetAsString(t);
        source.Post();
    }
    source.First();
    // The extra row with key 0 goes first, which moves key 3 from position 3 to position 4.
    source.Insert();
    source.FieldByName("f_id").SetAsInteger(0);
    source.Post();
    cds.Refresh();
    EXPECT_EQ(cds.RecordCount(), 4);
    EXPECT_EQ(cds.FieldByName("f_id").AsInteger(), 3);
    EXPECT_EQ(cds.FieldByName("f_tekst").AsString(), "TRE");
}

TEST_F(ApplyTest, CancelUpdatesRestoresEveryRecord) {
    SetText("x");
    // The modified record is deleted, so one entry holds both steps along with the original en and
    // position 0.
    cds.Delete();
    cds.Append();
    cds.FieldByName("f_tekst").SetAsString("ny");
    cds.Post();
    // Undoing the log removes ny first and then puts the first record back at the front with its
    // old text.
    cds.CancelUpdates();
    std::string all;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        all += cds.FieldByName("f_tekst").AsString() + ",";
    }
    EXPECT_EQ(all, "en,to,tre,");
}

} // namespace
} // namespace kv
