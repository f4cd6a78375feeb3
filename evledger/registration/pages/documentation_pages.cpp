// The documentation pages.
#include "evledger/registration/pages/documentation_pages.h"

#include <QLayout>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_affald.h"
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/registration/pages/area_kons_page.h"
#include "evledger/registration/period_copy.h"
#include "evledger/registration/valgt_data_set.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "framework/grids/kv_table_grid.h"

namespace kv {

namespace {

// The registration tree's node of each page, for its help context.
constexpr int BaseInformationNode = 0;
constexpr int DataBasisNode = 1;
constexpr int InstallationsNode = 3;
constexpr int WasteNode = 40;

// The names keep the order of Subjects(), because a chosen position is later used as an index into
// that same sequence.
std::vector<std::string> SubjectNames(TdmDatagrundlagRegnskabspraksis& dm) {
    std::vector<std::string> names;
    for (const auto& s : dm.Subjects()) {
        names.emplace_back(s.Name);
    }
    return names;
}

// Each dataset has its own try, so one that fails is reported and the rest are still opened. Null
// entries are skipped, and a dataset already open is left as it is, not read again.
void OpenAll(TfrmEvMain& main, std::initializer_list<TClientDataSet*> sets) {
    for (TClientDataSet* c : sets) {
        try {
            if (c && !c->Active()) {
                c->Open();
            }
        } catch (const std::exception& e) {
            main.Session.Dialogs.Fail(e.what());
        }
    }
}

void CloseAll(std::initializer_list<TClientDataSet*> sets) {
    for (TClientDataSet* c : sets) {
        try {
            if (c && c->Active()) {
                c->Close();
            }
        } catch (...) {
            // What could not be stored was shown when it was posted.
        }
    }
}

// A copy's failure is shown; the lists stay as they were.
template <class F> void Copy(TfrmEvMain& main, TKvChildDetailForm& page, F copy) {
    // The line being typed is stored before the copy; if that is refused, nothing is copied.
    if (!page.SaveDetail()) {
        return;
    }
    try {
        copy();
    } catch (const std::exception& e) {
        main.Session.Dialogs.Fail(e.what());
    }
    // The grid is set up again after a failed copy too, so it matches the dataset in either case.
    page.grdChildDetail()->ReInit();
}

} // namespace

TfrmDatagrundlag::TfrmDatagrundlag(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                   TdmDatagrundlagRegnskabspraksis& dm, TdmNormerAndet& norms)
    : TSubjectPage(main, owner, parentWindow, "frmDatagrundlag", "cbxDataGrundlag", SubjectNames(dm), 0),
      dm_(dm), norms_(norms) {
    SetHelpContext(AreaHelpContext(RegistrationHelpContext, DataBasisNode));
    actAabnCDS = [this] {
        // The lists of all subjects are opened, not just the shown one, because the consequence
        // table reads its texts from each of them.
        for (const auto& s : dm_.Subjects()) {
            OpenAll(main_, {s.List});
        }
        OpenAll(main_, {&norms_.cdsNormTekster});
        ChooseSubject(Subject());
        grdKonsTabel->Redefine();
        grdKonsTabel->RefreshData();
    };
    actLukCDS = [this] {
        // The pending line is stored while its list is still open. The norm texts are not closed
        // here; other pages filter and read the same dataset.
        SaveDetail();
        for (const auto& s : dm_.Subjects()) {
            CloseAll({s.List});
        }
    };
    grdKonsTabel = new TKvConsequenceTable(panDetail_);
    grdKonsTabel->setObjectName(QStringLiteral("grdKonsTabel"));
    grdKonsTabel->setMinimumHeight(120);
    panDetail_->layout()->addWidget(grdKonsTabel);
    // Group g takes its texts from SubjectTexts(g - 1), so the seven titles must stand in the
    // order of Subjects(). Group 1, for example, has titles[0] and the lines of subject 0.
    grdKonsTabel->OnGetTypeDef = [this](TKvKeyNumberArray& numbers) {
        static const char* const titles[] = {
            "Beholdninger", "Energi", "Jordbeholdninger", "Næringsstoffer", "Pesticider", "Vand", "Øvrige"};
        for (int g = 1; g <= 7; ++g) {
            numbers.DefineGroup(g, titles[g - 1]);
            numbers.DefineKeyNumber(g, "");
        }
    };
    grdKonsTabel->OnGetData = [this](int, int grpIdx, TKvKeyNumberDatArray& values) {
        // Groups and items count from 1, subjects and texts from 0: the first text goes to item 1.
        // A subject whose list is closed yields no texts and leaves the values untouched.
        const std::vector<std::string> texts = SubjectTexts(grpIdx - 1);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            values.GetItem(int(i) + 1).Value = texts[i];
        }
    };
    // The earlier handler commits first, so the refresh after it already sees the edited line's
    // text.
    auto commit = grdChildDetail()->OnEntityValue;
    grdChildDetail()->OnEntityValue = [this, commit](void* sender, const void* original, int rowNo,
                                                     bool& accept) {
        if (commit) {
            commit(sender, original, rowNo, accept);
        }
        grdKonsTabel->RefreshData();
    };
}

std::vector<std::string> TfrmDatagrundlag::SubjectTexts(int subject) {
    const auto subjects = dm_.Subjects();
    std::vector<std::string> texts;
    // An index out of range or a closed list gives an empty result, so the table can ask at any
    // time without opening anything.
    if (subject < 0 || subject >= int(subjects.size()) || !subjects[std::size_t(subject)].List->Active()) {
        return texts;
    }
    // Every line's text resolves with the filter off; the shown subject's filter comes back.
    TClientDataSet& norm = norms_.cdsNormTekster;
    norm.SetFiltered(false);
    TClientDataSet& list = *subjects[std::size_t(subject)].List;
    // The first lookup field is taken as the text of the line. In a list without one, each line
    // gives an empty string, so the result still has one entry per line.
    TField* lookup = nullptr;
    for (int i = 0; i < list.FieldCount() && !lookup; ++i) {
        if (list.Fields(i).FieldKind() == TFieldKind::fkLookup) {
            lookup = &list.Fields(i);
        }
    }
    for (const TRecord* r : list.ViewRecords()) {
        texts.push_back(lookup ? list.ValueOf(*lookup, *r).AsString() : std::string());
    }
    // The filter is rebuilt from Subject(), not from the parameter: after reading subject 3 while
    // subject 0 is shown, the text group of subject 0 is set again.
    FilterTexts(norm, "f_tek_teg_id = " + std::to_string(subjects[std::size_t(Subject())].TextGroup));
    return texts;
}

void TfrmDatagrundlag::ShowSubject(int subject) {
    const auto subjects = dm_.Subjects();
    // at() throws for a subject outside the list.
    const auto& s = subjects.at(std::size_t(subject));
    SetDetailCDS(s.List);
    OpenAll(main_, {s.List, &norms_.cdsNormTekster});
    // The norm texts are shared by the subjects, so their filter must follow the one shown;
    // otherwise the lookup would offer another subject's texts.
    FilterTexts(norms_.cdsNormTekster, "f_tek_teg_id = " + std::to_string(s.TextGroup));
}

void TfrmDatagrundlag::CopyFromPreviousPeriod() {
    Copy(main_, *this, [this] { dm_.CopyFromPreviousPeriod(); });
    // The consequence table is separate from the grid that Copy resets, so it is refreshed here.
    grdKonsTabel->RefreshData();
}

// The four names stand in the order of the cases in List() and of the groups in ShowSubject. Name
// 0, "Biaktiviteter", goes with the Biaktivitet list and text group 86; a change in one place must
// be made in all three.
TfrmGrundoplysninger::TfrmGrundoplysninger(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                           TdmGrundoplysninger& dm, TDAODatabase& dbEvEjendom,
                                           TdmNormerAndet& norms)
    : TSubjectPage(
          main, owner, parentWindow, "frmGrundoplysninger", "cbxGrundoplys",
          {"Biaktiviteter", "Hovedaktivitet", "Miljøgodkendelser", "Ressource- og miljømæssige parametre"},
          1),
      dm_(dm), db_(dbEvEjendom), norms_(norms) {
    SetHelpContext(AreaHelpContext(RegistrationHelpContext, BaseInformationNode));
    actAabnCDS = [this] { ChooseSubject(Subject()); };
    actLukCDS = [this] {
        SaveDetail();
        // The placeholder dataset is not closed: null is passed in its place, and CloseAll skips
        // that.
        CloseAll({DetailCDS() == &dm_.cdsTomDataset ? nullptr : DetailCDS()});
    };
}

TClientDataSet* TfrmGrundoplysninger::List(int subject) const {
    switch (subject) {
    case 0:
        return &dm_.Biaktivitet.cds;
    case 1:
        return &dm_.Hovedaktivitet.cds;
    case 2:
        return &dm_.Miljoegodkendelse.cds;
    case 3:
        return &dm_.RessourceMiljoe.cds;
    default:
        return nullptr;
    }
}

void TfrmGrundoplysninger::ShowSubject(int subject) {
    // Indexed by subject, and read only when List() has returned a dataset, which limits the index
    // to 0 to 3.
    static const int groups[] = {86, 85, 87, 88};
    // The list shown so far is closed before the next is bound. Choosing the same subject again
    // therefore closes and reopens its list, which reads it anew.
    if (DetailCDS() && DetailCDS() != &dm_.cdsTomDataset) {
        CloseAll({DetailCDS()});
    }
    TClientDataSet* list = List(subject);
    // A subject without a list shows the placeholder, and the filter of the norm texts is left
    // unchanged.
    SetDetailCDS(list ? list : &dm_.cdsTomDataset);
    if (list) {
        OpenAll(main_, {&norms_.cdsNormTekster, list});
        FilterTexts(norms_.cdsNormTekster, "f_tek_teg_id = " + std::to_string(groups[subject]));
    }
}

void TfrmGrundoplysninger::CopyFromPreviousPeriod() {
    Copy(main_, *this, [this] {
        // The copy is handed the database, not the dataset on show, so an open list is refreshed
        // to bring in the copied rows. Both steps run inside Copy, which shows a failure of
        // either.
        CopyTablesFromPreviousPeriod(db_, main_.Session, BaseInformationTables());
        if (DetailCDS() && DetailCDS()->Active()) {
            DetailCDS()->Refresh();
        }
    });
}

TfrmRegistreringAffald::TfrmRegistreringAffald(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                               TdmAffald& dm, TdmNormerAndet& norms)
    : TKvChildDetailForm(main, owner, parentWindow), dm_(dm), norms_(norms) {
    setObjectName(QStringLiteral("frmRegistreringAffald"));
    SetHelpContext(AreaHelpContext(RegistrationHelpContext, WasteNode));
    actAabnCDS = [this] {
        SetDetailCDS(&dm_.cdsAffald);
        OpenAll(main_, {&dm_.cdsAffald, &norms_.cdsNormAffaldOpbevar, &norms_.cdsNormAffaldBortskaf,
                        &norms_.cdsNormTekster});
        // The filter is switched off, replaced and switched on again. It is set each time the page
        // opens its datasets, because the other documentation pages put their own text groups on
        // the same dataset.
        norms_.cdsNormTekster.SetFiltered(false);
        norms_.cdsNormTekster.SetFilter("f_tek_teg_id = 1");
        norms_.cdsNormTekster.SetFiltered(true);
    };
    actLukCDS = [this] {
        CloseAll({&dm_.cdsAffald, &norms_.cdsNormAffaldOpbevar, &norms_.cdsNormAffaldBortskaf,
                  &norms_.cdsNormTekster});
    };
    auto fill = grdChildDetail()->OnGetDropDownData;
    grdChildDetail()->OnGetDropDownData = [this, fill](const void* row, int rowNo, int idxNo,
                                                       TKvDropDownList& list) {
        try {
            // The choices are narrowed before the earlier handler fills the list and widened again
            // after it, so the fill has to stay between the two calls.
            dm_.FilterChoices();
            if (fill) {
                fill(row, rowNo, idxNo, list);
            }
            dm_.UnfilterChoices();
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(std::string("Fejl: ") + e.what());
        }
    };
}

void TfrmRegistreringAffald::CopyFromPreviousPeriod() {
    Copy(main_, *this, [this] { dm_.CopyFromPreviousPeriod(); });
}

namespace {

// The position of a name is the subject number that Kind() and MakeValgtDataSet() are later called
// with, so the order matters.
std::vector<std::string> KindNames() {
    return {std::begin(TdmTekniskeAnlaeg::KindNames), std::end(TdmTekniskeAnlaeg::KindNames)};
}

} // namespace

TfrmTekniskeAnlaeg::TfrmTekniskeAnlaeg(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                       TdmTekniskeAnlaeg& dm, TdmNormerAndet& norms)
    : TSubjectPage(main, owner, parentWindow, "frmTekniskeAnlaeg", "cbxTekniskeAnlaeg", KindNames(), 0,
                   "Anlæg"),
      dm_(dm), norms_(norms) {
    SetHelpContext(AreaHelpContext(RegistrationHelpContext, InstallationsNode));
    actAabnCDS = [this] { ChooseSubject(Subject()); };
    actLukCDS = [this] {
        SaveDetail();
        CloseAll({dm_.Kind(Subject())});
    };
    // The columns draw on the same norm texts with different filters, so the filter is set anew
    // for each drop-down, just before the list is filled.
    auto fill = grdChildDetail()->OnGetDropDownData;
    grdChildDetail()->OnGetDropDownData = [this, fill](const void* row, int rowNo, int idxNo,
                                                       TKvDropDownList& list) {
        FilterTexts(norms_.cdsNormTekster, ColumnFilter(idxNo));
        if (fill) {
            fill(row, rowNo, idxNo, list);
        }
    };
}

// Defined here because the header only declares TValgtDataSet, and the unique_ptr needs the
// complete type to delete it.
TfrmTekniskeAnlaeg::~TfrmTekniskeAnlaeg() = default;

std::string TfrmTekniskeAnlaeg::ColumnFilter(int column) const {
    // Before the first subject has been shown there is no valgt_, and the filter is the empty
    // string.
    return valgt_ ? valgt_->Filter(column) : std::string();
}

void TfrmTekniskeAnlaeg::ShowSubject(int subject) {
    TClientDataSet* kind = dm_.Kind(subject);
    // An unknown kind leaves the page, its dataset and its column filters as they were.
    if (!kind) {
        return;
    }
    if (DetailCDS() && DetailCDS() != kind) {
        CloseAll({DetailCDS() == dm_.Kind(Subject()) ? DetailCDS() : nullptr});
    }
    // Replaced together with the dataset, so that ColumnFilter answers for the columns of the kind
    // now shown. The previous object is deleted by the assignment.
    valgt_ = MakeValgtDataSet(subject);
    SetDetailCDS(kind);
    OpenAll(main_, {kind});
}

void TfrmTekniskeAnlaeg::CopyFromPreviousPeriod() {
    Copy(main_, *this, [this] { dm_.CopyFromPreviousPeriod(); });
}

} // namespace kv
