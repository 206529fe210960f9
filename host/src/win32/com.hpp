#pragma once
// Small COM helpers: an owning interface pointer, an object that answers for one interface,
// handlers made from lambdas, and strings the callee allocates with CoTaskMemAlloc.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>

namespace tz::win32 {

// Owns one reference.
template <class I>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds.
    static ComPtr adopt(I* raw) {
        ComPtr owned;
        owned.ptr_ = raw;
        return owned;
    }
    // Adds a reference of its own.
    static ComPtr share(I* raw) {
        if (raw) raw->AddRef();
        return adopt(raw);
    }
    ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
        if (ptr_) ptr_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~ComPtr() {
        if (ptr_) ptr_->Release();
    }

    I* get() const { return ptr_; }
    I* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // For out parameters: drops what is held and lends the slot.
    I** put() {
        *this = nullptr;
        return &ptr_;
    }

    template <class Other>
    ComPtr<Other> query() const {
        ComPtr<Other> other;
        if (ptr_) ptr_->QueryInterface(__uuidof(Other), reinterpret_cast<void**>(other.put()));
        return other;
    }

private:
    I* ptr_ = nullptr;
};

// A heap object that implements IUnknown for the interfaces it derives from (the first one
// also standing for IUnknown) and deletes itself at the last Release.
template <class First, class... More>
class ComObject : public First, public More... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(First)) {
            *out = static_cast<First*>(this);
        } else {
            (void)((iid == __uuidof(More) ? (*out = static_cast<More*>(this), true) : false) ||
                   ...);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> references_{1};
};

// Makes a new object with one reference, held by the returned pointer.
template <class T, class... Args>
ComPtr<T> make_com(Args&&... args) {
    return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// A handler interface (one Invoke method) whose Invoke calls `body`. (x64 only: there the
// calling convention is the same for every function.)
template <class Interface, class Body, class Invoke = decltype(&Interface::Invoke)>
class Handler;

template <class Interface, class Body, class... Args>
class Handler<Interface, Body, HRESULT (Interface::*)(Args...)> final
    : public ComObject<Interface> {
public:
    explicit Handler(Body body) : body_(std::move(body)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

private:
    Body body_;
};

template <class Interface, class Body>
ComPtr<Interface> make_handler(Body body) {
    auto* handler = new Handler<Interface, Body>(std::move(body));
    return ComPtr<Interface>::adopt(handler);
}

// Takes over a string allocated with CoTaskMemAlloc, as every out string of the web view is.
class CoString {
public:
    CoString() = default;
    CoString(const CoString&) = delete;
    CoString& operator=(const CoString&) = delete;
    ~CoString() { CoTaskMemFree(text_); }
    LPWSTR* put() {
        CoTaskMemFree(std::exchange(text_, nullptr));
        return &text_;
    }
    std::wstring str() const { return text_ ? std::wstring(text_) : std::wstring(); }
    LPCWSTR get() const { return text_; }

private:
    LPWSTR text_ = nullptr;
};

// A copy of `text` the receiver frees with CoTaskMemFree.
inline LPWSTR co_copy(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

}  // namespace tz::win32
