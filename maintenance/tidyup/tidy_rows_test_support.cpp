// Fresh rows of member 1234 for the tidy-up's tests.
#include "maintenance/tidyup/tidy_rows_test_support.h"

#include <algorithm>
#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "platform/code_page.h"

namespace kv::test {

namespace {

// Builds single records that tests can adjust and then plant. Each builder takes a fresh record,
// fills in the ids, the year and member 1234, and returns it by value. Rows are tied together by
// the ids the caller passes: a crop's id goes into its treatments, a treatment's id into its
// packages, a package's id into its consumptions and problems, with the same harvest year on both
// sides.
const TCatalogueGeneration Gen6{TSchemaGeneration::Gen6};

// Rec must be the record of the given table; the template does not check that the two agree.
template <class Rec> Rec Fresh(ODBCTableNo table) {
    Rec rec;
    InitRecord(Gen6, table, &rec);
    return rec;
}

template <size_t N> void Member(char (&field)[N]) {
    SetText(field, "1234");
}

} // namespace

gen6::TRec_M_MARKAFGR CropRow(int32_t id, int32_t subField, int32_t year) {
    auto r = Fresh<gen6::TRec_M_MARKAFGR>(M_MARKAFGR);
    r.MAF_ID = id;
    r.MAF_DELMARK_ID = subField;
    r.MAF_HOSTAAR = year;
    r.MAF_TERMIN = 1;
    Member(r.MAF_EJENDOM_ID);
    return r;
}

gen6::TRec_M_BEHANDLING TreatmentRow(int32_t id, int32_t crop, int32_t year) {
    auto r = Fresh<gen6::TRec_M_BEHANDLING>(M_BEHANDLING);
    r.BHD_ID = id;
    r.BHD_MARKAFGR_ID = crop;
    r.BHD_HOSTAAR = year;
    // The date follows the harvest year: 2004 gives 2 May 2004.
    r.BHD_DATO = D(year, 5, 2);
    Member(r.BHD_EJENDOM_ID);
    return r;
}

gen6::TRec_M_MARKFORBRUGSPAKKE PackageRow(int32_t id, int32_t treatment, int32_t crop, int32_t year,
                                          int32_t type, int32_t sequence) {
    auto r = Fresh<gen6::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
    r.MFP_ID = id;
    r.MFP_BEHANDLING_ID = treatment;
    // A crop id of 0 makes a package that the tidy-up keeps even when its treatment is missing.
    r.MFP_MARKAFGR_ID = crop;
    r.MFP_HOSTAAR = year;
    r.MFP_FORBRUGSTYPENR = type;
    r.MFP_LOBENR = sequence;
    Member(r.MFP_EJENDOM_ID);
    return r;
}

gen6::TRec_M_MARKFORBRUG ConsumptionRow(int32_t id, int32_t package, int32_t crop, int32_t year,
                                        int32_t sequence) {
    auto r = Fresh<gen6::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
    r.MFB_ID = id;
    r.MFB_FORBRUGSPAKKE_ID = package;
    r.MFB_MARKAFGR_ID = crop;
    r.MFB_HOSTAAR = year;
    r.MFB_LOBENR = sequence;
    Member(r.MFB_EJENDOM_ID);
    return r;
}

gen6::TRec_M_HUSDYRGDNHAEND ManureEventRow(int32_t id, int32_t type, int32_t year) {
    // GHN_REF_ID is not set here; an event of type 3 needs it set to a consumption's id to survive
    // the tidy-up.
    auto r = Fresh<gen6::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
    r.GHN_ID = id;
    r.GHN_HAENDTYPE = type;
    r.GHN_AAR = year;
    r.GHN_STARTDATO = D(year, 4, 1);
    r.GHN_SLUTDATO = D(year, 4, 30);
    Member(r.GHN_EJENDOM_ID);
    return r;
}

gen6::TRec_M_PROBLEM ProblemRow(int32_t package, int32_t crop, int32_t year) {
    auto r = Fresh<gen6::TRec_M_PROBLEM>(M_PROBLEM);
    SetText(r.PRB_PROBLEMTYPEREF, "    30  0LQV");
    r.PRB_FORBRUGSPAKKE_ID = package;
    r.PRB_MARKAFGR_ID = crop;
    r.PRB_HOSTAAR = year;
    Member(r.PRB_EJENDOM_ID);
    return r;
}

gen6::TRec_M_N_DELING NDistributionRow(int32_t crop, int32_t year, TDateRec day) {
    auto r = Fresh<gen6::TRec_M_N_DELING>(M_N_DELING);
    r.NDL_MARKAFGR_ID = crop;
    r.NDL_HOSTAAR = year;
    // The day is passed apart from the harvest year, so the two may fall in different years.
    r.NDL_DATO = day;
    Member(r.NDL_EJENDOM_ID);
    return r;
}

gen6::TRec_M_AFGRREGISTRERING RegistrationRow(int32_t crop, int32_t year, TDateRec day) {
    auto r = Fresh<gen6::TRec_M_AFGRREGISTRERING>(M_AFGRREGISTRERING);
    r.ARG_MARKAFGR_ID = crop;
    r.ARG_HOSTAAR = year;
    r.ARG_REGDATO = day;
    Member(r.ARG_EJENDOM_ID);
    return r;
}

TDateRec D(int year, int month, int day) {
    // Nothing is checked: a month of 13 is stored as given.
    return {static_cast<int16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
}

void SetText(char* field, size_t size, const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    // Clearing first and copying at most size - 1 bytes keeps a zero at the end: a field of 5
    // holds "1234" whole, a field of 4 only "123". The limit counts Windows-1252 bytes, after
    // conversion, and size must be at least 1.
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), size - 1));
}

} // namespace kv::test
