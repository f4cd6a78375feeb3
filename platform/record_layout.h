// One statement that pins a record's byte layout: its size, and the offset of each field it names,
// each checked by a static_assert of its own, so that a failure names the record and the field.
//
//   KV_RECORD_LAYOUT(PeriodeRec, 8, FraAar, 0, TilAar, 4);
#pragma once

#include <cstddef>

#define KV_RECORD_LAYOUT(Record, size, ...)                                                                  \
    static_assert(sizeof(Record) == (size), #Record)                                                         \
        __VA_OPT__(KV_LAYOUT_RESCAN(KV_LAYOUT_OFFSETS(Record, __VA_ARGS__)))

// The field-and-offset pairs one by one: each step is expanded again by the rescans below.
#define KV_LAYOUT_OFFSETS(Record, field, offset, ...)                                                        \
    ;                                                                                                        \
    static_assert(offsetof(Record, field) == (offset), #Record "." #field)                                   \
        __VA_OPT__(KV_LAYOUT_OFFSETS_AGAIN KV_LAYOUT_PARENS(Record, __VA_ARGS__))
#define KV_LAYOUT_OFFSETS_AGAIN() KV_LAYOUT_OFFSETS
#define KV_LAYOUT_PARENS ()

// 256 rescans: records of up to 256 named fields.
#define KV_LAYOUT_RESCAN(...)                                                                                \
    KV_LAYOUT_RESCAN4(KV_LAYOUT_RESCAN4(KV_LAYOUT_RESCAN4(KV_LAYOUT_RESCAN4(__VA_ARGS__))))
#define KV_LAYOUT_RESCAN4(...)                                                                               \
    KV_LAYOUT_RESCAN3(KV_LAYOUT_RESCAN3(KV_LAYOUT_RESCAN3(KV_LAYOUT_RESCAN3(__VA_ARGS__))))
#define KV_LAYOUT_RESCAN3(...)                                                                               \
    KV_LAYOUT_RESCAN2(KV_LAYOUT_RESCAN2(KV_LAYOUT_RESCAN2(KV_LAYOUT_RESCAN2(__VA_ARGS__))))
#define KV_LAYOUT_RESCAN2(...)                                                                               \
    KV_LAYOUT_RESCAN1(KV_LAYOUT_RESCAN1(KV_LAYOUT_RESCAN1(KV_LAYOUT_RESCAN1(__VA_ARGS__))))
#define KV_LAYOUT_RESCAN1(...) __VA_ARGS__
