// The tidy-up's steps: what is an orphan of what, and the lines each step writes.
#include "maintenance/tidyup/tidy_steps.h"

#include <unordered_map>
#include <vector>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "maintenance/tidyup/orphan_rows.h"
#include "maintenance/tidyup/sequence_numbers.h"
#include "maintenance/tidyup/tidy_names.h"

namespace kv {

namespace {

using Crop = gen6::TRec_M_MARKAFGR;
using SubFieldYear = gen6::TRec_M_DELMARKAAR;
using Treatment = gen6::TRec_M_BEHANDLING;
using Package = gen6::TRec_M_MARKFORBRUGSPAKKE;
using Consumption = gen6::TRec_M_MARKFORBRUG;
using Problem = gen6::TRec_M_PROBLEM;
using ManureEvent = gen6::TRec_M_HUSDYRGDNHAEND;
using NDistribution = gen6::TRec_M_N_DELING;
using CropRegistration = gen6::TRec_M_AFGRREGISTRERING;

// Removes rows whose counterpart is gone and then puts sequence numbers right. RunTidySteps runs
// the steps over the same buffers, each seeing what the earlier ones left. The first steps work
// upwards: a manure event takes its consumptions along, an emptied package goes, then an emptied
// treatment. The next work downwards from the sub-field years through crops, treatments and
// packages to problems, consumptions and field applications. Renumbering comes last, over the rows
// that remain. Each step returns the number of rows it changed, and these add up to the total.
constexpr int32_t ManurePackageType = 40;
constexpr int32_t FieldApplicationType = 3;
constexpr int32_t FirstPossibleYear = 1970;
constexpr int32_t LastPossibleYear = 2069;

// For steps in which no row of the child table is exempt from the search.
const auto Every = [](const auto&) { return true; };
// A crop id of 0 marks a row that hangs on no crop; the steps using this keep it even if its
// parent is missing. Other values are looked up.
const auto BelongsToCrop = [](int32_t cropId) { return cropId != 0; };
// The parents most steps look for: a crop, a package, each of the child's harvest year.
const auto CropKey = [](const Crop& c) { return MatchKey(c.MAF_ID, c.MAF_HOSTAAR); };
// Id and year must both match: package 12 of 2004 is no parent for a consumption of 2005.
const auto PackageKey = [](const Package& p) { return MatchKey(p.MFP_ID, p.MFP_HOSTAAR); };

// A row without comment is reported without "Kommentar:".
void ReportTreatment(const TTidyReport& report, const Treatment& t) {
    const std::string comment = LineText(t.BHD_KOMMENTAR);
    if (comment.empty())
        report.Line("¤0 Behandling slettet i %0:d. Dato: %1:s.", {t.BHD_HOSTAAR, LineDate(t.BHD_DATO)});
    else
        report.Line("¤0 Behandling slettet i %0:d. Dato: %1:s. Kommentar: %2:s.",
                    {t.BHD_HOSTAAR, LineDate(t.BHD_DATO), comment});
}

void ReportConsumption(const TTidyReport& report, const Consumption& c) {
    const std::string comment = LineText(c.MFB_KOMMENTAR);
    if (comment.empty())
        report.Line("¤0 Forbrug slettet i %0:d.", {c.MFB_HOSTAAR});
    else
        report.Line("¤0 Forbrug slettet i %0:d. Kommentar: %1:s.", {c.MFB_HOSTAAR, comment});
}

// Two steps delete treatments, one for want of packages and one for want of a crop, so a run can
// show this total twice.
void ReportTreatmentTotal(const TTidyReport& report, int32_t count) {
    report.Total(count, "¤0 Ialt: %0:d behandling%1:s slettet", "er");
}

int32_t DeleteManureEventsOutsideYears(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    int32_t count = 0;
    // Rows are numbered from 1. Delete leaves the positions of the others alone until Compact,
    // which RunTidySteps calls after the step.
    for (int32_t i = b.HusdyrGdn.Count(); i >= 1; --i) {
        pace.Tick();
        const int32_t year = b.HusdyrGdn.Row<ManureEvent>(i).GHN_AAR;
        // Both limits are possible years: 1970 and 2069 stay, 1969 and 2070 go. The events get no
        // line of their own here, only the total, which shows the limits as %2 and %3.
        if (year >= FirstPossibleYear && year <= LastPossibleYear)
            continue;
        b.HusdyrGdn.Delete(i);
        ++count;
    }
    report.Total(count, "¤0 Ialt: %0:d husdyrgødningshændelse%1:s fra før %2:d eller efter %3:d slettet", "r",
                 {FirstPossibleYear, LastPossibleYear});
    return count;
}

int32_t DeleteManureConsumptionsWithoutEvent(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // The keys come from the events left by the step before, so a consumption whose event lay
    // outside the years is deleted here. The event is matched by id alone, without the year.
    const TMatchKeys events = KeysOf<ManureEvent>(
        b.HusdyrGdn, [](const ManureEvent& e) { return MatchKey(e.GHN_ID); }, pace);
    // The consumptions of each package and year, the last first.
    std::unordered_map<TMatchKey, std::vector<int32_t>> ofPackage;
    // Grouping the row numbers once spares a walk through the whole consumption table for each
    // package. The numbers stay valid during the step because deleted rows are only marked until
    // Compact.
    for (int32_t i = b.Forbrug.Count(); i >= 1; --i) {
        pace.Tick();
        const Consumption& c = b.Forbrug.Row<Consumption>(i);
        ofPackage[MatchKey(c.MFB_FORBRUGSPAKKE_ID, c.MFB_HOSTAAR)].push_back(i);
    }
    int32_t count = 0;
    for (int32_t p = b.ForbrugPK.Count(); p >= 1; --p) {
        pace.Tick();
        const Package& package = b.ForbrugPK.Row<Package>(p);
        // The reference is read as an event id only in packages of this type; in others it is left
        // alone.
        if (package.MFP_FORBRUGSTYPENR != ManurePackageType)
            continue;
        const auto consumptions = ofPackage.find(MatchKey(package.MFP_ID, package.MFP_HOSTAAR));
        // A package without consumptions is left to the next step.
        if (consumptions == ofPackage.end())
            continue;
        for (const int32_t i : consumptions->second) {
            pace.Tick();
            // A package that another shares id and year with has had these consumptions looked at.
            if (b.Forbrug.Deleted(i))
                continue;
            const Consumption& c = b.Forbrug.Row<Consumption>(i);
            // The reference is a text column, so it is turned into a number first: "512" matches
            // the event with GHN_ID 512.
            if (events.contains(MatchKey(StrToIntOrMissing(c.MFB_FORBRUGSTYPEREF))))
                continue;
            // The line is written before the deletion, so it does not depend on what Delete does
            // to the row.
            report.Line("¤0 Forbrug (husdyrgødning) slettet i %0:d.", {c.MFB_HOSTAAR});
            b.Forbrug.Delete(i);
            ++count;
        }
    }
    report.Total(count, "¤0 Ialt: %0:d husdyrgødningsforbrug slettet.", "");
    return count;
}

int32_t DeletePackagesWithoutConsumptions(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // The roles are turned round: the package counts as the orphan and its consumptions as what it
    // needs. One consumption with the same package id and year is enough to keep it. Running after
    // the manure consumptions lets packages emptied there go too, and packages without a crop are
    // not exempt.
    const int32_t count = DeleteOrphans<Package, Consumption>(
        b.ForbrugPK, b.Forbrug, pace, Every,
        [](const Package& p) { return MatchKey(p.MFP_ID, p.MFP_HOSTAAR); },
        [](const Consumption& c) { return MatchKey(c.MFB_FORBRUGSPAKKE_ID, c.MFB_HOSTAAR); },
        [&](const Package& p) {
            // The type name is an argument here, filled in after translation, while
            // DeletePackagesWithoutTreatment makes it part of the text; the two steps therefore
            // look up different texts. A type without a name leaves the place empty.
            report.Line("¤0 Emne slettet i %0:d. Forbrugstype: %1:s.",
                        {p.MFP_HOSTAAR, ConsumptionTypeName(p.MFP_FORBRUGSTYPENR)});
        });
    report.Total(count, "¤0 Ialt: %0:d emne%1:s slettet.", "r");
    return count;
}

int32_t DeleteTreatmentsWithoutPackages(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Must follow the package step, so that a treatment whose last package was just deleted is
    // found as well. The chain upwards ends here: a crop may be without treatments.
    const int32_t count = DeleteOrphans<Treatment, Package>(
        b.Behandling, b.ForbrugPK, pace, Every,
        [](const Treatment& t) { return MatchKey(t.BHD_ID, t.BHD_HOSTAAR); },
        [](const Package& p) { return MatchKey(p.MFP_BEHANDLING_ID, p.MFP_HOSTAAR); },
        [&](const Treatment& t) { ReportTreatment(report, t); });
    ReportTreatmentTotal(report, count);
    return count;
}

int32_t DeleteCropsWithoutSubFieldYear(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Starts the way down. The key is the crop's sub-field, not its own id: a crop of 2004 on
    // sub-field 77 needs a sub-field year with 77 and 2004. The crops deleted here turn their own
    // rows into orphans for the steps that follow.
    const int32_t count = DeleteOrphans<Crop, SubFieldYear>(
        b.Afgroede, b.DelmarkAar, pace, Every,
        [](const Crop& c) { return MatchKey(c.MAF_DELMARK_ID, c.MAF_HOSTAAR); },
        [](const SubFieldYear& s) { return MatchKey(s.DMA_DELMARK_ID, s.DMA_HOSTAAR); },
        [&](const Crop& c) { report.Line("¤0 Afgrøde slettet i %0:d.", {c.MAF_HOSTAAR}); });
    report.Total(count, "¤0 Ialt: %0:d afgrøde%1:s slettet", "r");
    return count;
}

int32_t DeleteNDistributionsWithoutCrop(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Crop id 0 is not exempt here: such a row needs a crop with that id and year like any other.
    const int32_t count = DeleteOrphans<NDistribution, Crop>(
        b.NDeling, b.Afgroede, pace, Every,
        [](const NDistribution& n) { return MatchKey(n.NDL_MARKAFGR_ID, n.NDL_HOSTAAR); }, CropKey,
        [&](const NDistribution& n) {
            report.Line("¤0 NDeling slettet i %0:d. Dato: %1:s.", {n.NDL_HOSTAAR, LineDate(n.NDL_DATO)});
        });
    report.Total(count, "¤0 Ialt: %0:d NDdeling%1:s slettet", "er");
    return count;
}

int32_t DeleteCropRegistrationsWithoutCrop(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // As with the N distributions, no row is exempt. The line shows both the harvest year used for
    // the match and the registration date, which is not part of it.
    const int32_t count = DeleteOrphans<CropRegistration, Crop>(
        b.AfgrReg, b.Afgroede, pace, Every,
        [](const CropRegistration& r) { return MatchKey(r.ARG_MARKAFGR_ID, r.ARG_HOSTAAR); }, CropKey,
        [&](const CropRegistration& r) {
            report.Line("¤0 Afgrøderegistrering slettet i %0:d. Registreringsdato: %1:s.",
                        {r.ARG_HOSTAAR, LineDate(r.ARG_REGDATO)});
        });
    report.Total(count, "¤0 Ialt: %0:d afgrøderegistrering%1:s slettet", "er");
    return count;
}

int32_t DeleteTreatmentsWithoutCrop(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Here the exemption and the key use the same column, so a treatment with crop id 0 is never
    // looked up among the crops.
    const int32_t count = DeleteOrphans<Treatment, Crop>(
        b.Behandling, b.Afgroede, pace, [](const Treatment& t) { return BelongsToCrop(t.BHD_MARKAFGR_ID); },
        [](const Treatment& t) { return MatchKey(t.BHD_MARKAFGR_ID, t.BHD_HOSTAAR); }, CropKey,
        [&](const Treatment& t) { ReportTreatment(report, t); });
    ReportTreatmentTotal(report, count);
    return count;
}

int32_t DeletePackagesWithoutTreatment(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // The exemption looks at the package's own crop id, the match at its treatment. When treatment
    // 5 of 2004 has just gone, a package with treatment id 5, year 2004 and a crop goes too; with
    // crop id 0 it stays.
    const int32_t count = DeleteOrphans<Package, Treatment>(
        b.ForbrugPK, b.Behandling, pace, [](const Package& p) { return BelongsToCrop(p.MFP_MARKAFGR_ID); },
        [](const Package& p) { return MatchKey(p.MFP_BEHANDLING_ID, p.MFP_HOSTAAR); },
        [](const Treatment& t) { return MatchKey(t.BHD_ID, t.BHD_HOSTAAR); },
        [&](const Package& p) {
            // The type name is part of the text that is translated.
            report.Line("¤0 Emne slettet i %0:d. Forbrugstype: " + ConsumptionTypeName(p.MFP_FORBRUGSTYPENR) + ".",
                        {p.MFP_HOSTAAR});
        });
    report.Total(count, "¤0 Ialt: %0:d emne%1:s slettet", "r");
    return count;
}

int32_t DeleteProblemsWithoutPackage(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Comes after both steps that delete packages, so a problem is found whether its package was
    // empty or had lost its treatment.
    const int32_t count = DeleteOrphans<Problem, Package>(
        b.Problem, b.ForbrugPK, pace, [](const Problem& p) { return BelongsToCrop(p.PRB_MARKAFGR_ID); },
        [](const Problem& r) { return MatchKey(r.PRB_FORBRUGSPAKKE_ID, r.PRB_HOSTAAR); }, PackageKey,
        [&](const Problem& r) { report.Line("¤0 Problem slettet i %0:d.", {r.PRB_HOSTAAR}); });
    report.Total(count, "¤0 Ialt: %0:d problem%1:s slettet", "er");
    return count;
}

int32_t DeleteConsumptionsWithoutPackage(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Takes the consumptions of packages deleted on the way down, and those whose package was
    // missing from the start, which the manure step never reaches because it goes through the
    // packages.
    const int32_t count = DeleteOrphans<Consumption, Package>(
        b.Forbrug, b.ForbrugPK, pace, [](const Consumption& c) { return BelongsToCrop(c.MFB_MARKAFGR_ID); },
        [](const Consumption& c) { return MatchKey(c.MFB_FORBRUGSPAKKE_ID, c.MFB_HOSTAAR); }, PackageKey,
        [&](const Consumption& c) { ReportConsumption(report, c); });
    report.Total(count, "¤0 Ialt: %0:d forbrug slettet", "");
    return count;
}

int32_t DeleteFieldApplicationsWithoutConsumption(TTidyBuffers& b, const TTidyReport& report,
                                                  TTidyPace& pace) {
    // Here the event points to the consumption through GHN_REF_ID, the reverse of the manure
    // consumption step. Only type 3 is checked, and the match is by id alone, without a year. The
    // step has to follow the last deletion of consumptions, or events of those rows would be left
    // behind.
    const int32_t count = DeleteOrphans<ManureEvent, Consumption>(
        b.HusdyrGdn, b.Forbrug, pace,
        [](const ManureEvent& e) { return e.GHN_HAENDTYPE == FieldApplicationType; },
        [](const ManureEvent& e) { return MatchKey(e.GHN_REF_ID); },
        [](const Consumption& c) { return MatchKey(c.MFB_ID); },
        [&](const ManureEvent& e) {
            // The filter lets only type 3 through, so the constant gives the right name for each
            // row: "¤3 Fordeling".
            report.Line("¤0 Husdyrgødningshændelse slettet i %0:d. Husdyrgødningshændelse: %1:s. Startdato: %2:s. "
                        "Slutdato: %3:s",
                        {e.GHN_AAR, ManureEventTypeName(FieldApplicationType), LineDate(e.GHN_STARTDATO),
                         LineDate(e.GHN_SLUTDATO)});
        });
    report.Total(count, "¤0 Ialt: %0:d husdyrgødningshændelse%1:s slettet", "r");
    return count;
}

// The total line's ending: "mer" for one, "re" for more.
void ReportRenumbered(const TTidyReport& report, int32_t count, const char* text) {
    // Total cannot be used, as it leaves the ending empty for one row, while these words need an
    // ending in both cases: 1 gives "forbrugsløbenummer", 3 gives "forbrugsløbenumre".
    if (count != 0)
        report.Line(text, {count, count == 1 ? "mer" : "re"});
}

int32_t RenumberConsumptions(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // Sequence numbers run within a package, so its id is the column that groups the rows. It
    // follows the deletions, since a deleted consumption can leave a gap in the numbers.
    const int32_t count =
        RenumberSequence<Consumption>(b.Forbrug, pace, &Consumption::MFB_FORBRUGSPAKKE_ID,
                                      &Consumption::MFB_ID, &Consumption::MFB_LOBENR, "MFB_LOBENR");
    ReportRenumbered(report, count, "¤0 Ialt: %0:d forbrugsløbenum%1:s justeret");
    return count;
}

int32_t RenumberPackages(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    // The same for packages within their treatment. The rows renumbered count towards the error
    // total just like deleted ones.
    const int32_t count = RenumberSequence<Package>(b.ForbrugPK, pace, &Package::MFP_BEHANDLING_ID,
                                                    &Package::MFP_ID, &Package::MFP_LOBENR, "MFP_LOBENR");
    ReportRenumbered(report, count, "¤0 Ialt: %0:d emneløbenum%1:s justeret");
    return count;
}

} // namespace

int32_t RunTidySteps(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace) {
    int32_t total = 0;
    // The steps share one signature, which lets the braces hold them as plain function pointers; a
    // new step needs the same one. Its place matters: a step that looks for a parent has to come
    // after those that delete such parents.
    for (auto step :
         {DeleteManureEventsOutsideYears, DeleteManureConsumptionsWithoutEvent,
          DeletePackagesWithoutConsumptions, DeleteTreatmentsWithoutPackages, DeleteCropsWithoutSubFieldYear,
          DeleteNDistributionsWithoutCrop, DeleteCropRegistrationsWithoutCrop, DeleteTreatmentsWithoutCrop,
          DeletePackagesWithoutTreatment, DeleteProblemsWithoutPackage, DeleteConsumptionsWithoutPackage,
          DeleteFieldApplicationsWithoutConsumption, RenumberConsumptions, RenumberPackages}) {
        total += step(b, report, pace);
        // The next step sees the rows that are left, moved once.
        b.Compact();
    }
    return total;
}

} // namespace kv
