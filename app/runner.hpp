#pragma once
// The haybrook program's entry: options, the headless console, the autopilot and the
// desktop player. main() only forwards here, so tests can run it in-process.
int run_haybrook(int argc, char** argv);
