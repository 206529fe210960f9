// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for tests under Wine where
// the real runtime cannot run. The host finds it as it finds the real one (the runtime's
// registration in the registry) and calls its entry point. It implements the interfaces the
// host calls, records what the host asks (see control.hpp), and lets the test raise the events
// the real runtime would: resource requests, web messages, navigations, new windows, process
// failures and a newer runtime installed. It keeps the page's local storage in a file
// (local_storage.hpp). It renders nothing: its "web view" is a plain child window.
//
// In engine mode (engine.hpp) the same objects stand between the host and a real Chromium that
// the test bed runs: what the host asks (navigation, document scripts, posted messages,
// settings, background, bounds) goes to the engine, and what the engine's page does (every
// request, each posted message, a renderer crash) comes back as the host's events. Recording
// and the test's control port work as in the recording mode.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "browser_process.hpp"
#include "control.hpp"
#include "engine.hpp"
#include "local_storage.hpp"
#include "win32/com.hpp"
#include "win32/wide_text.hpp"
#include "win32/webview2.hpp"

using nlohmann::json;
using tz::win32::CoString;
using tz::win32::ComObject;
using tz::win32::ComPtr;
using tz::win32::co_copy;
using tz::win32::make_com;
using tz::win32::narrowed;
using tz::win32::widened;

namespace {

// Set by DllMain and read by ~Controller: the global `current` may still hold a Controller when
// the module's statics are destroyed.
bool process_ending = false;

// The host process's own value of an environment variable, as a program it starts inherits it.
json environment_variable(const std::wstring& name) {
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed, which is then at least 256. So a value of 1 to 255 characters
    // comes back as text, while an unset, empty or longer one gives null.
    wchar_t value[256] = L"";
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value, std::size(value));
    return length > 0 && length < std::size(value) ? json(narrowed(value)) : json(nullptr);
}

// What the host asked of the runtime: recorded, and in engine mode also handed to the engine
// (the test bed's Chromium) to carry out.
void asked(json event) {
    // The engine gets a copy and the record takes the original by move. In the other order the
    // engine would be handed a moved-from value.
    if (standin::engine::connected()) standin::engine::tell(event);
    standin::record(std::move(event));
}

// In engine mode, what the engine is: its version and the user agent its pages see.
std::wstring engine_version;
std::wstring engine_user_agent;

// Fills a vtable slot that the host is not expected to use. The method has to be there, since the
// interface fixes the order of the slots and a class with a pure virtual method left cannot be
// created. The variadic part takes the parameter types, so a list with commas passes through
// unchanged.
#define UNUSED_METHOD(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

json rect_json(const RECT& r) {
    return {{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

// The string getters share this ending: the out pointer is checked in one place, and the caller
// gets what co_copy makes of the text, not a pointer into the object.
HRESULT give(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    *out = co_copy(text);
    return S_OK;
}

// Reads three bytes as one 24-bit number and cuts it into four 6-bit digits; a rest of one or two
// bytes is padded with '='. "Man" is 0x4D616E, giving the digits 19, 22, 5 and 46, that is "TWFu".
// "M" alone gives 19 and 16, that is "TQ==". Empty input gives empty output.
std::string base64(const std::string& bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as `i + 2 < size` because the size is unsigned: `size - 2` would wrap to a huge
    // number for an input of fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // char may be signed. Without the cast a byte such as 0xFF would widen to a negative
        // number and set bits far above its own eight.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// Gives the whole content whatever position the stream was left at, and leaves it at the end.
// Reading stops at a failure or when no more bytes come, so a stream that fails midway yields the
// part read so far; a null stream yields an empty string.
std::string read_stream(IStream* stream) {
    std::string bytes;
    if (!stream) return bytes;
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &got)) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// "*" stands for any run of characters, as in the runtime's resource filters.
bool wildcard(const std::wstring& pattern, const std::wstring& text, std::size_t p = 0,
              std::size_t t = 0) {
    // The pattern has to cover the whole text: once it is used up, the match holds only if the
    // text is used up too.
    if (p == pattern.size()) return t == text.size();
    if (pattern[p] == L'*') {
        // Tries the star with each length, from nothing to the whole rest; k may equal
        // text.size(), so a trailing star also matches an empty rest. For "a*c" and "abc" the star
        // first takes nothing, where 'c' fails against 'b', then takes "b", and the remaining 'c'
        // matches.
        for (std::size_t k = t; k <= text.size(); ++k) {
            if (wildcard(pattern, text, p + 1, k)) return true;
        }
        return false;
    }
    // Characters other than the star are compared as they are: case counts, and '?' has no special
    // meaning.
    return t < text.size() && pattern[p] == text[t] && wildcard(pattern, text, p + 1, t + 1);
}

// Handlers the host registered for one event, by token.
template <class Handler>
class Handlers {
public:
    // Tokens count up from 1 and are not given out again after a removal, so an old token cannot
    // remove a later handler. As the map is ordered by token, raise() calls the handlers in the
    // order they were added.
    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (!handler || !token) return E_POINTER;
        token->value = ++last_;
        list_.emplace(last_, ComPtr<Handler>::share(handler));
        return S_OK;
    }
    // An unknown token erases nothing and still reports S_OK, so a second removal with the same
    // token goes unnoticed.
    HRESULT remove(EventRegistrationToken token) {
        list_.erase(token.value);
        return S_OK;
    }
    int count() const { return static_cast<int>(list_.size()); }
    template <class... Args>
    int raise(Args... args) {
        // The copy fixes who is called in this round: a handler removed by an earlier one is still
        // called, and one added meanwhile waits for the next event.
        auto copy = list_;  // a handler may remove itself
        for (auto& [token, handler] : copy) handler->Invoke(args...);
        // Counts the handlers called, not those that succeeded; what Invoke returned is dropped.
        return static_cast<int>(copy.size());
    }

private:
    std::map<INT64, ComPtr<Handler>> list_;
    INT64 last_ = 0;
};

// Remembers what the host sets and reports each change through asked(). The values steer nothing
// on this side: WebView::message, for instance, raises its event whatever IsWebMessageEnabled
// says.
class Settings final : public ComObject<ICoreWebView2Settings3> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Settings3 extends Settings2 extends Settings: one vtable answers for all three.
        if (iid == __uuidof(ICoreWebView2Settings) || iid == __uuidof(ICoreWebView2Settings2)) {
            // The caller owns the reference it is given and will release it, so it has to be
            // counted here; ids other than these two are left to the base class.
            AddRef();
            *out = static_cast<ICoreWebView2Settings3*>(this);
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* agent) override {
        if (!user_agent_.empty()) return give(user_agent_, agent);
        return give(engine_user_agent.empty() ? L"Mozilla/5.0 (stand-in)" : engine_user_agent, agent);
    }
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override {
        if (!agent) return E_INVALIDARG;
        user_agent_ = agent;
        asked({{"what", "setting"}, {"name", "UserAgent"}, {"value", narrowed(agent)}});
        return S_OK;
    }
// Defines the getter and setter of one BOOL property, with its name as text (#Name) serving both
// as the key in values_ and as the name in the record. A property that was never set reads as
// TRUE. The getter asks contains() first, because values_[#Name] alone would insert an entry with
// FALSE. The setter keeps the host's BOOL as given but records it as a plain true or false, so 5
// is recorded as true.
#define SETTING(Name)                                                          \
    HRESULT STDMETHODCALLTYPE get_##Name(BOOL* on) override {                  \
        if (!on) return E_POINTER;                                             \
        *on = values_.contains(#Name) ? values_[#Name] : TRUE;                 \
        return S_OK;                                                           \
    }                                                                          \
    HRESULT STDMETHODCALLTYPE put_##Name(BOOL on) override {                   \
        values_[#Name] = on;                                                   \
        asked({{"what", "setting"}, {"name", #Name}, {"value", on != FALSE}}); \
        return S_OK;                                                           \
    }
    SETTING(IsScriptEnabled)
    SETTING(IsWebMessageEnabled)
    SETTING(AreDefaultScriptDialogsEnabled)
    SETTING(IsStatusBarEnabled)
    SETTING(AreDevToolsEnabled)
    SETTING(AreDefaultContextMenusEnabled)
    SETTING(AreHostObjectsAllowed)
    SETTING(IsZoomControlEnabled)
    SETTING(IsBuiltInErrorPageEnabled)
    SETTING(AreBrowserAcceleratorKeysEnabled)
#undef SETTING

private:
    std::map<std::string, BOOL> values_;
    std::wstring user_agent_;  // none set: the engine's own
};

// The request as the host's handlers see it, with the URI and method that the test or the engine
// gave. It carries no body: get_Content succeeds with a null stream, which a handler has to
// expect.
class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
public:
    Request(std::wstring uri, std::wstring method) : uri_(std::move(uri)), method_(std::move(method)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri_, uri); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override {
        // Changes this object alone: the filters were already matched against the original URI
        // before the object was made.
        uri_ = uri;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return give(method_, method); }
    UNUSED_METHOD(put_Method, LPCWSTR)
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        if (!content) return E_POINTER;
        *content = nullptr;
        return S_OK;
    }
    UNUSED_METHOD(put_Content, IStream*)
    UNUSED_METHOD(get_Headers, ICoreWebView2HttpRequestHeaders**)

private:
    std::wstring uri_;
    std::wstring method_;
};

// Made for the host by CreateWebResourceResponse, handed back through ResourceArgs::put_Response,
// and finally turned by describe() into the JSON answer for the test or the engine.
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
public:
    Response(IStream* content, int status, std::wstring reason, std::wstring headers)
        : content_(ComPtr<IStream>::share(content)), status_(status), reason_(std::move(reason)),
          headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        if (!content) return E_POINTER;
        *content = ComPtr<IStream>(content_).query<IStream>().get();
        // The temporaries in the line above are gone by now, along with the references they held.
        // content_ still keeps the stream alive, and this adds the count that the caller will
        // release.
        if (*content) (*content)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
        content_ = ComPtr<IStream>::share(content);
        return S_OK;
    }
    UNUSED_METHOD(get_Headers, ICoreWebView2HttpResponseHeaders**)
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
        if (!status) return E_POINTER;
        *status = status_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
        status_ = status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override { return give(reason_, reason); }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
        reason_ = reason;
        return S_OK;
    }

    // Builds the answer from the host's response. The body goes out as base64 because a JSON
    // string has to be valid UTF-8 while a body may hold any bytes. Headers "A: 1\r\nB:2" become
    // {"A": "1", "B": "2"}. When a name is repeated the last value wins, which is one reason to
    // look at rawHeaders as well; names that differ in case stay separate.
    json describe() const {
        // The raw header lines as the host wrote them, and each split into name and value.
        json headers = json::object();
        const std::string raw = narrowed(headers_);
        std::size_t at = 0;
        while (at < raw.size()) {
            std::size_t end = raw.find_first_of("\r\n", at);
            // The last line may end without a line break.
            if (end == std::string::npos) end = raw.size();
            const std::string line = raw.substr(at, end - at);
            // A line without a colon is left out of `headers` and shows up in rawHeaders alone.
            // Splitting at the first colon keeps later ones, as in a time or an address, in the
            // value.
            if (auto colon = line.find(':'); colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                // For a value of nothing but spaces the search gives npos, and erase(0, npos) then
                // empties it.
                value.erase(0, value.find_first_not_of(' '));
                headers[line.substr(0, colon)] = value;
            }
            // Steps over a single character: of "\r\n" the '\n' is left, which makes an empty line
            // without a colon and so adds nothing.
            at = end + 1;
        }
        return {{"status", status_},
                {"reason", narrowed(reason_)},
                {"headers", headers},
                {"rawHeaders", raw},
                {"body", base64(read_stream(content_.get()))}};
    }

private:
    ComPtr<IStream> content_;
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

// Carries one request to the host's handlers and their response back. Handlers run inside raise(),
// and GetDeferral is not implemented, so the answer is whatever put_Response has stored by the
// time raise() returns.
class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    ResourceArgs(std::wstring uri, std::wstring method, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
        : request_(make_com<Request>(std::move(uri), std::move(method))), context_(context) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        if (!request) return E_POINTER;
        // The host releases what it gets from a getter, while request_ keeps its own reference;
        // without this count that release would take away ours.
        request_->AddRef();
        *request = request_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        if (!response) return E_POINTER;
        *response = response_.get();
        if (*response) (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        // With several handlers the last response set wins. Setting null takes an earlier response
        // back, and the request then counts as unhandled.
        response_ = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
        return S_OK;
    }
    UNUSED_METHOD(GetDeferral, ICoreWebView2Deferral**)
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        if (!context) return E_POINTER;
        *context = context_;
        return S_OK;
    }
    // The downcast holds only for responses made by CreateWebResourceResponse, so a handler must
    // not pass an implementation of its own. The result is null while no response is set, and the
    // pointer is borrowed from response_.
    Response* response() const { return static_cast<Response*>(response_.get()); }

private:
    ComPtr<Request> request_;
    ComPtr<ICoreWebView2WebResourceResponse> response_;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
};

// Takes one navigation past the host's handlers and brings back whether any of them left it
// cancelled.
class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationArgs(std::wstring uri, bool user) : uri_(std::move(uri)), user_(user) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri_, uri); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
        if (!user) return E_POINTER;
        *user = user_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override {
        if (!redirected) return E_POINTER;
        *redirected = FALSE;
        return S_OK;
    }
    UNUSED_METHOD(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        if (!cancel) return E_POINTER;
        *cancel = cancel_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        // The last write counts: a later handler can undo an earlier one's cancel.
        // WebView::navigate reads the result once all handlers have run.
        cancel_ = cancel;
        return S_OK;
    }
    // The id is 1 for each navigation, here and in NavigationDoneArgs. A host that pairs the start
    // with the completion finds a match, but cannot tell two navigations apart by it.
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = 1;
        return S_OK;
    }
    bool cancelled() const { return cancel_ != FALSE; }

private:
    std::wstring uri_;
    BOOL user_;
    BOOL cancel_ = FALSE;
};

// Keeps what the host's handler decided about a window the page wants to open. If it does nothing,
// opens_window() is true. After put_Handled(TRUE) alone it is false, and with put_NewWindow as
// well it is true again.
class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give(uri_, uri); }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
        // Only the fact that a window was given is kept, not the pointer, so no reference is taken
        // on it.
        new_window_ = window != nullptr;
        return S_OK;
    }
    UNUSED_METHOD(get_NewWindow, ICoreWebView2**)
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        if (!handled) return E_POINTER;
        *handled = handled_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
        if (!user) return E_POINTER;
        *user = TRUE;
        return S_OK;
    }
    UNUSED_METHOD(GetDeferral, ICoreWebView2Deferral**)
    UNUSED_METHOD(get_WindowFeatures, ICoreWebView2WindowFeatures**)
    // What the runtime would do: open a window unless the host handled the request without one.
    bool opens_window() const { return !handled_ || new_window_; }
    bool handled() const { return handled_ != FALSE; }

private:
    std::wstring uri_;
    BOOL handled_ = FALSE;
    bool new_window_ = false;
};

// Gives the host one message in both of the interface's forms. For the JSON string "hi",
// get_WebMessageAsJson returns the text with its quotes and TryGetWebMessageAsString returns it
// without them.
class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(std::wstring source, json message) : source_(std::move(source)), message_(std::move(message)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return give(source_, source); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* text) override {
        return give(widened(message_.dump()), text);
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        // An object, array, number, boolean or null is refused here, with the out text left null;
        // the host reads those through get_WebMessageAsJson.
        if (!message_.is_string()) return E_INVALIDARG;
        return give(widened(message_.get<std::string>()), text);
    }

private:
    std::wstring source_;
    json message_;
};

// The kind is the number the test or the engine gave, cast without a range check, so a host can
// also be shown a kind that the enumeration does not name.
class FailureArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit FailureArgs(int kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind_);
        return S_OK;
    }

private:
    int kind_;
};

class NavigationDoneArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
public:
    explicit NavigationDoneArgs(bool success) : success_(success) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        if (!success) return E_POINTER;
        *success = success_ ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        if (!status) return E_POINTER;
        *status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(success_ ? 0 : 1);  // UNKNOWN
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = 1;
        return S_OK;
    }

private:
    bool success_;
};

// TZ_STANDIN_HOLD_NAVIGATION set: a navigation completes only when the test says so (op
// complete_navigation), as on a busy machine; else right after it was asked for.
bool navigations_held() {
    // With no buffer the call returns the size needed, terminator included, so a set variable
    // gives more than 0 and an unset one gives 0. The static keeps the first answer: a change made
    // later in the process has no effect.
    static const bool held = GetEnvironmentVariableW(L"TZ_STANDIN_HOLD_NAVIGATION", nullptr, 0) > 0;
    return held;
}

// The page as the host sees it. The interface's methods record what the host asks and collect its
// handlers and filters; the methods the test drives build event arguments, raise them to those
// handlers and turn the outcome into JSON. Raising runs host code directly, so those methods
// belong on the UI thread, where run() and on_engine_event() call them.
class WebView final : public ComObject<ICoreWebView2> {
public:
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        if (!settings) return E_POINTER;
        settings_->AddRef();
        *settings = settings_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return give(source_, uri); }
    // Raises no NavigationStarting by itself. In the recording mode the test does that with its
    // own op, and in engine mode the engine's request for the document does, through
    // engine_request(). get_Source shows the new URI at once, before the load completes.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        if (!uri) return E_INVALIDARG;
        source_ = uri;
        asked({{"what", "navigate"}, {"uri", narrowed(uri)}});
        complete_later();
        return S_OK;
    }
    UNUSED_METHOD(NavigateToString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return navigation_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken t) override {
        return navigation_.remove(t);
    }
    UNUSED_METHOD(add_ContentLoading, ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_ContentLoading, EventRegistrationToken)
    UNUSED_METHOD(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_SourceChanged, EventRegistrationToken)
    UNUSED_METHOD(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_HistoryChanged, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                      EventRegistrationToken* t) override {
        return navigation_done_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken t) override {
        return navigation_done_.remove(t);
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                          EventRegistrationToken* t) override {
        return frame_navigation_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken t) override {
        return frame_navigation_.remove(t);
    }
    UNUSED_METHOD(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_FrameNavigationCompleted, EventRegistrationToken)
    UNUSED_METHOD(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_ScriptDialogOpening, EventRegistrationToken)
    UNUSED_METHOD(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_PermissionRequested, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                                EventRegistrationToken* t) override {
        return failed_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken t) override {
        return failed_.remove(t);
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        if (!script) return E_INVALIDARG;
        // Recorded directly and not through asked(): the engine gets the script from ask() below,
        // whose answer completes the call, and asked() would hand the event to it as well.
        standin::record({{"what", "script"}, {"source", narrowed(script)}});
        const std::wstring id = std::to_wstring(++scripts_);
        // The lambdas below carry the handler past the end of this call. The host may pass null
        // when it doesn't care about the id, so both check before they invoke it.
        auto handler = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(done);
        if (standin::engine::connected()) {
            // Done once the engine has it for every document from the next one on.
            standin::engine::ask({{"op", "script"}, {"source", narrowed(script)}}, [handler, id](const json& answer) {
                if (handler) handler->Invoke(answer.contains("error") ? E_FAIL : S_OK, id.c_str());
            });
            return S_OK;
        }
        // Completed from the message loop, not inside the call, so the host sees the same order as
        // in engine mode: the method returns first, then the handler runs.
        standin::post_to_ui([handler, id] {
            if (handler) handler->Invoke(S_OK, id.c_str());
        });
        return S_OK;
    }
    UNUSED_METHOD(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    UNUSED_METHOD(ExecuteScript, LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*)
    UNUSED_METHOD(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                  ICoreWebView2CapturePreviewCompletedHandler*)
    HRESULT STDMETHODCALLTYPE Reload() override {
        // "at" is in milliseconds since the system started, so the test can measure the time
        // between two events of the record. It wraps to 0 after about 49.7 days.
        asked({{"what", "reload"}, {"at", GetTickCount()}});
        complete_later();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR text) override {
        if (!text) return E_INVALIDARG;
        const std::string message = narrowed(text);
        // Like the runtime, refuse what is not JSON.
        if (!json::accept(message)) return E_INVALIDARG;
        // The event holds the message as the text the host posted, while posted_ holds it parsed,
        // ready to be put into the answer of message().
        asked({{"what", "post"}, {"json", message}});
        posted_.push_back(json::parse(message));
        return S_OK;
    }
    UNUSED_METHOD(PostWebMessageAsString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return messages_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken t) override {
        return messages_.remove(t);
    }
    UNUSED_METHOD(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) override {
        if (!id) return E_POINTER;
        *id = standin::browser_process_id();
        return S_OK;
    }
    UNUSED_METHOD(get_CanGoBack, BOOL*)
    UNUSED_METHOD(get_CanGoForward, BOOL*)
    UNUSED_METHOD(GoBack)
    UNUSED_METHOD(GoForward)
    UNUSED_METHOD(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
    UNUSED_METHOD(Stop)
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return new_windows_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken t) override {
        return new_windows_.remove(t);
    }
    UNUSED_METHOD(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_DocumentTitleChanged, EventRegistrationToken)
    UNUSED_METHOD(get_DocumentTitle, LPWSTR*)
    UNUSED_METHOD(AddHostObjectToScript, LPCWSTR, VARIANT*)
    UNUSED_METHOD(RemoveHostObjectFromScript, LPCWSTR)
    UNUSED_METHOD(OpenDevToolsWindow)
    UNUSED_METHOD(add_ContainsFullScreenElementChanged,
                  ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    UNUSED_METHOD(get_ContainsFullScreenElement, BOOL*)
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                                                       EventRegistrationToken* t) override {
        return resources_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken t) override {
        return resources_.remove(t);
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                            COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
        if (!uri) return E_INVALIDARG;
        // Not handed to the engine: filters are applied on this side, in request(), to the
        // requests the engine reports.
        standin::record({{"what", "filter"}, {"uri", narrowed(uri)}, {"context", static_cast<int>(context)}});
        filters_.emplace_back(uri, context);
        return S_OK;
    }
    UNUSED_METHOD(RemoveWebResourceRequestedFilter, LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
    UNUSED_METHOD(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_WindowCloseRequested, EventRegistrationToken)

    // --- what the test drives ---
    json request(const std::wstring& uri, int context, const std::wstring& method = L"GET") {
        bool filtered = false;
        for (const auto& [pattern, covered] : filters_) {
            filtered = filtered || (wildcard(pattern, uri) &&
                                    (covered == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || covered == context));
        }
        // Requests no filter covers go to the network, never to the host.
        if (!filtered) return {{"handled", false}};
        auto args = make_com<ResourceArgs>(uri, method, static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(context));
        // The handlers run inside this call, so the response can be read right after it.
        resources_.raise(static_cast<ICoreWebView2*>(this), args.get());
        // A request that is covered but left without a response gets the same answer as one that
        // no filter covers.
        if (!args->response()) return {{"handled", false}};
        json answer = args->response()->describe();
        answer["handled"] = true;
        return answer;
    }
    // A request of the engine's page. A document's first raises NavigationStarting (the frame's
    // for a frame), which may cancel it; then the filters and the host's handler decide, as in
    // request().
    json engine_request(const json& event) {
        const std::wstring uri = widened(event.value("uri", std::string()));
        const std::string navigation = event.value("navigation", std::string());
        // An empty "navigation" marks a request that loads no new document, so navigate() is
        // skipped for it. "frame" selects the frame's handlers and any other text the page's own.
        // A cancelled navigation returns here, so the resource handlers never hear of a document
        // the host refused.
        if (!navigation.empty() && navigate(uri, navigation == "frame").value("cancelled", false)) {
            return {{"cancelled", true}};
        }
        return request(uri, event.value("context", 16), widened(event.value("method", std::string("GET"))));
    }
    json navigate(const std::wstring& uri, bool frame) {
        // The host sees each of these navigations as started by the user.
        auto args = make_com<NavigationArgs>(uri, true);
        (frame ? frame_navigation_ : navigation_).raise(static_cast<ICoreWebView2*>(this), args.get());
        // A frame's navigation or a cancelled one leaves get_Source unchanged, since the page
        // itself stays where it is.
        if (!frame && !args->cancelled()) source_ = uri;
        return {{"cancelled", args->cancelled()}};
    }
    json new_window(const std::wstring& uri) {
        auto args = make_com<NewWindowArgs>(uri);
        new_windows_.raise(static_cast<ICoreWebView2*>(this), args.get());
        // No window is opened here. The answer tells what would follow from the host's choice:
        // "handled" is the flag as set, "opensWindow" also takes a supplied window into account.
        return {{"handled", args->handled()}, {"opensWindow", args->opens_window()}};
    }
    json message(const std::wstring& source, const json& message) {
        // Emptied first, so the answer lists what the host posts while its handlers run. A reply
        // it posts after they have returned is missing from the answer and is to be found in the
        // record.
        posted_ = json::array();
        auto args = make_com<MessageArgs>(source, message);
        messages_.raise(static_cast<ICoreWebView2*>(this), args.get());
        return {{"posted", posted_}};
    }
    // The document loaded (or failed to): NavigationCompleted, later, as the runtime raises it.
    json complete_navigation(bool success) {
        // Recorded before the handlers run, so what the host does on hearing of it comes later in
        // the record.
        standin::record({{"what", "navigation_completed"}, {"success", success}, {"at", GetTickCount()}});
        auto args = make_com<NavigationDoneArgs>(success);
        // The count lets the test see whether the host was listening: 0 means that no handler was
        // registered.
        return {{"handlers", navigation_done_.raise(static_cast<ICoreWebView2*>(this), args.get())}};
    }
    // Raises ProcessFailed and touches no process itself. For a failed browser process run() calls
    // crash_browser_process() before it comes here.
    json fail(int kind) {
        auto args = make_com<FailureArgs>(kind);
        return {{"handlers", failed_.raise(static_cast<ICoreWebView2*>(this), args.get())}};
    }

private:
    // In engine mode the engine says when its page has loaded.
    void complete_later() {
        // In these two cases something else calls complete_navigation(): the engine's "loaded"
        // event or the test's op. Posting here as well would complete the same navigation twice.
        if (standin::engine::connected() || navigations_held()) return;
        // The posted task holds a reference of its own, since the host may let go of the web view
        // before the message loop reaches the task.
        ComPtr<WebView> self = ComPtr<WebView>::share(this);
        standin::post_to_ui([self] { self->complete_navigation(true); });
    }

    ComPtr<Settings> settings_ = make_com<Settings>();
    std::wstring source_;
    int scripts_ = 0;
    json posted_ = json::array();
    std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters_;
    Handlers<ICoreWebView2NavigationStartingEventHandler> navigation_;
    Handlers<ICoreWebView2NavigationStartingEventHandler> frame_navigation_;
    Handlers<ICoreWebView2ProcessFailedEventHandler> failed_;
    Handlers<ICoreWebView2NavigationCompletedEventHandler> navigation_done_;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages_;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_windows_;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> resources_;
};

// The view's own child window: a plain panel in the parent, as the runtime's would be.
HWND make_view_window(HWND parent) {
    WNDCLASSW klass{};
    klass.lpfnWndProc = DefWindowProcW;
    klass.hInstance = GetModuleHandleW(nullptr);
    klass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    klass.lpszClassName = L"TzStandinWebView";
    // For a second view this fails because the class already exists. The result is ignored, as the
    // class registered the first time serves just as well.
    RegisterClassW(&klass);
    // Created hidden, since WS_VISIBLE is not given, and with no size; put_IsVisible and
    // put_Bounds supply both.
    return CreateWindowExW(0, klass.lpszClassName, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr,
                           klass.hInstance, nullptr);
}

// Pairs the child window with its WebView and keeps the count of open views balanced: the
// constructor reports one opened, and Close reports it closed at most once. The browser process
// shuts down after the last one closes, so a Controller that is never closed also holds back the
// writing of the page's storage.
class Controller final : public ComObject<ICoreWebView2Controller2> {
public:
    explicit Controller(HWND parent) : parent_(parent), view_window_(make_view_window(parent)) {
        standin::web_view_opened();
    }
    // Close runs by itself when the last reference goes, as documented; not while the process
    // itself ends, where there is no browser left to shut down.
    ~Controller() override {
        // closed_ is checked here so that a controller the host has already closed is not reported
        // a second time.
        if (!closed_ && !process_ending) Close();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Controller2 extends Controller: one vtable answers for both.
        if (iid == __uuidof(ICoreWebView2Controller)) {
            AddRef();
            *out = static_cast<ICoreWebView2Controller*>(this);
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }
    // IsWindowVisible looks at the parent windows too, so this reports FALSE while the host's own
    // window is hidden, even after put_IsVisible(TRUE).
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
        if (!visible) return E_POINTER;
        *visible = IsWindowVisible(view_window_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        asked({{"what", "visible"}, {"value", visible != FALSE}, {"at", GetTickCount()}});
        // SW_SHOWNA shows the window without activating it, so the host's active window stays as
        // it was.
        ShowWindow(view_window_, visible ? SW_SHOWNA : SW_HIDE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
        if (!bounds) return E_POINTER;
        *bounds = bounds_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        bounds_ = bounds;
        asked({{"what", "bounds"}, {"rect", rect_json(bounds)}});
        // A RECT holds edges while MoveWindow wants a size: left 10 and right 110 make a width of
        // 100.
        MoveWindow(view_window_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    UNUSED_METHOD(get_ZoomFactor, double*)
    UNUSED_METHOD(put_ZoomFactor, double)
    UNUSED_METHOD(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_ZoomFactorChanged, EventRegistrationToken)
    UNUSED_METHOD(SetBoundsAndZoomFactor, RECT, double)
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
        // The child window does not take the keyboard focus; the request is recorded and, in
        // engine mode, passed on.
        asked({{"what", "focus"}, {"reason", static_cast<int>(reason)}});
        return S_OK;
    }
    UNUSED_METHOD(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_MoveFocusRequested, EventRegistrationToken)
    UNUSED_METHOD(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_GotFocus, EventRegistrationToken)
    UNUSED_METHOD(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_LostFocus, EventRegistrationToken)
    UNUSED_METHOD(add_AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*)
    UNUSED_METHOD(remove_AcceleratorKeyPressed, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
        if (!parent) return E_POINTER;
        *parent = parent_;
        return S_OK;
    }
    UNUSED_METHOD(put_ParentWindow, HWND)
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        standin::record({{"what", "parent_moved"}});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        // Closing again succeeds and does nothing, so web_view_closed() cannot run twice for one
        // web_view_opened().
        if (closed_) return S_OK;
        // Set before the window goes: DestroyWindow notifies the parent, and a host that calls
        // Close again from there has to find the controller closed already.
        closed_ = true;
        standin::record({{"what", "close"}});
        DestroyWindow(view_window_);
        standin::web_view_closed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override {
        if (!web_view) return E_POINTER;
        web_view_->AddRef();
        *web_view = web_view_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override {
        if (!color) return E_POINTER;
        *color = background_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
        // As documented: an alpha other than 0 or 255 is refused.
        if (color.A != 0 && color.A != 255) return E_INVALIDARG;
        // Reached with a valid alpha only, so a refused colour is neither kept nor recorded.
        background_ = color;
        asked({{"what", "background"}, {"a", color.A}, {"r", color.R}, {"g", color.G}, {"b", color.B}});
        return S_OK;
    }

    // Borrowed, not counted: valid for as long as this controller exists.
    WebView& web_view() { return *web_view_.get(); }

private:
    HWND parent_;
    HWND view_window_;
    bool closed_ = false;
    RECT bounds_{};
    // Opaque white until the host sets another colour.
    COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
    ComPtr<WebView> web_view_ = make_com<WebView>();
};

// The newest web view the host made: the one the test drives.
ComPtr<Controller> current;

// Carries the id and the outcome as they were passed in, because the process they describe has
// already ended when the host reads them.
class BrowserExitArgs final : public ComObject<ICoreWebView2BrowserProcessExitedEventArgs> {
public:
    BrowserExitArgs(DWORD id, bool failed) : id_(id), failed_(failed) {}
    HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = failed_ ? COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED : COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) override {
        if (!id) return E_POINTER;
        *id = id_;
        return S_OK;
    }

private:
    DWORD id_;
    bool failed_;
};

class Environment;
// The environments the host holds: each hears of its browser process's end.
std::vector<Environment*> environments;

// The host's environment: it makes controllers and responses, and holds the handlers for a browser
// process's end and for a newer version. Each one lists itself in `environments` from construction
// to destruction. The list holds bare pointers, so it keeps no environment alive, and the
// destructor has to take the entry out.
class Environment final : public ComObject<ICoreWebView2Environment5> {
public:
    Environment() { environments.push_back(this); }
    ~Environment() override { std::erase(environments, this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Environment5 extends 4, 3, 2 and the first: one vtable answers for all five.
        if (iid == __uuidof(ICoreWebView2Environment) || iid == __uuidof(ICoreWebView2Environment2) ||
            iid == __uuidof(ICoreWebView2Environment3) || iid == __uuidof(ICoreWebView2Environment4)) {
            AddRef();
            *out = static_cast<ICoreWebView2Environment5*>(this);
            return S_OK;
        }
        return ComObject::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
        // The handler is required, since the controller can reach the host in no other way.
        if (!done) return E_POINTER;
        // The variable is read at the time of this call. The "environment" event holds its value
        // from that earlier call, so the test can see whether the host changed it in between.
        standin::record({{"what", "controller"},
                         {"parentIsWindow", IsWindow(parent) != FALSE},
                         {"defaultBackgroundColor", environment_variable(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR")}});
        auto handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(done);
        if (standin::engine::connected()) {
            // The engine's page, made ready for the host's first requests, is the web view.
            standin::engine::ask({{"op", "view"}}, [handler, parent](const json& answer) {
                // No Controller is built in this case, so `current` keeps its earlier value and
                // the count of open web views does not change.
                if (answer.contains("error")) {
                    std::fprintf(stderr, "standin runtime: the engine made no page: %s\n",
                                 answer["error"].dump().c_str());
                    handler->Invoke(E_FAIL, nullptr);
                    return;
                }
                // Set before the host is told, so that a command or an engine event handled while
                // its callback runs already finds the new view.
                current = make_com<Controller>(parent);
                handler->Invoke(S_OK, current.get());
            });
            return S_OK;
        }
        standin::post_to_ui([handler, parent] {
            current = make_com<Controller>(parent);
            handler->Invoke(S_OK, current.get());
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                        LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** response) override {
        // Reason and headers may be null and then become empty texts, because a std::wstring must
        // not be built from a null pointer.
        if (!response) return E_POINTER;
        *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
        return give(engine_version.empty() ? L"120.0.0.0 (stand-in)" : engine_version, version);
    }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* h,
                                                             EventRegistrationToken* t) override {
        return new_version_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken t) override {
        return new_version_.remove(t);
    }
    UNUSED_METHOD(CreateWebResourceRequest, LPCWSTR, LPCWSTR, IStream*, LPCWSTR, ICoreWebView2WebResourceRequest**)
    UNUSED_METHOD(CreateCoreWebView2CompositionController, HWND,
                  ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler*)
    UNUSED_METHOD(CreateCoreWebView2PointerInfo, ICoreWebView2PointerInfo**)
    UNUSED_METHOD(GetAutomationProviderForWindow, HWND, IUnknown**)
    HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* h,
                                                       EventRegistrationToken* t) override {
        return exited_.add(h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken t) override {
        return exited_.remove(t);
    }

    // Lets on_browser_ended() put the total into the record before it raises the event.
    int exit_handlers() const { return exited_.count(); }
    void browser_exited(DWORD id, bool failed) {
        auto args = make_com<BrowserExitArgs>(id, failed);
        exited_.raise(static_cast<ICoreWebView2Environment*>(this), args.get());
    }

    // The runtime announces a newer version to every environment on it, with nothing in args.
    int new_version_installed() {
        return new_version_.raise(static_cast<ICoreWebView2Environment*>(this), static_cast<IUnknown*>(nullptr));
    }

private:
    Handlers<ICoreWebView2BrowserProcessExitedEventHandler> exited_;
    Handlers<ICoreWebView2NewBrowserVersionAvailableEventHandler> new_version_;
};

// A newer runtime was installed while the host runs.
json announce_new_version() {
    // Takes a reference to each environment before any handler runs. A handler may release its
    // environment, whose destructor then erases it from `environments`; a loop over that list
    // would break, and the object could go away in the middle of its own call.
    std::vector<ComPtr<Environment>> hearing;
    for (Environment* environment : environments) hearing.push_back(ComPtr<Environment>::share(environment));
    standin::record({{"what", "new_version"}, {"at", GetTickCount()}});
    int handlers = 0;
    // Summed over the environments: two with one handler each give 2, and 0 tells the test that
    // nobody was listening.
    for (auto& environment : hearing) handlers += environment->new_version_installed();
    return {{"handlers", handlers}};
}

// The browser process and its helpers have ended: every environment on it hears so, as the
// runtime raises BrowserProcessExited.
void on_browser_ended(DWORD id, bool failed) {
    // References are taken first for the same reason as in announce_new_version(): the host may
    // well release its environment on hearing that the browser process has ended.
    std::vector<ComPtr<Environment>> hearing;
    for (Environment* environment : environments) hearing.push_back(ComPtr<Environment>::share(environment));
    // Counted before the event is raised, since a handler may remove itself while it runs.
    int handlers = 0;
    for (auto& environment : hearing) handlers += environment->exit_handlers();
    // Recorded first: what the host does on hearing it comes after.
    standin::record({{"what", "browser_exited"}, {"failed", failed}, {"handlers", handlers}, {"at", GetTickCount()}});
    for (auto& environment : hearing) environment->browser_exited(id, failed);
}

// What the engine reports, on the UI thread: the page's requests, its messages, a crash.
void on_engine_event(const json& event, const standin::engine::Reply& reply) {
    const std::string what = event.value("event", std::string());
    // Until the host has made a web view there are no filters or handlers to ask, so a request
    // gets the same answer as one that no filter covers.
    if (!current) return reply({{"handled", false}});
    WebView& view = current->web_view();
    if (what == "request") return reply(view.engine_request(event));
    // This kind and the two below send no reply, and an event of an unknown kind is ignored.
    if (what == "message") {
        // The page's message arrives as JSON text inside a string, so it is parsed a second time
        // here. The list that message() returns isn't needed: each post has already gone to the
        // engine from PostWebMessageAsJson.
        view.message(widened(event.value("source", std::string())),
                     json::parse(event.value("json", std::string("null")), nullptr, false));
    } else if (what == "failed") {
        view.fail(event.value("kind", 1));
    } else if (what == "loaded") {
        view.complete_navigation(event.value("success", true));
    }
}

// The Linux path of a Windows one, as Wine maps it (null outside Wine).
json unix_path(PCWSTR windows_path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    // Looked up by name at run time because Windows' own kernel32 does not export it: as an
    // ordinary import it would keep the DLL from loading there.
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!windows_path || !convert) return nullptr;
    char* unix = convert(windows_path);
    if (!unix) return nullptr;
    // Copied before the buffer is freed; Wine allocates that buffer on the process heap and leaves
    // freeing it to the caller.
    json path = std::string(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// A missing key gives an empty text. A value that is not a string makes json throw, and serve()
// turns that into an error answer.
std::wstring text_of(const json& command, const char* name) {
    return widened(command.value(name, std::string()));
}

// Carries out one command of the test, on the UI thread. The order of the checks matters: the ops
// above the test of `current` work before the host has made a web view, those below need one.
// Exceptions are not caught here, as serve() answers them with an "error".
json run(const json& command) {
    const std::string op = command.value("op", std::string());
    if (op == "record") return {{"events", standin::recorded()}};
    // The page's localStorage, as the page's own script would use it.
    if (op == "set_item") {
        standin::set_local_item(command.value("key", std::string()), command.value("value", std::string()));
        return json::object();
    }
    if (op == "get_item") {
        const auto value = standin::local_item(command.value("key", std::string()));
        // Null tells a missing item apart from one that holds an empty string.
        return {{"value", value ? json(*value) : json(nullptr)}};
    }
    if (op == "environment_variable") return {{"value", environment_variable(text_of(command, "name"))}};
    if (op == "new_version") return announce_new_version();
    if (!current) return {{"error", "the host has made no web view yet"}};
    WebView& view = current->web_view();
    if (op == "request") return view.request(text_of(command, "uri"), command.value("context", 1));
    if (op == "navigate") return view.navigate(text_of(command, "uri"), command.value("frame", false));
    if (op == "new_window") return view.new_window(text_of(command, "uri"));
    // at() and not value(), as a message has no sensible default: when it is missing, at() throws
    // and the test gets an error back.
    if (op == "message") return view.message(text_of(command, "source"), command.at("message"));
    if (op == "fail") {
        // The browser process failing takes its web views with it.
        const int kind = command.value("kind", 1);
        // Comes before ProcessFailed is raised, so the process is already on its way out when the
        // host reacts. BrowserProcessExited follows on its own, once the process has ended.
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) standin::crash_browser_process();
        return view.fail(kind);
    }
    if (op == "complete_navigation") return view.complete_navigation(command.value("success", true));
    return {{"error", "unknown op " + op}};
}

}  // namespace

// What the host calls to get an environment. Steps in order: open the storage, start the browser
// process, set up the control channel, record the call, and deliver the environment later from the
// message loop. The first call's thread becomes the UI thread, since the window behind post_to_ui
// is created on it. S_OK means that the result will come through `done`; after a failure code
// `done` is not called.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    if (!done) return E_POINTER;
    // The control channel and the exit callback are set up once for the process, however many
    // environments the host creates. The flag is set only after a browser process has started, so
    // a call that failed before that leaves the setup to the next one.
    static bool started = false;
    // Has to be asked before start_browser_process(), after which there is an id in any case.
    // While a browser process runs, the storage stays open as it is: opening it again would drop
    // the items that were not committed yet.
    if (!standin::browser_process_id()) {
        // A new browser process reads the storage its predecessor committed, and commits it in
        // turn when it ends in order; what was never committed is gone.
        standin::open_local_storage(user_data_folder ? std::filesystem::path(user_data_folder)
                                                     : std::filesystem::path());
    }
    // Returned directly, before anything is recorded, so the test finds no "environment" event for
    // a call that failed here.
    if (const HRESULT browser = standin::start_browser_process(); FAILED(browser)) return browser;
    if (!started) {
        started = true;
        standin::start_control(run);
        standin::on_browser_ended(on_browser_ended);
    }
    json event{{"what", "environment"},
               {"at", GetTickCount()},
               {"defaultBackgroundColor", environment_variable(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR")},
               {"checkRunningInstance", check_running_instance},
               {"runtimeType", runtime_type},
               {"userDataFolder", user_data_folder ? json(narrowed(user_data_folder)) : json(nullptr)}};
    ComPtr<ICoreWebView2EnvironmentOptions> typed;
    // The host may pass no options, or an object without this interface. `typed` then stays empty,
    // and the event has no key for the version.
    if (options) options->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions), reinterpret_cast<void**>(typed.put()));
    if (typed) {
        CoString version;
        typed->get_TargetCompatibleBrowserVersion(version.put());
        event["targetCompatibleBrowserVersion"] = narrowed(version.str());
    }
    // Passed as a copy, because engine mode builds its "start" message from the same event below.
    standin::record(event);
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
    if (standin::engine::wanted()) {
        // A test bed that cannot be reached is reported through the return value, though the
        // "environment" event is in the record by then.
        if (!standin::engine::connect(on_engine_event)) return HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED);
        // The engine's browser starts on the host's user data folder.
        json start = event;
        // The engine's messages are named by "op" and the record's by "what", so the one key takes
        // the other's place and the remaining fields go along unchanged.
        start.erase("what");
        start["op"] = "start";
        // The test bed's Chromium needs the folder as a Linux path. This is null when the host
        // gave no folder or when not running under Wine.
        start["unixUserDataFolder"] = unix_path(user_data_folder);
        standin::engine::ask(start, [handler](const json& answer) {
            if (answer.contains("error")) {
                std::fprintf(stderr, "standin runtime: the engine did not start: %s\n", answer["error"].dump().c_str());
                handler->Invoke(E_FAIL, nullptr);
                return;
            }
            // Stored before the environment reaches the host, which may ask for the version or the
            // user agent as soon as its handler runs.
            engine_version = widened(answer.value("version", std::string()));
            engine_user_agent = widened(answer.value("userAgent", std::string()));
            auto environment = make_com<Environment>();
            handler->Invoke(S_OK, environment.get());
        });
        return S_OK;
    }
    standin::post_to_ui([handler] {
        // This pointer lets go when the task ends, so the environment lives on only if the host
        // takes a reference of its own during Invoke.
        auto environment = make_com<Environment>();
        handler->Invoke(S_OK, environment.get());
    });
    return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID process_terminating) {
    // The pointer is non-null when the whole process is ending and null when the DLL is merely
    // unloaded. In the second case the flag stays false, and a controller that is still open
    // closes itself as usual.
    if (reason == DLL_PROCESS_DETACH && process_terminating) process_ending = true;
    return TRUE;
}
