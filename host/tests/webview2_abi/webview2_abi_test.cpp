// Checks our own WebView2 declarations (IIDs, absolute vtable slots, enum values, the colour
// struct's layout) against webview2_abi_expected.txt, a list transcribed from other public
// sources. A wrong slot or IID would not fail at compile time, and for handlers not even at
// run time (the runtime calls Invoke without asking for the IID), so this is the guard.
// Usage: webview2_abi_test <expected.txt>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "win32/webview2.hpp"

namespace {

// GCC and Clang (mingw-w64 included) follow the Itanium C++ ABI: a pointer to a virtual member
// function holds 1 + the method's byte offset in the vtable.
template <class C, class F>
long slot_of(F C::*method) {
    // Mirrors the two words of a member function pointer. The adjustment is not used: it moves the
    // object pointer and has no part in the slot number.
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } parts;
    // Guards the memcpy: under an ABI that stores member pointers in another size, the build stops
    // here instead of giving wrong slots.
    static_assert(sizeof(method) == sizeof(parts));
    std::memcpy(&parts, &method, sizeof(parts));
    // The low bit marks a virtual method; without it the word is a plain function address and has
    // no slot. The result -1 can't equal a real slot, so compare reports the method.
    if ((parts.pointer & 1) == 0) return -1;  // not virtual
    // With 8-byte pointers, the first method after IUnknown's three lies at byte 24. The pointer
    // then holds 25, and (25 - 1) / 8 gives slot 3.
    return static_cast<long>((parts.pointer - 1) / sizeof(void*));
}

// Writes a GUID as 36 characters in lower case without braces. compare tests IIDs as plain text,
// so the list has to use the same form.
std::string guid_text(const GUID& g) {
    // Holds the 32 digits, four hyphens and the closing null, 37 characters in all.
    char text[40];
    std::snprintf(text, sizeof(text), "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// What our declarations say, as (interface, method) -> slot and interface -> IID.
struct Declared {
    // Filled by TZ_SLOT. compare looks an interface up with at(), which throws if it has no entry,
    // so each interface named by TZ_INTERFACE needs at least one TZ_SLOT.
    std::map<std::string, std::map<std::string, long>> slots;
    std::map<std::string, std::string> iids;
    // Empty for an interface that derives directly from IUnknown, as in the list, where such a
    // line names no base.
    std::map<std::string, std::string> bases;
    std::map<std::string, long> numbers;  // "enum TYPE NAME", "size TYPE", "field STRUCT M"
};

// Adds to faults instead of failing the build, so one run reports every misshapen interface
// together with the other differences. A virtual destructor needs its own test because it leaves
// the size unchanged, yet under the Itanium ABI it takes two vtable entries and pushes later
// slots, also those of derived interfaces, out of place.
template <class I>
void check_shape(std::vector<std::string>& faults, const char* name) {
    // One vtable pointer and nothing else: no data member, no virtual destructor.
    if (sizeof(I) != sizeof(void*)) faults.push_back(std::string(name) + " has data members");
    if (std::has_virtual_destructor_v<I>) {
        faults.push_back(std::string(name) + " has a virtual destructor");
    }
}

// Records an interface's IID and base and checks its shape. It expands to several statements and
// uses the locals declared and shape_faults, so it fits only in a function body that has both, and
// not as the single statement of an if. The static_assert stops the build when the named base is
// not one the interface really has.
#define TZ_INTERFACE(I, BASE)                                            \
    declared.iids[#I] = guid_text(__uuidof(I));                          \
    declared.bases[#I] = std::is_same_v<BASE, IUnknown> ? "" : #BASE;  \
    static_assert(std::is_base_of_v<BASE, I>);                           \
    check_shape<I>(shape_faults, #I)
// The slot is measured from the compiled declaration, so the order of the TZ_SLOT lines below has
// no effect on the result; only the order in the header counts.
#define TZ_SLOT(I, M) declared.slots[#I][#M] = slot_of(&I::M)
// The cast brings enum values, sizes and offsets to one type so that they can share a map. KEY has
// to match the text parse builds: the kind and the names, with single spaces between them.
#define TZ_NUMBER(KEY, VALUE) declared.numbers[KEY] = static_cast<long>(VALUE)

// Collects everything the check knows about our header. The compiler can't list an interface's
// methods, so each one is named here by hand. A method or interface that is added needs a line
// here and one in the expected list; compare reports it if only one side has it.
Declared declarations(std::vector<std::string>& shape_faults) {
    Declared declared;
    TZ_INTERFACE(ICoreWebView2EnvironmentOptions, IUnknown);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, get_Language);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, put_Language);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount);
    TZ_SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount);

    TZ_INTERFACE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, IUnknown);
    TZ_SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke);

    TZ_INTERFACE(ICoreWebView2Environment, IUnknown);
    TZ_SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller);
    TZ_SLOT(ICoreWebView2Environment, CreateWebResourceResponse);
    TZ_SLOT(ICoreWebView2Environment, get_BrowserVersionString);
    TZ_SLOT(ICoreWebView2Environment, add_NewBrowserVersionAvailable);
    TZ_SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable);
    TZ_INTERFACE(ICoreWebView2NewBrowserVersionAvailableEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2NewBrowserVersionAvailableEventHandler, Invoke);

    // Slots are absolute, so a derived interface goes on where its base ends.
    // ICoreWebView2Environment has five methods after IUnknown's three, slots 3 to 7, which puts
    // CreateWebResourceRequest at 8. The later versions continue from there, up to 12 and 13 for
    // ICoreWebView2Environment5.
    TZ_INTERFACE(ICoreWebView2Environment2, ICoreWebView2Environment);
    TZ_SLOT(ICoreWebView2Environment2, CreateWebResourceRequest);
    TZ_INTERFACE(ICoreWebView2Environment3, ICoreWebView2Environment2);
    TZ_SLOT(ICoreWebView2Environment3, CreateCoreWebView2CompositionController);
    TZ_SLOT(ICoreWebView2Environment3, CreateCoreWebView2PointerInfo);
    TZ_INTERFACE(ICoreWebView2Environment4, ICoreWebView2Environment3);
    TZ_SLOT(ICoreWebView2Environment4, GetAutomationProviderForWindow);
    TZ_INTERFACE(ICoreWebView2Environment5, ICoreWebView2Environment4);
    TZ_SLOT(ICoreWebView2Environment5, add_BrowserProcessExited);
    TZ_SLOT(ICoreWebView2Environment5, remove_BrowserProcessExited);
    // An event handler has the single method Invoke, right after QueryInterface, AddRef and
    // Release, so its slot is 3. The same holds for the other handlers below.
    TZ_INTERFACE(ICoreWebView2BrowserProcessExitedEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2BrowserProcessExitedEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2BrowserProcessExitedEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2BrowserProcessExitedEventArgs, get_BrowserProcessExitKind);
    TZ_SLOT(ICoreWebView2BrowserProcessExitedEventArgs, get_BrowserProcessId);

    TZ_INTERFACE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, IUnknown);
    TZ_SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke);

    TZ_INTERFACE(ICoreWebView2Controller, IUnknown);
    TZ_SLOT(ICoreWebView2Controller, get_IsVisible);
    TZ_SLOT(ICoreWebView2Controller, put_IsVisible);
    TZ_SLOT(ICoreWebView2Controller, get_Bounds);
    TZ_SLOT(ICoreWebView2Controller, put_Bounds);
    TZ_SLOT(ICoreWebView2Controller, get_ZoomFactor);
    TZ_SLOT(ICoreWebView2Controller, put_ZoomFactor);
    TZ_SLOT(ICoreWebView2Controller, add_ZoomFactorChanged);
    TZ_SLOT(ICoreWebView2Controller, remove_ZoomFactorChanged);
    TZ_SLOT(ICoreWebView2Controller, SetBoundsAndZoomFactor);
    TZ_SLOT(ICoreWebView2Controller, MoveFocus);
    TZ_SLOT(ICoreWebView2Controller, add_MoveFocusRequested);
    TZ_SLOT(ICoreWebView2Controller, remove_MoveFocusRequested);
    TZ_SLOT(ICoreWebView2Controller, add_GotFocus);
    TZ_SLOT(ICoreWebView2Controller, remove_GotFocus);
    TZ_SLOT(ICoreWebView2Controller, add_LostFocus);
    TZ_SLOT(ICoreWebView2Controller, remove_LostFocus);
    TZ_SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed);
    TZ_SLOT(ICoreWebView2Controller, remove_AcceleratorKeyPressed);
    TZ_SLOT(ICoreWebView2Controller, get_ParentWindow);
    TZ_SLOT(ICoreWebView2Controller, put_ParentWindow);
    TZ_SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged);
    TZ_SLOT(ICoreWebView2Controller, Close);
    TZ_SLOT(ICoreWebView2Controller, get_CoreWebView2);

    // The 23 methods of ICoreWebView2Controller fill slots 3 to 25, so these two belong at 26 and
    // 27. One method missing from the base would shift both.
    TZ_INTERFACE(ICoreWebView2Controller2, ICoreWebView2Controller);
    TZ_SLOT(ICoreWebView2Controller2, get_DefaultBackgroundColor);
    TZ_SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor);

    // The longest table here, with 58 methods in slots 3 to 60. Methods the program never calls
    // still have to be declared, because each one holds the place of those after it.
    TZ_INTERFACE(ICoreWebView2, IUnknown);
    TZ_SLOT(ICoreWebView2, get_Settings);
    TZ_SLOT(ICoreWebView2, get_Source);
    TZ_SLOT(ICoreWebView2, Navigate);
    TZ_SLOT(ICoreWebView2, NavigateToString);
    TZ_SLOT(ICoreWebView2, add_NavigationStarting);
    TZ_SLOT(ICoreWebView2, remove_NavigationStarting);
    TZ_SLOT(ICoreWebView2, add_ContentLoading);
    TZ_SLOT(ICoreWebView2, remove_ContentLoading);
    TZ_SLOT(ICoreWebView2, add_SourceChanged);
    TZ_SLOT(ICoreWebView2, remove_SourceChanged);
    TZ_SLOT(ICoreWebView2, add_HistoryChanged);
    TZ_SLOT(ICoreWebView2, remove_HistoryChanged);
    TZ_SLOT(ICoreWebView2, add_NavigationCompleted);
    TZ_SLOT(ICoreWebView2, remove_NavigationCompleted);
    TZ_SLOT(ICoreWebView2, add_FrameNavigationStarting);
    TZ_SLOT(ICoreWebView2, remove_FrameNavigationStarting);
    TZ_SLOT(ICoreWebView2, add_FrameNavigationCompleted);
    TZ_SLOT(ICoreWebView2, remove_FrameNavigationCompleted);
    TZ_SLOT(ICoreWebView2, add_ScriptDialogOpening);
    TZ_SLOT(ICoreWebView2, remove_ScriptDialogOpening);
    TZ_SLOT(ICoreWebView2, add_PermissionRequested);
    TZ_SLOT(ICoreWebView2, remove_PermissionRequested);
    TZ_SLOT(ICoreWebView2, add_ProcessFailed);
    TZ_SLOT(ICoreWebView2, remove_ProcessFailed);
    TZ_SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated);
    TZ_SLOT(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated);
    TZ_SLOT(ICoreWebView2, ExecuteScript);
    TZ_SLOT(ICoreWebView2, CapturePreview);
    TZ_SLOT(ICoreWebView2, Reload);
    TZ_SLOT(ICoreWebView2, PostWebMessageAsJson);
    TZ_SLOT(ICoreWebView2, PostWebMessageAsString);
    TZ_SLOT(ICoreWebView2, add_WebMessageReceived);
    TZ_SLOT(ICoreWebView2, remove_WebMessageReceived);
    TZ_SLOT(ICoreWebView2, CallDevToolsProtocolMethod);
    TZ_SLOT(ICoreWebView2, get_BrowserProcessId);
    TZ_SLOT(ICoreWebView2, get_CanGoBack);
    TZ_SLOT(ICoreWebView2, get_CanGoForward);
    TZ_SLOT(ICoreWebView2, GoBack);
    TZ_SLOT(ICoreWebView2, GoForward);
    TZ_SLOT(ICoreWebView2, GetDevToolsProtocolEventReceiver);
    TZ_SLOT(ICoreWebView2, Stop);
    TZ_SLOT(ICoreWebView2, add_NewWindowRequested);
    TZ_SLOT(ICoreWebView2, remove_NewWindowRequested);
    TZ_SLOT(ICoreWebView2, add_DocumentTitleChanged);
    TZ_SLOT(ICoreWebView2, remove_DocumentTitleChanged);
    TZ_SLOT(ICoreWebView2, get_DocumentTitle);
    TZ_SLOT(ICoreWebView2, AddHostObjectToScript);
    TZ_SLOT(ICoreWebView2, RemoveHostObjectFromScript);
    TZ_SLOT(ICoreWebView2, OpenDevToolsWindow);
    TZ_SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged);
    TZ_SLOT(ICoreWebView2, remove_ContainsFullScreenElementChanged);
    TZ_SLOT(ICoreWebView2, get_ContainsFullScreenElement);
    TZ_SLOT(ICoreWebView2, add_WebResourceRequested);
    TZ_SLOT(ICoreWebView2, remove_WebResourceRequested);
    TZ_SLOT(ICoreWebView2, AddWebResourceRequestedFilter);
    TZ_SLOT(ICoreWebView2, RemoveWebResourceRequestedFilter);
    TZ_SLOT(ICoreWebView2, add_WindowCloseRequested);
    TZ_SLOT(ICoreWebView2, remove_WindowCloseRequested);

    TZ_INTERFACE(ICoreWebView2Settings, IUnknown);
    TZ_SLOT(ICoreWebView2Settings, get_IsScriptEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_IsScriptEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_IsWebMessageEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_AreDefaultScriptDialogsEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_IsStatusBarEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_AreDevToolsEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_AreDefaultContextMenusEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_AreHostObjectsAllowed);
    TZ_SLOT(ICoreWebView2Settings, put_AreHostObjectsAllowed);
    TZ_SLOT(ICoreWebView2Settings, get_IsZoomControlEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled);
    TZ_SLOT(ICoreWebView2Settings, get_IsBuiltInErrorPageEnabled);
    TZ_SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled);
    // The 18 methods of ICoreWebView2Settings end at slot 20, so the user agent pair lies at 21
    // and 22 and the accelerator key pair of ICoreWebView2Settings3 at 23 and 24.
    TZ_INTERFACE(ICoreWebView2Settings2, ICoreWebView2Settings);
    TZ_SLOT(ICoreWebView2Settings2, get_UserAgent);
    TZ_SLOT(ICoreWebView2Settings2, put_UserAgent);
    TZ_INTERFACE(ICoreWebView2Settings3, ICoreWebView2Settings2);
    TZ_SLOT(ICoreWebView2Settings3, get_AreBrowserAcceleratorKeysEnabled);
    TZ_SLOT(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled);

    TZ_INTERFACE(ICoreWebView2WebMessageReceivedEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source);
    TZ_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson);
    TZ_SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString);

    TZ_INTERFACE(ICoreWebView2WebResourceRequestedEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request);
    TZ_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Response);
    TZ_SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response);
    TZ_SLOT(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral);
    TZ_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_ResourceContext);

    TZ_INTERFACE(ICoreWebView2WebResourceRequest, IUnknown);
    TZ_SLOT(ICoreWebView2WebResourceRequest, get_Uri);
    TZ_SLOT(ICoreWebView2WebResourceRequest, put_Uri);
    TZ_SLOT(ICoreWebView2WebResourceRequest, get_Method);
    TZ_SLOT(ICoreWebView2WebResourceRequest, put_Method);
    TZ_SLOT(ICoreWebView2WebResourceRequest, get_Content);
    TZ_SLOT(ICoreWebView2WebResourceRequest, put_Content);
    TZ_SLOT(ICoreWebView2WebResourceRequest, get_Headers);

    TZ_INTERFACE(ICoreWebView2WebResourceResponse, IUnknown);
    TZ_SLOT(ICoreWebView2WebResourceResponse, get_Content);
    TZ_SLOT(ICoreWebView2WebResourceResponse, put_Content);
    TZ_SLOT(ICoreWebView2WebResourceResponse, get_Headers);
    TZ_SLOT(ICoreWebView2WebResourceResponse, get_StatusCode);
    TZ_SLOT(ICoreWebView2WebResourceResponse, put_StatusCode);
    TZ_SLOT(ICoreWebView2WebResourceResponse, get_ReasonPhrase);
    TZ_SLOT(ICoreWebView2WebResourceResponse, put_ReasonPhrase);

    TZ_INTERFACE(ICoreWebView2NavigationStartingEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2NavigationStartingEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, get_RequestHeaders);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, get_Cancel);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel);
    TZ_SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId);

    TZ_INTERFACE(ICoreWebView2NewWindowRequestedEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri);
    // In this interface the setter comes before its getter, unlike in the others: put_NewWindow is
    // at 4 and get_NewWindow at 5, and the Handled pair follows the same way at 6 and 7. Putting
    // them in the usual order in the header would swap their slots.
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Handled);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_IsUserInitiated);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, GetDeferral);
    TZ_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures);

    TZ_INTERFACE(ICoreWebView2NavigationCompletedEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2NavigationCompletedEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess);
    TZ_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus);
    TZ_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId);

    TZ_INTERFACE(ICoreWebView2ProcessFailedEventHandler, IUnknown);
    TZ_SLOT(ICoreWebView2ProcessFailedEventHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2ProcessFailedEventArgs, IUnknown);
    TZ_SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind);

    TZ_INTERFACE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, IUnknown);
    TZ_SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke);
    TZ_INTERFACE(ICoreWebView2Deferral, IUnknown);
    TZ_SLOT(ICoreWebView2Deferral, Complete);

// Builds the key and the enumerator from one word, so the two can't drift apart: FONT gives the
// key ending in "CONTEXT FONT" and the value of COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT. Since N is
// used only with # and ##, it is not expanded first, even if some header defines a macro of that
// name.
#define TZ_CONTEXT(N) TZ_NUMBER("enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT " #N, \
                                COREWEBVIEW2_WEB_RESOURCE_CONTEXT_##N)
    TZ_CONTEXT(ALL); TZ_CONTEXT(DOCUMENT); TZ_CONTEXT(STYLESHEET); TZ_CONTEXT(IMAGE);
    TZ_CONTEXT(MEDIA); TZ_CONTEXT(FONT); TZ_CONTEXT(SCRIPT); TZ_CONTEXT(XML_HTTP_REQUEST);
    TZ_CONTEXT(FETCH); TZ_CONTEXT(TEXT_TRACK); TZ_CONTEXT(EVENT_SOURCE); TZ_CONTEXT(WEBSOCKET);
    TZ_CONTEXT(MANIFEST); TZ_CONTEXT(SIGNED_EXCHANGE); TZ_CONTEXT(PING);
    TZ_CONTEXT(CSP_VIOLATION_REPORT); TZ_CONTEXT(OTHER);
#define TZ_FAILED(N) TZ_NUMBER("enum COREWEBVIEW2_PROCESS_FAILED_KIND " #N, \
                               COREWEBVIEW2_PROCESS_FAILED_KIND_##N)
    TZ_FAILED(BROWSER_PROCESS_EXITED); TZ_FAILED(RENDER_PROCESS_EXITED);
    TZ_FAILED(RENDER_PROCESS_UNRESPONSIVE); TZ_FAILED(FRAME_RENDER_PROCESS_EXITED);
    TZ_FAILED(UTILITY_PROCESS_EXITED); TZ_FAILED(SANDBOX_HELPER_PROCESS_EXITED);
    TZ_FAILED(GPU_PROCESS_EXITED); TZ_FAILED(PPAPI_PLUGIN_PROCESS_EXITED);
    TZ_FAILED(PPAPI_BROKER_PROCESS_EXITED); TZ_FAILED(UNKNOWN_PROCESS_EXITED);

    TZ_NUMBER("enum COREWEBVIEW2_MOVE_FOCUS_REASON PROGRAMMATIC", COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    TZ_NUMBER("enum COREWEBVIEW2_MOVE_FOCUS_REASON NEXT", COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT);
    TZ_NUMBER("enum COREWEBVIEW2_MOVE_FOCUS_REASON PREVIOUS", COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS);

    TZ_NUMBER("enum COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND NORMAL", COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL);
    TZ_NUMBER("enum COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND FAILED", COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED);

    // The enum sizes count as well as the values: the runtime writes such values through pointers
    // we pass, so a narrower type on our side would be overrun.
    TZ_NUMBER("size COREWEBVIEW2_WEB_RESOURCE_CONTEXT", sizeof(COREWEBVIEW2_WEB_RESOURCE_CONTEXT));
    TZ_NUMBER("size COREWEBVIEW2_PROCESS_FAILED_KIND", sizeof(COREWEBVIEW2_PROCESS_FAILED_KIND));
    // The size alone can't tell one order of four byte fields from another, so each field's offset
    // is recorded too.
    TZ_NUMBER("size COREWEBVIEW2_COLOR", sizeof(COREWEBVIEW2_COLOR));
    TZ_NUMBER("field COREWEBVIEW2_COLOR A", offsetof(COREWEBVIEW2_COLOR, A));
    TZ_NUMBER("field COREWEBVIEW2_COLOR R", offsetof(COREWEBVIEW2_COLOR, R));
    TZ_NUMBER("field COREWEBVIEW2_COLOR G", offsetof(COREWEBVIEW2_COLOR, G));
    TZ_NUMBER("field COREWEBVIEW2_COLOR B", offsetof(COREWEBVIEW2_COLOR, B));
    // The add_ methods write a token through a pointer and the remove_ methods take it back by
    // value, so its size is part of the binary interface.
    TZ_NUMBER("size EventRegistrationToken", sizeof(EventRegistrationToken));
    return declared;
}

// One interface block of the list. The slots stay a vector of pairs, because a map keyed by method
// would lose the row order that compare checks.
struct ExpectedInterface {
    std::string name;
    std::string iid;
    std::string base;
    std::vector<std::pair<long, std::string>> slots;  // in the file's order
};

// The interfaces keep the order of the file, which compare relies on: a base has to be listed
// before the interfaces derived from it. Numbers need no order and are looked up by key.
struct Expected {
    std::vector<ExpectedInterface> interfaces;
    std::map<std::string, long> numbers;
};

// Reads the list line by line, with the first word deciding the form. Lines it doesn't understand
// go to faults, which main adds to the first report, so a mistyped keyword makes the check fail
// instead of silently dropping an entry.
Expected parse(std::istream& in, std::vector<std::string>& faults) {
    Expected expected;
    std::string line;
    // The number goes up for blank and comment lines as well, so a message gives the line as an
    // editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string kind;
        // A blank line yields no word, which is tested first so that kind[0] is read only from a
        // word that exists.
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "interface") {
            ExpectedInterface entry;
            // A line with only a name and an IID leaves base empty, which is how an interface
            // directly on IUnknown is marked.
            words >> entry.name >> entry.iid >> entry.base;
            expected.interfaces.push_back(entry);
        } else if (kind == "slot" && !expected.interfaces.empty()) {
            // A slot line belongs to the interface line most recently read. One that comes before
            // any interface fails the condition above and ends in the last branch as not
            // understood.
            long slot = -1;
            std::string method;
            words >> slot >> method;
            expected.interfaces.back().slots.emplace_back(slot, method);
        } else if (kind == "enum" || kind == "field" || kind == "size") {
            std::string a, b;
            // Stays -1 when the line ends before its number, so the entry is still recorded and
            // shows up as a difference from any real size, offset or value.
            long value = -1;
            words >> a;
            if (kind != "size") words >> b;
            words >> value;
            // Rebuilds the key in the form TZ_NUMBER uses: "field COREWEBVIEW2_COLOR A" has two
            // names after the kind, "size COREWEBVIEW2_COLOR" just one. If a key is repeated, the
            // last line counts.
            expected.numbers[kind + " " + a + (kind == "size" ? "" : " " + b)] = value;
        } else {
            faults.push_back("line " + std::to_string(number) + " not understood: " + line);
        }
    }
    return expected;
}

// Every difference between the declarations and the expected list, one text each.
std::vector<std::string> compare(const Declared& declared, const Expected& expected) {
    std::vector<std::string> faults;
    std::map<std::string, long> slot_count;  // slots an interface's vtable has in all
    // Its keys are the interfaces found on both sides; the loop after this one uses them to find
    // those declared but not listed.
    std::map<std::string, int> methods_seen;
    for (const auto& entry : expected.interfaces) {
        const std::string& name = entry.name;
        auto iid = declared.iids.find(name);
        if (iid == declared.iids.end()) {
            faults.push_back(name + ": not declared");
            // Nothing more can be compared for this interface. It also gets no slot_count entry,
            // so listed interfaces derived from it start counting at 0 and are reported too.
            continue;
        }
        if (iid->second != entry.iid) {
            faults.push_back(name + ": IID " + iid->second + ", expected " + entry.iid);
        }
        if (declared.bases.at(name) != entry.base) {
            faults.push_back(name + ": base " + declared.bases.at(name) + ", expected " +
                             (entry.base.empty() ? "IUnknown" : entry.base));
        }
        // The list gives every slot of the interface, in order, after its base's last one.
        long next = entry.base.empty() ? 3 : slot_count[entry.base];
        // The count above starts at 3 after IUnknown's methods, or where the base stopped. For
        // ICoreWebView2Controller2 that is 26, taken from the base's entry, which is there only if
        // the base came earlier in the list.
        const auto& ours = declared.slots.at(name);
        for (const auto& [slot, method] : entry.slots) {
            if (slot != next) {
                faults.push_back(name + ": the list has " + method + " at " +
                                 std::to_string(slot) + " where slot " + std::to_string(next) +
                                 " comes next");
            }
            // Continues from the row just read and not from the expected number, so one gap gives
            // one fault: rows 3, 4, 6, 7 are reported at 6 only.
            next = slot + 1;
            // The row is looked up by name, so a method that sits in the wrong slot is reported
            // with both numbers and not as missing.
            auto found = ours.find(method);
            if (found == ours.end()) {
                faults.push_back(name + "::" + method + ": not declared");
            } else if (found->second != slot) {
                faults.push_back(name + "::" + method + ": slot " + std::to_string(found->second) +
                                 ", expected " + std::to_string(slot));
            }
        }
        // One past the last slot, which is where an interface derived from this one begins.
        slot_count[name] = next;
        methods_seen[name] = static_cast<int>(entry.slots.size());
        // The loop above looks up listed methods only, so a method declared here but absent from
        // the list shows up just as a difference in count.
        if (ours.size() != entry.slots.size()) {
            faults.push_back(name + ": " + std::to_string(ours.size()) +
                             " methods declared, the list has " +
                             std::to_string(entry.slots.size()));
        }
    }
    // The main loop walks the list; this one goes the other way, so that an interface can't be
    // declared without being checked.
    for (const auto& [name, iid] : declared.iids) {
        if (!methods_seen.contains(name)) faults.push_back(name + ": declared but not listed");
    }
    // Both directions again: this loop finds values that differ or aren't listed, the next one
    // finds listed values that have no declaration.
    for (const auto& [key, value] : declared.numbers) {
        auto found = expected.numbers.find(key);
        if (found == expected.numbers.end()) {
            faults.push_back(key + ": not listed");
        } else if (found->second != value) {
            faults.push_back(key + ": " + std::to_string(value) + ", expected " +
                             std::to_string(found->second));
        }
    }
    for (const auto& [key, value] : expected.numbers) {
        if (!declared.numbers.contains(key)) faults.push_back(key + ": not declared");
    }
    return faults;
}

// Gives a reference into the copy passed in, so the caller edits that copy in place. A missing
// name ends the program with status 2, as other unusable input does, because the edit that needs
// it could not be made.
ExpectedInterface& interface_named(Expected& expected, const std::string& name) {
    for (auto& entry : expected.interfaces) {
        if (entry.name == name) return entry;
    }
    std::fprintf(stderr, "the list has no %s\n", name.c_str());
    std::exit(2);
}

}  // namespace

// Compares the declarations with the list once, then repeats the comparison with deliberately
// altered copies of the list. The status is 0 when all checks pass, 1 when one fails and 2 when
// the list can't be used.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <expected list>\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    // Shared by the next two calls, so shape faults come first and unreadable lines after them.
    // compare starts a list of its own.
    std::vector<std::string> faults;
    const Declared declared = declarations(faults);
    const Expected expected = parse(file, faults);

    int passed = 0;
    int failed = 0;
    // want_faults turns the verdict round: an altered list passes when compare finds at least one
    // difference. The texts are printed only for the real comparison, since in the altered ones
    // they are expected.
    auto report = [&](const char* name, const std::vector<std::string>& found, bool want_faults) {
        const bool ok = want_faults ? !found.empty() : found.empty();
        std::printf("%s %s\n", ok ? "ok" : "FAILED", name);
        if (!want_faults) {
            for (const auto& fault : found) std::printf("  %s\n", fault.c_str());
        }
        ok ? ++passed : ++failed;
    };

    auto faults_of_declarations = compare(declared, expected);
    // Shape and parse faults are put in front and count only in this first report; the altered
    // copies below are judged on what compare finds alone.
    faults_of_declarations.insert(faults_of_declarations.begin(), faults.begin(), faults.end());
    report("declarations match the independently transcribed list", faults_of_declarations,
           false);

    // The guard must have teeth: each of these edits of the list must be caught.
    {
        // Each block works on its own copy, so no edit carries over into the next one.
        Expected swapped = expected;  // two methods trade places
        auto& slots = interface_named(swapped, "ICoreWebView2").slots;
        // Indexes count rows from 0 while slots start at 3, so these rows are slots 32 and 33.
        // Only the names move and the numbers still run in order, so it is the lookup by name that
        // has to notice.
        std::swap(slots[29].second, slots[30].second);  // PostWebMessageAsJson / AsString
        report("two methods that trade slots are caught", compare(declared, swapped), true);
    }
    {
        Expected reordered = expected;  // two rows of the list trade places
        auto& slots = interface_named(reordered, "ICoreWebView2Controller").slots;
        // Whole rows move here, so each method keeps its right slot and only the running count can
        // object: it meets 4 where 3 comes next, then 3 where 5 does.
        std::swap(slots[0], slots[1]);
        report("two rows out of order are caught", compare(declared, reordered), true);
    }
    {
        Expected flipped = expected;  // one nibble of a handler's IID
        auto& iid = interface_named(flipped, "ICoreWebView2WebResourceRequestedEventHandler").iid;
        // Picks a digit that is certain to differ from the present one, whatever that is.
        iid.back() = iid.back() == '1' ? '2' : '1';
        report("a changed IID digit is caught", compare(declared, flipped), true);
    }
    {
        Expected flat = expected;  // a derived interface's slots counted from IUnknown
        auto& derived = interface_named(flat, "ICoreWebView2Controller2");
        derived.base.clear();
        // Numbered from 3 without a base, these rows are consistent in themselves. They are caught
        // because our declaration names a base and has the methods at 26 and 27.
        derived.slots = {{3, "get_DefaultBackgroundColor"}, {4, "put_DefaultBackgroundColor"}};
        report("a derived interface without its base's slots is caught",
               compare(declared, flat), true);
    }
    {
        Expected colorref = expected;  // the colour read as red, green, blue, alpha
        // Moving two of the four fields is enough, and the struct's size stays the same, so only
        // the offsets can give the change away.
        colorref.numbers["field COREWEBVIEW2_COLOR A"] = 3;
        colorref.numbers["field COREWEBVIEW2_COLOR R"] = 0;
        report("a colour struct in another byte order is caught", compare(declared, colorref),
               true);
    }
    {
        Expected shifted = expected;
        // ALL is 0 in the WebView2 API, so the altered entry differs by one while its key still
        // matches; the values have to be compared, not just the names.
        shifted.numbers["enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT ALL"] = 1;
        report("a changed enum value is caught", compare(declared, shifted), true);
    }

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
