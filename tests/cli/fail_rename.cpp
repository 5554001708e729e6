// Preloaded into texmap-render to make one rename fail, as a full folder or
// a failing disk would: the call numbered TEXMAP_FAIL_RENAME (from 1) fails
// with EIO, every other goes to the C library's rename.
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>

extern "C" int rename(const char* from, const char* to) {
    static int calls = 0;
    const char* failing = std::getenv("TEXMAP_FAIL_RENAME");
    if (failing != nullptr && ++calls == std::atoi(failing)) {
        errno = EIO;
        return -1;
    }
    using TRename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<TRename>(dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}
