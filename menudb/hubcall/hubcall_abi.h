// Hubcall.so's C interface: the menu database's version, four member fields, bulk extracts of
// members and locks into binary table files, and the lock register's locks.
//
// Texts are short strings: a length byte and up to 255 Windows-1252 characters. An output text
// goes into a caller's short-string buffer whose capacity in characters is the integer after it.
// Every function but FrigivMenudb answers -1 for success, otherwise an error code with its text
// in ErrMsg.
#pragma once

#include <cstdint>

#include "datalayer/general/date_records.h"

// Exported by name from the library.
#define KV_HUBCALL_API __attribute__((visibility("default")))

extern "C" {

using TShortString = unsigned char;

KV_HUBCALL_API int32_t MenudbVersion(int32_t* version, TShortString* errMsg, int32_t errLen);
KV_HUBCALL_API int32_t LaesMedlemsData(const TShortString* medlemNr, TShortString* seNr, int32_t seLen,
                                       TShortString* kredsNr, int32_t kredsLen, TShortString* planNr,
                                       int32_t planLen, TShortString* economyNo, int32_t economyLen,
                                       TShortString* errMsg, int32_t errLen);
KV_HUBCALL_API int32_t SaetMedlemsData(const TShortString* medlemNr, const TShortString* seNr,
                                       const TShortString* kredsNr, const TShortString* planNr,
                                       const TShortString* economyNo, TShortString* errMsg, int32_t errLen);
KV_HUBCALL_API int32_t HentMedlemsData(const TShortString* medlemNr, const TShortString* seNr,
                                       const TShortString* kredsNr, const TShortString* planNr,
                                       const TShortString* economyNo, TShortString* fileName,
                                       int32_t fileNameLen, int32_t* count, TShortString* errMsg,
                                       int32_t errLen);
KV_HUBCALL_API int32_t HentAdgang(int32_t fag, const TShortString* emne, const TShortString* id,
                                  const TShortString* bruger, const kv::TTimeStampRec* fromTime,
                                  const kv::TTimeStampRec* toTime, TShortString* fileName,
                                  int32_t fileNameLen, int32_t* count, TShortString* errMsg, int32_t errLen);
KV_HUBCALL_API int32_t SaetLaas(int32_t fag, const TShortString* ejendomId, TShortString* errMsg,
                                int32_t errLen);
KV_HUBCALL_API int32_t SletLaas(int32_t fag, const TShortString* ejendomId, TShortString* errMsg,
                                int32_t errLen);
KV_HUBCALL_API int32_t SaetMenuLaas(TShortString* errMsg, int32_t errLen);
KV_HUBCALL_API int32_t SletMenuLaas(TShortString* errMsg, int32_t errLen);
KV_HUBCALL_API void FrigivMenudb();
}
