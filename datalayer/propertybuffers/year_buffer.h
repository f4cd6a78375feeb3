// A table of a property's field database held year by year: one sub-buffer per harvest year,
// read when that year is first asked for; writes go to the database first, then to the year.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/normbuffers/column_key.h"
#include "datalayer/propertybuffers/year_sub_buffer.h"

namespace kv {

class TDBBYear : public TDBOptBuf {
public:
    // The connection the registry's rule gives the table at the current norm level.
    TDBBYear(ODBCTableNo table, std::string yearColumn);
    ~TDBBYear() override;

    // The year's sub-buffer, made and read on first use; the years stay in ascending order.
    TDBFSBuf& YearBuffer(int32_t year);
    // EKvMissingData "Tabellen <table> har ingen post <index> for året <year>" outside the year.
    void* RecForYear(int32_t index, int32_t year);
    // Copies record index of the year into rec (EKvMissingData as RecForYear).
    void Get(int32_t index, int32_t year, void* rec);
    bool InsertForYear(const void* rec, int32_t year);
    bool DeleteForYear(int32_t index, int32_t year);
    bool UpdateForYear(const void* rec, int32_t index, int32_t year);
    // One keyed update of record index of year (by its stored key) with rec, which belongs to
    // newYear; on success the record leaves year and is appended to newYear. Plain buffers only.
    bool MoveForYear(const void* rec, int32_t index, int32_t year, int32_t newYear);
    // The position of the n-th son in son buffer sonRef of record index; MissingInt when none.
    int32_t GetSon(int32_t sonRef, int32_t index, int32_t n, int32_t year);
    int32_t GetFather(int32_t fatherRef, int32_t index, int32_t year);
    // Within the year RecYear gives for rec, by the named key columns.
    bool Find(void* rec, int32_t& index) override;

    void Clear() override;
    bool AutoNotify() override;
    void ClearModified() override;
    void Load() override;

    virtual std::string YearWhere(int32_t year);
    std::string HarvestYearWhere(int32_t year);
    virtual std::string EjdWhere();
    virtual int32_t FirstYear();
    virtual int32_t LastYear();
    virtual int32_t RecYear(const void* rec) = 0;
    int32_t RecCountForYear(int32_t year);
    // The numbers (ascending) of the year's records whose 32-bit integer column at offset holds
    // value (TExDbBuffer::RecordsWithInt); none for a missing year.
    std::span<const int32_t> RecordsWithIntForYear(int32_t offset, int32_t value, int32_t year);
    void FirstModifiedAll(void* rec, int32_t& index, int32_t& year);
    void NextModifiedAll(void* rec, int32_t& index, int32_t& year);

    // The chain's hooks; the base does nothing, answers false, none (-1) or 0.
    virtual void LoadSons(int32_t) {}
    virtual void LinkSons(int32_t) {}
    virtual void LinkToFathers(int32_t) {}
    virtual int32_t SelfRef() { return -1; }
    virtual void FatherAdded(int32_t, int32_t) {}
    virtual void LinkNewFather(int32_t, int32_t) {}
    virtual void LinkNewSon(int32_t, int32_t) {}
    virtual bool FatherKeyChanged(const void*, const void*) { return false; }
    virtual int32_t FatherRef() { return -1; }
    virtual int32_t SonRef(int32_t) { return -1; }
    virtual int32_t SonCount() { return 0; }
    void TryLinkToFathers(int32_t year);
    void TryLinkNewFather(int32_t fatherIndex, int32_t year);

    const std::string& YearColumn() const { return yearColumn_; }
    int32_t YearCount() const { return static_cast<int32_t>(years_.size()); }
    int32_t YearAt(int32_t n) const { return years_.at(static_cast<size_t>(n - 1)).first; }

protected:
    // The key columns of Find; none keeps the catalogue's key.
    void SetFindKey(std::initializer_list<const char*> columns);
    int32_t YearOffset() const { return yearOffset_; }

private:
    void LoadYearRows(const std::string& where, int32_t delta);
    void Distribute(TDBBuffer& src);
    void CheckConnection();
    void ResetYearCaches();
    void YearChanged();
    int32_t CachedYear(bool first);
    void RemoveLinksTo(TDBBYear& other, int32_t year, int32_t index, bool sonLists);

    std::string yearColumn_;
    int32_t yearOffset_ = -1;
    int32_t loadYear_;
    int32_t cachedFirstYear_;
    int32_t cachedLastYear_;
    int32_t scanYear_;
    int32_t scanIndex_ = 1;
    std::vector<std::pair<int32_t, std::unique_ptr<TDBFSBuf>>> years_;
    std::unique_ptr<TColumnKey> findKey_;
};

// The year buffer in a registry slot; nil when the registry is not created.
TDBBYear* YearBufferOf(int32_t slot);

} // namespace kv
