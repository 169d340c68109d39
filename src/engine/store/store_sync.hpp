#pragma once
// What makes a committed write of the store durable beyond SQLite's own. Natively nothing
// more: SQLite has synced the file (synchronous = EXTRA) before the write returns. In the
// browser the file lives in memory over IndexedDB (emscripten's IDBFS), which keeps it only
// once synced; the write returns after that sync, so a write that returned is kept there as
// it is on a disk (docs/store.md).
#include <string>

namespace hb::engine {

class StoreSync {
public:
    // False, with the reason, when the browser's storage did not take the file.
    static bool after_write(std::string& why);
};

} // namespace hb::engine
