#pragma once
// The coroutine types routines are built on. The web toolchain's standard library (libc++ 13) has them only
// under <experimental/coroutine>; both spellings meet in namespace astral::coro.

#if __has_include(<coroutine>)
#include <coroutine>
namespace astral::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace astral::coro
#else
#include <experimental/coroutine>
namespace astral::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace astral::coro
#endif
