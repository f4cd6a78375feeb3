// The treatment hierarchy's creations, updates and deletions. Each operation looks up what it
// needs before it writes; a write that fails later leaves the steps already written, and the
// import ends with its exception without saving the field database.
#include "transfer/pdabridge/field_operations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_classes_mon.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"
#include "transfer/pdabridge/date_texts.h"
#include "transfer/pdabridge/husdyr_gdn_haend_agent.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/store_withdrawal.h"
#include "transfer/pdabridge/unique_ids.h"

namespace kv {

namespace {

// Values of MFP_FORBRUGSTYPENR that the code below branches on. The input types 20, 30 and 40 are
// matched against stored packages, while 15, 25 and 45 are the types that MachineOf gives to the
// machine packages it asks for.
constexpr int32_t Seed = 20;
constexpr int32_t Fertiliser = 30;
constexpr int32_t ManureFromStore = 40;
constexpr int32_t SowingMachine = 15;
constexpr int32_t SpreadingMachine = 25;
constexpr int32_t SprayingMachine = 45;
constexpr int32_t SpreadingActivity = 55;

const char* const MsgEventMissing = "¤0 Manglende GødningsHændelse i databasen: %0:s";
const char* const MsgStoreGoneOnDay = "¤0 Et husdyrgødningsforbrug, som refererer til et ikke-eksisterende "
                                      "husdyrgødningslager %0:s, er ikke blevet kopieret";

// One comparable number for a date, so that two dates can be tested for the same day: 5 March 2024
// gives 20240000 + 300 + 5 = 20240305.
int32_t DayKey(const TDateRec& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

std::string TreatmentMissing(int32_t id) {
    return Format(NormEnv().Tr("¤0 Databasefejl. Behandling: %0:d kan ikke lokaliseres"), {id});
}
std::string PackageMissing(int32_t id) {
    return Format(NormEnv().Tr("¤0 Databasefejl. ForbrugsPakke:%0:d kan ikke lokaliseres"), {id});
}
std::string ConsumptionMissing(int32_t id) {
    return Format(NormEnv().Tr("¤0 Databasefejl. Forbrug:%0:d kan ikke lokaliseres"), {id});
}

// The machine linked to the code in the machine link table: own links of part 1 first, then the
// adviser's of part 1, then the national ones of part 0; "" without one.
std::string LinkedMachine(int32_t code) {
    auto& links = RequiredBufferOf<TDBBMaskinTilknytning>(M_MASKINTILKNYTNING, "TilfojForbrug");
    const struct {
        int32_t part;
        char level;
    } order[] = {{1, 'E'}, {1, 'V'}, {0, 'L'}};
    // The levels form the outer loop, so a row of an earlier level wins wherever it stands in the
    // table. With a national row at position 1 and an own row at position 9, the own row is found
    // first.
    for (const auto& o : order) {
        const std::string source = GetKilde(o.level);
        for (int32_t i = 1; i <= links.RecCount(); ++i) {
            const auto* r = static_cast<const fr::TRec_M_MASKINTILKNYTNING*>(links.GetRecPtr(i));
            if (r->MTK_NORMNR == code && r->MTK_PARTINR == o.part && r->MTK_NIVEAU[0] == o.level &&
                FieldText(r->MTK_KILDE) == source)
                return FieldText(r->MTK_MASKHANDLINGREF);
        }
    }
    return {};
}

// The machine name and machine package type that go with an input package; "" when none does.
// A missing norm record on the way means none.
std::string MachineOf(const fr::TRec_M_MARKFORBRUGSPAKKE& package, const fr::TRec_M_MARKFORBRUG& input,
                      int32_t& machineType) {
    // For seed and fertiliser this text is the key of the norm record. For manure from a store it
    // holds the id of the withdrawal event, so that branch goes by MFB_FORBRUGSSPEC instead.
    const std::string ref = FieldText(input.MFB_FORBRUGSTYPEREF);
    switch (package.MFP_FORBRUGSTYPENR) {
    case ManureFromStore: {
        fr::TRec_M_GDNLAGER store;
        // The store record names its machine itself, so the link table is not consulted here.
        RequiredBufferOf<TDBBGdnLager>(M_GDNLAGER, "TilfojForbrug").GetById(input.MFB_FORBRUGSSPEC, &store);
        machineType = SpreadingMachine;
        return FieldText(store.GLG_MASKINFORBRUGREF);
    }
    case Seed: {
        fr::TRec_M_SORTER variety;
        RequiredBufferOf<TDBBSorter>(M_SORTER, "TilfojForbrug")
            .FindNorm(ref, HostAarStart(input.MFB_HOSTAAR), &variety);
        machineType = SowingMachine;
        // The link code is the variety's group above a base of 20000: group 7 is looked up as
        // 20007.
        return LinkedMachine(20000 + variety.SOR_SORTSGRUPPENR);
    }
    case Fertiliser: {
        fr::TRec_M_HANDGDN fertiliser;
        RequiredBufferOf<TDBBHandGdn>(M_HANDGDN, "TilfojForbrug")
            .FindNorm(ref, HostAarStart(input.MFB_HOSTAAR), &fertiliser);
        machineType = SpreadingMachine;
        // The same scheme with a base of 30000: fertiliser type 3 is looked up as 30003.
        return LinkedMachine(30000 + fertiliser.HAG_GDNTYP);
    }
    case 50:
    case 60:
    case 70:
    case 80:
        machineType = SprayingMachine;
        // These four package types share one fixed code, so the input itself plays no part in the
        // choice of machine.
        return LinkedMachine(50000);
    // machineType is left as the caller set it, so the caller must test the returned text before
    // using the type.
    default:
        return {};
    }
}

// The sizes are compared first, which keeps std::equal from reading past the end of b. The cast to
// unsigned char is needed because tolower is undefined for negative char values other than EOF.
bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// The first row with the three key values decides and later ones are not read. The value is a
// floating-point number, so anything within 1e-6 of zero counts as 0.
bool MachineConsumptionAllowed() {
    auto& parameters = RequiredBufferOf<TDBBDiverseParametre>(M_DIVERSEPARAMETRE, "TilfojForbrug");
    for (int32_t i = 1; i <= parameters.RecCount(); ++i) {
        const auto* r = static_cast<const fr::TRec_M_DIVERSEPARAMETRE*>(parameters.GetRecPtr(i));
        if (r->DVP_PARAMETERGRUPPE == 10 && r->DVP_PARAMETERNR == 0 && r->DVP_PLANNR == 0)
            return std::fabs(r->DVP_VAERDI) > 1e-6;
    }
    // Without such a row machine consumptions are allowed, so the setting has to be stored to
    // switch them off.
    return true;
}

// The buffers are fetched once and held by reference, so they must outlive this object. The two
// child tables are told which members hold a row's id, its parent's id and its sequence number;
// that lets the same code serve packages under a treatment and consumptions under a package.
TFieldOperations::TFieldOperations(TUniqueIds& ids, TTransferKeyFigures& figures, THusdyrGdnHaendAgent* agent)
    : ids_(ids), figures_(figures), agent_(agent),
      treatments_(RequiredBufferOf<TDBBBehandling>(M_BEHANDLING, "TFieldOperations")),
      packages_{RequiredBufferOf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE, "TFieldOperations"),
                M_MARKFORBRUGSPAKKE,
                &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID,
                &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_BEHANDLING_ID,
                &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_LOBENR,
                "forbrugspakke"},
      consumptions_{RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, "TFieldOperations"),
                    M_MARKFORBRUG,
                    &fr::TRec_M_MARKFORBRUG::MFB_ID,
                    &fr::TRec_M_MARKFORBRUG::MFB_FORBRUGSPAKKE_ID,
                    &fr::TRec_M_MARKFORBRUG::MFB_LOBENR,
                    "forbrug"},
      problems_(RequiredBufferOf<TDBBProblem>(M_PROBLEM, "TFieldOperations")),
      events_(RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "TFieldOperations")) {}

// An id of zero or less is not looked up at all and ends in the same exception as an unknown one.
// The caller gets a copy, which stays valid when the buffer is written afterwards.
fr::TRec_M_BEHANDLING TFieldOperations::ExistingTreatment(int32_t id, int32_t year) {
    const int32_t index = id > 0 ? YearPositionOfId(treatments_, id, year) : MissingInt;
    if (IsMissingInt(index))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 Databasefejl. Behandling:%0:s kan ikke lokaliseres"),
                                    {std::to_string(id)}));
    fr::TRec_M_BEHANDLING treatment;
    treatments_.Get(index, year, &treatment);
    return treatment;
}

// Returns a copy for the same reason as ExistingTreatment: callers go on to insert into this very
// table.
fr::TRec_M_MARKFORBRUGSPAKKE TFieldOperations::ExistingPackage(int32_t id, int32_t year) {
    const int32_t index = YearPositionOfId(packages_.Buffer, id, year);
    if (IsMissingInt(index))
        throw EKvMissingData(PackageMissing(id));
    fr::TRec_M_MARKFORBRUGSPAKKE package;
    packages_.Buffer.Get(index, year, &package);
    return package;
}

// The new id and crop are written into the caller's record, and TilfojFBPakke reads BHD_ID from
// there to link its package.
void TFieldOperations::TilfojBehandling(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment) {
    treatment.BHD_ID = ids_.GET_UNIK_BHD_ID();
    treatment.BHD_MARKAFGR_ID = markAfgrId;
    SetOptIdStamp(M_BEHANDLING, &treatment);
    if (!treatments_.InsertForYear(&treatment, treatment.BHD_HOSTAAR))
        throw EKvFatalErr(Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke oprette behandling med ID: %0:d"),
                                 {treatment.BHD_ID}));
}

// The stored record is read before it is overwritten, since the old date and area are needed
// afterwards to tell whether the withdrawals must be filled again. The stamp goes on a copy, so
// the caller's record keeps its old one.
void TFieldOperations::RetBehandling(const fr::TRec_M_BEHANDLING& treatment, int32_t index) {
    const int32_t year = treatment.BHD_HOSTAAR;
    index = CheckedPosition(treatments_, treatment.BHD_ID, index, year, TreatmentMissing(treatment.BHD_ID));
    fr::TRec_M_BEHANDLING stored;
    treatments_.Get(index, year, &stored);
    fr::TRec_M_BEHANDLING rec = treatment;
    SetOptIdStamp(M_BEHANDLING, &rec);
    if (!treatments_.UpdateForYear(&rec, index, year))
        throw EKvFatalErr(
            Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke rette behandling med ID: %0:d"), {rec.BHD_ID}));
    // A withdrawal takes its day and its amount from its treatment's date and area.
    if (DayKey(stored.BHD_DATO) != DayKey(rec.BHD_DATO) || stored.BHD_AREAL != rec.BHD_AREAL)
        for (int32_t p : packages_.Under(rec.BHD_ID, year)) {
            // Packages of other types carry no withdrawal event, so a new date or area changes
            // nothing for them.
            if (packages_.Record(p, year).MFP_FORBRUGSTYPENR != ManureFromStore)
                continue;
            for (int32_t c : consumptions_.Under(packages_.Record(p, year).MFP_ID, year)) {
                // A copy: filling the event again lets the agent write meanwhile.
                const fr::TRec_M_MARKFORBRUG consumption = consumptions_.Record(c, year);
                // The event is filled from the updated treatment. If the new date lies in another
                // harvest year, StoredEvent still finds the event by searching the other years.
                RetGdnHaendelse(rec, consumption, false, MissingInt);
            }
        }
}

// The treatment is checked before anything below it is touched, so a wrong id or position raises
// with all packages still in place.
void TFieldOperations::SletBehandling(int32_t id, int32_t index, int32_t year) {
    CheckedPosition(treatments_, id, index, year, TreatmentMissing(id));
    // The list is fetched again after each deletion, because removing a package shifts the
    // positions behind it. SletFBPakke is told not to delete an empty parent; otherwise the last
    // package would call back into this method and the treatment would be gone when the loop ends.
    for (std::vector<int32_t> under = packages_.Under(id, year); !under.empty();
         under = packages_.Under(id, year))
        SletFBPakke(packages_.Record(under.front(), year).MFP_ID, under.front(), year, false);
    // Looked up again: the position is taken after every write below the treatment.
    index = CheckedPosition(treatments_, id, MissingInt, year, TreatmentMissing(id));
    if (!treatments_.DeleteForYear(index, year))
        throw EKvFatalErr(Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke slette behandling: %0:d"), {id}));
}

// The harvest year is taken from the package, so MFP_HOSTAAR must be set before the call. On
// return the treatment holds the record that the package was put in, whether it was created or
// read.
void TFieldOperations::TilfojFBPakke(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                     fr::TRec_M_MARKFORBRUGSPAKKE& package) {
    const int32_t year = package.MFP_HOSTAAR;
    // Raised before any id is drawn or row written.
    if (kind == fbthNytForbrug)
        throw EKvFatalErr(NormEnv().Tr("¤0 Programfejl: TilfojFBPakke kaldt med parameter fbthNytForbrug"));
    if (kind == fbthNyPakke) {
        // Whatever treatment the caller passed is replaced by the stored one. A missing treatment
        // raises here, before the package is given an id.
        treatment = ExistingTreatment(package.MFP_BEHANDLING_ID, year);
    } else {
        // A new treatment is put in the package's year, because packages are looked up under their
        // treatment within a single year.
        treatment.BHD_HOSTAAR = year;
        TilfojBehandling(markAfgrId, treatment);
        package.MFP_LOBENR = 1;
    }
    package.MFP_ID = ids_.GET_UNIK_MFP_ID();
    package.MFP_BEHANDLING_ID = treatment.BHD_ID;
    package.MFP_MARKAFGR_ID = markAfgrId;
    // The parent id must be set by now, as the child table places the row among the packages of
    // that treatment.
    packages_.InsertAt(package, year,
                       Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke oprette forbrugspakke med ID: %0:d"),
                              {package.MFP_ID}));
}

void TFieldOperations::RetFBPakke(const fr::TRec_M_MARKFORBRUGSPAKKE& package, int32_t index) {
    packages_.Update(
        package, index, package.MFP_HOSTAAR,
        Format(NormEnv().Tr("¤0 Databasefejl. Forbrugspakke:%0:d kan ikke lokaliseres"), {package.MFP_ID}));
}

// The rows are walked from the last to the first, so a deletion moves only rows already examined.
// With matches at 2 and 3, row 3 goes first and row 2 keeps its position; walking upwards would
// skip the second match. A package without problems is no error.
void TFieldOperations::SletProblemer(int32_t id, int32_t year) {
    for (int32_t r = problems_.RecCountForYear(year); r >= 1; --r)
        if (static_cast<const fr::TRec_M_PROBLEM*>(problems_.RecForYear(r, year))->PRB_FORBRUGSPAKKE_ID ==
                id &&
            !problems_.DeleteForYear(r, year))
            throw EKvFatalErr(Format(
                NormEnv().Tr("¤0 Databasefejl. Kunne ikke slette problem for forbrugspakke: %0:d"), {id}));
}

// The package is copied at the start because its id, type and treatment are still needed after its
// row is removed. Problems go first, then consumptions, then the package, so that an exception
// part way leaves the parent of the remaining rows in place.
void TFieldOperations::SletFBPakke(int32_t id, int32_t index, int32_t year, bool deleteEmptyParent) {
    const std::string missing = PackageMissing(id);
    const fr::TRec_M_MARKFORBRUGSPAKKE package =
        packages_.Record(CheckedPosition(packages_.Buffer, id, index, year, missing), year);
    // A store consumption's event lies in the harvest year of its treatment's date.
    fr::TRec_M_BEHANDLING treatment{};
    // The treatment is read only when there is an event to find. An empty package, or one of
    // another type, can therefore be deleted even if its treatment is missing, and for a store
    // package with consumptions the exception comes before the first deletion.
    if (package.MFP_FORBRUGSTYPENR == ManureFromStore && !consumptions_.Under(id, year).empty())
        treatment = ExistingTreatment(package.MFP_BEHANDLING_ID, year);
    SletProblemer(id, year);
    for (std::vector<int32_t> under = consumptions_.Under(id, year); !under.empty();
         under = consumptions_.Under(id, year)) {
        // A copy: the deletion of its event lets the agent write while it runs.
        const fr::TRec_M_MARKFORBRUG consumption = consumptions_.Record(under.front(), year);
        // For other package types the treatment passed is the blank one from above, which
        // DeleteConsumption does not read.
        DeleteConsumption(consumption, package, treatment, year);
    }
    packages_.Remove(package, year, missing);
    // Tested after the removal, so this package no longer counts. A treatment that is already gone
    // is passed over without an exception. SletBehandling then finds no packages, so the two
    // methods do not call each other again.
    if (deleteEmptyParent && packages_.Under(package.MFP_BEHANDLING_ID, year).empty() &&
        !IsMissingInt(YearPositionOfId(treatments_, package.MFP_BEHANDLING_ID, year)))
        SletBehandling(package.MFP_BEHANDLING_ID, MissingInt, year);
}

// The harvest year comes from MFB_HOSTAAR, which the caller must set. For kind 2 the treatment is
// not looked up here, so the caller has to pass the one the package belongs to: the machine step
// compares its BHD_ID to see whether the machine is there already.
void TFieldOperations::TilfojForbrug(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                     int32_t& machinePos, fr::TRec_M_MARKFORBRUG& consumption,
                                     fr::TRec_M_MARKFORBRUGSPAKKE& package) {
    const int32_t year = consumption.MFB_HOSTAAR;
    if (kind == fbthNytForbrug) {
        package = ExistingPackage(consumption.MFB_FORBRUGSPAKKE_ID, year);
    } else {
        package.MFP_HOSTAAR = year;
        // This sets the package's id, which the consumption is linked to below.
        TilfojFBPakke(kind, markAfgrId, treatment, package);
        consumption.MFB_LOBENR = 1;
    }
    consumption.MFB_ID = ids_.GET_UNIK_MFB_ID();
    consumption.MFB_MARKAFGR_ID = markAfgrId;
    consumption.MFB_FORBRUGSPAKKE_ID = package.MFP_ID;
    consumptions_.InsertAt(consumption, year,
                           Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke oprette forbrug med ID: %0:d"),
                                  {consumption.MFB_ID}));
    // The marker value is returned unchanged. AddMachineConsumption relies on this exit when it
    // calls back into this method for the machine row.
    if (machinePos == NoMachineConsumption)
        return;
    // Whatever the caller passed in is cleared, so the answer is MissingInt on each path where no
    // machine consumption is added.
    machinePos = MissingInt;
    AddMachineConsumption(markAfgrId, treatment, machinePos, consumption, package);
}

bool TFieldOperations::TilfojGdnForbrug(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                        int32_t eventNumber, bool useEventNumber,
                                        fr::TRec_M_MARKFORBRUG& consumption,
                                        fr::TRec_M_MARKFORBRUGSPAKKE& package, int32_t machinePos) {
    const int32_t year = consumption.MFB_HOSTAAR;
    // The store is checked on the treatment's date before anything is written, so a refused
    // consumption leaves no package or machine consumption behind.
    fr::TRec_M_BEHANDLING dated = treatment;
    // For kinds 1 and 2 the date must come from the stored treatment, since the caller's record
    // may not be filled. For kind 0 there is no stored treatment yet, and the date the caller gave
    // is used.
    if (kind == fbthNytForbrug) {
        package = ExistingPackage(consumption.MFB_FORBRUGSPAKKE_ID, year);
        dated = ExistingTreatment(package.MFP_BEHANDLING_ID, year);
    } else if (kind == fbthNyPakke) {
        dated = ExistingTreatment(package.MFP_BEHANDLING_ID, year);
    }
    if (!StoreExistsOn(consumption.MFB_FORBRUGSSPEC, dated.BHD_DATO)) {
        PdaErrorBox(Format(NormEnv().Tr(MsgStoreGoneOnDay), {DatoTekst(dated.BHD_DATO)}));
        return false;
    }
    // The caller's treatment is replaced by the stored one, because the event below is filled from
    // its date and area.
    if (kind == fbthNytForbrug) {
        treatment = dated;
    } else {
        package.MFP_HOSTAAR = year;
        TilfojFBPakke(kind, markAfgrId, treatment, package);
        consumption.MFB_LOBENR = 1;
    }
    fr::TRec_M_GDNLAGER store;
    RequiredBufferOf<TDBBGdnLager>(M_GDNLAGER, "TilfojGdnForbrug")
        .GetById(consumption.MFB_FORBRUGSSPEC, &store);
    consumption.MFB_ID = ids_.GET_UNIK_MFB_ID();
    consumption.MFB_MARKAFGR_ID = markAfgrId;
    consumption.MFB_FORBRUGSPAKKE_ID = package.MFP_ID;
    // The event's id is drawn before the consumption is inserted, so the link is written together
    // with the row. An event 812 is stored as the text 812, which StoredEvent later turns back
    // into a number.
    const int32_t eventId = ids_.GET_UNIK_GHN_ID();
    PutFieldText(consumption.MFB_FORBRUGSTYPEREF, std::to_string(eventId));
    consumptions_.InsertAt(consumption, year,
                           Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke oprette forbrug med ID: %0:d"),
                                  {consumption.MFB_ID}));
    fr::TRec_M_HUSDYRGDNHAEND e;
    // The record is initialised before the id is set and the event filled, so that those values
    // are the ones that remain.
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRGDNHAEND, &e);
    e.GHN_ID = eventId;
    FillStoreConsumptionEvent(figures_, treatment, consumption, e);
    // A store without a utilisation value leaves the text empty rather than the missing marker.
    PutFieldText(e.GHN_EXTRADATA, useEventNumber ? std::to_string(eventNumber)
                                  : IsMissingInt(store.GLG_NUDNYTVAERDI)
                                      ? std::string()
                                      : std::to_string(store.GLG_NUDNYTVAERDI));
    // The event is filed under its own GHN_AAR, not under the consumption's harvest year, and the
    // two need not be the same.
    if (!events_.InsertEvent(&e, e.GHN_AAR))
        throw EKvFatalErr(
            Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke oprette husdyrgødningshændelse med ID: %0:d"),
                   {eventId}));
    // machinePos is passed by value here, so the id of the new machine consumption does not reach
    // the caller.
    if (machinePos != NoMachineConsumption) {
        machinePos = MissingInt;
        AddMachineConsumption(markAfgrId, treatment, machinePos, consumption, package);
    }
    return true;
}

// Goes up from the consumption to its package and treatment, raising if a link is missing. All
// three are copies, because adding the machine consumption inserts into the same tables.
int32_t TFieldOperations::TilfojMaskinForbrug(int32_t consumptionId, int32_t year) {
    const int32_t index =
        CheckedPosition(consumptions_.Buffer, consumptionId, MissingInt, year, ConsumptionMissing(consumptionId));
    const fr::TRec_M_MARKFORBRUG consumption = consumptions_.Record(index, year);
    const fr::TRec_M_MARKFORBRUGSPAKKE package = ExistingPackage(consumption.MFB_FORBRUGSPAKKE_ID, year);
    fr::TRec_M_BEHANDLING treatment = ExistingTreatment(package.MFP_BEHANDLING_ID, year);
    int32_t machinePos = MissingInt;
    AddMachineConsumption(consumption.MFB_MARKAFGR_ID, treatment, machinePos, consumption, package);
    return machinePos;
}

void TFieldOperations::RetForbrug(const fr::TRec_M_MARKFORBRUG& consumption, int32_t index) {
    consumptions_.Update(consumption, index, consumption.MFB_HOSTAAR, ConsumptionMissing(consumption.MFB_ID));
}

// The package and treatment are found through the consumption, so they must be read before it is
// deleted. The cascade then goes upwards one level at a time: SletFBPakke removes the empty
// package and decides itself whether the treatment follows.
void TFieldOperations::SletForbrug(int32_t id, int32_t index, int32_t year, bool deleteEmptyParent) {
    index = CheckedPosition(consumptions_.Buffer, id, index, year, ConsumptionMissing(id));
    const fr::TRec_M_MARKFORBRUG consumption = consumptions_.Record(index, year);
    fr::TRec_M_MARKFORBRUGSPAKKE package;
    fr::TRec_M_BEHANDLING treatment;
    SkafMFPogBHD(id, index, year, package, treatment);
    DeleteConsumption(consumption, package, treatment, year);
    if (deleteEmptyParent && consumptions_.Under(package.MFP_ID, year).empty())
        SletFBPakke(package.MFP_ID, MissingInt, year, true);
}

void TFieldOperations::SletGdnForbrug(int32_t id, int32_t year) {
    const int32_t index = CheckedPosition(consumptions_.Buffer, id, MissingInt, year, ConsumptionMissing(id));
    const fr::TRec_M_MARKFORBRUG consumption = consumptions_.Record(index, year);
    fr::TRec_M_MARKFORBRUGSPAKKE package;
    fr::TRec_M_BEHANDLING treatment;
    SkafMFPogBHD(id, index, year, package, treatment);
    DeleteConsumption(consumption, package, treatment, year);
    // As long as the package holds another consumption, the spreading packages and the treatment
    // are left alone too.
    if (!consumptions_.Under(package.MFP_ID, year).empty())
        return;
    // The empty parent is kept here because the remaining packages of the treatment are examined
    // next; the last test of this method decides on the treatment.
    SletFBPakke(package.MFP_ID, MissingInt, year, false);
    // Takes a position, not an id, so its argument is valid only until the next deletion in the
    // table.
    const auto typeOf = [&](int32_t i) { return packages_.Record(i, year).MFP_FORBRUGSTYPENR; };
    const std::vector<int32_t> left = packages_.Under(treatment.BHD_ID, year);
    if (std::none_of(left.begin(), left.end(),
                     [&](int32_t i) { return typeOf(i) == Fertiliser || typeOf(i) == ManureFromStore; }))
        for (bool again = true; again;) {
            // One package is deleted per round and the list is then fetched anew, since the
            // remaining positions may have shifted. With types 25 and 55 left, the first round
            // deletes one, the second the other, and the third finds nothing and ends the loop.
            again = false;
            for (int32_t i : packages_.Under(treatment.BHD_ID, year))
                if (typeOf(i) == SpreadingMachine || typeOf(i) == SpreadingActivity) {
                    SletFBPakke(packages_.Record(i, year).MFP_ID, i, year, false);
                    again = true;
                    break;
                }
        }
    if (packages_.Under(treatment.BHD_ID, year).empty())
        SletBehandling(treatment.BHD_ID, MissingInt, year);
}

// The event goes first, so if its deletion raises, the consumption that refers to it still stands.
// The treatment is read only for manure from a store.
void TFieldOperations::DeleteConsumption(const fr::TRec_M_MARKFORBRUG& consumption,
                                         const fr::TRec_M_MARKFORBRUGSPAKKE& package,
                                         const fr::TRec_M_BEHANDLING& treatment, int32_t year) {
    if (package.MFP_FORBRUGSTYPENR == ManureFromStore)
        DeleteEvent(treatment, consumption);
    consumptions_.Remove(consumption, year, ConsumptionMissing(consumption.MFB_ID));
}

int32_t TFieldOperations::StoredEvent(const fr::TRec_M_BEHANDLING& treatment,
                                      const fr::TRec_M_MARKFORBRUG& consumption, int32_t& year,
                                      fr::TRec_M_HUSDYRGDNHAEND& event) {
    // Harvest year of the treatment's date, which is where the event is expected; it is changed
    // below only if the event turns up elsewhere.
    year = DatoToHostAar(treatment.BHD_DATO);
    const std::string ref = FieldText(consumption.MFB_FORBRUGSTYPEREF);
    int32_t id = 0;
    // An empty text, one that is no number, and an id of zero or less are all reported as a
    // missing event without a search.
    if (!TryStrToInt(ref, id) || id <= 0) {
        PdaErrorBox(Format(NormEnv().Tr(MsgEventMissing), {ref}));
        return MissingInt;
    }
    int32_t index = YearPositionOfId(events_, id, year);
    // A treatment moved to another harvest year finds its event in the year it was booked in.
    const int32_t first = events_.FirstYear();
    // The search runs from the first year and stops at the first hit, and only a hit changes the
    // year. An event booked in 2023 whose treatment now lies in 2024 is missed in 2024, found in
    // 2023, and answered with year 2023. If the first year is missing there is nothing to search.
    for (int32_t y = first; IsMissingInt(index) && !IsMissingInt(first) && y <= events_.LastYear(); ++y)
        if (y != year && !IsMissingInt(index = YearPositionOfId(events_, id, y)))
            year = y;
    if (IsMissingInt(index))
        PdaErrorBox(Format(NormEnv().Tr(MsgEventMissing), {ref}));
    else
        events_.Get(index, year, &event);
    return index;
}

void TFieldOperations::NoteStoreChange(int32_t storeId, const TDateRec& day) {
    if (agent_ != nullptr)
        agent_->NoteStoreChange(storeId, day);
}

// A missing event ends this method without an exception, which is what lets the deletion of the
// consumption go on.
void TFieldOperations::DeleteEvent(const fr::TRec_M_BEHANDLING& treatment,
                                   const fr::TRec_M_MARKFORBRUG& consumption) {
    int32_t year = 0;
    fr::TRec_M_HUSDYRGDNHAEND e;
    const int32_t index = StoredEvent(treatment, consumption, year, e);
    if (IsMissingInt(index))
        return;
    // The withdrawals after it took less out of the store than they now can.
    NoteStoreChange(e.GHN_GDNLAGER_ID, e.GHN_STARTDATO);
    if (!events_.DeleteEvent(index, year))
        throw EKvFatalErr(
            Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke slette husdyrgødningshændelse med ID: %0:d"),
                   {e.GHN_ID}));
}

void TFieldOperations::RetGdnHaendelse(const fr::TRec_M_BEHANDLING& treatment,
                                       const fr::TRec_M_MARKFORBRUG& consumption, bool useEventNumber,
                                       int32_t eventNumber) {
    int32_t year = 0;
    fr::TRec_M_HUSDYRGDNHAEND e;
    const int32_t index = StoredEvent(treatment, consumption, year, e);
    if (IsMissingInt(index))
        return;
    // Store and day are saved now because filling the event again overwrites both.
    const int32_t formerStore = e.GHN_GDNLAGER_ID;
    const TDateRec formerDay = e.GHN_STARTDATO;
    FillStoreConsumptionEvent(figures_, treatment, consumption, e);
    if (useEventNumber)
        PutFieldText(e.GHN_EXTRADATA, std::to_string(eventNumber));
    // The withdrawals that saw the event at its former store or day see it there no more.
    if (formerStore != e.GHN_GDNLAGER_ID || DayKey(formerDay) != DayKey(e.GHN_STARTDATO))
        NoteStoreChange(formerStore, formerDay);
    bool written = false;
    // The update bracket must be closed on both ways out, so an exception from the write closes it
    // before being passed on. A write that merely answers false is raised after the closing, for
    // the same reason.
    events_.BeginUpdate();
    try {
        // Position and year are those StoredEvent found, which can differ from the harvest year of
        // the treatment's new date.
        written = events_.UpdateEvent(&e, index, year);
    } catch (...) {
        events_.EndUpdate();
        throw;
    }
    events_.EndUpdate();
    if (!written)
        throw EKvFatalErr(
            Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke rette husdyrgødningshændelse med ID: %0:d"),
                   {e.GHN_ID}));
}

// Finds the machine for the input, checks that the treatment does not hold it yet, and adds it as
// a package of its own through TilfojForbrug. The early exits leave machinePos untouched, so
// callers set it to MissingInt first.
void TFieldOperations::AddMachineConsumption(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                             int32_t& machinePos, const fr::TRec_M_MARKFORBRUG& input,
                                             const fr::TRec_M_MARKFORBRUGSPAKKE& package) {
    // A machine package gets no machine of its own; the mark tested here is the one set on the new
    // package below.
    if (IsJaArr(package.MFP_MASKINPAKKE) || !MachineConsumptionAllowed())
        return;
    int32_t machineType = 0;
    std::string machine;
    const int32_t year = input.MFB_HOSTAAR;
    std::vector<int32_t> present;
    // Only the look-ups are guarded: missing data there means that no machine is added, while a
    // failure in the later writes still reaches the caller.
    try {
        machine = MachineOf(package, input, machineType);
        if (machine.empty())
            return;
        // This lists the crop's consumptions of the machine type across its treatments, so the
        // loop below has to narrow them down to this one.
        SkafMFBListe(markAfgrId, MissingInt, ForbrugsTypeMask({machineType}), year, present);
    } catch (const EKvMissingData&) {
        return;
    }
    for (int32_t c : present) {
        const fr::TRec_M_MARKFORBRUG& candidate = consumptions_.Record(c, year);
        if (SameTextNoCase(FieldText(candidate.MFB_FORBRUGSTYPEREF), machine) &&
            packages_.Record(YearPositionOfId(packages_.Buffer, candidate.MFB_FORBRUGSPAKKE_ID, year), year)
                    .MFP_BEHANDLING_ID == treatment.BHD_ID)
            return;
    }
    // Copying the input package carries over its treatment and harvest year, which place the new
    // package beside it. The copied id is replaced on creation.
    fr::TRec_M_MARKFORBRUGSPAKKE machinePackage = package;
    machinePackage.MFP_FORBRUGSTYPENR = machineType;
    PutFieldText(machinePackage.MFP_MASKINPAKKE, "J");
    // The input package's sequence number is not reused, as that place is already taken.
    machinePackage.MFP_LOBENR = MissingInt;
    fr::TRec_M_MARKFORBRUG work;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKFORBRUG, &work);
    // Only manure from a store passes its amount on, so 30 there gives 30 here; other inputs get
    // the NormFloat marker.
    work.MFB_MAENGDE = package.MFP_FORBRUGSTYPENR == ManureFromStore ? input.MFB_MAENGDE : NormFloat;
    work.MFB_PRISPRENHED = NormInt;
    PutFieldText(work.MFB_FORBRUGSTYPEREF, machine);
    work.MFB_MARKAFGR_ID = markAfgrId;
    // TilfojForbrug takes the harvest year for both the package and the row from this field.
    work.MFB_HOSTAAR = year;
    // Passed by reference as machinePos, this makes the inner call stop after inserting the row.
    int32_t none = NoMachineConsumption;
    TilfojForbrug(fbthNyPakke, markAfgrId, treatment, none, work, machinePackage);
    machinePos = work.MFB_ID;
}

} // namespace kv
