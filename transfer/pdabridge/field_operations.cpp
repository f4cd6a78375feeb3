// Creations in the treatment hierarchy. Nothing is rolled back: a failure leaves the steps
// already written, and the import ends with its exception.
#include "transfer/pdabridge/field_operations.h"

#include <cctype>
#include <cmath>
#include <string>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_classes_mon.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "transfer/pdabridge/unique_ids.h"

namespace kv {

namespace {

constexpr int32_t Seed = 20;
constexpr int32_t Fertiliser = 30;
constexpr int32_t ManureFromStore = 40;
constexpr int32_t SowingMachine = 15;
constexpr int32_t SpreadingMachine = 25;
constexpr int32_t SprayingMachine = 45;

// The machine linked to the code in the machine link table: own links of part 1 first, then the
// adviser's of part 1, then the national ones of part 0; "" without one.
std::string LinkedMachine(int32_t code) {
    auto& links = RequiredBufferOf<TDBBMaskinTilknytning>(M_MASKINTILKNYTNING, "TilfojForbrug");
    const struct {
        int32_t part;
        char level;
    } order[] = {{1, 'E'}, {1, 'V'}, {0, 'L'}};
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
    const std::string ref = FieldText(input.MFB_FORBRUGSTYPEREF);
    switch (package.MFP_FORBRUGSTYPENR) {
    case ManureFromStore: {
        fr::TRec_M_GDNLAGER store;
        RequiredBufferOf<TDBBGdnLager>(M_GDNLAGER, "TilfojForbrug").GetById(input.MFB_FORBRUGSSPEC, &store);
        machineType = SpreadingMachine;
        return FieldText(store.GLG_MASKINFORBRUGREF);
    }
    case Seed: {
        fr::TRec_M_SORTER variety;
        RequiredBufferOf<TDBBSorter>(M_SORTER, "TilfojForbrug")
            .FindNorm(ref, HostAarStart(input.MFB_HOSTAAR), &variety);
        machineType = SowingMachine;
        return LinkedMachine(20000 + variety.SOR_SORTSGRUPPENR);
    }
    case Fertiliser: {
        fr::TRec_M_HANDGDN fertiliser;
        RequiredBufferOf<TDBBHandGdn>(M_HANDGDN, "TilfojForbrug")
            .FindNorm(ref, HostAarStart(input.MFB_HOSTAAR), &fertiliser);
        machineType = SpreadingMachine;
        return LinkedMachine(30000 + fertiliser.HAG_GDNTYP);
    }
    case 50:
    case 60:
    case 70:
    case 80:
        machineType = SprayingMachine;
        return LinkedMachine(50000);
    default:
        return {};
    }
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool MachineConsumptionAllowed() {
    auto& parameters = RequiredBufferOf<TDBBDiverseParametre>(M_DIVERSEPARAMETRE, "TilfojForbrug");
    for (int32_t i = 1; i <= parameters.RecCount(); ++i) {
        const auto* r = static_cast<const fr::TRec_M_DIVERSEPARAMETRE*>(parameters.GetRecPtr(i));
        if (r->DVP_PARAMETERGRUPPE == 10 && r->DVP_PARAMETERNR == 0 && r->DVP_PLANNR == 0)
            return std::fabs(r->DVP_VAERDI) > 1e-6;
    }
    return true;
}

TFieldOperations::TFieldOperations(TUniqueIds& ids)
    : ids_(ids), treatments_(RequiredBufferOf<TDBBBehandling>(M_BEHANDLING, "TFieldOperations")),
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
                    "forbrug"} {}

void TFieldOperations::TilfojBehandling(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment) {
    treatment.BHD_ID = ids_.GET_UNIK_BHD_ID();
    treatment.BHD_MARKAFGR_ID = markAfgrId;
    SetOptIdStamp(M_BEHANDLING, &treatment);
    if (!treatments_.InsertForYear(&treatment, treatment.BHD_HOSTAAR))
        throw EKvFatalErr(
            Format("¤0 Databasefejl. Kunne ikke oprette behandling med ID: %0:d", {treatment.BHD_ID}));
}

void TFieldOperations::TilfojFBPakke(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                     fr::TRec_M_MARKFORBRUGSPAKKE& package) {
    const int32_t year = package.MFP_HOSTAAR;
    if (kind == fbthNytForbrug)
        throw EKvFatalErr("¤0 Programfejl: TilfojFBPakke kaldt med parameter fbthNytForbrug");
    if (kind == fbthNyPakke) {
        fr::TRec_M_BEHANDLING key{};
        key.BHD_ID = package.MFP_BEHANDLING_ID;
        key.BHD_HOSTAAR = year;
        PutFieldText(key.BHD_EJENDOM_ID, NormEnv().MemberNo);
        int32_t index = 0;
        if (package.MFP_BEHANDLING_ID <= 0 || treatments_.Find(&key, index))
            throw EKvMissingData(Format("¤0 Databasefejl. Behandling:%0:s kan ikke lokaliseres",
                                        {std::to_string(package.MFP_BEHANDLING_ID)}));
        treatments_.Get(index, year, &treatment);
    } else {
        treatment.BHD_HOSTAAR = year;
        TilfojBehandling(markAfgrId, treatment);
        package.MFP_LOBENR = 1;
    }
    package.MFP_ID = ids_.GET_UNIK_MFP_ID();
    package.MFP_BEHANDLING_ID = treatment.BHD_ID;
    package.MFP_MARKAFGR_ID = markAfgrId;
    packages_.InsertAt(
        package, year,
        Format("¤0 Databasefejl. Kunne ikke oprette forbrugspakke med ID: %0:d", {package.MFP_ID}));
}

void TFieldOperations::TilfojForbrug(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                     int32_t& machinePos, fr::TRec_M_MARKFORBRUG& consumption,
                                     fr::TRec_M_MARKFORBRUGSPAKKE& package) {
    const int32_t year = consumption.MFB_HOSTAAR;
    if (kind == fbthNytForbrug) {
        const int32_t index = YearPositionOfId(packages_.Buffer, consumption.MFB_FORBRUGSPAKKE_ID, year);
        if (IsMissingInt(index))
            throw EKvMissingData(Format("¤0 Databasefejl. ForbrugsPakke:%0:d kan ikke lokaliseres",
                                        {consumption.MFB_FORBRUGSPAKKE_ID}));
        packages_.Buffer.Get(index, year, &package);
    } else {
        package.MFP_HOSTAAR = year;
        TilfojFBPakke(kind, markAfgrId, treatment, package);
        consumption.MFB_LOBENR = 1;
    }
    consumption.MFB_ID = ids_.GET_UNIK_MFB_ID();
    consumption.MFB_MARKAFGR_ID = markAfgrId;
    consumption.MFB_FORBRUGSPAKKE_ID = package.MFP_ID;
    consumptions_.InsertAt(
        consumption, year,
        Format("¤0 Databasefejl. Kunne ikke oprette forbrug med ID: %0:d", {consumption.MFB_ID}));
    if (machinePos == NoMachineConsumption)
        return;
    machinePos = MissingInt;
    AddMachineConsumption(markAfgrId, treatment, machinePos, consumption, package);
}

void TFieldOperations::AddMachineConsumption(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                                             int32_t& machinePos, const fr::TRec_M_MARKFORBRUG& input,
                                             const fr::TRec_M_MARKFORBRUGSPAKKE& package) {
    if (IsJaArr(package.MFP_MASKINPAKKE) || !MachineConsumptionAllowed())
        return;
    int32_t machineType = 0;
    std::string machine;
    try {
        machine = MachineOf(package, input, machineType);
    } catch (const EKvMissingData&) {
        return;
    }
    if (machine.empty())
        return;
    const int32_t year = input.MFB_HOSTAAR;
    for (int32_t p : packages_.Under(treatment.BHD_ID, year)) {
        const auto& candidate = packages_.Record(p, year);
        if (candidate.MFP_FORBRUGSTYPENR != machineType)
            continue;
        for (int32_t c : consumptions_.Under(candidate.MFP_ID, year))
            if (SameTextNoCase(FieldText(consumptions_.Record(c, year).MFB_FORBRUGSTYPEREF), machine))
                return;
    }
    fr::TRec_M_MARKFORBRUGSPAKKE machinePackage = package;
    machinePackage.MFP_FORBRUGSTYPENR = machineType;
    PutFieldText(machinePackage.MFP_MASKINPAKKE, "J");
    machinePackage.MFP_LOBENR = MissingInt;
    fr::TRec_M_MARKFORBRUG work;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_MARKFORBRUG, &work);
    work.MFB_MAENGDE = package.MFP_FORBRUGSTYPENR == ManureFromStore ? input.MFB_MAENGDE : NormFloat;
    work.MFB_PRISPRENHED = NormInt;
    PutFieldText(work.MFB_FORBRUGSTYPEREF, machine);
    work.MFB_MARKAFGR_ID = markAfgrId;
    work.MFB_HOSTAAR = year;
    int32_t none = NoMachineConsumption;
    TilfojForbrug(fbthNyPakke, markAfgrId, treatment, none, work, machinePackage);
    machinePos = work.MFB_ID;
}

} // namespace kv
