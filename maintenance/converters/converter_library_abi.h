/* The C interface of a structure-converter library (upgNN.so): its three exports by name. */
#ifndef KV_CONVERTER_LIBRARY_ABI_H
#define KV_CONVERTER_LIBRARY_ABI_H

#include "reports/framework/report_library_abi.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The property and norm versions the library converts from; true. */
typedef kv_bool (*kv_upg_GetDLLInfo)(int32_t* normVers, int32_t* ejdVers);
/* One step on the database of dbType (1 m_norm, 2 markdb, 3 impexp), stamped with initials
   (zero-terminated, Windows-1252): whole or not at all. */
typedef kv_bool (*kv_upg_KonverterStrukVers)(int32_t dbType, const char* initials);
/* The last failure's code and text (cut to 255 characters, then to maxLen). */
typedef void (*kv_upg_GetLastError)(int32_t* code, kv_short_string* msg, int32_t maxLen);

#ifdef __cplusplus
}
#endif

#endif
