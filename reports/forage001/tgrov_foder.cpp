/*
 * Prints a plan year's roughage yields in six sections, with a sum per section, a grand total and
 * the feed units per dairy cow. CreateForm builds the bands and gives them closures, AssignData
 * points the members at the data sets, and StartRun sorts the lists and fills lines_ when a print
 * begins. The sub-detail then moves line_ through lines_ while the closures read the current line.
 * Sums are gathered during printing, from line to section to grand total, so the figures depend on
 * the bands being handled in that order.
 */
#include "reports/forage001/tgrov_foder.h"

#include "reports/framework/sort_comparers.h"
#include "reports/framework/value_helpers.h"

#include <QString>

#include <cmath>
#include <cstring>

namespace kv::reports {

using namespace kv::report;

namespace {

// AssignData pairs these names with the list members by index, so a name added or moved here needs
// the same change there. ForageInfo announces the same array.
const char* const Requests[] = {"EjendomInfo",    "Periode",      "AddresseInfo",
                                "DyrkningsListe", "MarkAfgrInfo", "Husrdyrhold"};

// Indexed by Line::section, 0 to 5, and therefore in the same order as the sections array in
// StartRun.
const char* const SectionNames[] = {"Græs,afgræsning", "Græs,slæt",      "Grønkorn/helsæd/lucerne m.v.",
                                    "Foderroer, rod",  "Foderroer, top", "Silomajs"};

Label& Text(ReportBand& band, const std::string& name, double left, double top, double width,
            const std::string& caption, TextAlign align = TextAlign::Left, bool bold = false) {
    Label& label = band.AddLabel(name, left, top, width, 4, caption);
    label.font = ReportFont("Arial", 9, bold);
    label.alignment = align;
    return label;
}

// Keeps the last three digits of the code: 1850 gives 850, which falls in the range 800 to 899.
int32_t Use(const DyrkningsListeRec& y) {
    return y.AnvendelsesKode % 1000;
}

// Both ends belong to the range.
bool Between(int32_t x, int32_t low, int32_t high) {
    return x >= low && x <= high;
}

// Columns: crop, area, yield per ha, total, unit.
constexpr double CropLeft = 0, AreaLeft = 70, PerHaLeft = 95, TotalLeft = 125, UnitLeft = 152;

} // namespace

DllInfo ForageInfo() {
    DllInfo info;
    info.no = 1001;
    info.validFrom = EncodeDate(2000, 8, 1);
    info.validTo = EncodeDate(1901, 1, 1);
    info.title = "Grovfoderoversigt";
    info.dataSets.assign(std::begin(Requests), std::end(Requests));
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

// The base form comes first because the labels and bands used below are made there. The closures
// hold this and references to labels, so they are valid only while the form and its bands exist.
void TGrovFoder::CreateForm() {
    TBasisRapport::CreateForm();
    functions_.Register("GROUPTRIGGER",
                        {"GROUPTRIGGER(<X>)|", "7S", "Korvane",
                         GroupTriggerOn([this](const std::string& band) { return GroupValue(band); })});
    lblRapportNavn->caption = "Grovfoderoversigt";
    // Every print starts here, so lines, position and totals are built anew and nothing is left
    // from an earlier run.
    Rapport.beforePrint = [this](BandReport&, bool&) { StartRun(); };
    phbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& periode = RecordAt<PeriodeRec>(*periode_, 0);
        lblPeriode->caption = "Planperiode " + FmtFixed0(periode.FraAar) + "/" + FmtFixed0(periode.TilAar);
    };
    pfbRap->beforePrint = [this](ReportBand&, bool&) {
        const auto& ejendom = RecordAt<EjendomInfoRec>(*ejendom_, 0);
        lblFagcenter->caption = DataSets().Text(ejendom.Fagcenter);
        lblbruger->caption = DataSets().Text(ejendom.Bruger);
        lblejendom->caption = DataSets().Text(ejendom.Ejendom);
    };

    SubDetail& sub = Rapport.AddSubDetail("sbdUdbytterGruppe", 0);
    // Lets the heads and the total be printed even in a year without any line.
    sub.printIfEmpty = true;
    // Steps first and tests afterwards, which is why StartRun leaves line_ at -1. With two lines
    // it answers yes at 0 and 1 and no at 2, so line_ ends one past the last line.
    sub.needData = [this](bool& more) {
        ++line_;
        more = line_ < static_cast<int>(lines_.size());
    };
    ReportBand& heads = Rapport.AddSubDetailHeader(sub, "GrpHeader", 12);
    Text(heads, "lblFoderemner", CropLeft, 4, 60, "Foderemner", TextAlign::Left, true);
    Text(heads, "lblHa", AreaLeft, 4, 22, "ha", TextAlign::Right, true);
    Text(heads, "lblPrHa", PerHaLeft, 4, 25, "Pr.ha", TextAlign::Right, true);
    Text(heads, "lblIAltKol", TotalLeft, 4, 25, "I alt", TextAlign::Right, true);
    Shape& rule = heads.Add<Shape>("shpKolonner", 0, 10, 170, 0.3);
    rule.shape = ShapeType::HorizontalLine;

    // The section's group: its name before its first line, its sum after its last.
    ReportBand& anchor = *sub.detail;
    // The detail band is only an anchor for the chain of section name, crop line and section sum.
    // The chain relies on a child band being handled even when its parent sets print to false, as
    // the section name does on all but a section's first line.
    anchor.beforePrint = [](ReportBand&, bool& print) { print = false; };
    ReportBand& section = Rapport.AddChild(anchor, "grpUdbytter", 7);
    Label& sectionName = Text(section, "lblGruppe", CropLeft, 2, 80, "", TextAlign::Left, true);
    section.beforePrint = [this, &sectionName](ReportBand&, bool& print) {
        print = FirstOfSection();
        if (!print)
            return;
        // Reset before the section's first crop line adds to it. It starts as missing and not as
        // 0, so a sum to which nothing was added can be told from a real 0.
        sectionTotal_ = MissingReal;
        sectionName.caption = SectionNames[lines_[static_cast<size_t>(line_)].section];
    };
    ReportBand& cropLine = Rapport.AddChild(section, "sbdUdbytter", 5);
    Label& crop = Text(cropLine, "lblAfgroede", CropLeft + 4, 0.5, 64, "");
    crop.wordWrap = true; // a crop's name wider than its column takes a second line
    Label& area = Text(cropLine, "lblAreal", AreaLeft, 0.5, 22, "", TextAlign::Right);
    Label& perHa = Text(cropLine, "lblPrHaUdbytte", PerHaLeft, 0.5, 25, "", TextAlign::Right);
    Label& total = Text(cropLine, "lblUdbytte", TotalLeft, 0.5, 25, "", TextAlign::Right);
    Text(cropLine, "lblFe", UnitLeft, 0.5, 10, "fe");
    cropLine.beforePrint = [this, &crop, &area, &perHa, &total](ReportBand&, bool&) {
        const Line& line = lines_[static_cast<size_t>(line_)];
        crop.caption = line.crop;
        area.caption = FmtReal1(line.area);
        // Total over area gives an average weighted by area: 27000 fe on 5 ha is 5400 per ha.
        perHa.caption = FmtReal0(DivM(line.total, line.area));
        total.caption = FmtReal0(line.total);
        // The section sum grows as lines are printed, so this must run once for each line and
        // before the section's foot.
        sectionTotal_ = AddM(sectionTotal_, line.total);
    };
    ReportBand& sectionFoot = Rapport.AddChild(cropLine, "FootSumUdbytter", 7);
    Text(sectionFoot, "lblIAlt", CropLeft + 4, 1, 40, "I alt", TextAlign::Left, true);
    Label& sectionSum = Text(sectionFoot, "lblSumUdbytte", TotalLeft, 1, 25, "", TextAlign::Right, true);
    Text(sectionFoot, "lblSumFe", UnitLeft, 1, 10, "fe", TextAlign::Left, true);
    // Handled after the crop line, so at a section's last line the sum already includes that line.
    // Only then does it go into the grand total; adding it on every line would count the section's
    // earlier lines again.
    sectionFoot.beforePrint = [this, &sectionSum](ReportBand&, bool& print) {
        print = LastOfSection();
        if (!print)
            return;
        sectionSum.caption = FmtReal0(sectionTotal_);
        grandTotal_ = AddM(grandTotal_, sectionTotal_);
    };

    ReportBand& grand = Rapport.AddSubDetailFooter(sub, "FootHeader", 10);
    Shape& grandRule = grand.Add<Shape>("shpTotal", 0, 1, 170, 0.3);
    grandRule.shape = ShapeType::HorizontalLine;
    Text(grand, "lblTotaludbytte", CropLeft, 3, 60, "Totaludbytte", TextAlign::Left, true);
    Label& grandSum = Text(grand, "lblTotal", TotalLeft, 3, 25, "", TextAlign::Right, true);
    Text(grand, "lblTotalFe", UnitLeft, 3, 10, "fe", TextAlign::Left, true);
    grand.beforePrint = [this, &grandSum](ReportBand&, bool&) { grandSum.caption = FmtReal0(grandTotal_); };

    ReportBand& key = Rapport.AddBand(BandType::Summary, "sbdNoegleTal", 16);
    Text(key, "lblNoegletal", CropLeft, 3, 60, "Nøgletal", TextAlign::Left, true);
    Text(key, "lblFePrAarsko", CropLeft + 4, 9, 60, "Antal fe pr. årsko");
    Label& perCow = Text(key, "lblFePrKo", TotalLeft, 9, 25, "", TextAlign::Right);
    Text(key, "lblKoFe", UnitLeft, 9, 10, "fe");
    // The summary comes after the sub-detail, when grandTotal_ is complete. With 270000 fe and 50
    // cows it prints 5400. If no cow was counted, the divisor is missing rather than 0.
    key.beforePrint = [this, &perCow](ReportBand&, bool&) {
        perCow.caption = FmtFixed0(DivM(grandTotal_, DairyCows()));
    };
}

bool TGrovFoder::AssignData(kv_strings* dataSets) {
    // A failure inside is reported under code 6. The base class must take the data sets first,
    // because the lists are then fetched through DataSets().
    return ReportLibrary::Instance().Guard(6, [&] {
        if (!TBasisRapport::AssignData(dataSets))
            return false;
        kv_list** lists[] = {&ejendom_, &periode_, &adresse_, &yields_, &crops_, &holdings_};
        // The members point at the lists in the data sets and hold no copies, so StartRun sorts
        // those lists in place.
        for (size_t i = 0; i < std::size(lists); ++i)
            *lists[i] = &DataSets().List(Requests[i]);
        return true;
    });
}

void TGrovFoder::StartRun() {
    // The list is for the later year of the plan period: FraAar 2003 gives 2004.
    year_ = RecordAt<PeriodeRec>(*periode_, 0).FraAar + 1;
    const DataSetList& texts = DataSets();
    // Orders by year, use, yield per hectare and crop name, with missing yields before known ones.
    // The order matters beyond looks: the loop that builds lines_ merges only neighbours. The
    // records are copied out of the raw list memory before their fields are read.
    SortList(*yields_, [&texts](const void* a, const void* b) {
        DyrkningsListeRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Aar != y.Aar)
            return x.Aar < y.Aar ? -1 : 1;
        if (Use(x) != Use(y))
            return Use(x) < Use(y) ? -1 : 1;
        const bool mx = IsMissingReal(x.UdbyttePrHa), my = IsMissingReal(y.UdbyttePrHa);
        if (mx != my)
            return mx ? -1 : 1;
        if (!mx) {
            // Yields at most half a feed unit apart count as equal (rounded halves to even).
            const double d = std::nearbyint(x.UdbyttePrHa - y.UdbyttePrHa);
            if (d != 0)
                return d < 0 ? -1 : 1;
        }
        return CompareTextDanish(texts.Text(x.AfgroedeNavn), texts.Text(y.AfgroedeNavn));
    });
    SortList(*crops_, [](const void* a, const void* b) {
        MarkAfgrInfoRec x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x.Aar != y.Aar)
            return x.Aar < y.Aar ? -1 : 1;
        if (x.AfgroedeKode != y.AfgroedeKode)
            return x.AfgroedeKode < y.AfgroedeKode ? -1 : 1;
        return x.AfgroedeId < y.AfgroedeId ? -1 : x.AfgroedeId > y.AfgroedeId ? 1 : 0;
    });

    // Crop codes are turned into sets of crop ids, because the yield records are matched by id.
    // CropKeys reads year_, so the year must be set before this.
    const std::set<int32_t> k1 = CropKeys(
        [](int32_t c) { return Between(c, 2000, 2459) || Between(c, 4100, 4299) || Between(c, 4600, 4699); });
    // The gap from 4460 to 4469 is deliberate in effect: those codes form the maize set below and
    // get a section of their own.
    const std::set<int32_t> k2 =
        CropKeys([](int32_t c) { return Between(c, 4300, 4459) || Between(c, 4490, 4499); });
    const std::set<int32_t> beets = CropKeys([](int32_t c) { return Between(c, 4000, 4039); });
    const std::set<int32_t> maize = CropKeys([](int32_t c) { return Between(c, 4460, 4469); });
    auto cut = [](int32_t u) { return Between(u, 900, 999); };
    auto cutOrWhole = [](int32_t u) { return Between(u, 900, 999) || u == 40; };
    // Same order as SectionNames. The first section takes any crop and goes by use alone. The two
    // beet sections share one crop set, and the use tells them apart: 200 for the root, 210 for
    // the top.
    const std::vector<int> sections[6] = {
        Yields(nullptr, [](int32_t u) { return Between(u, 800, 899); }),
        Yields(&k1, cut),
        Yields(&k2, cutOrWhole),
        Yields(&beets, [](int32_t u) { return u == 200; }),
        Yields(&beets, [](int32_t u) { return u == 210; }),
        Yields(&maize, cutOrWhole),
    };

    lines_.clear();
    for (int s = 0; s < 6; ++s) {
        const std::vector<int>& list = sections[s];
        // Has no step of its own: the inner loop moves i on, at least once, since the first name
        // equals itself. Neighbours with equal names become one line, so 2 ha at 6000 and 3 ha at
        // 5000 give 5 ha and 12000 + 15000 = 27000 fe.
        for (size_t i = 0; i < list.size();) {
            Line line{s, texts.Text(Yield(list[i]).AfgroedeNavn), MissingReal, MissingReal};
            for (; i < list.size() &&
                   CompareTextDanish(texts.Text(Yield(list[i]).AfgroedeNavn), line.crop) == 0;
                 ++i) {
                const DyrkningsListeRec& y = Yield(list[i]);
                line.area = AddM(line.area, y.Areal);
                line.total = AddM(line.total, MulSkipM(y.UdbyttePrHa, y.Areal));
            }
            lines_.push_back(std::move(line));
        }
    }
    line_ = -1;
    sectionTotal_ = grandTotal_ = MissingReal;
}

std::set<int32_t> TGrovFoder::CropKeys(bool (*inRange)(int32_t code)) const {
    std::set<int32_t> keys;
    for (int32_t i = 0; i < crops_->count; ++i) {
        const auto& crop = RecordAt<MarkAfgrInfoRec>(*crops_, i);
        if (crop.Aar == year_ && inRange(crop.AfgroedeKode))
            keys.insert(crop.AfgroedeId);
    }
    return keys;
}

// Returns positions in yields_, in its sorted order, so they hold only until the list is sorted
// again. A null keys means that any crop fits.
std::vector<int> TGrovFoder::Yields(const std::set<int32_t>* keys, bool (*useFits)(int32_t use)) const {
    std::vector<int> positions;
    for (int32_t i = 0; i < yields_->count; ++i) {
        const DyrkningsListeRec& y = Yield(i);
        // Written as a negated comparison so that a NaN yield is dropped along with zero and
        // negative ones. Only yields in "fe" pass, since the lines are added together and labelled
        // with that unit.
        if (y.Aar != year_ || !useFits(Use(y)) || !(y.UdbyttePrHa > 0) ||
            DataSets().Text(y.UdbytteEnhed) != "fe")
            continue;
        if (keys != nullptr && keys->count(y.AfgroedeId) == 0)
            continue;
        positions.push_back(i);
    }
    return positions;
}

double TGrovFoder::DairyCows() const {
    double cows = MissingReal;
    std::set<int32_t> seen;
    for (int32_t i = 0; i < holdings_->count; ++i) {
        const auto& h = RecordAt<HusrdyrholdRec>(*holdings_, i);
        // A herd number counts once in the year, by its first record: a second record of 60
        // animals does not make 120. The year is tested first, so a record of another year does
        // not mark the herd as seen.
        if (h.Aar != year_ || !seen.insert(h.HoldNr).second)
            continue;
        // Both limits are exclusive; a value of exactly 5000 or 10000 leaves the herd out.
        if (h.DyreGruppe == 1 && h.KorrVaerdi1 > 5000 && h.KorrVaerdi1 < 10000)
            cows = AddM(cows, h.AntalDyr);
    }
    return cows;
}

// Needs line_ to be on a line. The test for 0 comes first, so the line before is read only where
// there is one. For sections 0, 0, 2 the first lines are at 0 and 2, the last ones at 1 and 2.
bool TGrovFoder::FirstOfSection() const {
    return line_ == 0 ||
           lines_[static_cast<size_t>(line_ - 1)].section != lines_[static_cast<size_t>(line_)].section;
}

bool TGrovFoder::LastOfSection() const {
    const size_t next = static_cast<size_t>(line_ + 1);
    return next == lines_.size() || lines_[next].section != lines_[static_cast<size_t>(line_)].section;
}

std::string TGrovFoder::GroupValue(const std::string& band) const {
    const QString name = QString::fromStdString(band);
    // Gives "1" to "6" while on a line and "7" before the first or after the last, a value no
    // section has. Band names are compared without regard to case.
    if (name.compare(QLatin1String("grpUdbytter"), Qt::CaseInsensitive) == 0)
        return line_ >= 0 && line_ < static_cast<int>(lines_.size())
                   ? std::to_string(lines_[static_cast<size_t>(line_)].section + 1)
                   : "7";
    // A constant, so the value for this band does not change from line to line.
    if (name.compare(QLatin1String("GrpHeader"), Qt::CaseInsensitive) == 0)
        return "Only_Triggered_once";
    return std::string();
}

} // namespace kv::reports
