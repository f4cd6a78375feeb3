// The six linked year buffers of the crop plan: sub-field year, crop, treatment, consumption
// package, consumption and problem. A record's father and sons are reached by position.
#pragma once

#include <vector>

#include "datalayer/propertybuffers/property_classes.h"

namespace kv {

class TDBBChainYear : public TDBBYearTable {
public:
    // idColumn: the record's own id, which its sons' father keys name; fatherKeyColumn: the
    // father's id in this record (nullptr at the top).
    TDBBChainYear(ODBCTableNo table, const char* yearColumn, const char* idColumn, const char* fatherKeyColumn,
                  ODBCTableNo fatherTable, std::vector<ODBCTableNo> sonTables);

    void LoadSons(int32_t year) override;
    void LinkSons(int32_t year) override;
    void LinkToFathers(int32_t year) override;
    int32_t SelfRef() override { return self_; }
    void FatherAdded(int32_t index, int32_t year) override;
    void LinkNewFather(int32_t fatherIndex, int32_t year) override;
    void LinkNewSon(int32_t index, int32_t year) override;
    bool FatherKeyChanged(const void* newRec, const void* oldRec) override;
    int32_t FatherRef() override { return father_; }
    int32_t SonRef(int32_t n) override;
    int32_t SonCount() override { return static_cast<int32_t>(sons_.size()); }

    // Links son record sonIndex of son buffer sonRef to a record of this buffer and answers its
    // position: fatherIndex when given, else the record with id fatherId (EKvFatalErr
    // "¤0 Manglende faderbinding i tabellen: %0:s med ID: %1:d med år: %2:d" when none).
    int32_t LinkSon(int32_t sonRef, int32_t sonIndex, int32_t fatherIndex, int32_t fatherId, int32_t year);

    int32_t IdOf(const void* rec) const;
    int32_t FatherIdOf(const void* rec) const;

protected:
    // Whether a father id of 0 means "no father" (a treatment without crop).
    bool zeroIsNoFather_ = false;
    // Whether a record with id 0 takes no part in the links (a crop with MAF_ID 0).
    bool skipZeroId_ = false;

private:
    int32_t self_;
    int32_t father_ = -1;
    std::vector<int32_t> sons_;
    int32_t idOffset_;
    int32_t fatherKeyOffset_ = -1;
};

class TDBBDelmarkAar : public TDBBChainYear {
public:
    TDBBDelmarkAar();
    // From startYear down to the larger of minYear and the first year (10000 when either is missing).
    bool FindBackward(void* rec, int32_t& index, int32_t startYear, int32_t minYear);
};

class TDBBMarkAfgr : public TDBBChainYear {
public:
    TDBBMarkAfgr();
    bool FindByDelmark(void* rec, int32_t& index);
    bool FindPrev(void* rec, int32_t& index);
    bool FindLast(void* rec, int32_t& index);
    // EKvMissingData "¤0 TDBBMarkAfgr %0:d ikke fundet i høstår %1:d" when there is none.
    void GetByDelmark(int32_t delmarkId, int32_t term, int32_t year, void* rec);
};

class TDBBBehandling : public TDBBChainYear {
public:
    TDBBBehandling();
};

class TDBBMarkForbrugsPakke : public TDBBChainYear {
public:
    TDBBMarkForbrugsPakke();
};

class TDBBMarkForbrug : public TDBBChainYear {
public:
    TDBBMarkForbrug();
    // By MFB_ID in whatever year: from Rec's year (the middle year when missing) up to the last,
    // then down to the first.
    bool FindAnyYear(void* rec, int32_t& index);
};

class TDBBProblem : public TDBBChainYear {
public:
    TDBBProblem();
};

} // namespace kv
