// Yes/no fields in the Danish J/N convention: 'J' for ja, 'N' for nej.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

bool IsJa(char c);
// The zero-terminated text in the fixed field of size bytes is exactly "J".
bool IsJaArr(const char* field, size_t size);
template <size_t N> bool IsJaArr(const char (&field)[N]) {
    return IsJaArr(field, N);
}
// The first character of the zero-terminated text is 'J', whatever follows.
bool IsJaP(const char* p);

// Write 'J' or 'N' and a terminating zero into a fixed field (the zero when the field has room).
void SetJa(char* field, size_t size);
void SetNej(char* field, size_t size);
template <size_t N> void SetJa(char (&field)[N]) {
    SetJa(field, N);
}
template <size_t N> void SetNej(char (&field)[N]) {
    SetNej(field, N);
}
// The same into a zero-terminated buffer of at least two bytes.
void SetJaP(char* p);
void SetNejP(char* p);

char JNChar(bool value);

// True for a first character 'J' or 'j', false for 'N' or 'n'; anything else, an empty text
// included, raises EKvMissingData "TestKvBoolean - not valid".
bool TestKvBoolean(const char* p);
bool TestKvBooleanStr(const std::string& s);

} // namespace kv
