#pragma once
// The web build's standard library may only have the pre-standard coroutine header;
// everything else includes this one and uses ember::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ember::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace ember::coro
#else
#include <experimental/coroutine>
namespace ember::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace ember::coro
#endif
