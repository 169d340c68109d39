/*
 * Hands the command line to run_haybrook and returns its exit code.
 */
#include "runner.hpp"

int main(int argc, char** argv) {
    return run_haybrook(argc, argv);
}
