// Consumption types, unit factors, fetches that must find their record and the previous crop.
#include "fieldplan/keyfigures/dyrk_func.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Gives the buffer as a reference, so the routines below need no null check. A table that is not
// loaded ends in a fatal error that names it.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("Nøgletal: tabellen ") + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}

std::string ReadErrorText() {
    // The texts are filled on first need, so an error can be worded even if nobody has asked for
    // them before.
    if (DbErrorTexts()[2].empty())
        FillDbErrorTexts();
    return DbErrorTexts()[2];
}

std::string Num(int32_t v) {
    return std::to_string(v);
}

// Turns the answer of Find around, so that true means found. On false rec holds only the two keys
// and zeros, and callers must not read it as a row.
bool FindDelmarkAar(int32_t delmarkId, int32_t year, fr::TRec_M_DELMARKAAR& rec) {
    std::memset(&rec, 0, sizeof rec);
    rec.DMA_DELMARK_ID = delmarkId;
    rec.DMA_HOSTAAR = year;
    int32_t index = 0;
    return !Buf<TDBBDelmarkAar>(M_DELMARKAAR).Find(&rec, index);
}

} // namespace

// The answer is the position in ForbrugsTyper counted from 0, so the order of that table is part
// of the result. A type that is not listed raises an error instead of giving a default.
int32_t ForbrugsTypeNrToEnum(int32_t type) {
    for (size_t i = 0; i < std::size(ForbrugsTyper); ++i)
        if (ForbrugsTyper[i] == type)
            return static_cast<int32_t>(i);
    throw EKvMissingData(Translate("¤0 Ukendt forbrugstype i DyrkFunc.ForbrugsTypeNrToEnum"));
}

// Both ends are included: created 2000 and abolished 2003 covers 2000 and 2003 but not 2004. A
// missing abolition year leaves the end open, and a missing year asked for is accepted when there
// is no abolition year.
bool ExistsInYear(int32_t aar, int32_t oprettet, int32_t nedlagt) {
    if (IsMissingInt(aar) && IsMissingInt(nedlagt))
        return true;
    return aar >= oprettet && (aar <= nedlagt || IsMissingInt(nedlagt));
}

// The ratio of the two units' factors: factors 100 and 1 give 100, and the opposite direction
// gives 0.01. Swapping fra and til therefore inverts the result.
double EnhedsFaktor(const TKeyFigureEngine& engine, const std::string& caller, int32_t fra, int32_t til) {
    if (IsMissingInt(fra) || IsMissingInt(til))
        return MissingFloat;
    TDBBEnheder& units = Buf<TDBBEnheder>(M_ENHEDER);
    fr::TRec_M_ENHEDER from{}, to{};
    units.GetById(fra, &from);
    units.GetById(til, &to);
    // Factors can be compared only within one base unit. A mismatch is logged and answered with
    // MissingFloat, whereas a missing unit above gives the same answer without a log line.
    if (from.ENH_BASISENHED_ID != to.ENH_BASISENHED_ID) {
        engine.NoegletalLog(Format(Translate("¤0 %0:s: Enhed %1:d og enhed %2:d har ikke samme basisenhed"),
                                   {caller, fra, til}));
        return MissingFloat;
    }
    return UndefDiv(from.ENH_FAKTOR, to.ENH_FAKTOR);
}

// Writes a record as text for the error messages below, column by column from the layout of its
// table. Without a layout the prefix alone is returned, so the dump itself does not stop the error
// from being reported.
std::string RecordDump(const char* prefix, ODBCTableNo table, const void* rec) {
    std::string out = prefix;
    const TTableLayout* layout = FindTableLayout(FieldGeneration, table);
    if (layout == nullptr)
        return out;
    const auto* base = static_cast<const uint8_t*>(rec);
    bool first = true;
    for (const TColumnDesc& c : layout->Columns) {
        if (!first)
            out += "; ";
        first = false;
        // The record is read as raw bytes at the column's offset; rec must therefore point to a
        // record of exactly this table and generation. The copies with memcpy make no demand on
        // alignment.
        const uint8_t* p = base + c.Offset;
        switch (c.Type) {
        case TColumnType::Integer: {
            int32_t v;
            std::memcpy(&v, p, sizeof v);
            out += Num(v);
            break;
        }
        case TColumnType::Double: {
            double v;
            std::memcpy(&v, p, sizeof v);
            try {
                out += FloatToStr(v);
            } catch (...) {
                out += "??";
            }
            break;
        }
        case TColumnType::Date: {
            TDateRec d;
            std::memcpy(&d, p, sizeof d);
            out += Num(d.year) + ":" + Num(d.month) + ":" + Num(d.day);
            break;
        }
        case TColumnType::Timestamp: {
            TTimeStampRec s;
            std::memcpy(&s, p, sizeof s);
            out += Num(s.year) + ":" + Num(s.month) + ":" + Num(s.day) + "::" + Num(s.hour) + ":" +
                   Num(s.minute) + ":" + Num(s.second) + ":" + std::to_string(s.fraction);
            break;
        }
        case TColumnType::Char:
        case TColumnType::Memo:
            // The column size is passed along to bound the text within the record's fixed field.
            out += FieldText(reinterpret_cast<const char*>(p), c.Size);
            break;
        }
    }
    return out;
}

// The caller fills in the key fields of rec, and the search backwards from fraAar to tilAar works
// on that same record. If nothing is found, the error text carries the dump and the search limits.
void SkafBonitet(fr::TRec_M_BONITET& rec, int32_t fraAar, int32_t tilAar, int32_t jordlag) {
    int32_t index = MissingInt;
    // Turns a layer number into a bit: layer 1 gives 1, layer 3 gives 4 and layer 32 the top bit.
    // Numbers outside 1 to 32 give an empty mask. The one being shifted is unsigned so that layer
    // 32 is well defined.
    const uint32_t layers = jordlag >= 1 && jordlag <= 32 ? uint32_t{1} << (jordlag - 1) : 0;
    if (!Buf<TDBBBonitet>(M_BONITET).FindBackward(&rec, index, fraAar, tilAar, layers))
        return;
    throw EKvFatalErr(
        Format(Translate("¤0 %0:s%1:s%2:s. %3:s; Pos: %4:s; Fra: %5:s; Til: %6:s; Jordlag: %7:s"),
               {ReadErrorText(), "1", "a", RecordDump("BON: ", M_BONITET, &rec), Num(index), Num(fraAar),
                Num(tilAar), Num(jordlag)}));
}

// Makes the same search as SkafBonitet but words the failure for the user, with field, layer and
// year in place of a record dump.
void SkafMarkensJordlag(fr::TRec_M_BONITET& rec, int32_t fraAar, int32_t tilAar, int32_t jordlag) {
    int32_t index = MissingInt;
    const uint32_t layers = jordlag >= 1 && jordlag <= 32 ? uint32_t{1} << (jordlag - 1) : 0;
    if (!Buf<TDBBBonitet>(M_BONITET).FindBackward(&rec, index, fraAar, tilAar, layers))
        return;
    // The user knows the field by its number, not by its id.
    fr::TRec_M_MARK field{};
    field.MAR_ID = rec.BON_MARK_ID;
    // The field itself may be missing too, so its id serves in the message when no field number
    // can be found.
    const bool known = !Buf<TDBBMark>(M_MARK).Find(&field, index);
    throw EKvFatalErr(Format(Translate("¤0 Marken %0:s har ingen bonitet for jordlag %1:s i høstår %2:s eller før"),
                             {known ? Num(field.MAR_MARKNR) : "med id " + Num(rec.BON_MARK_ID), Num(jordlag),
                              Num(fraAar)}));
}

// Sets the field id itself, so the caller need only hand over an initialised record. The row found
// can belong to an earlier year than aar, and MAA_HOSTAAR must not be assumed to equal it.
void SkafMarkAar(fr::TRec_M_MARKAAR& rec, int32_t markId, int32_t aar, int32_t downToYear) {
    rec.MAA_MARK_ID = markId;
    int32_t index = MissingInt;
    if (!Buf<TDBBMarkAar>(M_MARKAAR).FindBackward(&rec, index, aar, downToYear))
        return;
    throw EKvFatalErr(
        Format(Translate("¤0 %0:s%1:s%2:s. %3:s ID: %4:s; Pos: %5:s; Fra: %6:s; DownToYear: %7:s"),
               {ReadErrorText(), "6", "a", RecordDump("MAA: ", M_MARKAAR, &rec), Num(markId), Num(index),
                Num(aar), Num(downToYear)}));
}

// Gives positions in the sub-field buffer, not ids. The span owns nothing, so it should be used up
// before the buffer is changed.
std::span<const int32_t> SubFieldsOfField(int32_t markId) {
    return Buf<TDBBDelmark>(M_DELMARK).RecordsWithInt(offsetof(fr::TRec_M_DELMARK, DMK_MARK_ID), markId);
}

// Gives a pointer into the year's buffer, or nullptr when the sub-field has no crop of that term.
// Of several crops with the same term, the first in index order is taken.
const fr::TRec_M_MARKAFGR* FirstCrop(int32_t year, int32_t delmarkId, int32_t term) {
    TDBBMarkAfgr& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    for (const int32_t i :
         crops.RecordsWithIntForYear(offsetof(fr::TRec_M_MARKAFGR, MAF_DELMARK_ID), delmarkId, year)) {
        const auto* c = static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(i, year));
        if (c->MAF_TERMIN == term)
            return c;
    }
    return nullptr;
}

// Searches the column at offset 0, so it suits only tables whose records begin with their id. With
// duplicates the first position is returned, and with none MissingInt.
int32_t YearPositionOfId(TDBBYear& buffer, int32_t id, int32_t year) {
    const auto found = buffer.RecordsWithIntForYear(0, id, year);
    return found.empty() ? MissingInt : found.front();
}

namespace {

// The treatment of a package by id, as the routine named in where reports it.
fr::TRec_M_BEHANDLING TreatmentOfPackage(const char* where, int32_t pakkeId, int32_t aar) {
    auto& packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    const int32_t pos = YearPositionOfId(packages, pakkeId, aar);
    if (IsMissingInt(pos))
        throw EKvFatalErr(std::string(where) + ": Kan ikke finde forbrugspakke med ID " + Num(pakkeId));
    fr::TRec_M_MARKFORBRUGSPAKKE mfp;
    packages.Get(pos, aar, &mfp);
    // The treatment is reached by the father link; the treatment id in the package serves only to
    // word the error when that link is missing.
    const int32_t bhdPos = packages.GetFather(packages.FatherRef(), pos, aar);
    if (IsMissingInt(bhdPos))
        throw EKvFatalErr(std::string(where) + ": Kan ikke finde behandling med ID " +
                          Num(mfp.MFP_BEHANDLING_ID));
    fr::TRec_M_BEHANDLING bhd;
    Buf<TDBBBehandling>(M_BEHANDLING).Get(bhdPos, aar, &bhd);
    return bhd;
}

} // namespace

// Walks down from a crop through its treatments and their packages to the consumptions. What it
// gives are positions in the consumption buffer of that year, so they mean nothing in another
// year.
void SkafMFBListe(int32_t mafId, int32_t mafPos, int32_t mask, int32_t aar, std::vector<int32_t>& list) {
    auto& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    // A given position is used as it is and the id is then not looked at; the id is searched only
    // when the position is missing.
    if (IsMissingInt(mafPos)) {
        mafPos = YearPositionOfId(crops, mafId, aar);
        if (IsMissingInt(mafPos))
            throw EKvMissingData(
                Format(Translate("¤0 %0:sMarkAfgr %1:d kan ikke lokaliseres"), {"SkafMFBListe: ", mafId}));
    }
    const auto* crop = static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(mafPos, aar));
    TDBFSBuf& treatments = Buf<TDBBBehandling>(M_BEHANDLING).YearBuffer(aar);
    TDBFSBuf& packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE).YearBuffer(aar);
    TDBFSBuf& consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG).YearBuffer(aar);
    // By the link columns' indexes: the records a scan of each year in stored order would meet.
    for (const int32_t b :
         treatments.RecordsWithInt(offsetof(fr::TRec_M_BEHANDLING, BHD_MARKAFGR_ID), crop->MAF_ID)) {
        const auto* bhd = static_cast<const fr::TRec_M_BEHANDLING*>(treatments.GetRecPtr(b));
        for (const int32_t p : packages.RecordsWithInt(
                 offsetof(fr::TRec_M_MARKFORBRUGSPAKKE, MFP_BEHANDLING_ID), bhd->BHD_ID)) {
            const auto* mfp = static_cast<const fr::TRec_M_MARKFORBRUGSPAKKE*>(packages.GetRecPtr(p));
            // The type is stored on the package, so the mask can drop all consumptions of a
            // package before they are looked up.
            if (!InForbrugsTypeMask(mask, mfp->MFP_FORBRUGSTYPENR))
                continue;
            const auto found = consumptions.RecordsWithInt(
                offsetof(fr::TRec_M_MARKFORBRUG, MFB_FORBRUGSPAKKE_ID), mfp->MFP_ID);
            // Positions are added behind what the list already holds; a caller who wants this crop
            // alone must pass an empty list.
            list.insert(list.end(), found.begin(), found.end());
        }
    }
}

// Climbs the father links from a consumption to its package and on to the treatment, the opposite
// way of SkafMFBListe. A gap in the chain raises an error that gives the position it was met at.
void SkafMFPogBHD(int32_t forbrugId, int32_t forbrugPos, int32_t aar, fr::TRec_M_MARKFORBRUGSPAKKE& pakke,
                  fr::TRec_M_BEHANDLING& behandling) {
    auto& consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    if (IsMissingInt(forbrugPos)) {
        forbrugPos = YearPositionOfId(consumptions, forbrugId, aar);
        if (IsMissingInt(forbrugPos))
            throw EKvMissingData(
                Format(Translate("¤0 %0:sForbrug:%1:d kan ikke lokaliseres"), {"SkafMFPogBHD: ", forbrugId}));
    }
    const int32_t mfpPos = consumptions.GetFather(consumptions.FatherRef(), forbrugPos, aar);
    if (IsMissingInt(mfpPos))
        throw EKvMissingData(Format(Translate("¤0 %0:sManglende faderbinding fra forbrug med index: %1:d"),
                                    {"SkafMFPogBHD: ", forbrugPos}));
    auto& packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    // The package is copied before the treatment is sought, so pakke is already filled if the
    // second step throws.
    packages.Get(mfpPos, aar, &pakke);
    const int32_t bhdPos = packages.GetFather(packages.FatherRef(), mfpPos, aar);
    if (IsMissingInt(bhdPos))
        throw EKvMissingData(
            Format(Translate("¤0 %0:sManglende faderbinding fra forbrugspakke med index: %1:d"),
                   {"SkafMFPogBHD: ", mfpPos}));
    Buf<TDBBBehandling>(M_BEHANDLING).Get(bhdPos, aar, &behandling);
}

// Climbs one level further than SkafMFPogBHD and gives the position of the crop in that year's
// buffer. The result is not MissingInt, as a broken link on the way raises an error, so callers
// can use it at once.
int32_t SkafMAFindex(int32_t forbrugId, int32_t forbrugPos, int32_t aar) {
    auto& consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    if (IsMissingInt(forbrugPos)) {
        forbrugPos = YearPositionOfId(consumptions, forbrugId, aar);
        if (IsMissingInt(forbrugPos))
            throw EKvMissingData(
                Format(Translate("¤0 %0:sForbrug:%1:d kan ikke lokaliseres"), {"SkafMAFindex: ", forbrugId}));
    }
    const int32_t mfpPos = consumptions.GetFather(consumptions.FatherRef(), forbrugPos, aar);
    if (IsMissingInt(mfpPos))
        throw EKvMissingData(Format(Translate("¤0 %0:sManglende faderbinding fra forbrug med index: %1:d"),
                                    {"SkafMAFindex: ", forbrugPos}));
    auto& packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    const int32_t bhdPos = packages.GetFather(packages.FatherRef(), mfpPos, aar);
    if (IsMissingInt(bhdPos))
        throw EKvMissingData(
            Format(Translate("¤0 %0:sManglende faderbinding fra forbrugspakke med index: %1:d"),
                   {"SkafMAFindex: ", mfpPos}));
    auto& treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    const int32_t mafPos = treatments.GetFather(treatments.FatherRef(), bhdPos, aar);
    if (IsMissingInt(mafPos))
        throw EKvMissingData(Format(Translate("¤0 %0:sManglende faderbinding fra behandling med index: %1:d"),
                                    {"SkafMAFindex: ", bhdPos}));
    return mafPos;
}

TDateRec BHDdato(int32_t pakkeId, int32_t aar) {
    // The routine's own name is passed so that the error text shows which question failed.
    return TreatmentOfPackage("BHDdato", pakkeId, aar).BHD_DATO;
}

double BHDareal(int32_t pakkeId, int32_t aar) {
    return TreatmentOfPackage("BHDareal", pakkeId, aar).BHD_AREAL;
}

bool SkafStdAfgrNavn(const std::string& normRef, int32_t aar, int32_t& index, char& niveau,
                     std::string& navn) {
    // The outputs are reset before the first return, so false leaves an empty name, a blank level
    // and a missing index rather than values from an earlier call.
    navn.clear();
    niveau = ' ';
    index = MissingInt;
    // A reference of nothing but blanks counts as none and spares the scan.
    if (normRef.find_first_not_of(' ') == std::string::npos)
        return false;
    const TDateRec start = HostAarStart(aar);
    TDBBStdAfgr& crops = Buf<TDBBStdAfgr>(M_STDAFGR);
    const int32_t n = crops.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* s = static_cast<const fr::TRec_M_STDAFGR*>(crops.GetRecPtr(i));
        // The same reference may stand for several periods, so the start of the harvest year picks
        // the row. The first row that fits both tests wins.
        if (SameNormRef(normRef, s->SAF_NORMNR, s->SAF_PARTINR, s->SAF_NIVEAU[0], FieldText(s->SAF_KILDE)) &&
            DateInPeriod(start, s->SAF_NORMTID, s->SAF_SLUTTID)) {
            navn = FieldText(s->SAF_SOGETEKST);
            niveau = s->SAF_NIVEAU[0];
            index = i;
            return true;
        }
    }
    return false;
}

// Looks for last year's crop in falling order of certainty: the one stated for the year, the same
// sub-field, the sub-field it was split from, and at last the lowest-numbered one on the field.
// True is answered only when the year states that there was none. A crop that was found also gives
// false, so callers must look at MafId.
bool SkafForfrugt(int32_t delmarkId, int32_t aar, TForfrugt& forfrugt) {
    const TForfrugt start{TextIngen(), MissingInt, MissingFloat, MissingInt};
    forfrugt = start;
    const int32_t lastYear = aar - 1;
    const fr::TRec_M_MARKAFGR* crop = nullptr;

    fr::TRec_M_DELMARKAAR year{};
    if (FindDelmarkAar(delmarkId, aar, year)) {
        // An id of 0 is a statement that there was no previous crop and ends the search. A missing
        // id is something else and lets the guesses below go on.
        if (year.DMA_FORFRUGT_ID == 0)
            return true;
        crop = FirstCrop(lastYear, year.DMA_FORFRUGT_ID, year.DMA_FORFRUGT_TERMIN);
    }
    // Reached both when nothing is stated and when the stated crop does not exist.
    if (crop == nullptr)
        crop = FirstCrop(lastYear, delmarkId, 1);
    if (crop == nullptr) {
        TDBBDelmark& subFields = Buf<TDBBDelmark>(M_DELMARK);
        fr::TRec_M_DELMARK self{};
        self.DMK_ID = delmarkId;
        int32_t index = 0;
        if (!subFields.Find(&self, index)) {
            const auto siblings = SubFieldsOfField(self.DMK_MARK_ID);
            const fr::TRec_M_DELMARK* lowest = nullptr;
            // The sub-field this one was split from: abolished last year under the same number.
            for (const int32_t i : siblings) {
                const auto* p = static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(i));
                if (p->DMK_DELMARKNR == self.DMK_DELMARKNR && p->DMK_NEDLAGT == lastYear) {
                    crop = FirstCrop(lastYear, p->DMK_ID, 1);
                    // The search for a predecessor ends at the first match even if that one had no
                    // term-one crop; crop is then still null and the next loop runs.
                    break;
                }
            }
            for (auto at = siblings.begin(); at != siblings.end() && crop == nullptr; ++at) {
                const auto* p = static_cast<const fr::TRec_M_DELMARK*>(subFields.GetRecPtr(*at));
                // The strict comparison keeps the first of equal numbers: 3, 1, 2 gives 1. Only
                // that sub-field is tried, so if it had no term-one crop last year the result is
                // none.
                if (lowest == nullptr || p->DMK_DELMARKNR < lowest->DMK_DELMARKNR)
                    lowest = p;
            }
            if (crop == nullptr && lowest != nullptr)
                crop = FirstCrop(lastYear, lowest->DMK_ID, 1);
        }
    }
    if (crop == nullptr)
        return false;

    forfrugt.MafId = crop->MAF_ID;
    int32_t index = 0;
    char niveau = ' ';
    // The name is sought with last year's date, because the crop belongs to that year and its norm
    // may have a different period.
    if (!SkafStdAfgrNavn(FieldText(crop->MAF_STDAFGRREF), lastYear, index, niveau, forfrugt.Navn))
        forfrugt.Navn = TextIngen();
    fr::TRec_M_DELMARKAAR before{};
    if (FindDelmarkAar(crop->MAF_DELMARK_ID, lastYear, before)) {
        forfrugt.Areal = before.DMA_AREAL;
        forfrugt.DelmarkId = crop->MAF_DELMARK_ID;
    } else {
        // Without a sub-field row for last year there is no area, and the name and id already set
        // are withdrawn too, so the result is either whole or empty.
        forfrugt = start;
    }
    return false;
}

// A history row marked "J" for this sub-field and year goes before the field plan; without one the
// question passes to SkafForfrugt. In that case StdAfgrRef stays empty.
bool SkafMarkHistorikAfgr(int32_t delmarkId, int32_t aar, TMarkHistorikAfgr& afgr) {
    afgr = TMarkHistorikAfgr{"", "", MissingFloat, MissingInt, MissingInt};
    TDBBMarkHistorik& history = Buf<TDBBMarkHistorik>(M_MARKHISTORIK);
    const fr::TRec_M_MARKHISTORIK* hist = nullptr;
    const int32_t n = history.RecCount();
    for (int32_t i = 1; i <= n && hist == nullptr; ++i) {
        const auto* h = static_cast<const fr::TRec_M_MARKHISTORIK*>(history.GetRecPtr(i));
        if (h->MHI_DELMARK_ID == delmarkId && h->MHI_HOSTAAR == aar && FieldText(h->MHI_FORFRUGT) == "J")
            hist = h;
    }
    if (hist == nullptr) {
        TForfrugt forfrugt;
        // The answer is handed on unchanged, so here true means that the year states no previous
        // crop, not that one was found.
        const bool answer = SkafForfrugt(delmarkId, aar, forfrugt);
        afgr.Navn = forfrugt.Navn;
        afgr.Areal = forfrugt.Areal;
        afgr.MafId = forfrugt.MafId;
        afgr.ForfrugtDelmarkId = forfrugt.DelmarkId;
        return answer;
    }

    // From here a history row exists, so id and area start at 0 instead of missing and are
    // replaced as better values are found.
    afgr.MafId = 0;
    afgr.Areal = 0;
    fr::TRec_M_DELMARKAAR year{};
    if (FindDelmarkAar(delmarkId, aar, year)) {
        afgr.Areal = year.DMA_AREAL;
        afgr.ForfrugtDelmarkId = year.DMA_FORFRUGT_ID;
    }
    int32_t index = 0;
    char niveau = ' ';
    // With no previous sub-field known, crop and area come from the history row itself. Its name
    // is looked up in aar, while a crop from the field plan below is looked up in the year before.
    if (IsMissingInt(afgr.ForfrugtDelmarkId)) {
        afgr.StdAfgrRef = FieldText(hist->MHI_STDAFGRREF);
        afgr.Areal = hist->MHI_AREAL;
        const bool answer = SkafStdAfgrNavn(afgr.StdAfgrRef, aar, index, niveau, afgr.Navn);
        if (!answer)
            afgr.Navn = TextIngen();
        return answer;
    }
    const fr::TRec_M_MARKAFGR* crop = FirstCrop(aar - 1, afgr.ForfrugtDelmarkId, 1);
    // Leaves the name empty, MafId at 0 and the area of this year's row in place.
    if (crop == nullptr)
        return false;
    afgr.MafId = crop->MAF_ID;
    afgr.StdAfgrRef = FieldText(crop->MAF_STDAFGRREF);
    if (!SkafStdAfgrNavn(afgr.StdAfgrRef, aar - 1, index, niveau, afgr.Navn))
        afgr.Navn = TextIngen();
    fr::TRec_M_DELMARKAAR before{};
    // The area of the previous sub-field last year replaces this year's own; without such a row
    // this year's area stands.
    if (FindDelmarkAar(afgr.ForfrugtDelmarkId, aar - 1, before))
        afgr.Areal = before.DMA_AREAL;
    // True also when the name was unknown and replaced by the text for none, because the crop
    // itself was found.
    return true;
}

} // namespace kv
