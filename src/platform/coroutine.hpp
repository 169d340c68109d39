#pragma once
// <coroutine> where the standard library has it. The web's library (libc++ 13) has only
// <experimental/coroutine>, which the compiler also uses for co_await there: its names are
// brought into std, all but coroutine_traits, which the compiler looks up by itself.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
