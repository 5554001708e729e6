#include "span_groups.h"

#include "vector_paths.h"

namespace texmap {

namespace {

bool gUseWideVectors = HasWideVectors();

}  // namespace

bool HasWideVectors() {
#if defined(TEXMAP_HAVE_WIDE_VECTORS)
    // Called from a static initializer too, so the detection runs first.
    // libgcc's and compiler-rt's checks also ask the system (XGETBV) whether
    // it saves the 512-bit registers.
    __builtin_cpu_init();
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

bool WideVectorsInUse() { return gUseWideVectors; }

void UseWideVectors(bool use) { gUseWideVectors = use && HasWideVectors(); }

}  // namespace texmap
