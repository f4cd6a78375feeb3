// The optimised-flag base of the year buffers and one year's rows of a table (a sub-buffer).
#pragma once

#include <cstdint>
#include <vector>

#include "datalayer/buffers/ex_db_buffer.h"

namespace kv {

// Whether a table keeps father and son links per record: the six tables of the sub-field chain.
bool IsOptimisedTable(ODBCTableNo table);

class TDBOptBuf : public TExDbBuffer {
public:
    TDBOptBuf(TConnVar connVar, ODBCTableNo tableNo, std::string_view name);
    int CompareRecs(const void*, const void*) override { return 0; }
    bool Optimised() const { return optimised_; }

private:
    bool optimised_;
};

// A link to a record of another buffer's sub-buffer of the same year: the other buffer's
// registry slot and the record's 1-based position (MissingInt: no record).
struct TYearLink {
    int32_t Buffer;
    int32_t Position;
};

// One year's rows. When optimised every record has a father-link and a son-link list, kept beside
// the records (never written anywhere). Records are only appended.
class TDBFSBuf : public TDBOptBuf {
public:
    TDBFSBuf(TConnVar connVar, ODBCTableNo tableNo, std::string_view name);

    void Clear() override;
    void InitWithRec(const void* rec, int32_t capacity) override;
    void AddRec(const void* rec) override;
    // Refused: EKvFatalErr "¤0 Af optimaliseringsgrunde er InsertAt forbudt i DBFSBuffere og ikke i: %0:s".
    void InsertRec(const void* rec, int32_t index) override;
    bool InsertAt(const void* rec, int32_t index) override;
    void DeleteRecAt(void* recPtr) override;
    // The links of the records that go go with them.
    int32_t DeleteRecs(const std::vector<bool>& marked) override;
    // Database first, then memory (with the record's links); false for an index outside the
    // year. Without a connection EKvFatalErr "¤0 Der er ikke givet en ODBC-forbindelse til
    // dbbuffer for tabel %0:s". Links other buffers hold are not touched.
    bool Delete(int32_t index) override;
    // A year has no listeners of its own: its owner tells its subscribers and clears the marks
    // after them, so they can read which records changed (marks cleared here were gone first).
    void Notify() override {}

    std::vector<TYearLink>& FatherLinks(int32_t index) { return links_.at(static_cast<size_t>(index - 1)).Fathers; }
    std::vector<TYearLink>& SonLinks(int32_t index) { return links_.at(static_cast<size_t>(index - 1)).Sons; }
    void AddFatherLink(int32_t fatherBuffer, int32_t fatherIndex, int32_t index) {
        FatherLinks(index).push_back({fatherBuffer, fatherIndex});
    }
    void AddSonLink(int32_t sonBuffer, int32_t sonIndex, int32_t index) { SonLinks(index).push_back({sonBuffer, sonIndex}); }
    void SetLinked() { Linked = true; }

    bool Linked = false;

private:
    struct TLinks {
        std::vector<TYearLink> Fathers;
        std::vector<TYearLink> Sons;
    };
    void Refuse();

    std::vector<TLinks> links_;
};

} // namespace kv
