// Linked into every program of the sanitizer build only (HB_SANITIZE). dlclose() leaves
// shared objects loaded, so that the LeakSanitizer report at exit can still name the library
// of each allocation: the GL driver modules that libglvnd and SDL unload would otherwise show
// as "<unknown module>", and tools/lsan.supp could not tell a driver's leak from ours.
extern "C" int dlclose(void*) {
    return 0;
}
