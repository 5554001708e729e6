// Highway's target queries for builds that compile Highway's headers without
// its library (the cross builds): the declarations are Highway's own, from
// hwy/targets.h and hwy/base.h. Every target such a build compiles is one its
// compile flags guarantee, so all of them are supported; the dispatch then
// always takes the best, as static dispatch would, and Highway's test
// mechanism can still run each one.
#include <hwy/highway.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace hwy {

namespace {

int64_t gTargetsForTest = 0;

}  // namespace

HWY_DLLEXPORT int64_t SupportedTargets() {
    return gTargetsForTest != 0 ? gTargetsForTest & HWY_TARGETS : HWY_TARGETS;
}

HWY_DLLEXPORT void SetSupportedTargetsForTest(int64_t targets) {
    gTargetsForTest = targets;
    GetChosenTarget().DeInit();
}

HWY_DLLEXPORT ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;
    return chosen;
}

HWY_DLLEXPORT HWY_NORETURN void HWY_FORMAT(3, 4) Abort(const char* file, int line, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fprintf(stderr, "Abort at %s:%d: ", file, line);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    std::abort();
}

}  // namespace hwy
