// Yes/no fields in the J/N convention.
#include "datalayer/general/yes_no.h"

#include "datalayer/general/kv_exceptions.h"

namespace kv {

namespace {

// Reads and writes one-letter J/N fields. The setters all end here, where the bytes after the
// letter and its zero stay untouched. The IsJa family accepts only a capital J and answers false
// otherwise, while TestKvBoolean accepts either case and throws for other input.
void SetChar(char* field, size_t size, char c) {
    if (size == 0)
        return;
    field[0] = c;
    if (size > 1)
        field[1] = '\0';
}

} // namespace

bool IsJa(char c) {
    return c == 'J';
}

bool IsJaArr(const char* field, size_t size) {
    // The size is tested before each read. A one-byte field has no room for a zero, so the letter
    // alone decides; "JA" fails on its second byte.
    return size > 0 && field[0] == 'J' && (size == 1 || field[1] == '\0');
}

bool IsJaP(const char* p) {
    return p != nullptr && p[0] == 'J';
}

void SetJa(char* field, size_t size) {
    SetChar(field, size, 'J');
}
void SetNej(char* field, size_t size) {
    SetChar(field, size, 'N');
}
void SetJaP(char* p) {
    SetChar(p, 2, 'J');
}
void SetNejP(char* p) {
    SetChar(p, 2, 'N');
}

char JNChar(bool value) {
    return value ? 'J' : 'N';
}

bool TestKvBoolean(const char* p) {
    if (p != nullptr) {
        if (p[0] == 'J' || p[0] == 'j')
            return true;
        if (p[0] == 'N' || p[0] == 'n')
            return false;
    }
    // A null pointer ends up here too, just like a wrong letter.
    throw EKvMissingData("TestKvBoolean - not valid");
}

bool TestKvBooleanStr(const std::string& s) {
    return TestKvBoolean(s.c_str());
}

} // namespace kv
