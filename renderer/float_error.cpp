#include "float_error.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TEXMAP_HAVE_MXCSR 1
#endif

namespace texmap {

namespace {

const char* FaultMessage(TFloatFault fault) {
    switch (fault) {
    case TFloatFault::InvalidOperation: return "Invalid floating point operation";
    case TFloatFault::DivisionByZero: return "Floating point division by zero";
    case TFloatFault::Overflow: return "Floating point overflow";
    }
    return "Invalid floating point operation";
}

}  // namespace

EFloatError::EFloatError(TFloatFault fault) : std::runtime_error(FaultMessage(fault)), fault_(fault) {}

void RaiseFloatError(TFloatFault fault) { throw EFloatError(fault); }

// The SSE control and status register is saved and set here as well: not
// every C library keeps it in fenv_t (MinGW-w64's fegetenv, fesetenv and
// FE_DFL_ENV leave its rounding mode, flush-to-zero and flags as they are),
// and the float and double arithmetic of a pass runs in it. The tests' own
// SaveFloatEnvironment does the same for the same reason.
#if defined(TEXMAP_HAVE_MXCSR)
namespace {
// Round to nearest, every exception masked, no flag raised, no flush-to-zero
// and no denormals-are-zero.
constexpr unsigned kDefaultMxcsr = 0x1f80;
}  // namespace
#endif

TFloatEnvironmentGuard::TFloatEnvironmentGuard() {
    std::fegetenv(&saved_);
#if defined(TEXMAP_HAVE_MXCSR)
    savedMxcsr_ = _mm_getcsr();
#endif
    std::fesetenv(FE_DFL_ENV);
#if defined(TEXMAP_HAVE_MXCSR)
    _mm_setcsr(kDefaultMxcsr);
#endif
}

TFloatEnvironmentGuard::~TFloatEnvironmentGuard() {
    std::fesetenv(&saved_);
#if defined(TEXMAP_HAVE_MXCSR)
    _mm_setcsr(savedMxcsr_);
#endif
}

}  // namespace texmap
