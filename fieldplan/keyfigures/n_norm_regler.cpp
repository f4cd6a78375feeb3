// The decision table of the N-norm variants and the look-up of each try.
#include "fieldplan/keyfigures/n_norm_regler.h"

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "fieldplan/keyfigures/beregn_post.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

namespace {

using TChain = std::vector<TNormForsoeg>;

// head is a copy, so the chains can be combined freely without changing each other.
TChain Then(TChain head, const TChain& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
// Each pair is an offset to the base norm number and whether a hit on it counts. The tries run
// from front to back, here base + 1 and then the base itself.
TChain C1() {
    return {{1, true}, {0, true}};
}
TChain C4() {
    return Then({{4, true}}, C1());
}
TChain C4old(int32_t year) {
    // From 1998 the try with offset 4 stays in the chain but cannot win, so the search goes on to
    // offsets 1 and 0.
    return Then({{4, year <= 1997}}, C1());
}
// The full chain is k, 4, 1, 0. With base 101 and k = 7 the numbers tried are 108, 105, 102 and
// 101.
TChain Ck(int32_t k) {
    return Then({{k, true}}, C4());
}

bool Between(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

bool Evaluate(TKeyFigureEngine& engine, int32_t year, int32_t jbGruppe, int32_t normNr, const TChain& chain,
              int32_t& valgtNormNr, int32_t& nBehov) {
    // Without a try (no norm for the previous crop) the base still answers as the number chosen.
    valgtNormNr = normNr;
    // The first hit that counts ends the walk. The chains that are not empty all end with offset
    // 0, so after a walk without a hit valgtNormNr is the base again. nBehov is left alone then,
    // and the callers set it to MissingInt beforehand.
    for (const TNormForsoeg& t : chain) {
        fr::TRec_M_PLDBEKENDTGORELSE key;
        // Each try needs a fresh key, because the look-up fills in fields that are missing and, on
        // a hit, the rest of the record.
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_PLDBEKENDTGORELSE, &key);
        key.BKG_NORMNR = normNr + t.Offset;
        key.BKG_JBGRUPPE = jbGruppe;
        key.BKG_NORMTID = HostAarStart(year);
        valgtNormNr = key.BKG_NORMNR;
        // The look-up answers false for a hit.
        if (!FindPLDBekendtgorelse(engine, key) && t.Counts) {
            nBehov = key.BKG_N_BEHOV;
            engine.SidstFundneNormNr = key.BKG_NORMNR;
            return true;
        }
    }
    return false;
}

} // namespace

// The order of the tests is part of the table: narrow ranges and year limits come first, and the
// wide range after them takes what is left. A norm number is found by trying the offsets in the
// order returned.
std::vector<TNormForsoeg> NormForsoeg(int32_t t, int32_t t2, int32_t year, bool forPost) {
    // An unknown crop before the previous one is treated as type 1, which leads to the base norm
    // alone when t is from 1 to 99.
    if (t2 == 0)
        t2 = 1;
    if (t <= 0)
        return {};
    if (Between(t, 1, 99)) {
        if (t2 < 100)
            return {{0, true}};
        // With t = 50 and t2 = 520 a post tries offsets 11, 1, 0, and a call without a post 1, 0.
        return forPost && Between(t2, 500, 599) ? Then({{11, true}}, C1()) : C1();
    }
    if (Between(t, 100, 102) && year >= 1997)
        return Ck(7);
    if (forPost && t == 103 && year >= 2001)
        return Ck(10);
    // From 1998 types 100 to 102 have already been answered above, so this reaches 103 to 106
    // only, less 103 for a post from 2001.
    if (Between(t, 100, 106) && year >= 1998)
        return C4();
    if (Between(t, 107, 110) && year >= 1998) {
        if (!forPost)
            return C1();
        const TChain c12 = Then({{12, true}}, C1());
        return Between(t2, 500, 599) ? Then({{11, true}}, c12) : c12;
    }
    if (Between(t, 100, 199))
        return C4();
    if (Between(t, 200, 299))
        return Ck(2);
    if (Between(t, 300, 302) && year >= 1998)
        return Ck(8);
    // Type 303 has to be taken before the range 300 to 349 below, which would put offset 8 in
    // front.
    if (t == 303 && year >= 1998)
        return C4();
    if (Between(t, 300, 349) && year >= 1998)
        return Ck(8);
    // This is left with all of 300 to 399 before 1998 and with 350 to 399 from then on.
    if (Between(t, 300, 399))
        return Ck(5);
    if (Between(t, 400, 499))
        return Then({{6, true}}, C4old(year));
    if (Between(t, 500, 599))
        return Ck(3);
    if (Between(t, 5000, 5999))
        return C4();
    return {};
}

// Answers true when no rule is found, as Find does. Only missing fields of the key are filled in,
// from the engine's host year and its area, so what the caller has set is kept.
bool FindPLDBekendtgorelse(TKeyFigureEngine& engine, fr::TRec_M_PLDBEKENDTGORELSE& key) {
    const int32_t hostYear = engine.Host().Aar();
    if (IsMissingDate(key.BKG_NORMTID))
        key.BKG_NORMTID = HostAarStart(hostYear);
    const fr::TRec_M_STDOMRAADE& area = engine.ntEjendomOmraade().Value(hostYear).StdOmraade;
    if (IsMissingInt(key.BKG_KVOTE_FAKTOR1))
        key.BKG_KVOTE_FAKTOR1 = area.SOM_KVOTEFAKTOR1_OMRAADE;
    if (IsMissingInt(key.BKG_KVOTE_FAKTOR2))
        key.BKG_KVOTE_FAKTOR2 = area.SOM_KVOTEFAKTOR2_OMRAADE;
    auto* rules = BufferOf<TDBBPLDBekendtgorelse>(SlotOfTable(M_PLDBEKENDTGORELSE));
    if (rules == nullptr)
        throw EKvFatalErr("N-norm: tabellen M_PLDBEKENDTGORELSE er ikke indlæst");
    int32_t index = 0;
    return rules->Find(&key, index);
}

int32_t ForfrugtType(const TBeregnPost& post) {
    // Type 0 stands for no previous crop and gives an empty chain, so no norm is found.
    return post.Forfrugt == nullptr ? 0 : post.Forfrugt->NAfgrType.NAF_ID;
}

bool UdbytteNormForPost(TKeyFigureEngine& engine, const TBeregnPost& post, int32_t normNr,
                        int32_t& valgtNormNr, int32_t& nBehov) {
    // Both results are cleared first, so a failed search cannot leave the figures of an earlier
    // one.
    nBehov = MissingInt;
    engine.SidstFundneNormNr = MissingInt;
    const int32_t jb =
        engine.ntJBGruppe_MaxN().Value(post.DelmarkId, post.StdAfgr.SAF_N_AFGR_TYPE_ID, post.Aar);
    // An even norm number is looked up as it stands. Only odd ones are a base for the offsets of
    // the previous crops.
    if (normNr % 2 == 0)
        return Evaluate(engine, post.Aar, jb, normNr, {{0, true}}, valgtNormNr, nBehov);
    const int32_t t = ForfrugtType(post);
    // The previous crop has a previous crop of its own, which gives the second type; the null
    // check is needed because ForfrugtType takes a reference.
    const int32_t t2 = post.Forfrugt == nullptr ? 0 : ForfrugtType(*post.Forfrugt);
    return Evaluate(engine, post.Aar, jb, normNr, NormForsoeg(t, t2, post.Aar, true), valgtNormNr, nBehov);
}

bool UdbytteNorm(TKeyFigureEngine& engine, int32_t year, int32_t jbGruppe, int32_t forfrugtType,
                 int32_t forforfrugtType, int32_t normNr, int32_t& valgtNormNr, int32_t& nBehov) {
    nBehov = MissingInt;
    engine.SidstFundneNormNr = MissingInt;
    // With no post at hand the tries with offsets 10, 11 and 12 are not used.
    const TChain chain =
        normNr % 2 == 0 ? TChain{{0, true}} : NormForsoeg(forfrugtType, forforfrugtType, year, false);
    return Evaluate(engine, year, jbGruppe, normNr, chain, valgtNormNr, nBehov);
}

double GeoNMin(TKeyFigureEngine& engine, int32_t delmarkId, int32_t year, int32_t termin,
               const fr::TRec_M_STDAFGR& stdAfgr) {
    // The correction applies to term 1 alone. Every other case without a value gives 0 and not a
    // missing value: no soil group, a standard crop not marked for the correction, or no record
    // for the grid element, group and year.
    if (termin != 1)
        return 0;
    const int32_t g = engine.ntJBGruppe_GeoNMin().Value(delmarkId, year);
    if (IsMissingInt(g) || g <= 0 || !IsJa(stdAfgr.SAF_NPROGKORREKTION[0]))
        return 0;
    auto* table = BufferOf<TDBBGeo_N_Min>(SlotOfTable(M_GEO_N_MIN));
    if (table == nullptr)
        throw EKvFatalErr("N-norm: tabellen M_GEO_N_MIN er ikke indlæst");
    fr::TRec_M_GEO_N_MIN key;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_GEO_N_MIN, &key);
    key.GNM_GRIDELEMENT = engine.KommuneGridElement;
    key.GNM_JB_GRUPPE = g;
    key.GNM_NORMTID = HostAarStart(year);
    int32_t index = 0;
    if (table->Find(&key, index))
        return 0;
    return key.GNM_GEO_N_MIN1;
}

} // namespace kv
