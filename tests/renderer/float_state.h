// A snapshot of the whole floating-point state a caller can set: the x87
// control word (masks, rounding, precision) and its raised flags, and the
// SSE control and status register (masks, rounding, flush-to-zero, flags).
// Two snapshots compare equal exactly when nothing of that state differs.
#pragma once

#include <cfenv>
#include <cstdint>
#include <xmmintrin.h>

namespace texmap::test {

struct TFloatState {
    uint16_t X87Control;
    uint16_t X87Flags;  // the six exception bits of the status word
    uint32_t Mxcsr;
    int Rounding;       // fegetround()
    int Raised;         // fetestexcept(FE_ALL_EXCEPT)
    int Enabled;        // fegetexcept(): the exceptions that trap

    bool operator==(const TFloatState&) const = default;
};

inline TFloatState CaptureFloatState() {
    TFloatState s{};
    uint16_t status = 0;
    __asm__ volatile("fnstcw %0" : "=m"(s.X87Control));
    __asm__ volatile("fnstsw %0" : "=m"(status));
    s.X87Flags = status & 0x3f;
    s.Mxcsr = _mm_getcsr();
    s.Rounding = std::fegetround();
    s.Raised = std::fetestexcept(FE_ALL_EXCEPT);
    s.Enabled = fegetexcept();
    return s;
}

}  // namespace texmap::test
