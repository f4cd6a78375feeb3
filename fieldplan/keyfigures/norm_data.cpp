// The norm data of a consumption, cached until one of the norm buffers it reads changes.
#include "fieldplan/keyfigures/norm_data.h"

#include <algorithm>
#include <cstring>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/buffers/record_cache.h"
#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/business_model_classes.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Gives the loaded buffer of a table as a reference, so callers need no null check; a table that
// is not loaded raises an error with its name.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("Normdata: tabellen ") + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}

// The constructor and the destructor of the cache both walk this list, so a table added here is
// subscribed and unsubscribed alike.
constexpr ODBCTableNo NormDataSources[] = {M_MASKINER, M_HANDGDN,         M_SORTER,      M_SORTSGRUPPER, M_STDAFGR,
                                           M_GDNLAGER, M_MIDDELHANDNAVN, M_STDUDBLINIE, M_ANDREFORBRUG};

// Handed to the cache as raw bytes, so padding and the unused ends of the texts belong to the key.
// Whoever fills one must zero it first, or equal requests may not match.
struct TNormKey {
    double Maengde;
    char NormRef[19];
    char SortsGruppe[19];
    int32_t Spec;
    TDateRec Date;
    int32_t Type;
    uint8_t Maskinpakke;
};
// Plain data without pointers, so the cache can store it as bytes.
struct TNormValue {
    char Navn[128];
    double Maengde;
    int32_t Enhed;
    int32_t Index;
    char Niveau;
};


// The cache and its clearing callbacks on the norm buffers; the registry owns it, so it goes
// before the buffers do.
class TNormDataCache : public TObject {
public:
    TNormDataCache() : cache_(sizeof(TNormKey), sizeof(TNormValue), 256, "Dyrkfunc.SkafNormData") {
        for (ODBCTableNo t : NormDataSources)
            Buf<TKvBuffer>(t).Subscribe(MethodCallback<&TNormDataCache::SourceChanged>(*this));
    }
    // Asks BufferOf directly instead of Buf: a buffer that is gone is skipped and does not raise
    // in a destructor. The callback is built anew from the same method and object.
    ~TNormDataCache() override {
        for (ODBCTableNo t : NormDataSources)
            if (TKvBuffer* b = BufferOf<TKvBuffer>(SlotOfTable(t)))
                b->Unsubscribe(MethodCallback<&TNormDataCache::SourceChanged>(*this));
    }
    TCache& Cache() { return cache_; }

private:
    // An entry does not record which tables it was made from, so a change in one of them empties
    // the whole cache.
    void SourceChanged(TKvBuffer&) { cache_.Clear(); }
    TCache cache_;
};

// The record and the position of an open norm by reference on date; EKvMissingData without one.
template <class TRec> int32_t OpenNorm(TDBBAabenNormTable& table, const std::string& ref, const TDateRec& date,
                                       TRec& rec) {
    // FindNorm raises when there is no norm, so the search for the position runs only for one that
    // exists.
    table.FindNorm(ref, date, &rec);
    int32_t index = MissingInt;
    table.FindAaben(index, ref, date);
    return index;
}

// The norm of the type; EKvMissingData when it does not exist. fraNorm says whether maengde is to
// be taken from the norm.
void Lookup(int32_t type, const TDateRec& date, int32_t spec, const std::string& normRef,
            const std::string& sortsGruppe, bool fraNorm, double& maengde, std::string& navn, TNormData& d) {
    // Work types only have their activity number checked. The name is the reference itself, there
    // is no unit, and maengde is left alone.
    if (InForbrugsTypeMask(MaskArbejdsTyper, type)) {
        auto akt = fr::TRec_M_BMAKTIV{};
        akt.AKT_ID = spec;
        int32_t index = 0;
        // Find returns true when nothing was found, as do FindVar, FindByNormNo and FindNormRec
        // below.
        if (Buf<TDBBBMAktiv>(M_BMAKTIV).Find(&akt, index))
            throw EKvMissingData(Format(Translate("¤0 Arbejdsopgave %0:d findes ikke"), {spec}));
        navn = normRef;
        d.Enhed = MissingInt;
        return;
    }
    if (InForbrugsTypeMask(MaskMaskinTyper, type)) {
        fr::TRec_M_MASKINER mas;
        d.Index = OpenNorm(Buf<TDBBMaskiner>(M_MASKINER), normRef, date, mas);
        char tekst[31] = {};
        Buf<TDBBFasteTekster>(M_FASTETEKSTER).GetText(5, IsJaArr(mas.MAS_MASKINSTATION) ? 1003 : 1002, tekst);
        // The cut applies to the joined text, so a machine text of 41 characters or more leaves no
        // room for the added one.
        navn = CutChars(FieldText(mas.MAS_TEKST) + FieldText(tekst), 41);
        if (fraNorm)
            maengde = mas.MAS_MAENGDE;
        d.Enhed = mas.MAS_ENHED_ID;
        return;
    }
    switch (type) {
    case 20: {
        fr::TRec_M_SORTER sor;
        d.Index = OpenNorm(Buf<TDBBSorter>(M_SORTER), normRef, date, sor);
        auto& groups = Buf<TDBBSortsGrupper>(M_SORTSGRUPPER);
        int32_t gi = MissingInt;
        // The variety names its group by number only; the group's row is then chosen by the date
        // asked for.
        if (groups.FindVar(gi, sor.SOR_SORTSGRUPPENR, date))
            throw EKvMissingData(Format(Translate("¤0 Sortsgruppe %0:d findes ikke"), {sor.SOR_SORTSGRUPPENR}));
        fr::TRec_M_SORTSGRUPPER sog;
        groups.Get(gi, &sog);
        navn = FieldText(sor.SOR_TEKST);
        if (fraNorm) {
            // The group's amount goes before the variety's. With 180 from the group, 170 from the
            // variety and a sowing factor of 0.5, the result is 90.
            maengde = IsMissingFloat(sog.SOG_MAENGDE) ? sor.SOR_MAENGDE : sog.SOG_MAENGDE;
            // The crop sown for scales the amount by its sowing factor, when it has one.
            fr::TRec_M_STDAFGR saf;
            int32_t si = MissingInt;
            // A crop that is not found or has no factor leaves the amount as it is; neither is an
            // error.
            if (!sortsGruppe.empty() &&
                !Buf<TDBBStdAfgr>(M_STDAFGR).FindNormRec(&saf, si, sortsGruppe, date) &&
                !IsMissingFloat(saf.SAF_UDSAEDSFAKTOR))
                maengde = UndefMul(maengde, saf.SAF_UDSAEDSFAKTOR);
        }
        // The unit falls back on its own, so the amount can come from the group and the unit from
        // the variety.
        d.Enhed = IsMissingInt(sog.SOG_ENHED_ID) ? sor.SOR_ENHED_ID : sog.SOG_ENHED_ID;
        return;
    }
    case 30: {
        fr::TRec_M_HANDGDN hag;
        d.Index = OpenNorm(Buf<TDBBHandGdn>(M_HANDGDN), normRef, date, hag);
        navn = FieldText(hag.HAG_TEKST);
        // No amount is read from this norm: maengde goes back as it came, even when it holds the
        // norm marker.
        d.Enhed = hag.HAG_ENHED_ID;
        return;
    }
    case 40: {
        // Here spec is the row's id and also serves as Index; the date and the reference play no
        // part.
        d.Index = spec;
        fr::TRec_M_GDNLAGER glg;
        Buf<TDBBGdnLager>(M_GDNLAGER).GetById(spec, &glg);
        navn = FieldText(glg.GLG_NAVN);
        d.Enhed = 3;
        return;
    }
    case 50:
    case 60:
    case 70:
    case 80: {
        fr::TRec_M_MIDDELHANDNAVN mhn;
        d.Index = OpenNorm(Buf<TDBBMiddelHandNavn>(M_MIDDELHANDNAVN), normRef, date, mhn);
        navn = FieldText(mhn.MHN_TEKST);
        if (fraNorm)
            maengde = mhn.MHN_MAENGDE;
        d.Enhed = mhn.MHN_ENHED_ID;
        return;
    }
    case 100: {
        fr::TRec_M_UDBTYPE udb;
        int32_t ui = MissingInt;
        if (Buf<TDBBUdbType>(M_UDBTYPE).FindByNormNo(&udb, ui, spec, date))
            throw EKvMissingData(Format(Translate("¤0 Udbyttetype %0:d findes ikke"), {spec}));
        navn = FieldText(udb.UDB_NAVN);
        fr::TRec_M_STDAFGR saf;
        Buf<TDBBStdAfgr>(M_STDAFGR).FindNorm(normRef, date, &saf);
        fr::TRec_M_STDUDBLINIE sul{};
        // The record was zeroed and at most size - 1 bytes are copied, so the text stays
        // terminated.
        std::memcpy(sul.SUL_STDAFGRREF, normRef.data(), std::min(normRef.size(), sizeof sul.SUL_STDAFGRREF - 1));
        // The line is looked up under the start date of the crop norm just found, not under the
        // date asked for: a request for May 2004 that finds a crop norm dated 1 January 2001
        // searches with the latter.
        sul.SUL_STDAFGRTID = saf.SAF_NORMTID;
        sul.SUL_UDBTYPENR = spec;
        int32_t li = 0;
        if (Buf<TDBBStdUdbLinie>(M_STDUDBLINIE).Find(&sul, li))
            throw EKvMissingData(Format(Translate("¤0 StdUdbLinie ikke fundet: %0:s, %1:d"), {normRef, spec}));
        if (fraNorm)
            maengde = sul.SUL_MAENGDE;
        // A line whose product type is yes is measured in the crop's yield unit, another in its
        // own.
        d.Enhed = IsJaArr(sul.SUL_PRODUKTTYPE) ? saf.SAF_UDBENHED_ID : sul.SUL_ENHED_ID;
        // The yield type's number, not a row position as for the open norms.
        d.Index = spec;
        return;
    }
    case 110: {
        fr::TRec_M_ANDREFORBRUG afb;
        d.Index = OpenNorm(Buf<TDBBAndreForbrug>(M_ANDREFORBRUG), normRef, date, afb);
        navn = FieldText(afb.AFB_TEKST);
        if (fraNorm)
            maengde = afb.AFB_MAENGDE;
        d.Enhed = afb.AFB_ENHED_ID;
        return;
    }
    default:
        // SkafNormData catches this, so an unknown type shows up as a name that was not found and
        // not as an error.
        throw EKvMissingData(Translate("¤0 Ukendt forbrugstype i DyrkFunc.ForbrugsTypeNrToEnum"));
    }
}

} // namespace

// maengde goes both ways: the norm marker is replaced by the norm's amount, while an entered
// amount comes back unchanged. maxLen is not part of the key, because the cached name is cut to 41
// characters and shortened further on return; a larger maxLen gives no more text.
TNormData SkafNormData(TKeyFigureEngine& engine, int32_t maxLen, double& maengde, bool maskinpakke,
                       int32_t type, const TDateRec& date, int32_t spec, const std::string& normRef,
                       const std::string& sortsGruppe) {
    // The cache is made at the first request, when the norm buffers it subscribes to must already
    // be loaded.
    TNormDataCache* cache = engine.NormDataCache<TNormDataCache>([] { return std::make_unique<TNormDataCache>(); });
    TNormKey key;
    std::memset(&key, 0, sizeof key);
    // The amount as it came in, so each entered amount has an entry of its own beside the one for
    // the norm marker.
    key.Maengde = maengde;
    std::memcpy(key.NormRef, normRef.data(), std::min(normRef.size(), sizeof key.NormRef - 1));
    std::memcpy(key.SortsGruppe, sortsGruppe.data(), std::min(sortsGruppe.size(), sizeof key.SortsGruppe - 1));
    key.Spec = spec;
    key.Date = date;
    key.Type = type;
    key.Maskinpakke = maskinpakke ? 1 : 0;

    TNormValue value;
    if (!cache->Cache().Lookup(&key, &value)) {
        const bool fraNorm = IsNormFloat(maengde);
        TNormData d{"", MissingInt, ' ', MissingInt};
        // The level is the tenth character of the reference, 'J' in "ABCDEFGHIJK". It stays blank
        // for a shorter reference, an entered amount, a work type and type 40.
        if (fraNorm && !InForbrugsTypeMask(MaskArbejdsTyper, type) && type != 40 && normRef.size() >= 10)
            d.Niveau = normRef[9];
        double m = maengde;
        std::string navn;
        try {
            Lookup(type, date, spec, normRef, sortsGruppe, fraNorm, m, navn, d);
        } catch (const EKvMissingData&) {
            // A failed search is cached like a found one, until a buffer changes. An entered
            // amount survives it; one wanted from the norm becomes missing.
            navn = TextFindesIkke();
            m = fraNorm ? MissingFloat : maengde;
            // Reset because the search may have set Index before it failed, as when a variety
            // exists but its group does not.
            d = TNormData{"", MissingInt, ' ', MissingInt};
        }
        std::memset(&value, 0, sizeof value);
        navn = CutChars(navn, 41);
        std::memcpy(value.Navn, navn.data(), std::min(navn.size(), sizeof value.Navn - 1));
        value.Maengde = m;
        value.Enhed = d.Enhed;
        value.Index = d.Index;
        value.Niveau = d.Niveau;
        cache->Cache().Add(&key, &value);
    }
    // A cached answer and a new one both leave through value, so they get the same cuts.
    maengde = value.Maengde;
    return TNormData{CutChars(value.Navn, maxLen), value.Enhed, value.Niveau, value.Index};
}

} // namespace kv
