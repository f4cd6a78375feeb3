// The field crops of one harvest year with the positions of their related records, reloaded
// lazily after a change of any of the six buffers it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/buffers/notifier.h"
#include "datalayer/general/missing_values.h"

namespace kv {

class TNotificationSystem;

struct TMarkAfgrRow {
    int32_t MafNo;
    int32_t StdAfgrIndex;
    int32_t DelmarkIndex;
    int32_t DelmarkAarIndex;
    int32_t MarkIndex;
    int32_t MarkAarIndex;
    int32_t MarkAarAar;
};
static_assert(sizeof(TMarkAfgrRow) == 28);

// Where a walk of a crop's consumptions stands: positions in the year's treatment, package and
// consumption buffers, MissingInt for a level the walk found empty.
struct TMarkAfgrPost {
    int32_t Behandling = MissingInt;
    int32_t Pakke = MissingInt;
    int32_t Forbrug = MissingInt;
};

class TMarkAfgrList : public TKvBuffer {
public:
    // Listens to the crop, standard-crop, sub-field-year, sub-field, field and field-year buffers;
    // loads year unless it is MissingInt.
    TMarkAfgrList(TNotificationSystem* system, int32_t year);
    ~TMarkAfgrList() override;

    int32_t Aar() const { return aar_; }
    bool Changed() const { return changed_; }
    virtual void Refresh();
    // Loads when year is another or a source changed.
    void SetAar(int32_t year);
    virtual void Load(int32_t year);

    int Count() { return RecCount(); }
    // EKvMissingData outside 1..Count.
    const TMarkAfgrRow& Get(int32_t n);
    // The last row of the crop position; -1 when none.
    int32_t IndexOfMaf(int32_t mafNo);
    // The last row whose crop record has the id; -1 when none.
    int32_t IndexOfMarkAfgr(int32_t mafId);
    // The field's number, "-" and the sub-field's number; EKvMissingData when the row's field or
    // sub-field record is missing.
    std::string FieldLabel(int32_t n);
    bool GdnTilladt(int32_t n);
    // Whether the regulation gives the row's standard crop an N, P or K need; false without one.
    bool HarNormBehov(int32_t n);

    // The consumptions of row n's crop, depth first through treatments and packages in son
    // order: FirstPost starts at the first, NextPost moves on; each answers whether post now
    // names a consumption. The walk ends at the first treatment without packages or package
    // without consumptions.
    bool FirstPost(int32_t n, TMarkAfgrPost& post);
    bool NextPost(int32_t n, TMarkAfgrPost& post);

    // Facts of row n's records.
    int32_t MarkStatus(int32_t n);
    int32_t Termin(int32_t n);
    bool GdnPlan(int32_t n);
    double Areal(int32_t n);
    int32_t MarkId(int32_t n);
    int32_t MarkNr(int32_t n);
    int32_t DelmarkNr(int32_t n);
    // The norm number of the standard crop's production branch; MissingInt without a standard crop.
    int32_t Prodgren(int32_t n);
    // The branch's text; "(Findes ikke)" without a standard crop or branch.
    std::string ProdgrenNavn(int32_t n);

private:
    std::unique_ptr<TNotifier> notifier_;
    int32_t aar_;
    bool changed_ = false;
    // The walk's counters, each from 1.
    int32_t behandlingNr_ = 1;
    int32_t pakkeNr_ = 1;
    int32_t forbrugNr_ = 1;
};

} // namespace kv
