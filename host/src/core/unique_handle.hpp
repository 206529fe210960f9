#pragma once
// A handle of a C interface (a GObject reference, a file descriptor, a registry key, ...) that
// gives itself back with `give_back` when its holder goes.
#include <type_traits>
#include <utility>

namespace tz {

template <class Handle, auto give_back, Handle none = Handle{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != none; }
    Handle operator->() const
        requires std::is_pointer_v<Handle>
    {
        return handle_;
    }

    void reset(Handle handle = none) {
        if (handle_ != none) give_back(handle_);
        handle_ = handle;
    }
    // Stops holding it, for a caller that takes it over.
    [[nodiscard]] Handle release() { return std::exchange(handle_, none); }
    // Where a call that hands one back through a parameter (GError**, HANDLE*) puts it.
    Handle* out() {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = none;
};

}  // namespace tz
