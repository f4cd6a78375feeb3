/* The report-library interface is plain C: this file compiles it as C and checks its sizes. */
#include "reports/framework/report_library_abi.h"

_Static_assert(sizeof(kv_short_string) == 256, "a length byte and 255 characters");
_Static_assert(sizeof(kv_text_handle) == 4, "texts are 32-bit handles");
_Static_assert(sizeof(kv_bool) == 1, "Booleans are one byte");

int KvAbiCheck(void) { return (int)sizeof(kv_strings_ops); }
