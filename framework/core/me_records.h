// The current user and member records: laid out byte for byte as a row of OPSDB_BRUGER and of
// MENUDB_MEDLEM, and carried to the modules as the ini sections BRUGER and MEDLEM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"

namespace kv {

class TIniFile;

// Text fields hold Windows-1252 bytes, zero-terminated, one byte more than the column's width.
// A value-initialised record (all bytes zero) is the empty record.
#pragma pack(push, 4)
struct TMEBruger {
    char initialer[4]{};
    char brugernavn[31]{};
    char defaultmedlem[9]{};
    char defaultniveau[2]{}; // E member, V adviser, L national
    char brugertype[2]{};
    char listeoption[2]{};
    int32_t skalering = 0; // per cent
    char normsymboler[2]{};
    char toolbar[2]{};
    char redig30[2]{};

    bool Equals(const TMEBruger& other) const;
    void Assign(const TMEBruger& source);
    // Section BRUGER; with toOem the texts are written in code page 850.
    void WriteIni(TIniFile& ini, bool toOem) const;
    // Absent keys give empty texts and 100 per cent.
    void ReadIni(const TIniFile& ini);
};

struct TMEMedlem {
    char medlemnummer[9]{};
    char titel[31]{};
    char navn[31]{};
    char satitel[31]{};
    char sanavn[31]{};
    char adresse1[31]{};
    char adresse2[31]{};
    char adresse3[31]{};
    int32_t postnr = 0;
    char by[31]{};
    char telefonnr1[13]{};
    char telefonnr2[13]{};
    char faxnummer[13]{};
    char email[31]{};
    char senummer[11]{};
    char redigeretaf[4]{};
    TTimeStampRec optid{}; // not in the ini section
    char redig30[2]{};
    char kreds_nr[4]{};
    int32_t plan_nr = 0;
    char okon_nr[6]{};

    // The edit time is compared without its fraction of a second.
    bool Equals(const TMEMedlem& other) const;
    void Assign(const TMEMedlem& source);
    // Section MEDLEM without the edit time; with toOem the texts are written in code page 850.
    void WriteIni(TIniFile& ini, bool toOem) const;
    // Absent keys give empty texts and MissingInt numbers; the edit time is left as it is.
    void ReadIni(const TIniFile& ini);
};
#pragma pack(pop)

static_assert(sizeof(TMEBruger) == 64);
static_assert(offsetof(TMEBruger, brugernavn) == 4);
static_assert(offsetof(TMEBruger, skalering) == 52);
static_assert(offsetof(TMEBruger, redig30) == 60);

static_assert(sizeof(TMEMedlem) == 384);
static_assert(offsetof(TMEMedlem, postnr) == 228);
static_assert(offsetof(TMEMedlem, by) == 232);
static_assert(offsetof(TMEMedlem, redigeretaf) == 344);
static_assert(offsetof(TMEMedlem, optid) == 348);
static_assert(offsetof(TMEMedlem, plan_nr) == 372);
static_assert(offsetof(TMEMedlem, okon_nr) == 376);

// Initials (Windows-1252) that may name a file: 1 to 3 letters a-z, A-Z, æøå, ÆØÅ or digits.
bool ValidUserInitials(const std::string& initials);

} // namespace kv
