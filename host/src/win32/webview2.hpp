/*
 * Declares types and binary layout only; nothing in here runs. Control starts at one of the two
 * entry points at the end, whose completed handler receives an environment; the environment makes
 * a controller for a parent window, and the controller hands out the web view, which leads to its
 * settings. Calls go down through these interfaces, while results and events come back through a
 * handler's Invoke, often with an args object that is read or answered there. Later versions of an
 * interface derive from the earlier ones and are reached with QueryInterface and their own IID,
 * which an older runtime refuses. Every add_ method fills in a token that the matching remove_
 * method takes back.
 */
#pragma once
// Our own declarations of the part of the WebView2 COM interface that the host calls (and that
// the test runtime implements). Written from Microsoft's published reference: the interfaces,
// their IIDs, their base interfaces and the order of their methods, which fixes each method's
// vtable slot. The rules that keep them binary compatible:
// - no data members and no virtual destructor (either would shift every slot);
// - a derived interface repeats none of its base's methods, it inherits them;
// - every method up to the last one we call is declared, in the published order, even those we
//   never call, because a method's slot is its position;
// - BOOL (4 bytes), never bool; STDMETHODCALLTYPE on every method;
// - IIDs only from releases since the SDK's general availability (1.0.622.22): earlier
//   prerelease headers carry other IIDs for the same interfaces.
// host/tests/webview2_abi/webview2_abi_test.cpp checks every IID and slot against a list transcribed
// from other public sources.
#include <windows.h>
#include <eventtoken.h>
#include <objidl.h>
#include <oaidl.h>

// --- enums and structs --------------------------------------------------------------------

// Which kinds of request a web-resource filter covers.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : int {
    // As a filter's context this matches requests of every kind. The enum also travels the other
    // way: get_ResourceContext reports the kind of the request at hand.
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET = 2,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE = 3,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA = 4,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT = 5,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT = 6,
    // XMLHttpRequest and fetch() are separate kinds, so a filter for one of them does not see the
    // requests of the other.
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST = 7,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH = 8,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK = 9,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE = 10,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET = 11,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST = 12,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE = 13,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING = 14,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT = 15,
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER = 16,
};

// Says which process went, and so what recovery takes: a new environment and controller, a reload,
// or nothing at all. The numbers are what the runtime writes through get_ProcessFailedKind, so
// they must stay as they are.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : int {
    // The web views of this browser process are gone with it: their controllers cannot be revived,
    // and new ones must be created.
    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
    // The controller and web view objects outlive the page's renderer; Reload or a new navigation
    // starts another one.
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
    // No process has ended here: the renderer has stopped answering, and it may still recover by
    // itself.
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
    // Only a frame's content is lost; the main page goes on running in its own renderer.
    COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
    // From here on the kinds are helper processes, which the browser can replace by itself while
    // the web view stays usable.
    COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
    COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
    COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
    COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED = 7,
    COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED = 8,
    COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED = 9,
};

// Why the host moves the focus into the web view.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : int {
    // The host simply hands over the focus, with no direction: the page puts it back where it last
    // was.
    COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
    // As if Tab had led into the page: the focus goes to its first element, whereas PREVIOUS, for
    // Shift+Tab, goes to the last one.
    COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
    COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};
// How the environment's browser process ended: shut down in order, or failed.
enum COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND : int {
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL = 0,
    // A crash of the browser process; the web views that were still open hear of it through
    // ProcessFailed too, as BROWSER_PROCESS_EXITED.
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED = 1,
};
// Without enumerators it is still a complete type of four bytes, because the underlying type is
// fixed, and it can hold any int. That is all a parameter needs to keep the signature right.
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : int {};
// Why a navigation failed; the host only tells success from failure.
enum COREWEBVIEW2_WEB_ERROR_STATUS : int {};

// Four bytes in this order in memory: alpha first. Not a COLORREF (red, green, blue, 0).
// Alpha must be 0 or 255.
struct COREWEBVIEW2_COLOR {
    // Opaque red is FF FF 00 00 in memory, which reads as the number 0x0000FFFF on a little-endian
    // machine; the COLORREF for red is 0x000000FF. Neither can be cast to the other, so each
    // channel is copied by name.
    BYTE A;
    BYTE R;
    BYTE G;
    BYTE B;
};

// --- interfaces ---------------------------------------------------------------------------

// Interfaces that only appear as parameter types of methods we never call.
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
struct ICoreWebView2PointerInfo;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2WindowFeatures;

// Named ahead of their definitions because the interfaces refer to one another: the completed
// handlers take an environment or a controller before either is defined. A pointer parameter needs
// no more than the name.
struct ICoreWebView2;
struct ICoreWebView2Environment;
struct ICoreWebView2Controller;
struct ICoreWebView2Settings;
struct ICoreWebView2Deferral;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2BrowserProcessExitedEventArgs;

// Here the roles are turned round: the caller of an entry point supplies this object, and the
// runtime reads it through the get_ methods. One entry point takes it as a plain IUnknown, so the
// object's QueryInterface must answer to this interface's IID.
struct ICoreWebView2EnvironmentOptions : public IUnknown {
    // The reader frees the string it gets with CoTaskMemFree, so an implementation hands out a
    // fresh CoTaskMemAlloc copy on each call, never a pointer to its own buffer.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    // The oldest runtime version the caller can work with, as dotted text; an installed runtime
    // older than that is no match.
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    // The reader looks at all four bytes of the BOOL. An implementation that wrote a one-byte bool
    // through this pointer would leave the other three as they were.
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// Ends the asynchronous creation of an environment. The call arrives through the message loop of
// the thread that asked, so that thread must go on pumping messages; blocking it while waiting
// would keep the answer from ever coming. `created` is of use only when `error_code` is a success,
// and needs an AddRef to be kept beyond the call.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code,
                                             ICoreWebView2Environment* created) = 0;
};

// Brings the outcome of CreateCoreWebView2Controller. The parent window can be destroyed while
// creation is under way, so `error_code` is looked at before `created`. A controller that is to
// live on is AddRef'ed here, since the reference passed in is only lent for the call.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code,
                                             ICoreWebView2Controller* created) = 0;
};

// A newer runtime was installed (`args` carries nothing). Its web views must all go and
// the browser process end before a new environment on the same user data folder gets it.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler : public IUnknown {
    // `args` has no interface of its own because there is nothing to read from it, but it must
    // stay in the signature: an implementation without it would not match the call the runtime
    // makes.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender, IUnknown* args) = 0;
};

// Stands for one browser setup with its user data folder, which the controllers made from it
// share. IUnknown fills slots 0 to 2, so the five methods here sit in slots 3 to 7, and the later
// versions continue from 8.
struct ICoreWebView2Environment : public IUnknown {
    // Returns before there is a controller. The HRESULT only tells whether the request was taken;
    // whether a controller came of it is told to the handler.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // `headers`: raw header lines separated by newlines, or null.
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream* content, int status_code, LPCWSTR reason_phrase, LPCWSTR headers,
        ICoreWebView2WebResourceResponse** response) = 0;
    // The callee allocates the string and the caller frees it with CoTaskMemFree. The same goes
    // for the other LPWSTR* getters of objects the runtime supplies; leaving the free out leaks
    // one string per call.
    virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
        EventRegistrationToken* token) = 0;
    // The token is the one that add_ filled in. It is an eight-byte struct passed by value, not a
    // pointer to where it was stored.
    virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(
        EventRegistrationToken token) = 0;
};

// Its single method takes slot 8. The struct has to stay in the chain even if nobody calls that
// method: without it, whatever the later versions add would move up by one.
struct ICoreWebView2Environment2 : public ICoreWebView2Environment {
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(
        LPCWSTR uri, LPCWSTR method, IStream* post_data, LPCWSTR headers,
        ICoreWebView2WebResourceRequest** request) = 0;
};

// Adds slots 9 and 10. Both parameter types behind them can stay undefined, since only pointers to
// them appear.
struct ICoreWebView2Environment3 : public ICoreWebView2Environment2 {
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
        HWND parent, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(
        ICoreWebView2PointerInfo** pointer_info) = 0;
};

// Adds slot 11, the last one before the browser-exit event of the next version.
struct ICoreWebView2Environment4 : public ICoreWebView2Environment3 {
    virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND window,
                                                                     IUnknown** provider) = 0;
};

// Registered on the environment, not on a web view, because by the time it is called the web views
// of that browser process are gone.
struct ICoreWebView2BrowserProcessExitedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender,
                                             ICoreWebView2BrowserProcessExitedEventArgs* args) = 0;
};

// Since SDK 1.0.992.28. BrowserProcessExited comes once all of the browser's processes have
// ended and let go of everything, the user data folder included.
struct ICoreWebView2Environment5 : public ICoreWebView2Environment4 {
    // Slot 12: three methods of IUnknown, then five, one, two and one from the four versions
    // before. Since the event comes after the web views have gone, the environment must be kept
    // alive, and the thread must go on pumping messages, until it has arrived.
    virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
        ICoreWebView2BrowserProcessExitedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) = 0;
};

struct ICoreWebView2BrowserProcessExitedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(
        COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) = 0;
    // The same number that the web view's get_BrowserProcessId gave while it ran. Noting it
    // beforehand lets a handler tell the exit it waits for from that of another browser process.
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) = 0;
};

// Ties a web view to its parent window: place, visibility, zoom, focus and lifetime. What concerns
// the page itself is in ICoreWebView2, which the last method here hands out. Its own methods fill
// slots 3 to 25.
struct ICoreWebView2Controller : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
    // FALSE hides the web view and lets the browser save the work of rendering, which is worth
    // doing while the parent window is hidden or minimized.
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // The rectangle is in the parent's client coordinates: {0, 0, 800, 600} fills a client area of
    // 800 by 600. The web view does not follow its parent's size by itself, so each WM_SIZE needs
    // a new call. The RECT goes by value here but by pointer in get_Bounds.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* factor) = 0;
    // 1.0 is 100 percent, 1.5 is 150. The user can change it too, unless zoom control is switched
    // off in the settings.
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(
        ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
    // Sets both in one step, so the page is not laid out once for the new size at the old zoom and
    // then again.
    virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double factor) = 0;
    // Focus on the parent window does not reach the page by itself. A host usually calls this when
    // its window receives WM_SETFOCUS, or typing goes to the parent instead of the page.
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
    // The way back out: raised when Tab or Shift+Tab would leave the page, so that the host can
    // focus a control of its own.
    virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
        ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                   EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
        ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(
        EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) = 0;
    // For WM_MOVE and WM_MOVING of the window around it: the size stays the same, so put_Bounds is
    // not called, yet popups and dialogs that the browser places in screen coordinates have to
    // follow.
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Ends the web view; later calls on the controller and on its web view fail. When it was the
    // last one of its browser process, that process starts to shut down, which takes time beyond
    // this call: BrowserProcessExited tells when it is over.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // Gives out a counted reference, which the caller releases. It keeps the object but not the
    // page alive: after Close the pointer is still valid, and its calls fail.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};

// Asked for with QueryInterface on the first version, which fails on a runtime that does not know
// it. Its two methods follow get_CoreWebView2, in slots 26 and 27.
struct ICoreWebView2Controller2 : public ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) = 0;
    // The colour shows until a page paints its own background, and wherever the page stays
    // transparent. Set before the first navigation, it avoids a white flash in a dark window. The
    // four bytes are passed by value.
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) = 0;
};

// Serves two events, NavigationStarting and FrameNavigationStarting, with the same arguments. What
// tells the main page from a frame is which add_ method the handler was given to, so a handler
// that must know uses one object for each.
struct ICoreWebView2NavigationStartingEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// Shared in the same way by NavigationCompleted and FrameNavigationCompleted.
struct ICoreWebView2NavigationCompletedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// `id` belongs to the caller and is good only during the call; it must be copied if the script is
// to be removed later.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR id) = 0;
};

// Called when script in the page uses window.chrome.webview.postMessage. It needs web messages
// enabled in the settings.
struct ICoreWebView2WebMessageReceivedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Called for requests that match a registered filter. A request the handler leaves without a
// response is loaded as it would have been without the handler.
struct ICoreWebView2WebResourceRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// The page's side of the web view: navigation, scripts, messages and requests. Its 58 methods fill
// slots 3 to 60. A method left out or put in another place makes every later call land on its
// neighbour, with no word from the compiler.
struct ICoreWebView2 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    // Takes an absolute URI with its scheme and returns once the navigation is under way. Failure
    // to load is therefore not in the HRESULT but in the arguments of NavigationCompleted.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    // The document has no address of its own, so relative links and resources in it have nothing
    // to resolve against.
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    // Registered before the first Navigate, or that navigation can pass unseen.
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(
        ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(
        ICoreWebView2SourceChangedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(
        ICoreWebView2HistoryChangedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(
        EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(
        EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
        ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(
        ICoreWebView2PermissionRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(
        ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
    // Runs the script in documents created from now on, frames included, ahead of the page's own
    // scripts; the document already loaded is not touched. Registration is asynchronous, so a
    // first page that relies on the script is opened only after `done` was called.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
    // Unlike the method above it runs once, in the document that is loaded at the moment, and
    // nothing of it is left after the next navigation.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(
        LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE CapturePreview(
        COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* image,
        ICoreWebView2CapturePreviewCompletedHandler* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    // The text must be valid JSON, and the page receives the parsed value: {"a":1} arrives as an
    // object. The method below delivers its text as a plain string, without parsing.
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR method, LPCWSTR parameters_json,
        ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* done) = 0;
    // Worth reading while the web view works: after a failure or Close the number can no longer be
    // asked for, and it is what an exit event is compared with.
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can) = 0;
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
        LPCWSTR event_name, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
        ICoreWebView2DocumentTitleChangedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler,
        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(
        EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) = 0;
    // The handler alone hears nothing. It also takes at least one AddWebResourceRequestedFilter
    // whose pattern and kind match the request.
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
    // In the pattern * stands for any run of characters and ? for a single one; it is compared
    // with the whole URI, so a prefix needs a * behind it.
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
        LPCWSTR uri_wildcard, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;
    // There is no token for a filter: it is found again by the same pattern and the same context
    // it was added with.
    virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
        LPCWSTR uri_wildcard, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
        ICoreWebView2WindowCloseRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) = 0;
};

// Switches of one web view, in slots 3 to 20 as nine pairs of getter and setter. A change
// generally takes hold with the next navigation, so the settings are made before the first
// Navigate.
struct ICoreWebView2Settings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* on) = 0;
    // With FALSE the page can no longer post to the host, and the host's PostWebMessage calls fail
    // as well.
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL on) = 0;
    // Covers the user's zooming with Ctrl and the wheel or the keys; put_ZoomFactor works all the
    // same.
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* on) = 0;
    // FALSE leaves a blank page instead of the browser's own error page, which gives the host room
    // to show something of its own.
    virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL on) = 0;
};

// Slots 21 and 22, right after the nine pairs of the first version.
struct ICoreWebView2Settings2 : public ICoreWebView2Settings {
    virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* agent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) = 0;
};

// Since runtime 86.0.616 (SDK 1.0.864.35).
struct ICoreWebView2Settings3 : public ICoreWebView2Settings2 {
    virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* on) = 0;
    // FALSE switches off the browser's own shortcuts, such as F5, Ctrl+F and Ctrl+P. Keys for
    // editing and moving about in text, Ctrl+C among them, go on working. Slot 24.
    virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL on) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : public IUnknown {
    // The address of the document that posted the message. It lets a handler pass over what comes
    // from a page it did not open.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    // Works for whatever was posted, but a string comes with its quotes: posting hi gives the four
    // characters "hi".
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
    // E_INVALIDARG when the page posted something other than a string.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

// Keeps an event open after its Invoke has returned. Whoever takes one has to call Complete on
// each path, failures included, or the request or window.open() behind it goes on waiting.
struct ICoreWebView2Deferral : public IUnknown {
    // Comes last: a response or a handled flag has to be set on the args before this call, since
    // the event is finished with what they hold at that moment.
    virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

struct ICoreWebView2WebResourceRequest : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
    // There is no stream for a request without a body, such as an ordinary GET, so a success code
    // can come with a null pointer.
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

// Made by the environment's CreateWebResourceResponse and handed over with put_Response; content,
// status and headers can be given at creation, so the setters are only for later changes.
struct ICoreWebView2WebResourceResponse : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* phrase) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR phrase) = 0;
};

// One object for both directions: the handler reads the request from it and puts its response back
// into it.
struct ICoreWebView2WebResourceRequestedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    // Needed when the response is made after Invoke has returned, for example once a file is read.
    // The args are AddRef'ed along with it, because put_Response is still to be called on them.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(
        COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};

// Arrives before anything is loaded, while the navigation can still be stopped.
struct ICoreWebView2NavigationStartingEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;
    // A redirect raises the event again under the same navigation id, so a check of the address
    // sees the new target as well.
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(
        ICoreWebView2HttpRequestHeaders** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    // TRUE stops the navigation and leaves the current page in place. NavigationCompleted still
    // follows, with get_IsSuccess giving FALSE.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// Raised for window.open() and for links that ask for a new window. A handler that does nothing
// leaves the browser to open a window of its own.
struct ICoreWebView2NewWindowRequestedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    // Gives the page that asked a web view of the host's as its new window. It has to come from
    // the same environment and must not have been navigated yet.
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
    // Handled without a new window: no window opens and window.open() gives null.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;
    // Making a web view for the new window is asynchronous, so put_NewWindow can hardly be called
    // before Invoke returns: the deferral holds the event open until then.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) = 0;
};

// The counterpart of the starting args: the same navigation id in both joins an end to its
// beginning when several navigations overlap.
struct ICoreWebView2NavigationCompletedEventArgs : public IUnknown {
    // FALSE covers cancelled navigations as well as failed ones, so a page stopped through
    // put_Cancel must not be taken for a network error.
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// Declared up to the one method of the first version, in slot 3. The kind decides between creating
// anew, reloading and leaving things alone.
struct ICoreWebView2ProcessFailedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(
        COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};

// --- IIDs (__uuidof) ----------------------------------------------------------------------

__CRT_UUID_DECL(ICoreWebView2EnvironmentOptions, 0x2fde08a8, 0x1e9a, 0x4766,
                0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5)
__CRT_UUID_DECL(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 0x4e8a3389, 0xc9d8,
                0x4bd2, 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d)
__CRT_UUID_DECL(ICoreWebView2Environment, 0xb96d755e, 0x0319, 0x4e92,
                0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc)
__CRT_UUID_DECL(ICoreWebView2NewBrowserVersionAvailableEventHandler, 0xf9a2976e, 0xd34e, 0x44fc,
                0xad, 0xee, 0x81, 0xb6, 0xb5, 0x7c, 0xa9, 0x14)
__CRT_UUID_DECL(ICoreWebView2Environment2, 0x41f3632b, 0x5ef4, 0x404f,
                0xad, 0x82, 0x2d, 0x60, 0x6c, 0x5a, 0x9a, 0x21)
__CRT_UUID_DECL(ICoreWebView2Environment3, 0x80a22ae3, 0xbe7c, 0x4ce2,
                0xaf, 0xe1, 0x5a, 0x50, 0x05, 0x6c, 0xde, 0xeb)
__CRT_UUID_DECL(ICoreWebView2Environment4, 0x20944379, 0x6dcf, 0x41d6,
                0xa0, 0xa0, 0xab, 0xc0, 0xfc, 0x50, 0xde, 0x0d)
__CRT_UUID_DECL(ICoreWebView2Environment5, 0x319e423d, 0xe0d7, 0x4b8d,
                0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17)
__CRT_UUID_DECL(ICoreWebView2BrowserProcessExitedEventHandler, 0xfa504257, 0xa216, 0x4911,
                0xa8, 0x60, 0xfe, 0x88, 0x25, 0x71, 0x28, 0x61)
__CRT_UUID_DECL(ICoreWebView2BrowserProcessExitedEventArgs, 0x1f00663f, 0xaf8c, 0x4782,
                0x9c, 0xdd, 0xdd, 0x01, 0xc5, 0x2e, 0x34, 0xcb)
__CRT_UUID_DECL(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 0x6c4819f3, 0xc9b7,
                0x4260, 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c)
__CRT_UUID_DECL(ICoreWebView2Controller, 0x4d00c0d1, 0x9434, 0x4eb6,
                0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f)
__CRT_UUID_DECL(ICoreWebView2Controller2, 0xc979903e, 0xd4ca, 0x4228,
                0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab)
__CRT_UUID_DECL(ICoreWebView2, 0x76eceacb, 0x0462, 0x4d94,
                0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e)
__CRT_UUID_DECL(ICoreWebView2Settings, 0xe562e4f0, 0xd7fa, 0x43ac,
                0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00)
__CRT_UUID_DECL(ICoreWebView2Settings2, 0xee9a0f68, 0xf46c, 0x4e32,
                0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a)
__CRT_UUID_DECL(ICoreWebView2Settings3, 0xfdb5ab74, 0xaf33, 0x4854,
                0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventHandler, 0x57213f19, 0x00e6, 0x49fa,
                0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventArgs, 0x0f99a40c, 0xe962, 0x4207,
                0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequestedEventHandler, 0xab00b74c, 0x15f1, 0x4646,
                0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequestedEventArgs, 0x453e667f, 0x12c7, 0x49d4,
                0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequest, 0x97055cd4, 0x512c, 0x4264,
                0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5)
__CRT_UUID_DECL(ICoreWebView2WebResourceResponse, 0xaafcc94f, 0xfa27, 0x48fd,
                0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventHandler, 0x9adbe429, 0xf36d, 0x432b,
                0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventArgs, 0x5b495469, 0xe119, 0x438a,
                0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventHandler, 0xd4c185fe, 0xc81c, 0x4989,
                0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventArgs, 0x34acb11c, 0xfc37, 0x4418,
                0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventHandler, 0xd33a35bf, 0x1c49, 0x4f98,
                0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventArgs, 0x30d68b7d, 0x20d9, 0x4752,
                0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventHandler, 0x79e0aea4, 0x990b, 0x42d9,
                0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventArgs, 0x8155a9a4, 0x1474, 0x4a86,
                0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca)
__CRT_UUID_DECL(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, 0xb99369f3,
                0x9b11, 0x47b5, 0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17)
__CRT_UUID_DECL(ICoreWebView2Deferral, 0xc10e7f7b, 0xb585, 0x46f0,
                0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0)

// --- entry points -------------------------------------------------------------------------

// WebView2Loader.dll's export, when that DLL ships beside the program.
using CreateCoreWebView2EnvironmentWithOptionsFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The runtime's own export in <runtime>\EBWebView\<arch>\EmbeddedBrowserWebView.dll, which the
// loader calls. runtime_type: 0 evergreen, 1 fixed version. The first parameter is a C++ bool.
using CreateWebViewEnvironmentWithOptionsInternalFn = HRESULT(STDAPICALLTYPE*)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
    IUnknown* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
