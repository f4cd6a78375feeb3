/*
 * Turns the host's record lists into the accounts file, one XML element per figure. The lists are
 * looked up by name once, and the main function then checks the period and calls the writing
 * helpers one after another. They append to the same XmlLines object, so the order of the calls is
 * the order of the elements in the file. Some helpers also hand back sums, which the main function
 * carries on into the later totals G_901 and G_902. Missing values travel through the arithmetic
 * helpers ending in M and come out as empty elements.
 */
#include "reports/xmlout2005/fertiliser_accounts_xml.h"

#include "platform/platform_errors.h"
#include "reports/framework/data_sets.h"
#include "reports/framework/value_helpers.h"
#include "reports/xmlout2005/xml_lines.h"

namespace kv::reports {

namespace {

// The record of a list that is read for a single set of figures. Further records are ignored, and
// an empty list raises the list's index error, which ends the whole file.
template <class Record> const Record& First(const kv_list* list) {
    return RecordAt<Record>(*list, 0);
}

// Each record of the list in list order, an empty slot raising the list's error.
template <class Record, class Visit> void ForEach(const kv_list* list, Visit&& visit) {
    for (int32_t i = 0; i < list->count; ++i)
        visit(RecordAt<Record>(*list, i));
}

// Joins the address lines with a comma and a blank, leaving out an empty second or third line:
// "Vej 1", "" and "Øby" become "Vej 1, Øby".
std::string Address(const FertiliserDataSets& data, const AddresseInfoRec& a) {
    std::string text = data.host.Text(a.Adresse1);
    for (const kv_text_handle more : {a.Adresse2, a.Adresse3}) {
        const std::string part = data.host.Text(more);
        if (!part.empty())
            text += ", " + part;
    }
    return text;
}

// The postal code is a number, so a missing one gives an empty element. The SE and telephone
// numbers are texts and keep leading zeros.
void WriteHolder(XmlLines& xml, const FertiliserDataSets& data, const AddresseInfoRec& a) {
    xml.Text("NAVNAVN", data.host.Text(a.Navn));
    xml.Text("NAVADRSS", Address(data, a));
    xml.Integer("NUMPOST", a.PostNr);
    xml.Text("TEKPOSBY", data.host.Text(a.By));
    xml.Text("NUMSE", data.host.Text(a.SENr));
    xml.Text("NUMTELEF", data.host.Text(a.TlfNr));
}

// G_308 is worked out here and not read: start plus Post2 plus received, less the sum of delivered
// and Post7. For example 1000 + 5000 + 500 - (800 + 200) = 5500. Post5 and Post6 are written but
// take no part in it.
void WriteLivestockManure(XmlLines& xml, const HusrdyrGdnRec& h) {
    xml.Real("G_310", h.StartKgN, 3);
    xml.Real("G_303", h.Post2, 3);
    xml.Real("G_304", h.ModtagetKgN, 3);
    xml.Real("G_305", h.AfsatKgN, 3);
    xml.Real("G_307", h.Post5, 3);
    xml.Real("G_306", h.Post6, 3);
    xml.Real("G_309", h.Post7, 3);
    xml.Real("G_308", SubM(AddM(AddM(h.StartKgN, h.Post2), h.ModtagetKgN), AddM(h.AfsatKgN, h.Post7)), 3);
}

// G_174 joins two fields into one received quantity, which the balance G_181 then uses. With start
// 100, UdbragtEfterPeriode 20, received 50, Modtaget2 10, Afsat1 15, Afsat2 5 and Post10 11 the
// balance is 109. Post8 and Post9 are only shown.
void WriteProcessedManure(XmlLines& xml, const ForarbejdetHusdyrGdnRec& f) {
    const double received = AddM(f.Modtaget1, f.NormProdKgN);
    xml.Real("G_172", f.StartKgN, 3);
    xml.Real("G_173", f.UdbragtEfterPeriode, 3);
    xml.Real("G_174", received, 3);
    xml.Real("G_175", f.Modtaget2, 3);
    xml.Real("G_176", f.Afsat1, 3);
    xml.Real("G_177", f.Afsat2, 3);
    xml.Real("G_178", f.Post8, 3);
    xml.Real("G_179", f.Post9, 3);
    xml.Real("G_180", f.Post10, 3);
    const double in = AddM(AddM(SubM(f.StartKgN, f.UdbragtEfterPeriode), received), f.Modtaget2);
    xml.Real("G_181", SubM(SubM(SubM(in, f.Afsat1), f.Afsat2), f.Post10), 3);
}

// The year's manure kinds; gives the sum of the second quantities (S4).
double WriteManureKinds(XmlLines& xml, const FertiliserDataSets& data) {
    struct Kind {
        int32_t type;
        const char* name;
    };
    // The order of this table is the order of the elements in the file, which follows neither the
    // type numbers nor the element numbers. Type 9 stands last, right before the sums.
    static const Kind kinds[] = {{1, "G_601"}, {2, "G_602"}, {5, "G_603"}, {6, "G_604"},   {7, "G_605"},
                                 {3, "G_606"}, {4, "G_607"}, {8, "G_611"}, {100, "G_612"}, {9, "G_608"}};
    // The sums start at zero and not at missing, so a year without any kinds still gives 0.000 in
    // G_609 and G_610.
    double s2 = 0, s4 = 0;
    for (const Kind& kind : kinds) {
        const OrgGdnTypeRec* found = nullptr;
        // ForEach cannot stop early, so the null test is what makes the first matching record win
        // over later duplicates.
        ForEach<OrgGdnTypeRec>(data.OrgGdnType, [&](const OrgGdnTypeRec& r) {
            if (found == nullptr && r.Aar == XmlPlanaar && r.Type == kind.type)
                found = &r;
        });
        const std::string second = std::string(kind.name) + "_2";
        const std::string fourth = std::string(kind.name) + "_4";
        // A kind without a record this year keeps its two elements, empty, and adds nothing to the
        // sums.
        if (found == nullptr) {
            xml.Empty(second.c_str());
            xml.Empty(fourth.c_str());
            continue;
        }
        // Only type 9 carries its name along, and G_608_1 is left out altogether when that kind
        // has no record.
        if (kind.type == 9)
            xml.Text("G_608_1", data.host.Text(found->Navn));
        xml.Real(second.c_str(), found->KgN1, 3);
        xml.Real(fourth.c_str(), found->KgN2, 3);
        s2 = AddM(s2, found->KgN1);
        s4 = AddM(s4, found->KgN2);
    }
    xml.Real("G_609", s2, 3);
    xml.Real("G_610", s4, 3);
    return s4;
}

// The two sums shown as G_706 and G_813, handed back because G_901 adds them up again.
struct CommercialTotals {
    double t700;
    double t800;
};

// The nested subtraction means that Post4 counts towards t700: posts 1, 2, 3 and 4 give 1 + (2 -
// (3 - 4)) = 4, with G_707 at -1. In the same way t800 is Post5 + Post6 - Post7 + Post8.
CommercialTotals WriteCommercialFertiliser(XmlLines& xml, const HandelsGdnRec& h) {
    const double t700 = AddM(h.Post1, SubM(h.Post2, SubM(h.Post3, h.Post4)));
    const double t800 = AddM(SubM(AddM(h.Post5, h.Post6), h.Post7), h.Post8);
    xml.Real("G_708", h.Post1, 3);
    xml.Real("G_703", h.Post2, 3);
    xml.Real("G_705", h.Post3, 3);
    xml.Real("G_704", h.Post4, 3);
    xml.Real("G_707", SubM(h.Post3, h.Post4), 3);
    xml.Real("G_706", t700, 3);
    xml.Real("G_808", h.Post5, 3);
    xml.Real("G_809", h.Post6, 3);
    xml.Real("G_810", h.Post7, 3);
    xml.Real("G_811", h.Post8, 3);
    xml.Real("G_812", SubM(h.Post7, h.Post8), 3);
    xml.Real("G_813", t800, 3);
    return {t700, t800};
}

// One direction of the year's nitrogen transfers; the block is left out when none qualifies.
// Gives the sum of their quantities, missing when there is none.
double WriteTransfers(XmlLines& xml, const FertiliserDataSets& data, int32_t direction, const char* outer,
                      const char* inner, const char* row, const char* seNr, const char* kgN) {
    double sum = MissingReal;
    bool opened = false;
    ForEach<OverdragetForbrugRec>(data.OverdragetForbrug, [&](const OverdragetForbrugRec& r) {
        if (r.Aar != XmlPlanaar || r.Retning != direction)
            return;
        // The outer tags wait for the first row that qualifies, which is how the block disappears
        // when there is none.
        if (!opened) {
            xml.Open(outer);
            xml.Open(inner);
            opened = true;
        }
        xml.Open(row);
        xml.Text(seNr, data.host.Text(r.SENr));
        xml.Integer(kgN, r.KgN);
        xml.Close();
        // A transfer without a quantity still gets its row, with an empty element, but is kept out
        // of the sum.
        if (!IsMissingInt(r.KgN))
            sum = AddM(sum, IntToRealM(r.KgN));
    });
    // One Close for the inner block and one for the outer, matching the two Opens above.
    if (opened) {
        xml.Close();
        xml.Close();
    }
    return sum;
}

void WritePlantCover(XmlLines& xml, const PlantedaekkeRec& p) {
    // Only a negative correction lowers the area in G_103; a positive one is shown in G_111
    // instead. Areas 10 and 5 with -2.5 give 12.5 and 0, with 3 they give 15 and 3.
    const bool noCorrection = IsMissingReal(p.Korrektion) || p.Korrektion > 0;
    xml.Cross("G_109", p.Fritaget != 0);
    xml.Cross("G_110", p.Flag2 != 0);
    xml.Real("G_103", noCorrection ? AddM(p.Areal1, p.Areal2) : AddM(p.Areal1, AddM(p.Korrektion, p.Areal2)),
             4);
    xml.Real("G_111", !IsMissingReal(p.Korrektion) && p.Korrektion >= 0 ? p.Korrektion : 0.0, 4);
    xml.Real("G_112", p.EfterAfgrOverskudTidl, 4);
    xml.Real("G_104", p.EfterAfgrGrundareal, 4);
    xml.Real("G_105", p.ArealMedEfterAfgr, 4);
}

void WriteHarmony(XmlLines& xml, const HarmoniRec& h) {
    xml.Real("G_201", h.DE3, 4);
    xml.Real("G_202", h.DE4, 4);
    xml.Real("G_207", h.DE2, 4);
    xml.Real("G_208", h.DE1, 4);
    xml.Real("G_203", h.DE5, 4);
    xml.Real("G_204", AddM(AddM(AddM(AddM(h.DE1, h.DE3), h.DE4), h.DE2), h.DE5), 4);
    // G_209 starts from the same five DE figures as G_204, then adds the supplements and takes off
    // the deductions. IntToRealM turns a missing integer into a missing real, so that it is
    // skipped: DE1 40 and DEFradrag 1 with all else missing give 39.
    double total = IntToRealM(h.DETillaeg1);
    for (const double de : {h.DE1, h.DE2, h.DE3, h.DE4, h.DE5, h.HarmoniTillaeg})
        total = AddM(total, de);
    total = SubM(SubM(total, h.HarmoniFradrag), IntToRealM(h.DEFradrag));
    xml.Real("G_209", AddM(total, IntToRealM(h.DETillaeg2)), 4);
    xml.Cross("G_403", h.HarmoniKode == 5);
}

// The first store record with the number, optionally only of the accounts' year or only of goods
// code 100; null when none fits. The result points to the record itself.
const OrgGdnLagreRec* FindStore(const FertiliserDataSets& data, int32_t lagerNr, bool ofTheYear,
                                bool processedKind) {
    const OrgGdnLagreRec* found = nullptr;
    ForEach<OrgGdnLagreRec>(data.OrgGdnLagre, [&](const OrgGdnLagreRec& r) {
        if (found == nullptr && r.LagerNr == lagerNr && (!ofTheYear || r.Aar == XmlPlanaar) &&
            (!processedKind || r.GoedningsKode == 100))
            found = &r;
    });
    return found;
}

// Goods code 9 gets a fixed text in place of the store's own name, and an unknown store gives an
// empty name.
std::string StoreName(const FertiliserDataSets& data, int32_t lagerNr) {
    const OrgGdnLagreRec* store = FindStore(data, lagerNr, true, false);
    if (store == nullptr)
        return {};
    return store->GoedningsKode == 9 ? "Bl. husdyrgødning" : data.host.Text(store->Navn);
}

void WriteDeliveries(XmlLines& xml, const FertiliserDataSets& data) {
    // The totals stand in the page head before the rows, so they need a pass of their own over the
    // list. Either flag keeps a delivery out of them, while only Udeladt1 keeps it out of the
    // rows. If no listed delivery counts, both totals stay missing and their elements empty.
    double d1 = MissingReal, d2 = MissingReal;
    ForEach<AfsatGdnRec>(data.AfsatGdn, [&](const AfsatGdnRec& r) {
        if (r.Aar == XmlPlanaar && r.Udeladt1 == 0 && r.Udeladt2 == 0) {
            d1 = AddM(d1, MulM(r.Tons, r.KgNPrTon));
            d2 = AddM(d2, r.DE);
        }
    });
    bool opened = false;
    ForEach<AfsatGdnRec>(data.AfsatGdn, [&](const AfsatGdnRec& r) {
        if (r.Aar != XmlPlanaar || r.Udeladt1 != 0)
            return;
        if (!opened) {
            xml.Open("GABILAG");
            xml.Open("GASIDE");
            xml.Empty("G_917_1");
            xml.Empty("G_918_1");
            xml.Empty("G_151");
            xml.Real("G_161", d1, 3);
            xml.Real("G_162", d2, 3);
            opened = true;
        }
        xml.Open("GAROW");
        xml.Text("G_153", data.host.Text(r.AftagerSENr));
        xml.Text("G_154", StoreName(data, r.LagerNr));
        // This search is not bound to the year, so the utilisation may come from another record
        // than the name in G_154 does.
        const OrgGdnLagreRec* processed = FindStore(data, r.LagerNr, false, true);
        xml.Real("G_165", processed != nullptr ? processed->MinUdnyttelse : MissingReal, 2);
        xml.Real("G_155", MulM(r.Tons, r.KgNPrTon), 4);
        xml.Real("G_156", r.DE, 4);
        xml.Empty("G_160");
        xml.Close();
    });
    if (opened) {
        xml.Close();
        xml.Close();
    }
}

} // namespace

// The host must be set first, as every lookup below goes through it. The struct keeps pointers to
// the lists and copies no records.
FertiliserDataSets FertiliserDataSets::LookUp(kv_strings* host) {
    FertiliserDataSets d;
    d.host = DataSetList(host);
    d.AddresseInfo = &d.host.List("AddresseInfo");
    d.Periode = &d.host.List("Periode");
    d.Arealsum = &d.host.List("Arealsum");
    d.Plantedaekke = &d.host.List("Plantedaekke");
    d.HektarStotte = &d.host.List("HektarStotte");
    d.DelMarkListe = &d.host.List("DelMarkListe");
    d.NKvote = &d.host.List("NKvote");
    d.OverdragetForbrug = &d.host.List("OverdragetForbrug");
    d.Harmoni = &d.host.List("Harmoni");
    d.HusrdyrGdn = &d.host.List("HusrdyrGdn");
    d.ForarbejdetHusdyrGdn = &d.host.List("ForarbejdetHusdyrGdn");
    d.OrgGdnType = &d.host.List("OrgGdnType");
    d.HandelsGdn = &d.host.List("HandelsGdn");
    d.AfsatGdn = &d.host.List("AfsatGdn");
    d.OrgGdnLagre = &d.host.List("OrgGdnLagre");
    d.Pesticider = &d.host.List("Pesticider");
    d.Okologi = &d.host.List("Okologi");
    d.EjendomInfo = &d.host.List("EjendomInfo");
    return d;
}

std::string FertiliserAccountsXml(const FertiliserDataSets& data, const std::string& contactText) {
    const PeriodeRec& periode = First<PeriodeRec>(data.Periode);
    // Both ends must be 2004; 2003/2004 and 2004/2005 are refused before any element is built.
    if (periode.FraAar != XmlPlanaar || periode.TilAar != XmlPlanaar)
        throw Exception("Data indeholder ikke høståret " + std::to_string(XmlPlanaar));

    const AddresseInfoRec& address = First<AddresseInfoRec>(data.AddresseInfo);
    XmlLines xml("GR2004v1", "GR2003v1.DTD",
                 {{"senr", data.host.Text(address.SENr)}, {"skemanr", "0000000000"}, {"kilde", "Kv"}});
    WriteHolder(xml, data, address);
    xml.Empty("G_917");
    xml.Empty("G_918");

    const ArealsumRec& areas = First<ArealsumRec>(data.Arealsum);
    // Plain addition and not AddM: if one of the areas is missing the element is empty, where AddM
    // would show the other area as if it were the total.
    xml.Real("G_101", areas.Areal1 + areas.Areal2, 4);
    const HarmoniRec& harmony = First<HarmoniRec>(data.Harmoni);
    xml.Real("G_106", harmony.Harmoniareal, 4);

    WriteLivestockManure(xml, First<HusrdyrGdnRec>(data.HusrdyrGdn));
    WriteProcessedManure(xml, First<ForarbejdetHusdyrGdnRec>(data.ForarbejdetHusdyrGdn));
    const double s4 = WriteManureKinds(xml, data);
    const CommercialTotals trade = WriteCommercialFertiliser(xml, First<HandelsGdnRec>(data.HandelsGdn));

    const NKvoteRec& quota = First<NKvoteRec>(data.NKvote);
    // When the requirement is missing, G_804 is empty and the figure adds nothing to G_901.
    const double t804 = IntToRealM(quota.UdnytKravAndenOrgGdn);
    xml.Real("G_805", AddM(t804, SubM(quota.AndenOrgForbrugFoer, quota.AndenOrgForbrugEfter)), 3);
    xml.Real("G_806", quota.AndenOrgForbrugFoer, 3);
    xml.Real("G_807", quota.AndenOrgForbrugEfter, 3);
    xml.Real("G_804", t804, 3);
    // The two quotas less a deduction of area times factor, for example 20000 + 500 - 3 × 42 =
    // 20374.
    const double t501 = SubM(AddM(quota.KvoteMarker, quota.KvoteEkstra),
                             MulM(quota.ArealEfterAfgrForfrugt, IntToRealM(quota.ForfrugtFaktor)));
    xml.Real("G_501", t501, 3);
    // Needs the sums returned by the manure and trade helpers: 9500 + missing + 4000 + 0 gives
    // 13500.
    const double t901 = AddM(AddM(AddM(trade.t700, t804), s4), trade.t800);
    xml.Real("G_901", t901, 3);

    // Direction 1 is taken off the balance and direction 2 added to it: 20374 - 13500 - 300 + 200
    // = 6774. A direction without transfers is missing and changes nothing.
    const double r1 = WriteTransfers(xml, data, 1, "GAKGMOD", "GAMOD", "GASEMOD", "G_906", "G_914");
    const double r2 = WriteTransfers(xml, data, 2, "GAKGOVD", "GAOVD", "GASEOVD", "G_904", "G_915");
    xml.Real("G_902", AddM(SubM(SubM(t501, t901), r1), r2), 3);

    xml.Cross("G_401", quota.SkemaA1 != 0);
    xml.Text("G_404", contactText);
    WritePlantCover(xml, First<PlantedaekkeRec>(data.Plantedaekke));
    WriteHarmony(xml, harmony);
    xml.Empty("G_910");
    xml.Empty("G_911");
    WriteDeliveries(xml, data);

    xml.Empty("MATERIALE");
    xml.Empty("GENBEM");
    xml.Text("INDBFORM", "G");
    xml.Empty("BEGGESKM");
    xml.Integer("PLANAAR", XmlPlanaar);
    // Finish also reports characters that XML forbids, so a bad text anywhere above raises here
    // and no bytes are returned.
    return xml.Finish();
}

} // namespace kv::reports
