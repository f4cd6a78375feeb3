// Loading the crop list of a harvest year from the chain of year buffers.
#include "fieldplan/keyfigures/mark_afgr_list.h"

#include <cstring>
#include <string>

#include "datalayer/general/fixed_texts.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/production_branches.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/host_aar.h"

namespace kv {

namespace {

// Looks the buffer up anew on each call instead of keeping a pointer, and throws EKvFatalErr with
// the table's name when the table is not loaded. Callers can therefore use the reference without a
// check.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("TMarkAfgrList: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    return *b;
}

// The tables whose positions Load stores in the rows; a change in one of them can make those
// positions stale. Tables that only the look-ups below read are not listed, since they are read
// afresh on each call. A table added to Load belongs here too.
constexpr ODBCTableNo Sources[] = {M_MARKAFGR, M_STDAFGR, M_DELMARKAAR, M_DELMARK, M_MARK, M_MARKAAR};

} // namespace

// Subscribes to the source tables before the first load, so all six must be loaded already or Buf
// throws. With a missing year the list stays empty until SetAar names one.
TMarkAfgrList::TMarkAfgrList(TNotificationSystem* system, int32_t year)
    : TKvBuffer(sizeof(TMarkAfgrRow), "MAL", 1), notifier_(std::make_unique<TNotifier>(system)),
      aar_(MissingInt) {
    // A change only marks the list; the reload waits for Refresh or SetAar, so a run of writes
    // costs one load.
    notifier_->OnPropagate = [this](TNotifier&) {
        changed_ = true;
        return false;
    };
    for (ODBCTableNo t : Sources)
        Buf<TExDbBuffer>(t).Notifier().AddListener(notifier_.get());
    if (!IsMissingInt(year))
        Load(year);
}

TMarkAfgrList::~TMarkAfgrList() = default;

// The reading methods do not call this themselves, so a caller that may have changed a source must
// do so before using row numbers again.
void TMarkAfgrList::Refresh() {
    if (changed_)
        Load(aar_);
}

// Asking for the year already loaded costs nothing unless a source has changed since.
void TMarkAfgrList::SetAar(int32_t year) {
    if (year != aar_ || changed_)
        Load(year);
}

// Builds one row per crop of the year, in buffer order, following crop, sub-field year, sub-field,
// field and field year. Each step runs only when the one before it found its record, so where the
// chain breaks the later positions stay MissingInt. The row is added all the same.
void TMarkAfgrList::Load(int32_t year) {
    Clear();
    aar_ = year;
    TDBBMarkAfgr& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    TDBBStdAfgr& stdCrops = Buf<TDBBStdAfgr>(M_STDAFGR);
    TDBBDelmarkAar& subFieldYears = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    TDBBDelmark& subFields = Buf<TDBBDelmark>(M_DELMARK);
    TDBBMark& fields = Buf<TDBBMark>(M_MARK);
    TDBBMarkAar& fieldYears = Buf<TDBBMarkAar>(M_MARKAAR);
    const TDateRec start = HostAarStart(year);
    const int32_t n = crops.RecCountForYear(year);
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_MARKAFGR crop;
        crops.Get(i, year, &crop);
        // The row starts with its crop position and everything else missing. A crop with id 0 is
        // kept like this, because skipping it would shift the rows after it and break the rule
        // that row i holds crop i.
        TMarkAfgrRow row{i, MissingInt, MissingInt, MissingInt, MissingInt, MissingInt, MissingInt};
        if (crop.MAF_ID != 0) {
            // Only a standard crop that does not exist leaves the index missing; a failing read
            // must reach the caller rather than empty the figures built on the list.
            stdCrops.AllowFallback = 0;
            int32_t stdIndex = 0;
            // The find calls here answer zero on a hit, hence the negations. The whole fixed-width
            // reference is passed, and the start of the harvest year picks the standard crop valid
            // then.
            if (!stdCrops.FindAaben(stdIndex,
                                    std::string_view(crop.MAF_STDAFGRREF, sizeof crop.MAF_STDAFGRREF), start))
                row.StdAfgrIndex = stdIndex;
            row.DelmarkAarIndex = crops.GetFather(crops.FatherRef(), i, year);
            if (!IsMissingInt(row.DelmarkAarIndex)) {
                fr::TRec_M_DELMARKAAR dma;
                subFieldYears.Get(row.DelmarkAarIndex, year, &dma);
                fr::TRec_M_DELMARK dmk{};
                dmk.DMK_ID = dma.DMA_DELMARK_ID;
                int32_t index = 0;
                if (!subFields.Find(&dmk, index)) {
                    row.DelmarkIndex = index;
                    fr::TRec_M_MARK mar{};
                    // The find above filled in the rest of the sub-field record from its id, which
                    // is where the field's id comes from.
                    mar.MAR_ID = dmk.DMK_MARK_ID;
                    if (!fields.Find(&mar, index)) {
                        row.MarkIndex = index;
                        fr::TRec_M_MARKAAR maa{};
                        maa.MAA_MARK_ID = mar.MAR_ID;
                        // The search goes back from the list's year, so the record found may
                        // belong to an earlier one. In a list for 2020 it may be that of 2018;
                        // MarkAarAar then holds 2018, and the position is only meaningful together
                        // with that year.
                        if (!fieldYears.FindBackward(&maa, index, year, 0)) {
                            row.MarkAarIndex = index;
                            row.MarkAarAar = maa.MAA_HOSTAAR;
                        }
                    }
                }
            }
        }
        // The first row sets the buffer up and later ones are appended, so a year without crops
        // leaves the list empty.
        if (RecCount() == 0)
            InitWithRec(&row, 25);
        else
            AddRec(&row);
    }
    changed_ = false;
}

// Rows count from 1, so 0 and RecCount() + 1 both throw. The reference points into the list's own
// storage and must not be kept across a load.
const TMarkAfgrRow& TMarkAfgrList::Get(int32_t n) {
    if (n < 1 || n > RecCount())
        throw EKvMissingData(
            "TMarkAfgrList indexeret uden for lovligt område(getitem), Faar : " + std::to_string(aar_) +
            ", count : " + std::to_string(RecCount()) + ", i : " + std::to_string(n));
    return *static_cast<const TMarkAfgrRow*>(GetRecPtr(n));
}

// Answers the row number for a crop position, or -1 when no row holds it.
int32_t TMarkAfgrList::IndexOfMaf(int32_t mafNo) {
    // Load gives row i the crop at position i, and nothing else fills the list: row mafNo is
    // the one row that holds it.
    if (mafNo >= 1 && mafNo <= RecCount() &&
        static_cast<const TMarkAfgrRow*>(GetRecPtr(mafNo))->MafNo == mafNo)
        return mafNo;
    for (int32_t i = RecCount(); i >= 1; --i)
        if (static_cast<const TMarkAfgrRow*>(GetRecPtr(i))->MafNo == mafNo)
            return i;
    return -1;
}

// Finds a row by the crop's id, not its position. The id is not kept in the row, so each step
// reads the crop record; -1 means that no crop of the list has it.
int32_t TMarkAfgrList::IndexOfMarkAfgr(int32_t mafId) {
    TDBBMarkAfgr& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);
    for (int32_t i = RecCount(); i >= 1; --i) {
        fr::TRec_M_MARKAFGR crop;
        crops.Get(static_cast<const TMarkAfgrRow*>(GetRecPtr(i))->MafNo, aar_, &crop);
        if (crop.MAF_ID == mafId)
            return i;
    }
    return -1;
}

// Joins the two numbers with a hyphen: field 12 with sub-field 3 gives 12-3.
std::string TMarkAfgrList::FieldLabel(int32_t n) {
    const TMarkAfgrRow& row = Get(n);
    fr::TRec_M_MARK field;
    Buf<TDBBMark>(M_MARK).Get(row.MarkIndex, &field);
    fr::TRec_M_DELMARK subField;
    Buf<TDBBDelmark>(M_DELMARK).Get(row.DelmarkIndex, &subField);
    return std::to_string(field.MAR_MARKNR) + "-" + std::to_string(subField.DMK_DELMARKNR);
}

bool TMarkAfgrList::GdnTilladt(int32_t n) {
    const TMarkAfgrRow& row = Get(n);
    fr::TRec_M_MARKAAR maa;
    // Read with the year stored in the row, not the list's own, since the field-year record may
    // come from an earlier year. MarkStatus and GdnPlan do the same.
    Buf<TDBBMarkAar>(M_MARKAAR).Get(row.MarkAarIndex, row.MarkAarAar, &maa);
    return IsJa(maa.MAA_GDNTILLADT[0]);
}

// True when at least one of the three needs in the norm valid at the start of the harvest year is
// above zero. A crop without a standard crop, or without such a norm, has no need; other errors
// pass on to the caller.
bool TMarkAfgrList::HarNormBehov(int32_t n) {
    const TMarkAfgrRow& row = Get(n);
    if (IsMissingInt(row.StdAfgrIndex))
        return false;
    fr::TRec_M_STDAFGR saf;
    Buf<TDBBStdAfgr>(M_STDAFGR).Get(row.StdAfgrIndex, &saf);
    fr::TRec_M_PLDBEKENDTGORELSE bkg;
    try {
        Buf<TDBBPLDBekendtgorelse>(M_PLDBEKENDTGORELSE)
            .GetByNormNo(saf.SAF_PLD_AFGRNR, HostAarStart(aar_), &bkg);
    } catch (const EKvMissingData&) {
        return false;
    }
    return bkg.BKG_N_BEHOV > 0 || bkg.BKG_P_BEHOV > 0 || bkg.BKG_K_BEHOV > 0;
}

} // namespace kv

namespace kv {

namespace {

// The n-th son in table `son` of record index of father, MissingInt when none or no father.
int32_t Son(TDBBYear& father, ODBCTableNo son, int32_t index, int32_t n, int32_t year) {
    // A missing father gives a missing son, which lets the callers chain three levels without
    // testing between them.
    if (IsMissingInt(index))
        return MissingInt;
    return father.GetSon(SlotOfTable(son), index, n, year);
}

} // namespace

// Starts a walk through treatment, package and consumption at the first son on each level. The
// three counters belong to the list, not to the post, so only one walk can run on a list at a
// time.
bool TMarkAfgrList::FirstPost(int32_t n, TMarkAfgrPost& post) {
    const TMarkAfgrRow& row = Get(n);
    behandlingNr_ = pakkeNr_ = forbrugNr_ = 1;
    post = {};
    post.Behandling = Son(Buf<TDBBMarkAfgr>(M_MARKAFGR), M_BEHANDLING, row.MafNo, 1, aar_);
    post.Pakke = Son(Buf<TDBBBehandling>(M_BEHANDLING), M_MARKFORBRUGSPAKKE, post.Behandling, 1, aar_);
    post.Forbrug = Son(Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE), M_MARKFORBRUG, post.Pakke, 1, aar_);
    return !IsMissingInt(post.Forbrug);
}

// Steps the innermost level first and moves outwards when it runs out. With two consumptions in
// package 1 and one in package 2, the walk gives 1/1, 1/2 and 2/1 as package/consumption, then
// turns to treatment 2. The post must be the one the previous call filled, for the same n, because
// its positions are the fathers of the next look-up.
bool TMarkAfgrList::NextPost(int32_t n, TMarkAfgrPost& post) {
    const TMarkAfgrRow& row = Get(n);
    auto& packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    post.Forbrug = Son(packages, M_MARKFORBRUG, post.Pakke, ++forbrugNr_, aar_);
    if (!IsMissingInt(post.Forbrug))
        return true;
    // A new package starts again at its first consumption, just as a new treatment below starts
    // again at its first package.
    forbrugNr_ = 1;
    auto& treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    post.Pakke = Son(treatments, M_MARKFORBRUGSPAKKE, post.Behandling, ++pakkeNr_, aar_);
    if (IsMissingInt(post.Pakke)) {
        pakkeNr_ = 1;
        post.Behandling = Son(Buf<TDBBMarkAfgr>(M_MARKAFGR), M_BEHANDLING, row.MafNo, ++behandlingNr_, aar_);
        post.Pakke = Son(treatments, M_MARKFORBRUGSPAKKE, post.Behandling, 1, aar_);
    }
    post.Forbrug = Son(packages, M_MARKFORBRUG, post.Pakke, forbrugNr_, aar_);
    return !IsMissingInt(post.Forbrug);
}

int32_t TMarkAfgrList::MarkStatus(int32_t n) {
    const TMarkAfgrRow& row = Get(n);
    fr::TRec_M_MARKAAR maa;
    Buf<TDBBMarkAar>(M_MARKAAR).Get(row.MarkAarIndex, row.MarkAarAar, &maa);
    return maa.MAA_STATUS;
}

bool TMarkAfgrList::GdnPlan(int32_t n) {
    const TMarkAfgrRow& row = Get(n);
    fr::TRec_M_MARKAAR maa;
    Buf<TDBBMarkAar>(M_MARKAAR).Get(row.MarkAarIndex, row.MarkAarAar, &maa);
    return TestKvBooleanStr(FieldText(maa.MAA_GDNPLAN));
}

int32_t TMarkAfgrList::Termin(int32_t n) {
    fr::TRec_M_MARKAFGR maf;
    Buf<TDBBMarkAfgr>(M_MARKAFGR).Get(Get(n).MafNo, aar_, &maf);
    return maf.MAF_TERMIN;
}

// The sub-field year was found as the crop's father within the list's year, so it is read with
// aar_ and needs no year of its own in the row.
double TMarkAfgrList::Areal(int32_t n) {
    fr::TRec_M_DELMARKAAR dma;
    Buf<TDBBDelmarkAar>(M_DELMARKAAR).Get(Get(n).DelmarkAarIndex, aar_, &dma);
    return dma.DMA_AREAL;
}

// Fields and sub-fields are read by position alone, without a year, here and in the two methods
// that follow.
int32_t TMarkAfgrList::MarkId(int32_t n) {
    fr::TRec_M_MARK mar;
    Buf<TDBBMark>(M_MARK).Get(Get(n).MarkIndex, &mar);
    return mar.MAR_ID;
}

int32_t TMarkAfgrList::MarkNr(int32_t n) {
    fr::TRec_M_MARK mar;
    Buf<TDBBMark>(M_MARK).Get(Get(n).MarkIndex, &mar);
    return mar.MAR_MARKNR;
}

int32_t TMarkAfgrList::DelmarkNr(int32_t n) {
    fr::TRec_M_DELMARK dmk;
    Buf<TDBBDelmark>(M_DELMARK).Get(Get(n).DelmarkIndex, &dmk);
    return dmk.DMK_DELMARKNR;
}

// The branch number comes from parsing the standard crop's reference; MissingInt when the crop has
// no standard crop.
int32_t TMarkAfgrList::Prodgren(int32_t n) {
    const TMarkAfgrRow& row = Get(n);
    if (IsMissingInt(row.StdAfgrIndex))
        return MissingInt;
    fr::TRec_M_STDAFGR saf;
    Buf<TDBBStdAfgr>(M_STDAFGR).Get(row.StdAfgrIndex, &saf);
    // The field is a fixed-width array that may be filled without a terminating zero, so the
    // length is bounded by its size.
    return TNormRef(std::string_view(saf.SAF_PRODGRENREF,
                                     strnlen(saf.SAF_PRODGRENREF, sizeof saf.SAF_PRODGRENREF)))
        .NormNr;
}

// Gives the text of the branch that matches the crop's reference in full, not just by number as
// Prodgren does. The row look-up is inside the try as well, so a failure there ends in the same
// fallback text.
std::string TMarkAfgrList::ProdgrenNavn(int32_t n) {
    try {
        const TMarkAfgrRow& row = Get(n);
        if (IsMissingInt(row.StdAfgrIndex))
            return TextFindesIkke();
        fr::TRec_M_STDAFGR saf;
        Buf<TDBBStdAfgr>(M_STDAFGR).Get(row.StdAfgrIndex, &saf);
        TNormRef wanted(
            std::string_view(saf.SAF_PRODGRENREF, strnlen(saf.SAF_PRODGRENREF, sizeof saf.SAF_PRODGRENREF)));
        // A reference pads its source with blanks; the branch rows hold it trimmed.
        wanted.Kilde.erase(wanted.Kilde.find_last_not_of(' ') + 1);
        auto& branches = Buf<TDBBProduktionsgrene>(M_PRODUKTIONSGRENE);
        // A linear search; the first matching branch wins, and running past the last one falls
        // through to the fallback text.
        for (int32_t i = 1; i <= branches.RecCount(); ++i) {
            TNormRef ref;
            branches.ReadNormRef(ref, branches.GetRecPtr(i));
            if (ref.ExactMatch(wanted) == 2)
                return FieldText(
                    static_cast<const fr::TRec_M_PRODUKTIONSGRENE*>(branches.GetRecPtr(i))->PDG_PRODTEKST);
        }
    } catch (const Exception&) {
        // Any failing look-up names the branch as missing.
    }
    return TextFindesIkke();
}

} // namespace kv
