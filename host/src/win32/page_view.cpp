#include "win32/page_view.hpp"

#include <shlwapi.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/assets.hpp"
#include "core/log.hpp"
#include "core/page_scripts.hpp"
#include "win32/data_folder.hpp"
#include "win32/runtime_loader.hpp"
#include "win32/system_message.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {
namespace {

std::wstring origin() { return widened(page_origin); }

bool is_own_page(const std::wstring& uri) { return is_page_document(narrowed(uri)); }

const char* reason_phrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    default: return "Internal Server Error";
    }
}

// Scripts run only in documents of our origin: a page from elsewhere never sees the key.
std::wstring for_own_documents(const std::string& script) {
    // The runtime runs a document-created script in frames too, so the check sits in the script
    // itself. The line break before the closing brace keeps a script that ends in a line comment
    // from swallowing it.
    return widened("if (window.location.origin === \"" + std::string(page_origin) + "\") {\n" +
                 script + "\n}\n");
}

// WebView2 carries the channel's texts: postMessage to the host, "message" events back.
constexpr std::string_view webview2_transport = R"JS((receive) => {
  const view = window.chrome.webview;
  view.addEventListener("message", (event) => receive(event.data));
  return (text) => view.postMessage(text);
})JS";

}  // namespace

// The scripts are built once and kept, so a web view made again gets the same ones, with the same
// key.
PageView::PageView(HWND parent, const PageViewSetup& setup)
    : parent_(parent),
      setup_(setup),
      scripts_(document_scripts(setup.key, webview2_transport)),
      watch_(parent, [this] {
          // There is no web view before the first one is configured or while a new one is being
          // made.
          if (web_view_) web_view_->Reload();
      }, [this] { make_again(); }) {}

PageView::~PageView() {
    if (remake_waits_) KillTimer(parent_, reinterpret_cast<UINT_PTR>(this));
}

// Returns before the web view exists: the steps complete in callbacks that need this thread's
// message loop. Success means that the first navigation was started, not that the page has loaded.
void PageView::start(std::function<void(Result<>)> done) {
    done_ = std::move(done);
    create_environment();
}

void PageView::create_environment() {
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT hr, ICoreWebView2Environment* environment) {
            on_environment(hr, environment);
            return S_OK;
        });
    // The runtime paints its first frames white unless told before the web view is made:
    // see-through from the first frame, as the page's own background is set once the web view
    // exists (Microsoft's reference for DefaultBackgroundColor documents this variable; it does
    // not say whether the environment or the controller reads it, so it stays set until the
    // controller is made). Only for that while: programs that links start inherit the rest.
    first_frame_background_ = std::make_unique<EnvironmentOverride>(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"0");
    // Without a known folder the engine keeps its own default place.
    const auto folder = data_folder(setup_.identity->identifier).value_or(std::filesystem::path());
    if (auto started = start_environment(folder.wstring(), handler.get()); !started) {
        finish(started);
    }
}

void PageView::on_environment(HRESULT hr, ICoreWebView2Environment* environment) {
    if (FAILED(hr) || !environment) return finish(com_result(FAILED(hr) ? hr : E_POINTER, "creating the web view's environment"));
    environment_ = ComPtr<ICoreWebView2Environment>::share(environment);
    watch_browser_exit();
    watch_new_runtime();
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Controller* controller) {
            on_controller(result, controller);
            return S_OK;
        });
    const HRESULT creating = environment_->CreateCoreWebView2Controller(parent_, handler.get());
    if (FAILED(creating)) finish(com_result(creating, "creating the web view"));
}

void PageView::on_controller(HRESULT hr, ICoreWebView2Controller* controller) {
    first_frame_background_.reset();
    if (FAILED(hr) || !controller) return finish(com_result(FAILED(hr) ? hr : E_POINTER, "creating the web view"));
    controller_ = ComPtr<ICoreWebView2Controller>::share(controller);
    if (auto configured = configure(); !configured) return finish(configured);
    add_scripts(0);
}

Result<> PageView::configure() {
    if (auto shown = show_transparent(); !shown) return shown;
    if (HRESULT hr = controller_->get_CoreWebView2(web_view_.put()); FAILED(hr)) {
        return com_result(hr, "reaching the web view");
    }
    if (auto set = apply_settings(); !set) return set;
    if (auto served = serve_page(); !served) return served;
    watch_page();
    return {};
}

Result<> PageView::show_transparent() {
    // Transparent where the page paints nothing (alpha 0 is the only other value allowed).
    auto with_background = controller_.query<ICoreWebView2Controller2>();
    if (!with_background) return fail("the web view runtime is too old: no background colour");
    if (HRESULT hr = with_background->put_DefaultBackgroundColor({0, 0, 0, 0}); FAILED(hr)) {
        return com_result(hr, "making the web view transparent");
    }
    RECT bounds{};
    GetClientRect(parent_, &bounds);
    controller_->put_Bounds(bounds);
    controller_->put_IsVisible(shown_ ? TRUE : FALSE);
    return {};
}

Result<> PageView::apply_settings() {
    ComPtr<ICoreWebView2Settings> settings;
    if (HRESULT hr = web_view_->get_Settings(settings.put()); FAILED(hr)) {
        return com_result(hr, "reading the web view's settings");
    }
    // A widget, not a browser: no context menu or status bar, and no error page of the
    // runtime's own after a crash (the page is loaded again instead); developer tools and zoom
    // only where the window's definition asks for them.
    settings->put_IsScriptEnabled(TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreDevToolsEnabled(setup_.window->developer_tools ? TRUE : FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsZoomControlEnabled(setup_.window->zoom_hotkeys ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsBuiltInErrorPageEnabled(FALSE);
    // Nor a browser's keys: Ctrl+P printing, Ctrl+F finding, F5 reloading and the like. Runtimes
    // older than this setting still have zoom by keys switched off above.
    if (auto keys = settings.query<ICoreWebView2Settings3>()) keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    return {};
}

Result<> PageView::serve_page() {
    EventRegistrationToken token{};
    if (HRESULT hr = web_view_->AddWebResourceRequestedFilter((origin() + L"/*").c_str(),
                                                              COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
        FAILED(hr)) {
        return com_result(hr, "serving the page");
    }
    web_view_->add_WebResourceRequested(
        make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                return serve(args);
            }).get(),
        &token);
    return {};
}

// Keeps the page on its origin, and follows its messages and the runtime's processes.
void PageView::watch_page() {
    EventRegistrationToken token{};
    auto keep = make_handler<ICoreWebView2NavigationStartingEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            return keep_on_origin(args);
        });
    web_view_->add_NavigationStarting(
        make_handler<ICoreWebView2NavigationStartingEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                ++document_;  // answers owed to the document that goes are owed to nobody
                return keep_on_origin(args);
            }).get(),
        &token);
    web_view_->add_FrameNavigationStarting(keep.get(), &token);
    web_view_->add_NavigationCompleted(
        make_handler<ICoreWebView2NavigationCompletedEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                if (auto drawn = std::exchange(drawn_, nullptr)) drawn();
                return S_OK;
            }).get(),
        &token);
    // Links go through the opener; the page never opens windows of its own.
    web_view_->add_NewWindowRequested(
        make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                return args->put_Handled(TRUE);
            }).get(),
        &token);
    web_view_->add_WebMessageReceived(
        make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                return receive(args);
            }).get(),
        &token);
    web_view_->add_ProcessFailed(
        make_handler<ICoreWebView2ProcessFailedEventHandler>(
            [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                if (SUCCEEDED(args->get_ProcessFailedKind(&kind))) watch_.on_process_failed(kind);
                return S_OK;
            }).get(),
        &token);
}

// One after another, each once the runtime has taken the previous one; then the first
// navigation, which they all apply to.
void PageView::add_scripts(std::size_t next) {
    // With two scripts the calls are add_scripts(0), (1) and (2); the last finds none left and
    // navigates. A script that fails stops the chain, so the page is not loaded without it.
    if (next == scripts_.size()) {
        watch_.loaded();
        return finish(com_result(web_view_->Navigate((origin() + L"/").c_str()), "loading the page"));
    }
    auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this, next](HRESULT hr, LPCWSTR) {
            if (FAILED(hr)) {
                finish(com_result(hr, "adding the page's scripts"));
            } else {
                add_scripts(next + 1);
            }
            return S_OK;
        });
    const std::wstring script = for_own_documents(scripts_[next]);
    const HRESULT adding = web_view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
    if (FAILED(adding)) finish(com_result(adding, "adding the page's scripts"));
}

void PageView::finish(Result<> outcome) {
    first_frame_background_.reset();
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    const bool made = outcome.has_value();
    done(std::move(outcome));
    // A newer runtime announced while the web view was being made, with the window hidden.
    if (made && runtime_update_.visibility_changed(IsWindowVisible(parent_) != FALSE)) move_to_new_runtime();
}

void PageView::fit(const RECT& bounds) {
    if (controller_) controller_->put_Bounds(bounds);
}

void PageView::set_shown(bool shown) {
    shown_ = shown;
    if (controller_) controller_->put_IsVisible(shown ? TRUE : FALSE);
    if (runtime_update_.visibility_changed(IsWindowVisible(parent_) != FALSE)) move_to_new_runtime();
}

void PageView::take_focus() {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void PageView::parent_moved() {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void PageView::close(std::chrono::milliseconds within) {
    if (controller_) {
        close_deadline_ = std::chrono::steady_clock::now() + within;
        // The process id can be asked only of a living web view, so the handle is opened before
        // Close; SYNCHRONIZE is all that waiting needs.
        UINT32 browser = 0;
        if (web_view_ && SUCCEEDED(web_view_->get_BrowserProcessId(&browser)) && browser) {
            browser_process_.reset(OpenProcess(SYNCHRONIZE, FALSE, browser));
        }
        // The browser process ends once no web view uses it any more.
        controller_->Close();
        web_view_ = nullptr;
        controller_ = nullptr;
        environment_ = nullptr;
    }
    // No web view was made, its process could not be opened, or an earlier close has already
    // waited.
    if (!browser_process_) return;
    // The runtime's own messages still have to be delivered while it shuts down.
    const HANDLE process = browser_process_.get();
    for (;;) {
        // Worked out anew on each pass, so messages do not extend the limit: with 2000 ms given
        // and a message after 300, the next wait is at most 1700. Past the deadline the value is
        // negative and is raised to 0, since cast to DWORD it would become a very long wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            close_deadline_ - std::chrono::steady_clock::now());
        const DWORD woke = MsgWaitForMultipleObjects(
            1, &process, FALSE, static_cast<DWORD>(std::max<long long>(left.count(), 0)),
            QS_ALLINPUT);
        // With one handle, WAIT_OBJECT_0 + 1 means input in the queue and WAIT_OBJECT_0 the end of
        // the process. The queue is emptied completely, because the wait does not wake again for
        // messages a peek has seen but left there.
        if (woke == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            continue;
        }
        if (woke != WAIT_OBJECT_0) {
            log_line("the web view's browser process did not end in time; ending without it");
        }
        break;
    }
    browser_process_.reset();
}

HRESULT PageView::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoString uri;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.put()))) return S_OK;
    const AssetResponse response = respond_to_asset_request(*setup_.assets, narrowed(uri.str()));

    std::string headers;
    for (const auto& [name, value] : response.headers) headers += name + ": " + value + "\r\n";
    // The stream takes a copy of the body, so response may go away when this returns while the
    // runtime still reads. The call returns null on failure and otherwise a reference that is
    // ours, hence adopt.
    auto* stream = SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size()));
    if (!stream) return E_OUTOFMEMORY;
    auto content = ComPtr<IStream>::adopt(stream);
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    const HRESULT hr = environment_->CreateWebResourceResponse(
        content.get(), response.status, widened(reason_phrase(response.status)).c_str(),
        widened(headers).c_str(), answer.put());
    if (FAILED(hr)) return hr;
    return args->put_Response(answer.get());
}

HRESULT PageView::keep_on_origin(ICoreWebView2NavigationStartingEventArgs* args) {
    CoString uri;
    // An address that cannot be read is refused like a foreign one.
    if (FAILED(args->get_Uri(uri.put())) || !is_own_page(uri.str())) return args->put_Cancel(TRUE);
    return S_OK;
}

HRESULT PageView::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoString source;
    CoString message;
    args->get_Source(source.put());
    // The bridge posts text; anything else (an object, a number) is no request: dropped
    // without an answer, with one line like every other drop.
    if (FAILED(args->TryGetWebMessageAsString(message.put()))) {
        log_line("dropped a page request that is not text");
        return S_OK;
    }
    const auto reply = setup_.answer(narrowed(message.str()), narrowed(source.str()),
                                     [this, document = document_](const std::string& text) {
                                         answer_later(document, text);
                                     });
    if (reply) web_view_->PostWebMessageAsJson(widened(*reply).c_str());
    return S_OK;
}

// Only to the document that asked: another would take the answer for a request of its own
// with the same id.
void PageView::answer_later(std::uint64_t document, const std::string& text) {
    if (!web_view_ || document != document_) return;
    CoString source;
    if (FAILED(web_view_->get_Source(source.put())) || !is_own_page(source.str())) return;
    web_view_->PostWebMessageAsJson(widened(text).c_str());
}

// The browser process took the whole web view with it, or a newer runtime waits: make the web
// view again, once the old browser process has let go of the user data folder, which a new one
// shares (Microsoft's reference for the user data folder and for BrowserProcessExited). A
// browser that seems to hang in its exit is not waited for long: the page matters more.
void PageView::make_again() {
    ++document_;
    if (controller_) controller_->Close();
    web_view_ = nullptr;
    controller_ = nullptr;
    done_ = [](Result<> made) {
        if (!made) log_line("cannot make the web view again: %s", made.error().c_str());
    };
    // Without the event (a runtime older than it) there is nothing to wait for.
    if (browser_exited_ || !environment_.query<ICoreWebView2Environment5>()) return make_environment_again();
    remake_waits_ = true;
    SetTimer(parent_, reinterpret_cast<UINT_PTR>(this),
             static_cast<UINT>(std::chrono::milliseconds(browser_exit_wait).count()), on_browser_exit_wait_over);
}

void PageView::watch_browser_exit() {
    browser_exited_ = false;
    const unsigned made = ++environments_;
    auto with_exit = environment_.query<ICoreWebView2Environment5>();
    if (!with_exit) return;
    EventRegistrationToken token{};
    with_exit->add_BrowserProcessExited(
        make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
            [this, made](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*) {
                if (made == environments_) on_browser_exited();
                return S_OK;
            }).get(),
        &token);
}

void PageView::on_browser_exited() {
    browser_exited_ = true;
    if (!remake_waits_) return;
    KillTimer(parent_, reinterpret_cast<UINT_PTR>(this));
    make_environment_again();
}

void CALLBACK PageView::on_browser_exit_wait_over(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    log_line("the web view's old browser process has not ended; making the web view anyway");
    reinterpret_cast<PageView*>(id)->make_environment_again();
}

// A newer runtime was installed (as by an update): this environment's browser keeps the old
// one until every web view of it has gone and its process has ended; only a new environment
// gets the new version (Microsoft's reference for NewBrowserVersionAvailable).
void PageView::watch_new_runtime() {
    const unsigned made = environments_;
    EventRegistrationToken token{};
    environment_->add_NewBrowserVersionAvailable(
        make_handler<ICoreWebView2NewBrowserVersionAvailableEventHandler>(
            [this, made](ICoreWebView2Environment*, IUnknown*) {
                // An older environment's news; or the web view is being made again, from a new
                // environment, anyway.
                if (made != environments_ || remake_waits_) return S_OK;
                // A web view still being made is finished first, as if the window were shown.
                const bool visible = IsWindowVisible(parent_) != FALSE || !controller_;
                if (runtime_update_.arrived(visible)) {
                    move_to_new_runtime();
                } else {
                    log_line("a newer web view runtime is installed; taking it when the window is hidden");
                }
                return S_OK;
            }).get(),
        &token);
}

// The page's state lives in its storage, which the old browser process writes when it ends:
// the web view is made again as after a browser failure, once that process has exited.
void PageView::move_to_new_runtime() {
    // Closed, or being made again from a new environment already.
    if (!controller_ || remake_waits_) return;
    log_line("moving the web view to the newly installed runtime");
    make_again();
}

void PageView::make_environment_again() {
    remake_waits_ = false;
    environment_ = nullptr;
    create_environment();
}

}  // namespace tz::win32
