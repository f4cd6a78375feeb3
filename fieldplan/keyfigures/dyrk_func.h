// Cultivation functions shared by the calculators: consumption types, unit factors, the records
// that must exist and the previous crop of a sub-field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

class TKeyFigureEngine;
class TDBBYear;

// The consumption-package type numbers (MFP_FORBRUGSTYPENR) in their fixed order.
inline constexpr int32_t ForbrugsTyper[] = {20, 30,  40, 50, 60, 70, 80, 110, 100, 10,  15,  25, 45,
                                            90, 105, 5,  35, 55, 65, 75, 85,  95,  115, 120, 125};

// Bit T / 5 - 1 stands for type T.
constexpr int32_t ForbrugsTypeMask(std::initializer_list<int32_t> types) {
    int32_t mask = 0;
    for (int32_t t : types)
        mask |= int32_t{1} << (t / 5 - 1);
    return mask;
}
inline constexpr int32_t MaskAlleTyper =
    ForbrugsTypeMask({20, 30,  40, 50, 60, 70, 80, 110, 100, 10,  15,  25, 45,
                      90, 105, 5,  35, 55, 65, 75, 85,  95,  115, 120, 125});
inline constexpr int32_t MaskMaskinTyper = ForbrugsTypeMask({10, 15, 25, 45, 90, 105});
inline constexpr int32_t MaskArbejdsTyper = ForbrugsTypeMask({5, 35, 55, 65, 75, 85, 95, 115, 120, 125});
inline constexpr int32_t MaskUdbytte = ForbrugsTypeMask({100});
// Whether consumption type `type` is one of the mask's types.
constexpr bool InForbrugsTypeMask(int32_t mask, int32_t type) {
    return type > 0 && type <= 160 && type % 5 == 0 && ((mask >> (type / 5 - 1)) & 1) != 0;
}

// The position of type in ForbrugsTyper; EKvMissingData
// "Ukendt forbrugstype i DyrkFunc.ForbrugsTypeNrToEnum" for another number.
int32_t ForbrugsTypeNrToEnum(int32_t type);

// aar >= oprettet and (aar <= nedlagt or nedlagt missing); or both aar and nedlagt missing.
bool ExistsInYear(int32_t aar, int32_t oprettet, int32_t nedlagt);

// The factor that turns an amount in unit fra into unit til. MissingFloat when either id is
// missing, and when the units have different base units: then also a key-figure log line in
// caller's name, since no factor between them is right.
double EnhedsFaktor(const TKeyFigureEngine& engine, const std::string& caller, int32_t fra, int32_t til);

// "<prefix><column>; <column>; …" of a record of table, for error texts.
std::string RecordDump(const char* prefix, ODBCTableNo table, const void* rec);

// The soil-quality record of rec's BON_MARK_ID and layer jordlag, from fraAar down to tilAar;
// EKvFatalErr with the database-read text, code 1a and the record when there is none.
void SkafBonitet(fr::TRec_M_BONITET& rec, int32_t fraAar, int32_t tilAar, int32_t jordlag);
// SkafBonitet for a reader that the user asks for the field's soil: without the layer,
// EKvFatalErr "Marken <number> har ingen bonitet for jordlag <layer> i høstår <fraAar> eller før".
void SkafMarkensJordlag(fr::TRec_M_BONITET& rec, int32_t fraAar, int32_t tilAar, int32_t jordlag);
// The field-year record of markId from aar down to downToYear; EKvFatalErr with code 6a.
void SkafMarkAar(fr::TRec_M_MARKAAR& rec, int32_t markId, int32_t aar, int32_t downToYear);

// The standard crop whose own reference is normRef and which is valid on the first day of aar.
// Not found (or a blank reference): false, empty name, blank level, index MissingInt.
bool SkafStdAfgrNavn(const std::string& normRef, int32_t aar, int32_t& index, char& niveau,
                     std::string& navn);

// The positions of the sub-fields of a field in the sub-field buffer, ascending.
std::span<const int32_t> SubFieldsOfField(int32_t markId);

// The first crop of the year on the sub-field with the term; nullptr when there is none.
const fr::TRec_M_MARKAFGR* FirstCrop(int32_t year, int32_t delmarkId, int32_t term);

// The position of the record whose first column (its id) is id in the year; MissingInt when none.
int32_t YearPositionOfId(TDBBYear& buffer, int32_t id, int32_t year);

// Appends to list the positions of the crop's consumptions whose package type is in mask, by
// treatment, package and consumption (the crop found by mafId in aar when mafPos is MissingInt;
// EKvMissingData when it does not exist).
void SkafMFBListe(int32_t mafId, int32_t mafPos, int32_t mask, int32_t aar, std::vector<int32_t>& list);
// The package and treatment of a consumption (found by forbrugId when forbrugPos is MissingInt).
void SkafMFPogBHD(int32_t forbrugId, int32_t forbrugPos, int32_t aar, fr::TRec_M_MARKFORBRUGSPAKKE& pakke,
                  fr::TRec_M_BEHANDLING& behandling);

// The field-crop position of consumption forbrugId (found in aar when forbrugPos is MissingInt)
// through its package and treatment; EKvMissingData naming the missing link otherwise.
int32_t SkafMAFindex(int32_t forbrugId, int32_t forbrugPos, int32_t aar);
// The date and the area of the treatment of package pakkeId; EKvFatalErr without the package or
// its treatment.
TDateRec BHDdato(int32_t pakkeId, int32_t aar);
double BHDareal(int32_t pakkeId, int32_t aar);

struct TForfrugt {
    std::string Navn;
    int32_t DelmarkId;
    double Areal;
    int32_t MafId;
};
// The crop grown before sub-field delmarkId in aar (last year's crop registered on it, on itself,
// on the sub-field it was split from, or on the field's lowest-numbered sub-field). True only when
// the sub-field's year record says that there was none.
bool SkafForfrugt(int32_t delmarkId, int32_t aar, TForfrugt& forfrugt);

struct TMarkHistorikAfgr {
    std::string Navn;
    std::string StdAfgrRef;
    double Areal;
    int32_t MafId;
    int32_t ForfrugtDelmarkId;
};
// The previous crop of sub-field delmarkId in aar as the field history gives it (a history row of
// the year marked as previous crop), else as SkafForfrugt finds it; the answer is then
// SkafForfrugt's. StdAfgrRef is only known from the history.
bool SkafMarkHistorikAfgr(int32_t delmarkId, int32_t aar, TMarkHistorikAfgr& afgr);

} // namespace kv
