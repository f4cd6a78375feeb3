// The sorting of a crop's treatments into the working lists.
#include "fieldplan/ravn/treatment_classification.h"

#include "datalayer/general/yes_no.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

void MakeSorted(TIntPairList& list, uint8_t duplicates) {
    list.SetSorted(true);
    list.Duplicates = duplicates;
}

// With 1 a sorted list keeps pairs of equal key; with 0 it keeps the first pair of a key and drops
// later ones.
constexpr uint8_t AcceptDuplicates = 1;
constexpr uint8_t IgnoreDuplicates = 0;

bool IsMachinePackage(const fr::TRec_M_MARKFORBRUGSPAKKE& p) {
    return IsJaArr(p.MFP_MASKINPAKKE);
}

// True when the package's type equals one of the given numbers; an empty list of types gives
// false.
template <class... Types> bool IsType(const fr::TRec_M_MARKFORBRUGSPAKKE& p, Types... types) {
    return ((p.MFP_FORBRUGSTYPENR == types) || ...);
}

// Walks one treatment from its packages to their consumptions. Collect picks the packages and
// EachConsumption visits what belongs to the latest pick, so the two are called in pairs. It holds
// references to the year and the treatment, which must both outlive it.
class TTreatmentPass {
public:
    TTreatmentPass(const TYearTreatmentRecords& year, const fr::TRec_M_BEHANDLING& treatment)
        : year_(year), treatment_(treatment) {
        MakeSorted(packages_, AcceptDuplicates);
    }

    // The packages of the treatment that take, by running number (a later equal one first).
    template <class Take> void Collect(Take take) {
        // One pass object serves several selections in turn, so the packages of the previous one
        // have to go first.
        packages_.Clear();
        for (size_t i = 0; i < year_.Packages.size(); ++i) {
            const fr::TRec_M_MARKFORBRUGSPAKKE& p = year_.Packages[i];
            // The treatment is compared before take is called, so take sees just this treatment's
            // packages. It sees them in buffer order, not by running number. Callers whose take
            // also records packages depend on both.
            if (p.MFP_BEHANDLING_ID == treatment_.BHD_ID && take(p, static_cast<int32_t>(i + 1)))
                packages_.Add({p.MFP_LOBENR, static_cast<int32_t>(i + 1)});
        }
    }

    // Each consumption of the collected packages with its record number.
    template <class Visit> void EachConsumption(Visit visit) const {
        // The outer order is the running number and the inner one the position in the consumption
        // buffer. The list holds record numbers counted from 1, hence the step back by one for the
        // vector index.
        for (int32_t k = 1; k <= packages_.Count(); ++k) {
            const fr::TRec_M_MARKFORBRUGSPAKKE& p =
                year_.Packages[static_cast<size_t>(packages_.Get(k).Value - 1)];
            for (size_t j = 0; j < year_.Consumptions.size(); ++j) {
                if (year_.Consumptions[j].MFB_FORBRUGSPAKKE_ID == p.MFP_ID)
                    visit(year_.Consumptions[j], static_cast<int32_t>(j + 1));
            }
        }
    }

private:
    const TYearTreatmentRecords& year_;
    const fr::TRec_M_BEHANDLING& treatment_;
    TIntPairList packages_{5};
};

} // namespace

TSubFieldWorkLists::TSubFieldWorkLists() {
    for (TIntPairList* list : {&OperationList, &IncorporationList, &IrrigationList, &PesticideApplicationList,
                               &FertiliserApplicationList, &ManureApplicationList})
        MakeSorted(*list, AcceptDuplicates);
    MakeSorted(TreatmentTechniquePackages, IgnoreDuplicates);
    MakeSorted(ApplicationMethodPackages, IgnoreDuplicates);
}

// Empties the lists for the next use but leaves the sorting and the duplicate rules from the
// constructor in force.
void TSubFieldWorkLists::Clear() {
    for (TIntPairList* list : {&OperationList, &IncorporationList, &IrrigationList,
                               &TreatmentTechniquePackages, &ApplicationMethodPackages,
                               &PesticideApplicationList, &FertiliserApplicationList, &ManureApplicationList})
        list->Clear();
}

// Works in two stages: first the crop's dated treatments are put in date order, then each is
// passed over five times, once per group of package types. Pairs are added to what the lists
// already hold, so a caller starting a new sub-field year clears them first.
bool ClassifyTreatments(const fr::TRec_M_MARKAFGR& crop, const TYearTreatmentRecords& year,
                        const TMachineLookup& machine, const std::string& subFieldLabel,
                        const TConvLogSink& log, TSubFieldWorkLists& lists) {
    TIntPairList treatments(5);
    // Two treatments may share a date, so equal keys must be kept. The one with the higher record
    // number is then visited first.
    MakeSorted(treatments, AcceptDuplicates);
    for (size_t i = 0; i < year.Treatments.size(); ++i) {
        const fr::TRec_M_BEHANDLING& t = year.Treatments[i];
        if (t.BHD_MARKAFGR_ID != crop.MAF_ID)
            continue;
        const int32_t d = DateRecToRavnDate(t.BHD_DATO);
        // A missing date does not give a positive number. Such a treatment is logged and left out
        // of the lists altogether.
        if (d > 0)
            treatments.Add({d, static_cast<int32_t>(i + 1)});
        else
            log(2, "Behandling mangler dato på mark: " + subFieldLabel);
    }

    for (int32_t n = 1; n <= treatments.Count(); ++n) {
        const auto [d, treatmentNo] = treatments.Get(n);
        const fr::TRec_M_BEHANDLING& t = year.Treatments[static_cast<size_t>(treatmentNo - 1)];
        // Joins day and treatment in one sortable number: record 3 on day 37000 gives 370000003.
        // Dividing by 10000 gives the day back as long as the record number stays below 10000, and
        // a 32-bit value holds day numbers up to 214747.
        const int32_t applicationKey = RavnDateToDayNo(d) * 10000 + treatmentNo;
        TTreatmentPass pass(year, t);
        // A reference without a machine row is logged with its date and gives nullopt, so the
        // caller skips that consumption and goes on with the next.
        const auto lookUp = [&](const fr::TRec_M_MARKFORBRUG& c) {
            std::optional<fr::TRec_LK_MASKINER> m = machine(c.MFB_FORBRUGSTYPEREF);
            if (!m)
                log(3, std::string("Kunne ikke finde post i LK_MASKINER: ") + c.MFB_FORBRUGSTYPEREF +
                           " Pr. " + std::to_string(d) + " på mark: " + subFieldLabel);
            return m;
        };

        pass.Collect([](const auto& p, int32_t) { return IsMachinePackage(p) && IsType(p, 10, 15, 90); });
        pass.EachConsumption([&](const fr::TRec_M_MARKFORBRUG& c, int32_t consumptionNo) {
            if (const auto m = lookUp(c)) {
                // One machine can feed both lists, as operation and incorporation are tested
                // separately. The operation key is the day times 10000 plus 5000 plus the
                // operation, so operation 7 ends in 5007. Its value is the crop's MAF_TERMIN and
                // not a record number, while the incorporation pair is keyed by the plain date.
                if (m->L1MAS_OPERATION != RavnMissing)
                    lists.OperationList.Add(
                        {RavnDateToDayNo(d) * 10000 + 5000 + m->L1MAS_OPERATION, crop.MAF_TERMIN});
                if (m->L1MAS_NEDBRINGNING == 1)
                    lists.IncorporationList.Add({d, consumptionNo});
            }
        });

        pass.Collect([](const auto& p, int32_t) { return IsMachinePackage(p) && IsType(p, 105); });
        pass.EachConsumption([&](const fr::TRec_M_MARKFORBRUG& c, int32_t consumptionNo) {
            // Other values than 1 add nothing and are not logged; a missing machine row is logged
            // by lookUp.
            if (const auto m = lookUp(c); m && m->L1MAS_VANDING == 1)
                lists.IrrigationList.Add({d, consumptionNo});
        });

        // The selection does a second job. A machine package of type 45 is noted under the
        // treatment's ID but not collected, so its consumptions are not visited. The list keeps
        // the first pair of a key and packages come in buffer order, so the lowest record number
        // stays, whatever its running number.
        pass.Collect([&](const auto& p, int32_t packageNo) {
            if (IsMachinePackage(p) && IsType(p, 45))
                lists.TreatmentTechniquePackages.Add({t.BHD_ID, packageNo});
            return !IsMachinePackage(p) && IsType(p, 50, 60, 70, 80);
        });
        // Consumptions of one treatment share the same key, and a later one is placed before those
        // already there.
        pass.EachConsumption([&](const auto&, int32_t consumptionNo) {
            lists.PesticideApplicationList.Add({applicationKey, consumptionNo});
        });

        pass.Collect([](const auto& p, int32_t) { return !IsMachinePackage(p) && IsType(p, 30); });
        pass.EachConsumption([&](const auto&, int32_t consumptionNo) {
            lists.FertiliserApplicationList.Add({applicationKey, consumptionNo});
        });

        // Same double use as for type 45: machine packages of type 25 are noted by treatment,
        // while the consumptions visited belong to the type 40 packages that are not machine
        // packages.
        pass.Collect([&](const auto& p, int32_t packageNo) {
            if (IsMachinePackage(p) && IsType(p, 25))
                lists.ApplicationMethodPackages.Add({t.BHD_ID, packageNo});
            return !IsMachinePackage(p) && IsType(p, 40);
        });
        pass.EachConsumption([&](const auto&, int32_t consumptionNo) {
            lists.ManureApplicationList.Add({applicationKey, consumptionNo});
        });
    }
    return true;
}

bool SowsCatchCrop(const fr::TRec_M_MARKAFGR& crop, const TYearTreatmentRecords& year, int32_t hostAar,
                   const TMachineLookup& machine, const std::string& subFieldLabel, const TConvLogSink& log) {
    TIntPairList treatments(5);
    MakeSorted(treatments, AcceptDuplicates);
    for (size_t i = 0; i < year.Treatments.size(); ++i) {
        const fr::TRec_M_BEHANDLING& t = year.Treatments[i];
        const int32_t d = DateRecToRavnDate(t.BHD_DATO);
        // The date is a number of the form yyyymmdd, so 20030820 splits into 2003 and 820 and
        // passes for 2003, while 20030821 gives 821 and does not. An undated treatment fails the
        // year comparison and, unlike in ClassifyTreatments, is not logged.
        if (t.BHD_MARKAFGR_ID == crop.MAF_ID && d / 10000 == hostAar && d % 10000 <= 820)
            treatments.Add({d, static_cast<int32_t>(i + 1)});
    }
    for (int32_t n = 1; n <= treatments.Count(); ++n) {
        const auto [d, treatmentNo] = treatments.Get(n);
        TTreatmentPass pass(year, year.Treatments[static_cast<size_t>(treatmentNo - 1)]);
        pass.Collect([](const auto& p, int32_t) { return IsMachinePackage(p) && IsType(p, 15); });
        bool sows = false;
        pass.EachConsumption([&](const fr::TRec_M_MARKFORBRUG& c, int32_t) {
            // EachConsumption cannot be stopped from inside, so after a hit the remaining
            // consumptions are passed over here. They are not looked up and leave no log lines.
            if (sows)
                return;
            const std::optional<fr::TRec_LK_MASKINER> m = machine(c.MFB_FORBRUGSTYPEREF);
            if (!m)
                log(3, std::string("Kunne ikke finde post i LK_MASKINER: ") + c.MFB_FORBRUGSTYPEREF +
                           " Pr. " + std::to_string(d) + " på mark: " + subFieldLabel);
            else if (m->L1MAS_OPERATION == 1)
                sows = true;
        });
        // The first treatment that sows settles the answer; later ones are not examined, so their
        // missing machines are not logged either.
        if (sows)
            return true;
    }
    return false;
}

} // namespace kv
