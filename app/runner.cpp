#include "runner.hpp"

#include <cstdio>

int run_haybrook(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "haybrook: nothing to run yet\n");
    return 2;
}
