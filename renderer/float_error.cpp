#include "float_error.h"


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

TFloatEnvironmentGuard::TFloatEnvironmentGuard() {
    std::fegetenv(&saved_);
    std::fesetenv(FE_DFL_ENV);
}

TFloatEnvironmentGuard::~TFloatEnvironmentGuard() {
    std::fesetenv(&saved_);
}

}  // namespace texmap
