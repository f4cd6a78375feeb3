// Yes/no columns of the transfer records.
#include "transfer/xferev/assign_kv_boolean.h"

#include "datalayer/general/kv_exceptions.h"

namespace kv {

uint8_t AssignKvBoolean(const char* letter) {
    switch (letter[0]) {
    case 'J':
    case 'j':
        return 1;
    case 'N':
    case 'n':
    case '\0':
        return 0;
    default:
        throw EKvMissingData("AssignKvBoolean - not valid");
    }
}

} // namespace kv
