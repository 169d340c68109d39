#include "engine/store/store_sync.hpp"

#ifdef __EMSCRIPTEN__
// web/library_haybrook.js: syncs the page's store directory to IndexedDB and returns when
// the browser has it (through ASYNCIFY); non-zero when it failed. Under node, or without a
// store kept in the browser, it returns 0 at once.
extern "C" int hb_store_sync();
#endif

namespace hb::engine {

bool StoreSync::after_write(std::string& why) {
#ifdef __EMSCRIPTEN__
    if (hb_store_sync() != 0) {
        why = "the browser's storage did not take it";
        return false;
    }
#else
    (void)why;
#endif
    return true;
}

} // namespace hb::engine
