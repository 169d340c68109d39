#pragma once
// What the web build's tests cannot do under node, said where a test skips for it: the web
// has no processes to start, kill or fork, and its file system has no locks between two
// openings of one file (the page keeps a second tab out instead; docs/web.md).
#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define HB_SKIP_ON_WEB(why) GTEST_SKIP() << "not on the web: " << ::hb::test::why
#else
#define HB_SKIP_ON_WEB(why) static_cast<void>(0)
#endif

namespace hb::test {
inline constexpr const char* starts_the_game = "it starts the game's program as a child process";
inline constexpr const char* kills_a_writer = "it kills or forks a process in the middle of its writes";
inline constexpr const char* locks_the_file = "it holds the store file locked from a second opening of it";
// Under node the standard error of emscripten 3.1.6 is no file descriptor that can be
// duplicated (dup(2) fails), so GoogleTest's capture of it reads nothing.
inline constexpr const char* starts_a_thread = "it runs a second thread, and the web build has none";
inline constexpr const char* makes_a_fifo = "its fixture is a FIFO, which node's file system cannot make";
// The glTF reader keeps offsets and counts in the platform's size_t: on the 32-bit web the
// 64-bit values of these files are cut before any check of ours sees them. The file is
// still refused, by the buffer view's own check, with another message.
inline constexpr const char* cuts_64_bit_sizes = "its 64-bit offsets do not fit the web's 32-bit sizes";
inline constexpr const char* captures_stderr = "it reads standard error back, which node's file system cannot capture";
} // namespace hb::test
