// The handheld import's treatment pass: each treatment the handheld touched is decided against
// the field database (locked year, deleted crop, newer field data, registration) and updated,
// created, deleted or ignored with its children. Packages and consumptions that the handheld
// changed are not taken in yet: a delivery that holds such changes is refused with its reason,
// so that nothing the handheld recorded is dropped in silence and the field database stays as
// it was.
#include "transfer/pdabridge/handheld_import.h"

#include <cctype>
#include <memory>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "platform/delphi_format.h"
#include "transfer/pdabridge/date_texts.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/pdabridge_library.h"
#include "transfer/pdabridge/sync_status.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

namespace {

constexpr const char* Caption = "PDA -> Zuzi";
constexpr int32_t ManureFromStore = 40;

const char* const MsgYearLocked =
    "Behandlingen fra Marvik vedrørende\r\n   [%0:s] \r\nkan ikke indlæses da høståret som der ønskes indlæst til "
    "er låst i Zuzi.\r\n\r\nVælges Ok overspringes behandlingen og indlæsningen fortsætter.\r\nVælges Annuller "
    "afbrydes indlæsning og du kan fjerne markering for låsning i Zuzi og efterfølgende indlæse data.";
const char* const MsgCropDeleted = "Behandlingen fra Marvik vedrørende\r\n   [%0:s] \r\nkan ikke indlæses, da "
                                   "afgrøden/marken er slettet i Zuzi.";
const char* const MsgRecreate =
    "Behandlingen i Marvik vedrørende\r\n   [%0:s]\r\nsom indeholder ændringer der ønskes indlæst til "
    "behandlingen i Zuzi findes ikke længere i Zuzi.\r\nØnsker du at oprette den igen med oplysningerne fra PDA?";
const char* const MsgMarkNewerDelete =
    "Der er oplysninger i Zuzi om behandlingen, der ønskes indlæst fra Marvik:\r\n   [%0:s]\r\nsom er nyere end "
    "oplysningerne i Marvik.\r\nØnsker du at slette og dermed miste data i Zuzi?";
const char* const MsgMarkNewerOverwrite =
    "Der er oplysninger i Zuzi om behandlingen, der ønskes indlæst fra Marvik:\r\n   [%0:s]\r\nsom er nyere end "
    "oplysningerne i Marvik.\r\nØnsker du at indlæse og dermed overskrive data i Zuzi?";
const char* const MsgRegisteredInPlan =
    "Behandlingen fra Marvik som indlæst vedrørende\r\n   [%0:s] \r\ner ikke registreret i Marvik, men er "
    "registreret i dyrkningsplanen i Zuzi.\r\n\r\nØnsker du at indlæse og derved overskrive de registrerede data "
    "i dyrkningsplanen?";
const char* const MsgRegisteredBoth =
    "Behandlingen fra Marvik ønskes indlæst vedrørende\r\n   [%0:s] \r\ner registreret i Marvik og er ligeledes "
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

bool Ask(const char* text, const std::string& label) {
    return PdaBox(Caption, Format(text, {label}), "Ja", "Nej") == 1;
}

class TTreatmentPass {
public:
    TTreatmentPass(TPdaBridgeLibrary& library, TTransferTables& tables, bool& tidyUpNeeded)
        : library_(library), tables_(tables), tidy_(tidyUpNeeded),
          treatments_(RequiredBufferOf<TDBBBehandling>(M_BEHANDLING, "ImportHandheldChanges")),
          packages_(RequiredBufferOf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE, "ImportHandheldChanges")),
          consumptions_(RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, "ImportHandheldChanges")),
          problems_(RequiredBufferOf<TDBBProblem>(M_PROBLEM, "ImportHandheldChanges")),
          crops_(std::make_unique<TMarkAfgrList>(NormEnv().Notifications, MissingInt)) {}

    // -1, or -2 when the user aborted.
    int32_t Run() {
        PdaLog("Søger efter behandlinger ...", 60);
        for (size_t i = 0; i < tables_.Sync.size(); ++i) {
            const TSyncRow row = tables_.Sync[i];
            if (!KindIs(row, "BHD") || row.SNC_STATUS < 0)
                continue;
            fr::TRec_M_BEHANDLING* treatment = TransferTreatment(row.SNC_MT_REFID);
            if (treatment == nullptr) {
                PdaLog(Format("Der mangler data i overførselsfil vedrørende BHDid %0:d Status %1:s ",
                              {row.SNC_MT_REFID, SyncStatusText(row.SNC_STATUS)}),
                       100);
                continue;
            }
            PdaLog(Format("BHDid %0:d Status %1:s ", {row.SNC_MT_REFID, SyncStatusText(row.SNC_STATUS)}), 50);
            if (crops_->Aar() != treatment->BHD_HOSTAAR) {
                crops_->SetAar(treatment->BHD_HOSTAAR);
                library_.Host().SetAar(treatment->BHD_HOSTAAR);
            }
            int32_t fieldIndex = 0;
            const int32_t decision = Decide(row.SNC_STATUS, *treatment, fieldIndex);
            if (!Act(decision, i, *treatment, fieldIndex))
                return PDA_USER_ABORT;
        }
        return PDA_OK;
    }

private:
    fr::TRec_M_BEHANDLING* TransferTreatment(int32_t id) {
        for (auto& t : tables_.Behandling)
            if (t.BHD_ID == id)
                return &t;
        return nullptr;
    }

    std::string Label(const fr::TRec_M_BEHANDLING& t) {
        const int32_t row = crops_->IndexOfMarkAfgr(t.BHD_MARKAFGR_ID);
        std::string label = row >= 0 ? crops_->FieldLabel(row) : "Ukendt mark";
        label += ", " + DatoTekst(t.BHD_DATO);
        if (IsJaArr(t.BHD_REGISTRERET))
            label += ", registreret";
        return label;
    }

    // The decision of the three tables; fieldIndex is the treatment's position in its year of
    // the field database when it was found there.
    int32_t Decide(int32_t status, fr::TRec_M_BEHANDLING& t, int32_t& fieldIndex) {
        const std::string label = Label(t);
        const int32_t locked = tables_.LockedYear();
        const bool yearLocked = !IsMissingInt(locked) && t.BHD_HOSTAAR <= locked;
        const bool cropExists = crops_->IndexOfMarkAfgr(t.BHD_MARKAFGR_ID) >= 0;
        if (yearLocked)
            return PdaBox(Caption, Format(MsgYearLocked, {label}), "Ok", "Annuller") == 1 ? -1 : -2;
        if (!cropExists) {
            PdaBox(Caption, Format(MsgCropDeleted, {label}), "Ok");
            return -1;
        }
        if (status <= 0)
            return status;
        fr::TRec_M_BEHANDLING field = t;
        PutFieldText(field.BHD_EJENDOM_ID, NormEnv().MemberNo);
        const bool found = t.BHD_ID > 0 && !treatments_.Find(&field, fieldIndex);
        const bool newer = found && CompareTimestamp(field.BHD_OPTID, tables_.LastSyncTime()) > 0;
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
        const bool registeredInField = found && IsJaArr(field.BHD_REGISTRERET);
        if (registeredInField &&
            !Ask(IsJaArr(t.BHD_REGISTRERET) ? MsgRegisteredBoth : MsgRegisteredInPlan, label))
            return -1;
        return status;
    }

    // False after an abort.
    bool Act(int32_t decision, size_t syncIndex, fr::TRec_M_BEHANDLING& t, int32_t fieldIndex) {
        switch (decision) {
        case 1:
            Update(t, fieldIndex);
            break;
        case 2:
            Create(syncIndex, t);
            break;
        case 3:
            Delete(t.BHD_ID, fieldIndex, t.BHD_HOSTAAR);
            tidy_ = true;
            break;
        case -1:
            Ignore(syncIndex, t.BHD_ID);
            tidy_ = true;
            break;
        case -2:
            PdaLog("Overførsel afbrydes", 90);
            return false;
        default:
            break;
        }
        return true;
    }

    void Update(fr::TRec_M_BEHANDLING t, int32_t index) {
        SetOptIdStamp(M_BEHANDLING, &t);
        if (!treatments_.UpdateForYear(&t, index, t.BHD_HOSTAAR))
            throw EKvFatalErr(Format("¤0 Databasefejl. Behandling: %0:d kan ikke lokaliseres", {t.BHD_ID}));
    }

    void Create(size_t syncIndex, fr::TRec_M_BEHANDLING& t) {
        const int32_t oldId = t.BHD_ID;
        fr::TRec_M_BEHANDLING created = t;
        created.BHD_ID = library_.UniqueIds().GET_UNIK_BHD_ID();
        SetOptIdStamp(M_BEHANDLING, &created);
        if (!treatments_.InsertForYear(&created, created.BHD_HOSTAAR))
            throw EKvFatalErr(
                Format("¤0 Databasefejl. Kunne ikke oprette behandling med ID: %0:d", {created.BHD_ID}));
        PdaLog(Format("Behandling oprettet med BHDid %0:d ", {created.BHD_ID}), 50);
        t.BHD_ID = created.BHD_ID;
        tables_.Sync[syncIndex].SNC_MT_REFID = created.BHD_ID;
        for (auto& p : tables_.Pakker)
            if (p.MFP_BEHANDLING_ID == oldId)
                p.MFP_BEHANDLING_ID = created.BHD_ID;
        tidy_ = true;
    }

    // The treatment with its packages, each with its problems and consumptions.
    void Delete(int32_t id, int32_t index, int32_t year) {
        for (int32_t p = packages_.RecCountForYear(year); p >= 1; --p) {
            const auto* package = static_cast<const fr::TRec_M_MARKFORBRUGSPAKKE*>(packages_.RecForYear(p, year));
            if (package->MFP_BEHANDLING_ID == id && package->MFP_FORBRUGSTYPENR == ManureFromStore)
                throw EKvFatalErr("Behandlinger med husdyrgødning fra lager kan endnu ikke slettes fra håndholdt PC. "
                                  "Data fra håndholdt PC er ikke indlæst.");
        }
        for (int32_t p = packages_.RecCountForYear(year); p >= 1; --p) {
            const auto package = *static_cast<const fr::TRec_M_MARKFORBRUGSPAKKE*>(packages_.RecForYear(p, year));
            if (package.MFP_BEHANDLING_ID != id)
                continue;
            for (int32_t r = problems_.RecCountForYear(year); r >= 1; --r)
                if (static_cast<const fr::TRec_M_PROBLEM*>(problems_.RecForYear(r, year))->PRB_FORBRUGSPAKKE_ID ==
                    package.MFP_ID)
                    DeleteOrRaise(problems_, r, year, "problem");
            for (int32_t c = consumptions_.RecCountForYear(year); c >= 1; --c)
                if (static_cast<const fr::TRec_M_MARKFORBRUG*>(consumptions_.RecForYear(c, year))
                        ->MFB_FORBRUGSPAKKE_ID == package.MFP_ID)
                    DeleteOrRaise(consumptions_, c, year, "forbrug");
            DeleteOrRaise(packages_, FindIndex(packages_, package), year, "forbrugspakke");
        }
        DeleteOrRaise(treatments_, index, year, "behandling");
    }

    template <class Rec> static int32_t FindIndex(TDBBYear& buffer, Rec rec) {
        int32_t index = 0;
        if (buffer.Find(&rec, index))
            throw EKvMissingData("¤0 Databasefejl. Posten kan ikke lokaliseres");
        return index;
    }

    static void DeleteOrRaise(TDBBYear& buffer, int32_t index, int32_t year, const char* what) {
        if (!buffer.DeleteForYear(index, year))
            throw EKvFatalErr(Format("¤0 Databasefejl. Kunne ikke slette %0:s", {what}));
    }

    // The row, the treatment's packages and their consumptions leave the later passes.
    void Ignore(size_t syncIndex, int32_t id) {
        tables_.Sync[syncIndex].SNC_STATUS = -tables_.Sync[syncIndex].SNC_STATUS;
        for (const auto& p : tables_.Pakker) {
            if (p.MFP_BEHANDLING_ID != id)
                continue;
            tables_.NegateSyncStatus("MFP", p.MFP_ID);
            for (const auto& c : tables_.Forbrug)
                if (c.MFB_FORBRUGSPAKKE_ID == p.MFP_ID)
                    tables_.NegateSyncStatus("MFB", c.MFB_ID);
        }
    }

    TPdaBridgeLibrary& library_;
    TTransferTables& tables_;
    bool& tidy_;
    TDBBBehandling& treatments_;
    TDBBMarkForbrugsPakke& packages_;
    TDBBMarkForbrug& consumptions_;
    TDBBProblem& problems_;
    std::unique_ptr<TMarkAfgrList> crops_;
};

} // namespace

int32_t ImportHandheldChanges(TPdaBridgeLibrary& library, TTransferTables& tables, bool& tidyUpNeeded) {
    tidyUpNeeded = false;
    const int32_t result = TTreatmentPass(library, tables, tidyUpNeeded).Run();
    if (result != PDA_OK)
        return result;
    for (const TSyncRow& row : tables.Sync)
        if ((KindIs(row, "MFP") || KindIs(row, "MFB")) && row.SNC_STATUS > 0)
            throw EKvFatalErr("Markforbrugspakker og markforbrug fra håndholdt PC kan endnu ikke indlæses i denne "
                              "version af Korvane. Data fra håndholdt PC er ikke indlæst.");
    return PDA_OK;
}

} // namespace kv
