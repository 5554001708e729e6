// A snapshot of the whole floating-point state a caller can set: the
// rounding mode, the raised flags and the trapping exceptions, and the
// processor's own control registers where the tests can read them (on
// x86-64 the x87 control word and flags and the SSE control and status
// register with its flush-to-zero bits; on arm64 FPCR and FPSR). Two
// snapshots compare equal exactly when nothing of that state differs.
#pragma once

#include <cfenv>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#include <xmmintrin.h>
#define TEXMAP_TEST_X86_STATE 1
#elif defined(__GNUC__) && defined(__aarch64__)
#define TEXMAP_TEST_ARM64_STATE 1
#endif

namespace texmap::test {

struct TFloatState {
    uint16_t X87Control = 0;
    uint16_t X87Flags = 0;  // the six exception bits of the status word
    uint32_t Mxcsr = 0;
    uint64_t Fpcr = 0;
    uint64_t Fpsr = 0;
    int Rounding = 0;  // fegetround()
    int Raised = 0;    // fetestexcept(FE_ALL_EXCEPT)
    int Enabled = 0;   // fegetexcept(): the exceptions that trap, where the C library tells

    bool operator==(const TFloatState&) const = default;
};

inline TFloatState CaptureFloatState() {
    TFloatState s{};
#if defined(TEXMAP_TEST_X86_STATE)
    uint16_t status = 0;
    __asm__ volatile("fnstcw %0" : "=m"(s.X87Control));
    __asm__ volatile("fnstsw %0" : "=m"(status));
    s.X87Flags = status & 0x3f;
    s.Mxcsr = _mm_getcsr();
#elif defined(TEXMAP_TEST_ARM64_STATE)
    __asm__ volatile("mrs %0, fpcr" : "=r"(s.Fpcr));
    __asm__ volatile("mrs %0, fpsr" : "=r"(s.Fpsr));
#endif
    s.Rounding = std::fegetround();
    s.Raised = std::fetestexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    s.Enabled = fegetexcept();
#endif
    return s;
}

// The caller's environment as a test saves it before changing it, and puts
// it back. On x86-64 the SSE control and status register is saved beside
// fenv_t, since not every C library keeps it there (MinGW-w64's does not);
// TFloatEnvironmentGuard in the renderer does the same for the same reason.
struct TSavedFloatEnvironment {
    std::fenv_t Environment;
    uint32_t Mxcsr = 0;
};

inline TSavedFloatEnvironment SaveFloatEnvironment() {
    TSavedFloatEnvironment saved{};
    std::fegetenv(&saved.Environment);
#if defined(TEXMAP_TEST_X86_STATE)
    saved.Mxcsr = _mm_getcsr();
#endif
    return saved;
}

inline void RestoreFloatEnvironment(const TSavedFloatEnvironment& saved) {
    std::fesetenv(&saved.Environment);
#if defined(TEXMAP_TEST_X86_STATE)
    _mm_setcsr(saved.Mxcsr);
#endif
}

}  // namespace texmap::test
