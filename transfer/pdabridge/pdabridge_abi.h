/* The C interface of pdabridge.so as its host (the synchroniser; kvhost in the tests) binds it by
   name. Texts across it are Windows-1252; Msg is a length-prefixed string the caller owns. */
#ifndef KV_PDABRIDGE_ABI_H
#define KV_PDABRIDGE_ABI_H

#include <stdint.h>

#include "reports/framework/report_library_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Answers 1 for the first button, 2 otherwise; button2 may be NULL. The four integers are always
   0, 1, 2, 0. */
typedef int32_t (*PdaMsgCallback)(const char* caption, const char* text, const char* button1,
                                  const char* button2, int32_t a, int32_t b, int32_t c, int32_t d);
typedef void (*PdaLogCallback)(const char* text, int32_t level);
typedef void (*PdaProgressCallback)(const char* text, int32_t position, int32_t max);

typedef PdaMsgCallback (*kv_AddCallBackMsg)(PdaMsgCallback callback);
typedef PdaLogCallback (*kv_AddCallBackLog)(PdaLogCallback callback);
typedef PdaProgressCallback (*kv_AddCallBackSP)(PdaProgressCallback callback);
typedef int32_t (*kv_PDAtoMark)(const kv_short_string* user, const kv_short_string* member, int32_t flags,
                                int32_t planNo, kv_short_string* msg, int32_t msgLen);

#ifdef __cplusplus
}
#endif

#endif
