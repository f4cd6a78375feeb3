// The handheld import: three passes over M_SYNC, treatments, packages and consumptions, each row
// decided against the field database (missing parent, locked year, deleted crop, newer field
// data, registration) with the user's answers and updated, created, deleted or ignored with its
// children. A consumption of manure from a store carries its withdrawal event, booked with the
// store's content on the day; the store's later withdrawals are booked again after it.
#include "transfer/pdabridge/handheld_import.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"
#include "transfer/keyfigures/transfer_figures.h"
#include "transfer/pdabridge/child_table.h"
#include "transfer/pdabridge/date_texts.h"
#include "transfer/pdabridge/field_operations.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/pdabridge_library.h"
#include "transfer/pdabridge/store_withdrawal.h"
#include "transfer/pdabridge/sync_status.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

namespace {

constexpr const char* Caption = "PDA -> Zuzi";
constexpr int32_t ManureFromStore = 40;
// The packages that go with a spread of fertiliser: spreading machine work and its activity.
constexpr int32_t Fertiliser = 30;
constexpr int32_t SpreadingMachine = 25;
constexpr int32_t SpreadingActivity = 55;
constexpr int32_t OpeningStock = 5;

const char* const MsgStoreGone = "Behandlingen fra Marvik vedrørende:\r\n   [%0:s] \r\n kan ikke indlæses da "
                                 "gødningslageret er nedlagt eller slettet i Zuzi.";
const char* const MsgStoreGoneOnDay = "¤0 Et husdyrgødningsforbrug, som refererer til et ikke-eksisterende "
                                      "husdyrgødningslager %0:s, er ikke blevet kopieret";
const char* const MsgEventMissing = "¤0 Manglende GødningsHændelse i databasen: %0:s";

const char* const MsgYearLocked =
    "Behandlingen fra Marvik vedrørende\r\n   [%0:s] \r\nkan ikke indlæses da høståret som der ønskes "
    "indlæst til "
    "er låst i Zuzi.\r\n\r\nVælges Ok overspringes behandlingen og indlæsningen fortsætter.\r\nVælges "
    "Annuller "
    "afbrydes indlæsning og du kan fjerne markering for låsning i Zuzi og efterfølgende indlæse data.";
const char* const MsgCropDeleted =
    "Behandlingen fra Marvik vedrørende\r\n   [%0:s] \r\nkan ikke indlæses, da "
    "afgrøden/marken er slettet i Zuzi.";
const char* const MsgRecreate =
    "Behandlingen i Marvik vedrørende\r\n   [%0:s]\r\nsom indeholder ændringer der ønskes indlæst til "
    "behandlingen i Zuzi findes ikke længere i Zuzi.\r\nØnsker du at oprette den igen med oplysningerne fra "
    "PDA?";
const char* const MsgMarkNewerDelete =
    "Der er oplysninger i Zuzi om behandlingen, der ønskes indlæst fra Marvik:\r\n   [%0:s]\r\nsom er nyere "
    "end "
    "oplysningerne i Marvik.\r\nØnsker du at slette og dermed miste data i Zuzi?";
const char* const MsgMarkNewerOverwrite =
    "Der er oplysninger i Zuzi om behandlingen, der ønskes indlæst fra Marvik:\r\n   [%0:s]\r\nsom er nyere "
    "end "
    "oplysningerne i Marvik.\r\nØnsker du at indlæse og dermed overskrive data i Zuzi?";
const char* const MsgRegisteredInPlan =
    "Behandlingen fra Marvik som indlæst vedrørende\r\n   [%0:s] \r\ner ikke registreret i Marvik, men er "
    "registreret i dyrkningsplanen i Zuzi.\r\n\r\nØnsker du at indlæse og derved overskrive de registrerede "
    "data "
    "i dyrkningsplanen?";
const char* const MsgRegisteredBoth =
    "Behandlingen fra Marvik ønskes indlæst vedrørende\r\n   [%0:s] \r\ner registreret i Marvik og er "
    "ligeledes "
    "registreret i dyrkningsplanen i Zuzi.\r\n\r\nØnsker du at indlæse og derved overskrive data i "
    "dyrkningsplanen?";

bool KindIs(const TSyncRow& row, const char* kind) {
    const std::string name = FieldText(row.SNC_MT_NAVN);
    if (name.size() != 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != kind[i])
            return false;
    return true;
}

const char* const MsgNoPackage =
    "Markforbrug mangler oplysning om tilhørende markforbrugspakke\r\nData indlæses ikke !";
const char* const MsgNoTreatment =
    "Markforbrugspakke mangler oplysning om tilhørende behandling\r\nData indlæses ikke !";

bool Ask(const char* text, const std::string& label) {
    return PdaBox(Caption, Format(text, {label}), "Ja", "Nej") == 1;
}

enum TPass { TreatmentPass = 0, PackagePass = 1, ConsumptionPass = 2 };

// A row's record with its package and treatment as the decision filled them in.
struct TFamily {
    fr::TRec_M_BEHANDLING Treatment{};
    fr::TRec_M_MARKFORBRUGSPAKKE Package{};
    fr::TRec_M_MARKFORBRUG Consumption{};
    // The store of the consumption as the field database has it; MissingInt when not found there.
    int32_t MarkStoreId = MissingInt;
};

class THandheldImport {
public:
    THandheldImport(TPdaBridgeLibrary& library, TTransferTables& tables, bool& tidyUpNeeded)
        : library_(library), tables_(tables), tidy_(tidyUpNeeded),
          treatments_(RequiredBufferOf<TDBBBehandling>(M_BEHANDLING, "ImportHandheldChanges")),
          packages_{RequiredBufferOf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE, "ImportHandheldChanges"),
                    M_MARKFORBRUGSPAKKE,
                    &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID,
                    &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_BEHANDLING_ID,
                    &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_LOBENR,
                    "forbrugspakke"},
          consumptions_{RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, "ImportHandheldChanges"),
                        M_MARKFORBRUG,
                        &fr::TRec_M_MARKFORBRUG::MFB_ID,
                        &fr::TRec_M_MARKFORBRUG::MFB_FORBRUGSPAKKE_ID,
                        &fr::TRec_M_MARKFORBRUG::MFB_LOBENR,
                        "forbrug"},
          problems_(RequiredBufferOf<TDBBProblem>(M_PROBLEM, "ImportHandheldChanges")),
          events_(RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "ImportHandheldChanges")),
          figures_(library.Engine()), crops_(std::make_unique<TMarkAfgrList>(NormEnv().Notifications, MissingInt)),
          operations_(library.UniqueIds()) {}

    // -1, or -2 when the user aborted.
    int32_t Run() {
        const struct {
            TPass pass;
            const char* kind;
            const char* announce;
        } passes[] = {{TreatmentPass, "BHD", "Søger efter behandlinger ..."},
                      {PackagePass, "MFP", "Søger efter markforbrugspakker ..."},
                      {ConsumptionPass, "MFB", "Søger efter markforbrug"}};
        for (const auto& p : passes) {
            PdaLog(p.announce, 60);
            for (size_t i = 0; i < tables_.Sync.size(); ++i) {
                const TSyncRow row = tables_.Sync[i];
                if (!KindIs(row, p.kind) || row.SNC_STATUS < 0 ||
                    (p.pass == ConsumptionPass && row.SNC_STATUS == 0))
                    continue;
                if (!Handle(p.pass, p.kind, i))
                    return PDA_USER_ABORT;
            }
        }
        return PDA_OK;
    }

private:
    template <class Rec> static Rec* Find(std::vector<Rec>& rows, int32_t Rec::*id, int32_t value) {
        for (Rec& r : rows)
            if (r.*id == value)
                return &r;
        return nullptr;
    }

    // False after an abort.
    bool Handle(TPass pass, const char* kind, size_t syncIndex) {
        const TSyncRow row = tables_.Sync[syncIndex];
        const int level = pass == TreatmentPass ? 50 : 100;
        TFamily family;
        int32_t year = MissingInt;
        bool present = false;
        if (pass == TreatmentPass) {
            if (auto* t = Find(tables_.Behandling, &fr::TRec_M_BEHANDLING::BHD_ID, row.SNC_MT_REFID)) {
                family.Treatment = *t;
                year = t->BHD_HOSTAAR;
                present = true;
            }
        } else if (pass == PackagePass) {
            if (auto* p = Find(tables_.Pakker, &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID, row.SNC_MT_REFID)) {
                family.Package = *p;
                year = p->MFP_HOSTAAR;
                present = true;
            }
        } else if (auto* c = Find(tables_.Forbrug, &fr::TRec_M_MARKFORBRUG::MFB_ID, row.SNC_MT_REFID)) {
            family.Consumption = *c;
            year = c->MFB_HOSTAAR;
            present = true;
        }
        const std::string idStatus = Format(std::string(kind) + "id %0:d Status %1:s ",
                                            {row.SNC_MT_REFID, SyncStatusText(row.SNC_STATUS)});
        if (!present) {
            PdaLog("Der mangler data i overførselsfil vedrørende " + idStatus, 100);
            return true;
        }
        PdaLog(idStatus, level);
        if (crops_->Aar() != year) {
            crops_->SetAar(year);
            library_.Host().SetAar(year);
        }
        const int32_t decision = Decide(pass, row.SNC_STATUS, family);
        if (decision == -2) {
            PdaLog("Overførsel afbrydes", 90);
            return false;
        }
        if (pass == TreatmentPass)
            ActOnTreatment(decision, syncIndex, family.Treatment);
        else if (pass == PackagePass)
            ActOnPackage(decision, syncIndex, family);
        else
            ActOnConsumption(decision, syncIndex, family);
        return true;
    }

    // The consumption's name as its norm gives it; a reference that is no norm reference at all
    // names it by itself.
    std::string ConsumptionName(const TFamily& f) {
        const std::string ref = FieldText(f.Consumption.MFB_FORBRUGSTYPEREF);
        double amount = f.Consumption.MFB_MAENGDE;
        try {
            return SkafNormData(library_.Engine(), 30, amount, IsJaArr(f.Package.MFP_MASKINPAKKE),
                                f.Package.MFP_FORBRUGSTYPENR, HostAarStart(f.Consumption.MFB_HOSTAAR),
                                f.Consumption.MFB_FORBRUGSSPEC, ref, "")
                .Navn;
        } catch (const EConvertError&) {
            return ref.substr(0, 30);
        }
    }

    std::string Label(TPass pass, const TFamily& f) {
        const int32_t row = crops_->IndexOfMarkAfgr(f.Treatment.BHD_MARKAFGR_ID);
        std::string label = row >= 0 ? crops_->FieldLabel(row) : "Ukendt mark";
        label += ", " + DatoTekst(f.Treatment.BHD_DATO);
        if (IsJaArr(f.Treatment.BHD_REGISTRERET))
            label += ", registreret";
        if (pass != TreatmentPass) {
            char text[31] = {};
            try {
                RequiredBufferOf<TDBBFasteTekster>(M_FASTETEKSTER, "ImportHandheldChanges")
                    .GetText(5, f.Package.MFP_FORBRUGSTYPENR, text);
            } catch (const EKvMissingData&) {
                // A type without text labels the package by nothing more.
            }
            label += ", " + FieldText(text);
        }
        if (pass == ConsumptionPass)
            label += ", " + ConsumptionName(f);
        return label;
    }

    // Whether the record is in the field database's year, and whether the field database changed
    // it after the last synchronisation.
    template <class Rec>
    std::pair<bool, bool> FoundNewer(TDBBYear& buffer, const Rec& rec, int32_t Rec::*id,
                                     TTimeStampRec Rec::*optid, char (Rec::*ejendom)[9], Rec& field) {
        field = rec;
        PutFieldText(field.*ejendom, NormEnv().MemberNo);
        int32_t index = 0;
        const bool found = rec.*id > 0 && !buffer.Find(&field, index);
        return {found, found && CompareTimestamp(field.*optid, tables_.LastSyncTime()) > 0};
    }

    int32_t Decide(TPass pass, int32_t status, TFamily& f) {
        if (pass == ConsumptionPass) {
            const int32_t id = f.Consumption.MFB_FORBRUGSPAKKE_ID;
            if (auto* p = Find(tables_.Pakker, &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID, id))
                f.Package = *p;
            else if (!FieldRecord(packages_.Buffer, id, f.Consumption.MFB_HOSTAAR, f.Package,
                                  &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID,
                                  &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_HOSTAAR,
                                  &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_EJENDOM_ID)) {
                PdaBox(Caption, MsgNoPackage, "Ok");
                return 0;
            }
        }
        if (pass != TreatmentPass) {
            const int32_t id = f.Package.MFP_BEHANDLING_ID;
            if (auto* t = Find(tables_.Behandling, &fr::TRec_M_BEHANDLING::BHD_ID, id))
                f.Treatment = *t;
            else if (!FieldRecord(treatments_, id, f.Package.MFP_HOSTAAR, f.Treatment,
                                  &fr::TRec_M_BEHANDLING::BHD_ID, &fr::TRec_M_BEHANDLING::BHD_HOSTAAR,
                                  &fr::TRec_M_BEHANDLING::BHD_EJENDOM_ID)) {
                PdaBox(Caption, MsgNoTreatment, "Ok");
                return 0;
            }
        }
        const std::string label = Label(pass, f);
        const int32_t locked = tables_.LockedYear();
        if (!IsMissingInt(locked) && f.Treatment.BHD_HOSTAAR <= locked)
            return PdaBox(Caption, Format(MsgYearLocked, {label}), "Ok", "Annuller") == 1 ? -1 : -2;
        if (crops_->IndexOfMarkAfgr(f.Treatment.BHD_MARKAFGR_ID) < 0) {
            PdaBox(Caption, Format(MsgCropDeleted, {label}), "Ok");
            return -1;
        }
        if (status <= 0)
            return status;
        bool found = false, newer = false;
        fr::TRec_M_BEHANDLING fieldTreatment{};
        if (pass == TreatmentPass) {
            std::tie(found, newer) = FoundNewer(treatments_, f.Treatment, &fr::TRec_M_BEHANDLING::BHD_ID,
                                                &fr::TRec_M_BEHANDLING::BHD_OPTID,
                                                &fr::TRec_M_BEHANDLING::BHD_EJENDOM_ID, fieldTreatment);
        } else if (pass == PackagePass) {
            fr::TRec_M_MARKFORBRUGSPAKKE field{};
            std::tie(found, newer) =
                FoundNewer(packages_.Buffer, f.Package, &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID,
                           &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_OPTID,
                           &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_EJENDOM_ID, field);
        } else {
            fr::TRec_M_MARKFORBRUG field{};
            std::tie(found, newer) = FoundNewer(
                consumptions_.Buffer, f.Consumption, &fr::TRec_M_MARKFORBRUG::MFB_ID,
                &fr::TRec_M_MARKFORBRUG::MFB_OPTID, &fr::TRec_M_MARKFORBRUG::MFB_EJENDOM_ID, field);
            if (found)
                f.MarkStoreId = field.MFB_FORBRUGSSPEC;
        }
        if (status == 1) {
            if (found && newer && !Ask(MsgMarkNewerOverwrite, label))
                return -1;
            if (!found) {
                if (!Ask(MsgRecreate, label))
                    return -1;
                status = 2;
            }
        } else if (status == 3) {
            if (!found)
                return 0;
            if (newer && !Ask(MsgMarkNewerDelete, label))
                return -1;
        }
        if (pass == ConsumptionPass && f.Package.MFP_FORBRUGSTYPENR == ManureFromStore &&
            !StoreActiveInYear(f.Consumption.MFB_FORBRUGSSPEC, f.Consumption.MFB_HOSTAAR)) {
            PdaBox(Caption, Format(MsgStoreGone, {label}), "Ok");
            return -1;
        }
        if (pass == TreatmentPass && found && IsJaArr(fieldTreatment.BHD_REGISTRERET) &&
            !Ask(IsJaArr(f.Treatment.BHD_REGISTRERET) ? MsgRegisteredBoth : MsgRegisteredInPlan, label))
            return -1;
        return status;
    }

    // The field database's record of the id in the year into rec; false when there is none.
    template <class Rec>
    static bool FieldRecord(TDBBYear& buffer, int32_t id, int32_t year, Rec& rec, int32_t Rec::*idColumn,
                            int32_t Rec::*yearColumn, char (Rec::*ejendom)[9]) {
        if (id <= 0)
            return false;
        rec = Rec{};
        rec.*idColumn = id;
        rec.*yearColumn = year;
        PutFieldText(rec.*ejendom, NormEnv().MemberNo);
        int32_t index = 0;
        if (buffer.Find(&rec, index))
            return false;
        buffer.Get(index, year, &rec);
        return true;
    }

    void ActOnTreatment(int32_t decision, size_t syncIndex, fr::TRec_M_BEHANDLING& t) {
        const int32_t year = t.BHD_HOSTAAR;
        switch (decision) {
        case 1: {
            fr::TRec_M_BEHANDLING rec = t;
            PutFieldText(rec.BHD_EJENDOM_ID, NormEnv().MemberNo);
            int32_t index = 0;
            if (treatments_.Find(&rec, index))
                throw EKvMissingData(
                    Format("¤0 Databasefejl. Behandling: %0:d kan ikke lokaliseres", {t.BHD_ID}));
            rec = t;
            SetOptIdStamp(M_BEHANDLING, &rec);
            if (!treatments_.UpdateForYear(&rec, index, year))
                throw EKvFatalErr(
                    Format("¤0 Databasefejl. Behandling: %0:d kan ikke lokaliseres", {t.BHD_ID}));
            break;
        }
        case 2: {
            const int32_t oldId = t.BHD_ID;
            fr::TRec_M_BEHANDLING created = t;
            created.BHD_ID = library_.UniqueIds().GET_UNIK_BHD_ID();
            SetOptIdStamp(M_BEHANDLING, &created);
            if (!treatments_.InsertForYear(&created, year))
                throw EKvFatalErr(
                    Format("¤0 Databasefejl. Kunne ikke oprette behandling med ID: %0:d", {created.BHD_ID}));
            PdaLog(Format("Behandling oprettet med BHDid %0:d ", {created.BHD_ID}), 50);
            Renumber(syncIndex, created.BHD_ID);
            for (auto& p : tables_.Pakker)
                if (p.MFP_BEHANDLING_ID == oldId)
                    p.MFP_BEHANDLING_ID = created.BHD_ID;
            tidy_ = true;
            break;
        }
        case 3:
            DeleteTreatment(t.BHD_ID, year);
            tidy_ = true;
            break;
        case -1:
            tables_.Sync[syncIndex].SNC_STATUS = -tables_.Sync[syncIndex].SNC_STATUS;
            for (const auto& p : tables_.Pakker)
                if (p.MFP_BEHANDLING_ID == t.BHD_ID)
                    IgnorePackageChildren(p.MFP_ID, true);
            tidy_ = true;
            break;
        default:
            break;
        }
    }

    void ActOnPackage(int32_t decision, size_t syncIndex, TFamily& f) {
        fr::TRec_M_MARKFORBRUGSPAKKE& p = f.Package;
        const int32_t year = p.MFP_HOSTAAR;
        const std::string missing =
            Format("¤0 Databasefejl. Forbrugspakke:%0:d kan ikke lokaliseres", {p.MFP_ID});
        switch (decision) {
        case 1:
            PutFieldText(p.MFP_EJENDOM_ID, NormEnv().MemberNo);
            packages_.Update(p, year, missing);
            break;
        case 2: {
            const int32_t oldId = p.MFP_ID;
            fr::TRec_M_MARKFORBRUGSPAKKE created = p;
            created.MFP_BEHANDLING_ID = f.Treatment.BHD_ID;
            fr::TRec_M_BEHANDLING treatment{};
            operations_.TilfojFBPakke(fbthNyPakke, f.Treatment.BHD_MARKAFGR_ID, treatment, created);
            PdaLog(Format("Markforbrugspakke oprettet med MFPid %0:d ", {created.MFP_ID}), 100);
            Renumber(syncIndex, created.MFP_ID);
            for (auto& c : tables_.Forbrug)
                if (c.MFB_FORBRUGSPAKKE_ID == oldId)
                    c.MFB_FORBRUGSPAKKE_ID = created.MFP_ID;
            tidy_ = true;
            break;
        }
        case 3:
            DeletePackage(p, year);
            tidy_ = true;
            break;
        case -1:
            tables_.Sync[syncIndex].SNC_STATUS = -tables_.Sync[syncIndex].SNC_STATUS;
            IgnorePackageChildren(p.MFP_ID, false);
            tidy_ = true;
            break;
        default:
            break;
        }
    }

    void ActOnConsumption(int32_t decision, size_t syncIndex, TFamily& f) {
        fr::TRec_M_MARKFORBRUG& c = f.Consumption;
        const int32_t year = c.MFB_HOSTAAR;
        const std::string missing = Format("¤0 Databasefejl. Forbrug:%0:d kan ikke lokaliseres", {c.MFB_ID});
        switch (decision) {
        case 1:
            PutFieldText(c.MFB_EJENDOM_ID, NormEnv().MemberNo);
            if (f.Package.MFP_FORBRUGSTYPENR != ManureFromStore) {
                consumptions_.Update(c, year, missing);
            } else if (f.MarkStoreId == c.MFB_FORBRUGSSPEC) {
                consumptions_.Update(c, year, missing);
                RetGdnHaendelse(f.Treatment, c);
            } else {
                // Another store: a new consumption with its own withdrawal replaces the old one.
                const fr::TRec_M_MARKFORBRUG old = consumptions_.Record(consumptions_.IndexOf(c, year, missing), year);
                if (CreateConsumption(syncIndex, f)) {
                    fr::TRec_M_MARKFORBRUGSPAKKE package;
                    fr::TRec_M_BEHANDLING treatment;
                    SkafMFPogBHD(old.MFB_ID, MissingInt, year, package, treatment);
                    DeleteWithdrawal(treatment, old);
                    consumptions_.Remove(old, year, missing);
                }
            }
            break;
        case 2:
            CreateConsumption(syncIndex, f);
            break;
        case 3:
            PutFieldText(c.MFB_EJENDOM_ID, NormEnv().MemberNo);
            if (f.Package.MFP_FORBRUGSTYPENR == ManureFromStore)
                SletGdnForbrug(c, year);
            else
                consumptions_.Remove(c, year, missing);
            tidy_ = true;
            break;
        case -1:
            tables_.Sync[syncIndex].SNC_STATUS = -tables_.Sync[syncIndex].SNC_STATUS;
            tidy_ = true;
            break;
        default:
            break;
        }
    }

    // The consumption created in its package, a store consumption with its withdrawal; false when
    // its store did not exist on the treatment's day (reported, nothing created).
    bool CreateConsumption(size_t syncIndex, TFamily& f) {
        const fr::TRec_M_MARKFORBRUG& c = f.Consumption;
        const int32_t year = c.MFB_HOSTAAR;
        const bool fromStore = f.Package.MFP_FORBRUGSTYPENR == ManureFromStore;
        if (fromStore && !StoreExistsOn(c.MFB_FORBRUGSSPEC, f.Treatment.BHD_DATO)) {
            PdaErrorBox(Format(MsgStoreGoneOnDay, {DatoTekst(f.Treatment.BHD_DATO)}));
            return false;
        }
        // The handheld lists its machine consumptions itself: none is added automatically.
        fr::TRec_M_MARKFORBRUG created = c;
        created.MFB_ID = library_.UniqueIds().GET_UNIK_MFB_ID();
        created.MFB_FORBRUGSPAKKE_ID = f.Package.MFP_ID;
        created.MFB_MARKAFGR_ID = f.Treatment.BHD_MARKAFGR_ID;
        int32_t eventId = MissingInt;
        if (fromStore) {
            eventId = library_.UniqueIds().GET_UNIK_GHN_ID();
            PutFieldText(created.MFB_FORBRUGSTYPEREF, std::to_string(eventId));
        }
        consumptions_.InsertAt(created, year,
                               Format("¤0 Databasefejl. Kunne ikke oprette forbrug med ID: %0:d", {created.MFB_ID}));
        if (fromStore)
            BookWithdrawal(f.Treatment, created, eventId);
        PdaLog(Format("Markforbrug oprettet med MFBid %0:d ", {created.MFB_ID}), 100);
        Renumber(syncIndex, created.MFB_ID);
        tidy_ = true;
        return true;
    }

    void Renumber(size_t syncIndex, int32_t newId) { tables_.Sync[syncIndex].SNC_MT_REFID = newId; }

    void IgnorePackageChildren(int32_t packageId, bool package) {
        if (package)
            tables_.NegateSyncStatus("MFP", packageId);
        for (const auto& c : tables_.Forbrug)
            if (c.MFB_FORBRUGSPAKKE_ID == packageId)
                tables_.NegateSyncStatus("MFB", c.MFB_ID);
    }

    // The year and position of the withdrawal event of a store consumption in the treatment's
    // year; MissingInt when the event is not there.
    int32_t EventPosition(const fr::TRec_M_BEHANDLING& t, const fr::TRec_M_MARKFORBRUG& c, int32_t& year) {
        year = DatoToHostAar(t.BHD_DATO);
        const std::string ref = FieldText(c.MFB_FORBRUGSTYPEREF);
        char* end = nullptr;
        const long id = std::strtol(ref.c_str(), &end, 10);
        if (ref.empty() || *end != '\0' || id <= 0 || id > INT32_MAX)
            return MissingInt;
        return YearPositionOfId(events_, static_cast<int32_t>(id), year);
    }

    // The withdrawal event of a store consumption just inserted, and the store's later
    // withdrawals booked again.
    void BookWithdrawal(const fr::TRec_M_BEHANDLING& t, const fr::TRec_M_MARKFORBRUG& c, int32_t eventId) {
        fr::TRec_M_HUSDYRGDNHAEND e;
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRGDNHAEND, &e);
        e.GHN_ID = eventId;
        FillStoreConsumptionEvent(figures_, t, c, e);
        if (!events_.InsertEvent(&e, e.GHN_AAR))
            throw EKvFatalErr(
                Format("¤0 Databasefejl. Kunne ikke oprette husdyrgødningshændelse med ID: %0:d", {eventId}));
        RebookAfter(e.GHN_GDNLAGER_ID, e.GHN_STARTDATO);
    }

    // The store's withdrawals after the day take the changed content.
    void RebookAfter(int32_t storeId, const TDateRec& day) {
        RebookFrom(storeId, DateTimeToDateRec(DateRecToDateTime(day) + 1));
    }

    // The store's withdrawals from the day on, and every following year's opening stock and
    // withdrawals up to the last year with events.
    void RebookFrom(int32_t storeId, const TDateRec& day) {
        JusterLagerUdtag(figures_, storeId, day, &library_.UniqueIds());
        int32_t lastYear = events_.LastYear();
        const int32_t firstYear = events_.FirstYear();
        if (IsMissingInt(lastYear) || IsMissingInt(firstYear))
            return;
        for (; lastYear >= firstYear; --lastYear) {
            bool movement = false;
            for (int32_t i = 1; i <= events_.RecCountForYear(lastYear) && !movement; ++i)
                movement = static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events_.RecForYear(i, lastYear))
                               ->GHN_HAENDTYPE != OpeningStock;
            if (movement)
                break;
        }
        for (int32_t year = DatoToHostAar(day) + 1; year <= lastYear; ++year)
            JusterLagerUdtag(figures_, storeId, TDateRec{static_cast<int16_t>(year - 1), 8, 1},
                             &library_.UniqueIds());
    }

    // The withdrawal event of an updated store consumption filled again from its store; a missing
    // event is reported and left.
    void RetGdnHaendelse(const fr::TRec_M_BEHANDLING& t, const fr::TRec_M_MARKFORBRUG& c) {
        int32_t year = 0;
        const int32_t pos = EventPosition(t, c, year);
        if (IsMissingInt(pos)) {
            PdaErrorBox(Format(MsgEventMissing, {FieldText(c.MFB_FORBRUGSTYPEREF)}));
            return;
        }
        fr::TRec_M_HUSDYRGDNHAEND e;
        events_.Get(pos, year, &e);
        const int32_t formerStore = e.GHN_GDNLAGER_ID;
        const TDateRec formerDay = e.GHN_STARTDATO;
        FillStoreConsumptionEvent(figures_, t, c, e);
        if (!events_.UpdateEvent(&e, pos, year))
            throw EKvFatalErr(
                Format("¤0 Databasefejl. Kunne ikke rette husdyrgødningshændelse med ID: %0:d", {e.GHN_ID}));
        // The withdrawals that saw the event at its former store or day see it no more.
        if (formerStore != e.GHN_GDNLAGER_ID || DatoToHostAar(formerDay) != e.GHN_AAR)
            RebookAfter(formerStore, formerDay);
        const bool movedLater = formerStore == e.GHN_GDNLAGER_ID &&
                                DateRecToDateTime(formerDay) < DateRecToDateTime(e.GHN_STARTDATO);
        RebookAfter(e.GHN_GDNLAGER_ID, movedLater ? formerDay : e.GHN_STARTDATO);
    }

    // The withdrawal event of a store consumption deleted (a missing one is reported and the
    // deletion goes on), and the store's later withdrawals booked again.
    void DeleteWithdrawal(const fr::TRec_M_BEHANDLING& t, const fr::TRec_M_MARKFORBRUG& c) {
        int32_t year = 0;
        const int32_t pos = EventPosition(t, c, year);
        if (IsMissingInt(pos)) {
            PdaErrorBox(Format(MsgEventMissing, {FieldText(c.MFB_FORBRUGSTYPEREF)}));
            return;
        }
        fr::TRec_M_HUSDYRGDNHAEND e;
        events_.Get(pos, year, &e);
        if (!events_.DeleteEvent(pos, year))
            throw EKvFatalErr(
                Format("¤0 Databasefejl. Kunne ikke slette husdyrgødningshændelse med ID: %0:d", {e.GHN_ID}));
        RebookFrom(e.GHN_GDNLAGER_ID, e.GHN_STARTDATO);
    }

    // A store consumption deleted with its event. When it was its package's only consumption the
    // package goes; when the treatment then holds no fertiliser or store manure, its spreading
    // packages go; an empty treatment goes last.
    void SletGdnForbrug(const fr::TRec_M_MARKFORBRUG& c, int32_t year) {
        const std::string missing = Format("¤0 Databasefejl. Forbrug:%0:d kan ikke lokaliseres", {c.MFB_ID});
        const fr::TRec_M_MARKFORBRUG stored =
            consumptions_.Record(consumptions_.IndexOf(c, year, missing), year);
        fr::TRec_M_MARKFORBRUGSPAKKE package;
        fr::TRec_M_BEHANDLING treatment;
        SkafMFPogBHD(stored.MFB_ID, MissingInt, year, package, treatment);
        DeleteWithdrawal(treatment, stored);
        consumptions_.Remove(stored, year, missing);
        if (!consumptions_.Under(package.MFP_ID, year).empty())
            return;
        DeletePackage(package, year);
        const auto typeOf = [&](int32_t i) { return packages_.Record(i, year).MFP_FORBRUGSTYPENR; };
        std::vector<int32_t> left = packages_.Under(treatment.BHD_ID, year);
        if (std::none_of(left.begin(), left.end(),
                         [&](int32_t i) { return typeOf(i) == Fertiliser || typeOf(i) == ManureFromStore; })) {
            for (bool again = true; again;) {
                again = false;
                for (int32_t i : packages_.Under(treatment.BHD_ID, year))
                    if (typeOf(i) == SpreadingMachine || typeOf(i) == SpreadingActivity) {
                        DeletePackage(packages_.Record(i, year), year);
                        again = true;
                        break;
                    }
            }
        }
        if (packages_.Under(treatment.BHD_ID, year).empty())
            DeleteTreatment(treatment.BHD_ID, treatment.BHD_HOSTAAR);
    }

    // The package with its problems and consumptions, after the later packages moved down.
    void DeletePackage(fr::TRec_M_MARKFORBRUGSPAKKE p, int32_t year) {
        PutFieldText(p.MFP_EJENDOM_ID, NormEnv().MemberNo);
        const std::string missing =
            Format("¤0 Databasefejl. ForbrugsPakke:%0:d kan ikke lokaliseres", {p.MFP_ID});
        const fr::TRec_M_MARKFORBRUGSPAKKE stored =
            packages_.Record(packages_.IndexOf(p, year, missing), year);
        if (stored.MFP_FORBRUGSTYPENR == ManureFromStore) {
            fr::TRec_M_BEHANDLING treatment{};
            if (!FieldRecord(treatments_, stored.MFP_BEHANDLING_ID, year, treatment, &fr::TRec_M_BEHANDLING::BHD_ID,
                             &fr::TRec_M_BEHANDLING::BHD_HOSTAAR, &fr::TRec_M_BEHANDLING::BHD_EJENDOM_ID))
                throw EKvMissingData(Format("¤0 Databasefejl. Behandling:%0:d kan ikke lokaliseres",
                                            {stored.MFP_BEHANDLING_ID}));
            for (int32_t i : consumptions_.Under(p.MFP_ID, year))
                DeleteWithdrawal(treatment, consumptions_.Record(i, year));
        }
        for (int32_t r = problems_.RecCountForYear(year); r >= 1; --r)
            if (static_cast<const fr::TRec_M_PROBLEM*>(problems_.RecForYear(r, year))->PRB_FORBRUGSPAKKE_ID ==
                    p.MFP_ID &&
                !problems_.DeleteForYear(r, year))
                throw EKvFatalErr(
                    Format("¤0 Databasefejl. Kunne ikke slette problem for forbrugspakke: %0:d", {p.MFP_ID}));
        const std::vector<int32_t> under = consumptions_.Under(p.MFP_ID, year);
        for (auto it = under.rbegin(); it != under.rend(); ++it)
            if (!consumptions_.Buffer.DeleteForYear(*it, year))
                throw EKvFatalErr(
                    Format("¤0 Databasefejl. Kunne ikke slette forbrug i forbrugspakke: %0:d", {p.MFP_ID}));
        packages_.Remove(stored, year, missing);
    }

    void DeleteTreatment(int32_t id, int32_t year) {
        for (std::vector<int32_t> under = packages_.Under(id, year); !under.empty();
             under = packages_.Under(id, year))
            DeletePackage(packages_.Record(under.front(), year), year);
        fr::TRec_M_BEHANDLING rec{};
        rec.BHD_ID = id;
        rec.BHD_HOSTAAR = year;
        PutFieldText(rec.BHD_EJENDOM_ID, NormEnv().MemberNo);
        int32_t index = 0;
        if (treatments_.Find(&rec, index))
            throw EKvMissingData(Format("¤0 Databasefejl. Behandling: %0:d kan ikke lokaliseres", {id}));
        if (!treatments_.DeleteForYear(index, year))
            throw EKvFatalErr(Format("¤0 Databasefejl. Kunne ikke slette behandling: %0:d", {id}));
    }

    TPdaBridgeLibrary& library_;
    TTransferTables& tables_;
    bool& tidy_;
    TDBBBehandling& treatments_;
    TChildTable<fr::TRec_M_MARKFORBRUGSPAKKE> packages_;
    TChildTable<fr::TRec_M_MARKFORBRUG> consumptions_;
    TDBBProblem& problems_;
    TDBBHusdyrGdnHaend& events_;
    TTransferKeyFigures figures_;
    std::unique_ptr<TMarkAfgrList> crops_;
    TFieldOperations operations_;
};

} // namespace

int32_t ImportHandheldChanges(TPdaBridgeLibrary& library, TTransferTables& tables, bool& tidyUpNeeded) {
    tidyUpNeeded = false;
    return THandheldImport(library, tables, tidyUpNeeded).Run();
}

} // namespace kv
