// Preloaded into korvane in the address-sanitizer build's whole-program runs (docs/testing.md): Mesa's
// driver (the *_dri.so its GL library opens) stays loaded until the program ends. Mesa closes it as the GL
// context goes, before the leak check at exit, and the blocks its globals still point to would be reported
// as leaked, from a module no longer there to name. Every other library is closed as usual.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const Close close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
        std::strstr(map->l_name, "_dri.so"))
        return 0;
    return close ? close(handle) : -1;
}
