// The conversion's buffer set: the 57 buffers of the target, link, monitoring-norm and parameter
// tables, created together and freed together.
#pragma once

#include <array>
#include <memory>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

inline constexpr ODBCTableNo ConvBufferTables[] = {
    AAD_EJENDOM,
    AAD_AFGRAESNING,
    AAD_AFGROEDER,
    AAD_AKTIVSTOF,
    AAD_AREALSPECIFIKATION,
    AAD_BE_UDBIND,
    AAD_DE,
    AAD_DELOPLAND_FORH,
    AAD_DRIFTSPER,
    AAD_DRIFTSSPECIFIKATION,
    AAD_ENSILAGE,
    AAD_FJERNET,
    AAD_GNSUDBYTTEGRP,
    AAD_GOEDNAFTAL,
    AAD_GOEDNINGSANALYSE,
    AAD_GOEDNPROD,
    AAD_GROENAREAL,
    AAD_HANDGOEDN,
    AAD_HUSDGOEDN,
    AAD_HUSDYRHOLD,
    AAD_JBANALYSE,
    AAD_JBPROEVE,
    AAD_KORRNHUSDGDN,
    AAD_LAGEROPGOERELSE,
    AAD_MARKER,
    AAD_EFTERAFGROEDEAREAL,
    AAD_MARKKRON,
    AAD_MARKOPERA,
    AAD_MARKSTATION,
    AAD_MARKVANDING,
    AAD_NORMER,
    AAD_OPBEV_KAP,
    AAD_PLANTEVAERN,
    AAD_PRODFORHOLD,
    AAD_PUNKTKILDER,
    AAD_TILLEDNING,
    LK_BEHANDLING,
    LK_EJENDOM,
    LK_HUSDYRPRODPARAM,
    LK_MARK,
    LK_UDBYTTE,
    LK_GDNLAGER,
    LK_HUSDYRHOLD,
    LK_GDNAFTALE,
    LK_GDNUDBRINGNING,
    LK_GOEDNINGSTYPER,
    LK_JORDBUNDSPROEVE,
    NT_NORM_N_FIX,
    NT_NORM_NFJERNET,
    NT_NORM_NYTTIG,
    NT_NORM_KORR_NYTTIG,
    LK_AFGROEDETYPE,
    KO_HUSDYRTYPE_KV,
    KO_KV3_PARAMETER,
    KO_RAVN_PARAMETER,
    KO_BEDRLEDER,
    KO_VIRKMIDDEL,
};
inline constexpr size_t ConvBufferCount = sizeof ConvBufferTables / sizeof ConvBufferTables[0];
static_assert(ConvBufferCount == 57);

// The target tables' buffers are also the data layer's conversion variables (ConversionBufferVar),
// so that the table look-up by number finds them.
class TConvBufferSet {
public:
    TConvBufferSet() = default;
    ~TConvBufferSet();
    TConvBufferSet(const TConvBufferSet&) = delete;
    TConvBufferSet& operator=(const TConvBufferSet&) = delete;

    // Creates every buffer that does not exist, in the set's order; the norm environment's
    // connections must be set.
    void CreateConvBuffers();
    // Frees them in the same order; freeing a missing buffer is no error.
    void FreeConvBuffers();
    bool Exists() const { return buffers_[0] != nullptr; }

    // The buffer of a table of the set; nullptr while the set is freed.
    TExDbBuffer* Buffer(ODBCTableNo table) const;
    // The same, raising EKvFatalErr while the set is freed.
    TExDbBuffer& Existing(ODBCTableNo table) const;
    template <class T> T& Of(ODBCTableNo table) const { return static_cast<T&>(Existing(table)); }

private:
    std::array<std::unique_ptr<TExDbBuffer>, ConvBufferCount> buffers_;
};

} // namespace kv
