// The renderer's floating-point errors and the checked operations that raise them.
//
// The renderer stores every real as a 32-bit float and evaluates each formula
// with a 64-bit significand (Extended) before rounding it to float where it
// is stored. Errors are detected by explicit tests on the operands and
// results rather than by hardware traps, so the checks below are the only
// places that raise them.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "extended.h"

namespace texmap {

enum class TFloatFault { InvalidOperation, DivisionByZero, Overflow };

// One exception type for the three floating-point errors of a pass; what()
// is the message without a closing full stop.
class EFloatError : public std::runtime_error {
public:
    explicit EFloatError(TFloatFault fault);
    TFloatFault Fault() const noexcept { return fault_; }

private:
    TFloatFault fault_;
};

[[noreturn]] void RaiseFloatError(TFloatFault fault);

// Rounds a 64-bit intermediate to the 32-bit float where it is stored. The
// operands are finite, so an infinite result can only be an overflow.
inline float StoreFloat(Extended value) {
    float stored = static_cast<float>(value);
    if (std::isinf(stored)) RaiseFloatError(TFloatFault::Overflow);
    return stored;
}

// A rounded float addition of two floats. A single IEEE float addition gives
// the same float as the sum carried to 64 bits and then rounded to 32, since
// 64 >= 2 * 24 + 2 makes the double rounding innocuous.
inline float AddStored(float a, float b) {
    float sum = a + b;
    if (std::isinf(sum)) RaiseFloatError(TFloatFault::Overflow);
    return sum;
}

// a / b with 64 significant bits, failing as the renderer's division does:
// 0 / 0 is an invalid operation, any other value divided by 0 a division by zero.
inline Extended DivideExtended(Extended a, Extended b) {
    if (b == 0) RaiseFloatError(a == 0 ? TFloatFault::InvalidOperation : TFloatFault::DivisionByZero);
    return a / b;
}

// Truncation toward zero into a signed 32-bit integer; a value outside its
// range (or not a number) is an invalid operation.
inline bool TruncatesIntoInt32(Extended value) {
    return value > Extended(int64_t{-2147483649}) && value < Extended(int64_t{2147483648});
}

inline int32_t TruncToInt32(Extended value) {
    if (!TruncatesIntoInt32(value)) RaiseFloatError(TFloatFault::InvalidOperation);
    return static_cast<int32_t>(value);
}

// The same truncation for a double; exact, since every double in range
// truncates to the same integer as its extended value.
inline int32_t TruncToInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) RaiseFloatError(TFloatFault::InvalidOperation);
    return static_cast<int32_t>(value);
}

// Saves the caller's floating-point environment (rounding mode, exception
// flags and masks, and the x87's precision where there is one) and puts the
// default one in place: round to nearest, extended x87 precision, no
// flush-to-zero. The destructor restores the caller's environment however
// the pass ends.
class TFloatEnvironmentGuard {
public:
    TFloatEnvironmentGuard();
    ~TFloatEnvironmentGuard();
    TFloatEnvironmentGuard(const TFloatEnvironmentGuard&) = delete;
    TFloatEnvironmentGuard& operator=(const TFloatEnvironmentGuard&) = delete;

private:
    std::fenv_t saved_;
    [[maybe_unused]] unsigned savedMxcsr_ = 0;  // x86-64 only: the SSE control and status register
};

}  // namespace texmap
