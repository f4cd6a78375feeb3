/* The C interface between a host and a report library <Name>.so: the exports by name, the host's
   string lists and record lists, and the one-byte-length strings. Texts crossing it are
   Windows-1252. */
#ifndef KV_REPORT_LIBRARY_ABI_H
#define KV_REPORT_LIBRARY_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t kv_bool; /* 0 false, 1 true */

/* A length byte followed by up to 255 characters. A caller's buffer comes with its capacity in
   characters; the library writes at most that many and sets the length byte. */
#pragma pack(push, 1)
typedef struct kv_short_string {
    uint8_t length;
    char text[255];
} kv_short_string;
#pragma pack(pop)

/* A host list of records; the library may permute items (it sorts some lists in place). */
typedef struct kv_list {
    int32_t count;
    void** items;
} kv_list;

/* A text field of a record: a handle that the host's string list resolves; 0 is the empty text. */
typedef uint32_t kv_text_handle;

typedef struct kv_strings kv_strings;

typedef struct kv_strings_ops {
    /* The index of the string equal to text byte for byte, or -1. */
    int32_t (*index_of)(kv_strings* self, const char* text);
    /* The list held at index; NULL when index is out of range. */
    kv_list* (*object_at)(kv_strings* self, int32_t index);
    /* Appends text (with no object); the new index. */
    int32_t (*add)(kv_strings* self, const char* text);
    /* The NUL-terminated text of a handle; NULL or "" for 0. Owned by the host. */
    const char* (*text)(kv_strings* self, kv_text_handle handle);
} kv_strings_ops;

struct kv_strings {
    const kv_strings_ops* ops;
};

/* The exports of a report library, each bound by this name. */
typedef kv_bool (*kv_GetDLLInfo)(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                 int32_t maxLen, kv_strings* dataSets, kv_strings* params);
typedef kv_bool (*kv_AllocateResources)(void);
typedef kv_bool (*kv_dllResourcesAllocated)(kv_bool* allocated);
typedef kv_bool (*kv_SetData)(kv_strings* dataSets);
typedef kv_bool (*kv_SetPrinterPort)(const kv_short_string* port);
typedef kv_bool (*kv_SetPrinterOptions)(int32_t copies, int32_t printerIndex, int32_t reserved);
typedef kv_bool (*kv_Print)(void);
typedef kv_bool (*kv_Preview)(void);
typedef kv_bool (*kv_FreeResources)(void);
typedef void (*kv_GetLastError)(int32_t* code, kv_short_string* msg, int32_t maxLen);

/* A library that writes a file instead of printing (XmlOut2005) has these two in place of the
   printer exports. */
typedef kv_bool (*kv_SetFileName)(const kv_short_string* fileName);
typedef kv_bool (*kv_DoXmlDump)(void);

#ifdef __cplusplus
}
#endif

#endif
