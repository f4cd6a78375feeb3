// The handheld import: three passes over M_SYNC, treatments, packages and consumptions, each row
// decided against the field database (missing parent, locked year, deleted crop, newer field
// data, registration) with the user's answers and updated, created, deleted or ignored with its
// children through the field operations. A consumption of manure from a store carries its
// withdrawal event; the manure-event agent books the store's later withdrawals again.
#include "transfer/pdabridge/handheld_import.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"
#include "transfer/pdabridge/date_texts.h"
#include "transfer/pdabridge/field_operations.h"
#include "transfer/pdabridge/handheld_identities.h"
#include "transfer/pdabridge/import_figure_ranges.h"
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
const char* const MsgStoreGone = "Behandlingen fra Marvik vedrørende:\r\n   [%0:s] \r\n kan ikke indlæses da "
                                 "gødningslageret er nedlagt eller slettet i Zuzi.";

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
    // What an earlier import made of the handheld's record, when it did, and whether that record
    // has left the field database since.
    std::optional<THandheldIdentities::THeld> Held;
    bool HeldGone = false;
    // The record label of the decision's boxes.
    std::string Label;
};

// A treatment the import wrote into the field database.
struct TWrittenTreatment {
    int32_t Id = 0;
    int32_t Year = 0;
    std::string Label;
};

const char* const MsgNotKept =
    "Disse behandlinger fra Marvik gemmes ikke i Zuzi, da de ikke indeholder noget "
    "markforbrug:";

class THandheldImport {
public:
    THandheldImport(TPdaBridgeLibrary& library, TFieldOperations& operations, TTransferTables& tables,
                    THandheldIdentities& identities, bool& tidyUpNeeded)
        : library_(library), operations_(operations), tables_(tables), identities_(identities),
          tidy_(tidyUpNeeded),
          treatments_(RequiredBufferOf<TDBBBehandling>(M_BEHANDLING, "ImportHandheldChanges")),
          packages_(RequiredBufferOf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE, "ImportHandheldChanges")),
          consumptions_(RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, "ImportHandheldChanges")),
          crops_(std::make_unique<TMarkAfgrList>(NormEnv().Notifications, MissingInt)) {}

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
        // Only now, when every consumption the handheld sent is in: a machine consumption that
        // the handheld lists after its store consumption is then found and not made twice.
        for (const auto& [id, year] : storeConsumptions_)
            if (!IsMissingInt(YearPositionOfId(consumptions_, id, year)))
                operations_.TilfojMaskinForbrug(id, year);
        TellTreatmentsNotKept();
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
        // A handheld that did not hear that its changes came in offers them again: a record an
        // earlier import made is that record, changed once more, never made twice.
        int32_t status = row.SNC_STATUS;
        family.Held = identities_.Find(kind, row.SNC_MT_REFID);
        if (family.Held) {
            Adopt(pass, syncIndex, family);
            if (status == 2)
                status = 1;
        }
        const int32_t decision = Decide(pass, status, family);
        if (decision == -2) {
            PdaLog("Overførsel afbrydes", 90);
            return false;
        }
        if (decision == 1 || decision == 2) {
            if (pass == TreatmentPass)
                CheckTreatmentFigures(family.Treatment, family.Label);
            else if (pass == ConsumptionPass)
                CheckConsumptionFigures(family.Consumption, family.Label);
        }
        int32_t created = MissingInt;
        if (pass == TreatmentPass)
            created = ActOnTreatment(decision, syncIndex, family.Treatment);
        else if (pass == PackagePass)
            created = ActOnPackage(decision, syncIndex, family);
        else
            created = ActOnConsumption(decision, syncIndex, family);
        if (!IsMissingInt(created))
            identities_.Remember(kind, row.SNC_MT_REFID, created);
        else if (family.Held && decision == 1)
            identities_.Remember(kind, row.SNC_MT_REFID, family.Held->FieldId);
        else if (family.Held && (decision == 3 || family.HeldGone))
            identities_.Forget(kind, row.SNC_MT_REFID);
        if (pass == TreatmentPass && (decision == 1 || !IsMissingInt(created)))
            written_.push_back(
                {IsMissingInt(created) ? family.Treatment.BHD_ID : created, year, family.Label});
        return true;
    }

    // The tidy-up after a save removes a treatment without a package holding a consumption: the
    // user hears which of the handheld's treatments go that way, not the log alone.
    void TellTreatmentsNotKept() {
        if (!tidy_)
            return;
        std::string text;
        for (const TWrittenTreatment& t : written_)
            if (!HoldsConsumption(t.Id, t.Year))
                text += "\r\n   [" + t.Label + "]";
        if (!text.empty())
            PdaBox(Caption, MsgNotKept + text, "Ok");
    }

    bool HoldsConsumption(int32_t treatmentId, int32_t year) {
        fr::TRec_M_MARKFORBRUGSPAKKE p{};
        fr::TRec_M_MARKFORBRUG c{};
        for (int32_t i = 1; i <= packages_.RecCountForYear(year); ++i) {
            packages_.Get(i, year, &p);
            if (p.MFP_BEHANDLING_ID != treatmentId)
                continue;
            for (int32_t j = 1; j <= consumptions_.RecCountForYear(year); ++j) {
                consumptions_.Get(j, year, &c);
                if (c.MFB_FORBRUGSPAKKE_ID == p.MFP_ID)
                    return true;
            }
        }
        return false;
    }

    // The handheld's record taken as the field database's record an earlier import made of it,
    // its children pointing at it.
    void Adopt(TPass pass, size_t syncIndex, TFamily& f) {
        const int32_t fieldId = f.Held->FieldId;
        if (pass == TreatmentPass) {
            MoveTreatmentId(syncIndex, f.Treatment.BHD_ID, fieldId);
            f.Treatment.BHD_ID = fieldId;
        } else if (pass == PackagePass) {
            MovePackageId(syncIndex, f.Package.MFP_ID, fieldId);
            f.Package.MFP_ID = fieldId;
        } else {
            Renumber(syncIndex, fieldId);
            f.Consumption.MFB_ID = fieldId;
        }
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
    static std::pair<bool, bool> FoundNewer(TDBBYear& buffer, const Rec& rec, int32_t Rec::*id,
                                            TTimeStampRec Rec::*optid, char (Rec::*ejendom)[9],
                                            const TTimeStampRec& since, Rec& field) {
        field = rec;
        PutFieldText(field.*ejendom, NormEnv().MemberNo);
        int32_t index = 0;
        const bool found = rec.*id > 0 && !buffer.Find(&field, index);
        return {found, found && CompareTimestamp(field.*optid, since) > 0};
    }

    int32_t Decide(TPass pass, int32_t status, TFamily& f) {
        if (pass == ConsumptionPass) {
            const int32_t id = f.Consumption.MFB_FORBRUGSPAKKE_ID;
            if (auto* p = Find(tables_.Pakker, &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID, id))
                f.Package = *p;
            else if (!FieldRecord(packages_, id, f.Consumption.MFB_HOSTAAR, f.Package,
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
        f.Label = label;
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
        // A record an earlier import wrote is newer in the field database only when changed there since.
        const TTimeStampRec& since = f.Held ? f.Held->Written : tables_.LastSyncTime();
        fr::TRec_M_BEHANDLING fieldTreatment{};
        if (pass == TreatmentPass) {
            std::tie(found, newer) = FoundNewer(
                treatments_, f.Treatment, &fr::TRec_M_BEHANDLING::BHD_ID, &fr::TRec_M_BEHANDLING::BHD_OPTID,
                &fr::TRec_M_BEHANDLING::BHD_EJENDOM_ID, since, fieldTreatment);
        } else if (pass == PackagePass) {
            fr::TRec_M_MARKFORBRUGSPAKKE field{};
            std::tie(found, newer) = FoundNewer(packages_, f.Package, &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID,
                                                &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_OPTID,
                                                &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_EJENDOM_ID, since, field);
        } else {
            fr::TRec_M_MARKFORBRUG field{};
            std::tie(found, newer) = FoundNewer(consumptions_, f.Consumption, &fr::TRec_M_MARKFORBRUG::MFB_ID,
                                                &fr::TRec_M_MARKFORBRUG::MFB_OPTID,
                                                &fr::TRec_M_MARKFORBRUG::MFB_EJENDOM_ID, since, field);
            if (found)
                f.MarkStoreId = field.MFB_FORBRUGSSPEC;
            // The withdrawal event of a store consumption is the field database's own.
            if (found && f.Held && f.Package.MFP_FORBRUGSTYPENR == ManureFromStore)
                std::memcpy(f.Consumption.MFB_FORBRUGSTYPEREF, field.MFB_FORBRUGSTYPEREF,
                            sizeof field.MFB_FORBRUGSTYPEREF);
        }
        if (f.Held && !found) {
            f.HeldGone = true;
            // Deleted on both sides: nothing more to do.
            if (status == 3)
                return 0;
            // Removed in the field database after it came in: the handheld does not bring it back.
            PdaLog("Indlæst før og siden slettet i Zuzi: " + label, 50);
            return -1;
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
        // A treatment registered only by the earlier import of this very record is the handheld's
        // own registration: there is nothing in the plan to overwrite.
        const bool ownRegistration = f.Held && !newer;
        if (pass == TreatmentPass && found && IsJaArr(fieldTreatment.BHD_REGISTRERET) && !ownRegistration &&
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

    // The id of the treatment created, else MissingInt; likewise for packages and consumptions.
    int32_t ActOnTreatment(int32_t decision, size_t syncIndex, fr::TRec_M_BEHANDLING& t) {
        const int32_t year = t.BHD_HOSTAAR;
        switch (decision) {
        case 1:
            operations_.RetBehandling(t, MissingInt);
            break;
        case 2: {
            fr::TRec_M_BEHANDLING created = t;
            operations_.TilfojBehandling(t.BHD_MARKAFGR_ID, created);
            PdaLog(Format("Behandling oprettet med BHDid %0:d ", {created.BHD_ID}), 50);
            MoveTreatmentId(syncIndex, t.BHD_ID, created.BHD_ID);
            tidy_ = true;
            return created.BHD_ID;
        }
        case 3:
            operations_.SletBehandling(t.BHD_ID, MissingInt, year);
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
        return MissingInt;
    }

    int32_t ActOnPackage(int32_t decision, size_t syncIndex, TFamily& f) {
        fr::TRec_M_MARKFORBRUGSPAKKE& p = f.Package;
        switch (decision) {
        case 1:
            operations_.RetFBPakke(p, MissingInt);
            break;
        case 2: {
            fr::TRec_M_MARKFORBRUGSPAKKE created = p;
            created.MFP_BEHANDLING_ID = f.Treatment.BHD_ID;
            fr::TRec_M_BEHANDLING treatment{};
            operations_.TilfojFBPakke(fbthNyPakke, f.Treatment.BHD_MARKAFGR_ID, treatment, created);
            PdaLog(Format("Markforbrugspakke oprettet med MFPid %0:d ", {created.MFP_ID}), 100);
            MovePackageId(syncIndex, p.MFP_ID, created.MFP_ID);
            tidy_ = true;
            return created.MFP_ID;
        }
        case 3:
            operations_.SletFBPakke(p.MFP_ID, MissingInt, p.MFP_HOSTAAR, false);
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
        return MissingInt;
    }

    int32_t ActOnConsumption(int32_t decision, size_t syncIndex, TFamily& f) {
        fr::TRec_M_MARKFORBRUG& c = f.Consumption;
        const int32_t year = c.MFB_HOSTAAR;
        const bool fromStore = f.Package.MFP_FORBRUGSTYPENR == ManureFromStore;
        switch (decision) {
        case 1:
            if (!fromStore) {
                operations_.RetForbrug(c, MissingInt);
            } else if (f.MarkStoreId == c.MFB_FORBRUGSSPEC) {
                operations_.RetForbrug(c, MissingInt);
                operations_.RetGdnHaendelse(f.Treatment, c, false, MissingInt);
            } else {
                // Another store: a new consumption with its own withdrawal replaces the old one.
                const int32_t oldId = c.MFB_ID;
                const int32_t created = CreateConsumption(syncIndex, f);
                if (!IsMissingInt(created))
                    operations_.SletForbrug(oldId, MissingInt, year, false);
                return created;
            }
            break;
        case 2:
            return CreateConsumption(syncIndex, f);
        case 3:
            if (fromStore)
                operations_.SletGdnForbrug(c.MFB_ID, year);
            else
                operations_.SletForbrug(c.MFB_ID, MissingInt, year, false);
            tidy_ = true;
            break;
        case -1:
            tables_.Sync[syncIndex].SNC_STATUS = -tables_.Sync[syncIndex].SNC_STATUS;
            tidy_ = true;
            break;
        default:
            break;
        }
        return MissingInt;
    }

    // The id of the consumption created in its package of the field database, a store
    // consumption with its withdrawal; MissingInt when its store did not exist on the treatment's
    // day (reported, nothing created).
    int32_t CreateConsumption(size_t syncIndex, TFamily& f) {
        fr::TRec_M_MARKFORBRUG created = f.Consumption;
        created.MFB_FORBRUGSPAKKE_ID = f.Package.MFP_ID;
        fr::TRec_M_MARKFORBRUGSPAKKE package{};
        fr::TRec_M_BEHANDLING treatment{};
        const int32_t crop = f.Treatment.BHD_MARKAFGR_ID;
        if (f.Package.MFP_FORBRUGSTYPENR == ManureFromStore) {
            if (!operations_.TilfojGdnForbrug(fbthNytForbrug, crop, treatment, MissingInt, false, created,
                                              package, NoMachineConsumption))
                return MissingInt;
            storeConsumptions_.emplace_back(created.MFB_ID, created.MFB_HOSTAAR);
        } else {
            // The handheld lists the machine consumptions of its other inputs itself.
            int32_t machinePos = NoMachineConsumption;
            operations_.TilfojForbrug(fbthNytForbrug, crop, treatment, machinePos, created, package);
        }
        PdaLog(Format("Markforbrug oprettet med MFBid %0:d ", {created.MFB_ID}), 100);
        Renumber(syncIndex, created.MFB_ID);
        tidy_ = true;
        return created.MFB_ID;
    }

    void Renumber(size_t syncIndex, int32_t newId) { tables_.Sync[syncIndex].SNC_MT_REFID = newId; }

    // The treatment's rows in the handheld's tables, its own and its packages', follow it to its
    // new id, so that the passes after this one find it there.
    void MoveTreatmentId(size_t syncIndex, int32_t oldId, int32_t newId) {
        Renumber(syncIndex, newId);
        if (auto* t = Find(tables_.Behandling, &fr::TRec_M_BEHANDLING::BHD_ID, oldId))
            t->BHD_ID = newId;
        for (auto& p : tables_.Pakker)
            if (p.MFP_BEHANDLING_ID == oldId)
                p.MFP_BEHANDLING_ID = newId;
    }

    void MovePackageId(size_t syncIndex, int32_t oldId, int32_t newId) {
        Renumber(syncIndex, newId);
        if (auto* p = Find(tables_.Pakker, &fr::TRec_M_MARKFORBRUGSPAKKE::MFP_ID, oldId))
            p->MFP_ID = newId;
        for (auto& c : tables_.Forbrug)
            if (c.MFB_FORBRUGSPAKKE_ID == oldId)
                c.MFB_FORBRUGSPAKKE_ID = newId;
    }

    void IgnorePackageChildren(int32_t packageId, bool package) {
        if (package)
            tables_.NegateSyncStatus("MFP", packageId);
        for (const auto& c : tables_.Forbrug)
            if (c.MFB_FORBRUGSPAKKE_ID == packageId)
                tables_.NegateSyncStatus("MFB", c.MFB_ID);
    }

    TPdaBridgeLibrary& library_;
    TFieldOperations& operations_;
    TTransferTables& tables_;
    THandheldIdentities& identities_;
    bool& tidy_;
    TDBBBehandling& treatments_;
    TDBBMarkForbrugsPakke& packages_;
    TDBBMarkForbrug& consumptions_;
    std::unique_ptr<TMarkAfgrList> crops_;
    std::vector<TWrittenTreatment> written_;
    // The store consumptions created, by id and year, whose store machine is still to come.
    std::vector<std::pair<int32_t, int32_t>> storeConsumptions_;
};

} // namespace

int32_t ImportHandheldChanges(TPdaBridgeLibrary& library, TFieldOperations& operations,
                              TTransferTables& tables, THandheldIdentities& identities, bool& tidyUpNeeded) {
    tidyUpNeeded = false;
    return THandheldImport(library, operations, tables, identities, tidyUpNeeded).Run();
}

} // namespace kv
