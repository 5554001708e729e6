// A pass allocates nothing: every table it uses exists for the whole run.
#include <cstdlib>
#include <new>

#include "renderer_fixture.h"

namespace {

bool gCounting = false;
int gAllocations = 0;

}  // namespace

// Replaces the global operator new for the whole program. The default array and nothrow forms call
// it, so they are counted too. A size of 0 asks malloc for 1 byte, because malloc(0) may return
// null, which would be taken for exhausted memory.
void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace texmap::test {
namespace {

TEST_F(RendererTest, APassAllocatesNothing) {
    const TBeforeFill notify = [](TRenderMode) {};
    const int32_t wide[12] = {-80, 80, 5, 100000000, 80, 20, 100000000, -80, 20, -80, -80, 5};
    for (TRenderMode mode : {rmAffine, rmPerspective}) {
        gAllocations = 0;
        gCounting = true;
        DrawPolygon(kDefaultCorners, 2, mode, notify);
        DrawPolygon(wide, 8, mode, notify);
        // Counting stops before the check, so that anything the test framework allocates is left
        // out.
        gCounting = false;
        EXPECT_EQ(gAllocations, 0);
    }
}

}  // namespace
}  // namespace texmap::test
