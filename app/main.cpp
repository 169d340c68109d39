#include "runner.hpp"

#ifdef __EMSCRIPTEN__
// web/library_haybrook.js: tells the page the game has ended, so it can say why.
extern "C" void hb_page_ended(int code);
#endif

int main(int argc, char** argv) {
    int code = run_haybrook(argc, argv);
#ifdef __EMSCRIPTEN__
    hb_page_ended(code);
#endif
    return code;
}
