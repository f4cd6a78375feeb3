// Choosing the price row of an item among its own, its mother's and its grandmother's references.
#include "fieldplan/keyfigures/priser.h"

#include <cstring>
#include <memory>
#include <optional>

#include "datalayer/buffers/record_cache.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

namespace {

// A table that isn't loaded is a fatal error, not missing data, so SkafPris doesn't turn it into a
// missing price.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("Priser: tabellen ") + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}

// Subjects 4 and 5 share one table. Subject 2 has no entry because FindMorRef answers it before
// asking here; other numbers give no table and so an empty mother reference.
std::optional<ODBCTableNo> ItemTable(int32_t subject) {
    switch (subject) {
    case 1:
        return M_STDAFGR;
    case 3:
        return M_SORTER;
    case 4:
    case 5:
        return M_HANDGDN;
    case 6:
        return M_MIDDELHANDNAVN;
    case 7:
        return M_MASKINER;
    case 8:
        return M_ANDREFORBRUG;
    default:
        return std::nullopt;
    }
}

// The suffix brings its own underscore: prefix MAS and "_NORMNR" look for MAS_NORMNR. A column
// that isn't found throws, so callers can use the offset unchecked.
const TColumnDesc& Column(const TTableLayout& layout, const char* suffix) {
    const std::string name = std::string(layout.Prefix) + suffix;
    for (const TColumnDesc& c : layout.Columns)
        if (name == c.Name)
            return c;
    throw EKvFatalErr("Priser: " + std::string(layout.Name) + " har ingen kolonne " + name);
}

// The level letter is the tenth character. A shorter reference gives a blank, which PrisNiveauRefs
// handles in its default case.
char LevelOf(const std::string& ref) {
    return ref.size() >= 10 ? ref[9] : ' ';
}

// An empty string counts as blank too.
bool Blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// The price cache and its clearing callback on the price buffer; the registry owns it, so it
// goes before the buffers do.
class TPrisCache : public TObject {
public:
    // The sizes must match Pris: 36 bytes of key and 8 bytes for the two int32_t values, price and
    // row position.
    explicit TPrisCache(TDBBPriser& prices) : cache_(36, 8, 256, "Priser.Pris"), prices_(prices) {
        prices_.Subscribe(MethodCallback<&TPrisCache::SourceChanged>(*this));
    }
    // Unsubscribing goes through prices_, so the price buffer must outlive this object.
    ~TPrisCache() override { prices_.Unsubscribe(MethodCallback<&TPrisCache::SourceChanged>(*this)); }
    TCache& Cache() { return cache_; }

private:
    // One changed price can alter the choice for many questions, remembered misses included, so
    // the whole cache is emptied.
    void SourceChanged(TKvBuffer&) { cache_.Clear(); }
    TCache cache_;
    TDBBPriser& prices_;
};

} // namespace

std::string FindMorRef(const std::string& ref, int32_t subject) {
    if (subject == 2)
        return ref;
    const std::optional<ODBCTableNo> item = ItemTable(subject);
    if (!item)
        return {};
    const ODBCTableNo table = *item;
    // The row is read as raw bytes at offsets from the layout, which lets one loop serve all the
    // item tables.
    TExDbBuffer& items = Buf<TExDbBuffer>(table);
    const TTableLayout& layout = *FindTableLayout(FieldGeneration, table);
    const TColumnDesc& nr = Column(layout, "_NORMNR");
    const TColumnDesc& part = Column(layout, "_PARTINR");
    const TColumnDesc& level = Column(layout, "_NIVEAU");
    const TColumnDesc& source = Column(layout, "_KILDE");
    const TColumnDesc& mor = Column(layout, "_MORREF");
    const int32_t n = items.RecCount();
    // Positions run from 1 to RecCount. The first row with the same number, part, level and source
    // wins; its validity dates are not looked at.
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const char*>(items.GetRecPtr(i));
        int32_t normNr, partNr;
        // The numbers are copied out because a byte offset in a row need not be aligned for an
        // int32_t.
        std::memcpy(&normNr, r + nr.Offset, sizeof normNr);
        std::memcpy(&partNr, r + part.Offset, sizeof partNr);
        if (SameNormRef(ref, normNr, partNr, r[level.Offset], FieldText(r + source.Offset, source.Size)))
            return std::string(r + mor.Offset, strnlen(r + mor.Offset, mor.Size));
    }
    return {};
}

// The result is in the order E, V, L1, L2, and an empty string means no candidate there. A 'V'
// item for a 'V' user gives {"", ref, mother, ""}; an 'L' item gives an 'E' user ref in the first
// three places, but an 'L' user only in L1.
TPrisRefs PrisNiveauRefs(int32_t subject, const std::string& ref, char userLevel) {
    switch (LevelOf(ref)) {
    case 'E': {
        std::string m = FindMorRef(ref, subject);
        // The grandmother must be looked up before m is moved from below. A blank mother skips a
        // second scan.
        std::string m2 = Blank(m) ? std::string() : FindMorRef(m, subject);
        return {ref, ref, std::move(m), std::move(m2)};
    }
    case 'V':
        return {userLevel == 'V' ? std::string() : ref, ref, FindMorRef(ref, subject), {}};
    case 'L':
        return {userLevel == 'L' || userLevel == 'V' ? std::string() : ref,
                userLevel == 'L' ? std::string() : ref,
                ref,
                {}};
    default:
        return {ref, {}, {}, {}};
    }
}

int32_t Pris(TKeyFigureEngine& engine, char userLevel, const std::string& ref, int32_t subject, int32_t spec,
             const TDateRec& date) {
    TDBBPriser& prices = Buf<TDBBPriser>(M_PRISER);
    TPrisCache* cache = engine.PrisCache<TPrisCache>([&] { return std::make_unique<TPrisCache>(prices); });
    // The unused bytes are zeroed so that equal questions give equal keys. The first 18 characters
    // of the reference start at 0, subject is at 20, spec at 24, the date at 28 and the user level
    // at 34, so the date may take at most six bytes.
    uint8_t key[36] = {};
    std::memcpy(key, ref.data(), std::min<size_t>(ref.size(), 18));
    std::memcpy(key + 20, &subject, 4);
    std::memcpy(key + 24, &spec, 4);
    std::memcpy(key + 28, &date, sizeof date);
    // The user's level decides the candidates, so it belongs to the question.
    key[34] = static_cast<uint8_t>(userLevel);
    int32_t data[2];
    if (cache->Cache().Lookup(key, data)) {
        // A hit must restore the row position as well, because PrisMedNiveau reads it straight
        // after this call.
        engine.SidstePrisIndex = data[1];
        return data[0];
    }
    const TPrisRefs refs = PrisNiveauRefs(subject, ref, userLevel);
    int32_t price = MissingInt, index = MissingInt;
    // The arguments go L1, L2, V, E, unlike the order in TPrisRefs. All four are strings, so a
    // swap would compile unnoticed.
    prices.FindPrice(price, index, refs.L1, refs.L2, refs.V, refs.E, subject, spec, date);
    // A search without a result is stored as well, so repeating it costs no new search until the
    // price buffer changes.
    data[0] = price;
    data[1] = index;
    cache->Cache().Add(key, data);
    engine.SidstePrisIndex = index;
    return price;
}

int32_t PrisMedNiveau(TKeyFigureEngine& engine, char userLevel, const std::string& ref, int32_t subject,
                      int32_t spec, const TDateRec& date, char& niveau) {
    const int32_t price = Pris(engine, userLevel, ref, subject, spec, date);
    niveau = ' ';
    // The level comes from the chosen row, not from the reference: an 'L' item priced by a 'V' row
    // answers 'V'.
    if (!IsMissingInt(engine.SidstePrisIndex) && engine.SidstePrisIndex > 0) {
        fr::TRec_M_PRISER row;
        Buf<TDBBPriser>(M_PRISER).Get(engine.SidstePrisIndex, &row);
        niveau = row.PRI_NIVEAU[0];
    }
    return price;
}

void SkafPris(TKeyFigureEngine& engine, char userLevel, int32_t& price, char& niveau,
              const std::string& normRef, int32_t spec, const TDateRec& date, int32_t type, int32_t mafPos,
              int32_t aar) {
    // Bit type / 5 - 1 of the mask stands for the type: 5 tests bit 0 and 125 tests bit 24. The
    // range checks come first so that the shift count can't be negative or too large.
    const bool workType =
        type > 0 && type <= 125 && type % 5 == 0 && ((MaskArbejdsTyper >> (type / 5 - 1)) & 1);
    if (normRef.empty() || workType || !IsNormInt(price)) {
        niveau = ' ';
        return;
    }
    // PrisMedNiveau overwrites this, so the reference's own letter lasts only where the price
    // comes from hectare support.
    niveau = type == 40 ? ' ' : LevelOf(normRef);
    auto priceOf = [&](int32_t subject, int32_t s) {
        return PrisMedNiveau(engine, userLevel, normRef, subject, s, date, niveau);
    };
    try {
        switch (type) {
        case 10:
        case 15:
        case 25:
        case 45:
        case 90:
        case 105:
            price = priceOf(7, MissingInt);
            break;
        case 20:
            price = priceOf(3, MissingInt);
            // A variety without a price row of its own falls back to its group, as subject 2 with
            // a reference built from the group number. This second call also replaces the level.
            if (IsMissingInt(price)) {
                fr::TRec_M_SORTER variety;
                Buf<TDBBSorter>(M_SORTER).FindNorm(normRef, date, &variety);
                const std::string group = MakeNormRef(variety.SOR_SORTSGRUPPENR, 0, 'L', "QV");
                price = PrisMedNiveau(engine, userLevel, group, 2, MissingInt, date, niveau);
            }
            break;
        case 30:
            price = priceOf(4, MissingInt);
            break;
        case 50:
        case 60:
        case 70:
        case 80:
            price = priceOf(6, MissingInt);
            break;
        case 100: {
            fr::TRec_M_UDBTYPE yieldType;
            Buf<TDBBUdbType>(M_UDBTYPE).GetByNormNo(spec, date, &yieldType);
            // A reform yield is priced by the hectare support for the crop's reform types and the
            // year's scheme, not by a price row.
            if (IsJa(yieldType.UDB_REFORM[0])) {
                fr::TRec_M_ORDNING scheme{};
                scheme.ORD_HOSTAAR = aar;
                int32_t index = 0;
                Buf<TDBBOrdning>(M_ORDNING).Find(&scheme, index);
                fr::TRec_M_MARKAFGR crop;
                Buf<TDBBMarkAfgr>(M_MARKAFGR).Get(mafPos, aar, &crop);
                fr::TRec_M_HEKTARTILSKUD support{};
                support.HAT_REFORMHOVEDTYPENR = crop.MAF_REFORMHOVEDTYPENR;
                support.HAT_REFORMUNDERTYPENR = crop.MAF_REFORMUNDERTYPENR;
                std::memcpy(support.HAT_ORDNING, scheme.ORD_UDTAGORDNING, sizeof support.HAT_ORDNING);
                // The support row is sought by a date in the year before aar: 2003 for 2004.
                support.HAT_NORMTID = NormDateToDate(801, aar - 1);
                // A true answer from Find means that no row was found. The exception ends in the
                // handler below and becomes MissingInt.
                if (Buf<TDBBHektarTilskud>(M_HEKTARTILSKUD).Find(&support, index))
                    throw EKvMissingData("-");
                price = support.HAT_KRPRENHED;
            } else {
                price = priceOf(1, spec);
            }
            break;
        }
        case 110:
            price = priceOf(8, MissingInt);
            break;
        // Types without a price source, such as 40, give up the from-norm marker for MissingInt.
        default:
            price = MissingInt;
            break;
        }
    } catch (const EKvMissingData&) {
        price = MissingInt;
    }
    // The level may have been set before the lookup failed, as for a reform yield without support,
    // so it is cleared here for every missing price.
    if (IsMissingInt(price))
        niveau = ' ';
}

} // namespace kv
