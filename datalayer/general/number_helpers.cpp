// Integer powers, powers of ten and bit tests.
#include "datalayer/general/number_helpers.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// base^exp for the bases whose powers never grow: 0, 1 and -1.
int32_t SmallBasePower(int32_t base, int32_t exp) {
    // Tested before the base, so 0 to the power 0 gives 1 and not 0.
    if (exp <= 0)
        return 1;
    if (base == -1)
        return exp % 2 == 0 ? 1 : -1;
    return base;
}

} // namespace

int32_t IntPower(int32_t base, int32_t exp) {
    // These bases never overflow, so the loop below would run its full exp rounds, a billion for
    // 1^1000000000.
    if (base >= -1 && base <= 1)
        return SmallBasePower(base, exp);
    // Each round starts within 32 bits, so the product is at most 2^62 in size and the range test
    // can follow the multiplication.
    int64_t result = 1;
    for (int32_t i = 0; i < exp; ++i) {
        result *= base;
        if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
            throw EIntOverflow("Integer overflow");
    }
    return static_cast<int32_t>(result);
}

double RealPower(int32_t base, int32_t exp) {
    if (base >= -1 && base <= 1)
        return SmallBasePower(base, exp);
    double result = 1.0;
    // Any base left here at least doubles the size each round, so infinity ends the loop after at
    // most 1024 rounds.
    for (int32_t i = 0; i < exp; ++i) {
        result *= base;
        if (std::isinf(result)) // stays infinite; only the sign is left to settle
            return (base < 0 && exp % 2 != 0 ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    }
    return result;
}

int32_t PowerOf10(int n) {
    static constexpr std::array<int32_t, 10> powers = {1,      10,      100,      1000,      10000,
                                                       100000, 1000000, 10000000, 100000000, 1000000000};
    if (n < 0 || n > 9)
        throw ERangeError("Range check error");
    return powers[static_cast<size_t>(n)];
}

bool BitIsSet(int32_t mask, int n) {
    if (n < 1 || n > 32)
        return false;
    // The unsigned shift stays within 0..31, and bit 32 of a negative mask comes down as a plain
    // 1.
    return (static_cast<uint32_t>(mask) >> (n - 1)) & 1u;
}

} // namespace kv
