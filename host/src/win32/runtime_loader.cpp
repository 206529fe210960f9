/*
 * Starts the creation of a web view environment, either through a loader DLL beside the program or
 * straight through the runtime registered on the machine. start_environment picks the path: a
 * loader that is there is used and its failure is final, otherwise installed_runtime looks through
 * the registry for a folder whose version and DLL will do. Both paths end in a call to an exported
 * function with the same Options object and the caller's handler. An empty result says no more
 * than that creation has begun; the environment itself, or a later error, reaches the handler.
 */
#include "win32/runtime_loader.hpp"

#include <array>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>

#include "win32/com.hpp"
#include "win32/handles.hpp"
#include "win32/module_path.hpp"
#include "win32/system_message.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {
namespace {

constexpr char missing_runtime[] =
    "the Microsoft Edge WebView2 Runtime is not installed (no WebView2Loader.dll beside the "
    "program, no runtime registered for this user or this machine); "
    "get it from https://developer.microsoft.com/microsoft-edge/webview2/";

// The oldest runtime whose interfaces match the ones we declare.
constexpr std::array<unsigned, 4> minimum_version{86, 0, 616, 0};

// The version the host was written against: the runtime refuses to start for an app that asks
// for more than it has.
constexpr wchar_t target_version[] = L"86.0.616.0";

// A folder of that name passes as well, since the attributes are not looked at beyond their being
// there.
bool file_exists(const std::filesystem::path& file) {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::array<unsigned, 4>> parse_version(const std::wstring& text) {
    std::array<unsigned, 4> parts{};
    const wchar_t* at = text.c_str();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        wchar_t* end = nullptr;
        parts[i] = static_cast<unsigned>(std::wcstoul(at, &end, 10));
        // Numbers joined by dots, and nothing after the last.
        const wchar_t after = i + 1 < parts.size() ? L'.' : L'\0';
        if (end == at || *end != after) return std::nullopt;
        // After the fourth part this steps past the terminator, but the loop ends before the
        // pointer is read again.
        at = end + 1;
    }
    return parts;
}

// Nothing is returned when the key or the value is missing, is not text, or does not fit in the
// MAX_PATH buffer; the caller then goes on to the next hive.
std::optional<std::wstring> registered_folder(HKEY hive) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(hive, runtime_client_state_key, 0, KEY_READ | KEY_WOW64_32KEY, &opened) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    const RegistryKey key(opened);
    std::wstring folder(MAX_PATH, L'\0');
    DWORD bytes = static_cast<DWORD>(folder.size() * sizeof(wchar_t));
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key.get(), L"EBWebView", nullptr, &type,
                                            reinterpret_cast<BYTE*>(folder.data()), &bytes);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // On return bytes holds the stored size, and registry text need not end in a NUL, so the
    // search for one is bounded by it. Trailing slashes must go as well: with one left, filename()
    // in installed_runtime would be empty and the version unreadable.
    folder.resize(wcsnlen(folder.c_str(), bytes / sizeof(wchar_t)));
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

std::string version_text(const std::array<unsigned, 4>& version) {
    std::string text;
    for (unsigned part : version) {
        if (!text.empty()) text += '.';
        text += std::to_string(part);
    }
    return text;
}

// <runtime folder>\EBWebView\x64\EmbeddedBrowserWebView.dll of the first registration, per
// user before per machine, whose version is new enough and whose DLL is there. A registered
// runtime older than that is named in `too_old`.
std::optional<std::filesystem::path> installed_runtime(std::optional<std::array<unsigned, 4>>& too_old) {
    // The order is the precedence: a usable runtime of the user's own wins over the machine's,
    // even if the machine's is newer.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        auto folder = registered_folder(hive);
        if (!folder) continue;
        auto version = parse_version(std::filesystem::path(*folder).filename().wstring());
        if (!version) continue;
        if (*version < minimum_version) {
            // Of two outdated runtimes the newer is kept for the message. too_old can be set
            // although a runtime is returned, when the user's is outdated and the machine's is
            // not.
            if (!too_old || *too_old < *version) too_old = version;
            continue;
        }
        auto dll = std::filesystem::path(*folder) / L"EBWebView" / L"x64" /
                   L"EmbeddedBrowserWebView.dll";
        // A registration whose DLL is gone is passed over without a word, and the next hive gets
        // its turn.
        if (file_exists(dll)) return dll;
    }
    return std::nullopt;
}

// Gives null when the module does not export the name, so the result must be tested before it is
// called. Nothing checks the signature: Function has to match the export exactly.
template <class Function>
Function function_of(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The options every start passes: only the version we were written against.
class Options final : public ComObject<ICoreWebView2EnvironmentOptions> {
public:
    // Empty text asks for nothing beyond the runtime's defaults. The setters refuse with E_NOTIMPL
    // because the object stores nothing: its answers are fixed.
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return give(L"", value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(L"", value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return give(target_version, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
        return E_NOTIMPL;
    }

private:
    // Hands out a copy and not the constant itself, because by COM's rules the caller frees the
    // string it gets.
    static HRESULT give(const wchar_t* text, LPWSTR* out) {
        if (!out) return E_POINTER;
        *out = co_copy(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
};

// The loader reports a machine without a runtime as "file not found", which by itself would tell
// the user nothing; it is turned into the text that says what to install.
Result<> answered(HRESULT hr, const char* what) {
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return fail(missing_runtime);
    return com_result(hr, what);
}

}  // namespace

Result<> start_environment(const std::wstring& data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    auto options = make_com<Options>();
    // Null stands for the default folder. Otherwise the pointer leads into the caller's string and
    // is good for the duration of this call.
    const wchar_t* data = data_folder.empty() ? nullptr : data_folder.c_str();

    const auto program = running_executable();
    if (!program) return fail(program.error());
    const auto loader = program->parent_path() / L"WebView2Loader.dll";
    // Once a loader is found there is no falling back to the registry: if it cannot be loaded or
    // lacks the export, the start fails with a message naming that file.
    if (file_exists(loader)) {
        LibraryHandle module(LoadLibraryW(loader.c_str()));
        if (!module) return fail("cannot load " + narrowed(loader.wstring()));
        auto create = function_of<CreateCoreWebView2EnvironmentWithOptionsFn>(
            module.get(), "CreateCoreWebView2EnvironmentWithOptions");
        if (!create) return fail(narrowed(loader.wstring()) + " is not the web view's loader");
        static_cast<void>(module.release());  // loaded for the life of the process, as the web view lives
        // The null first argument names no browser folder, which leaves finding the installed
        // runtime to the loader.
        return answered(create(nullptr, data, options.get(), done), "the web view's loader");
    }

    std::optional<std::array<unsigned, 4>> too_old;
    const auto runtime = installed_runtime(too_old);
    // The missing runtime is tested along with too_old, since an outdated registration does not
    // matter when another one was usable.
    if (!runtime && too_old) {
        return fail("the Microsoft Edge WebView2 Runtime installed (version " + version_text(*too_old) +
                    ") is too old: version " + version_text(minimum_version) +
                    " or newer is needed; update it from https://developer.microsoft.com/microsoft-edge/webview2/");
    }
    if (!runtime) return fail(missing_runtime);
    LibraryHandle module(LoadLibraryW(runtime->c_str()));
    if (!module) return fail("cannot load the web view runtime " + narrowed(runtime->wstring()));
    auto create = function_of<CreateWebViewEnvironmentWithOptionsInternalFn>(
        module.get(), "CreateWebViewEnvironmentWithOptionsInternal");
    if (!create) {
        return fail("the web view runtime " + narrowed(runtime->wstring()) +
                    " has no CreateWebViewEnvironmentWithOptionsInternal");
    }
    // Released before the call, so the DLL stays loaded even when the call fails; code started by
    // it may still be running in it.
    static_cast<void>(module.release());  // loaded for the life of the process, as the web view lives
    return answered(create(true, /*evergreen*/ 0, data, options.get(), done),
                    "creating the web view's environment");
}

}  // namespace tz::win32
