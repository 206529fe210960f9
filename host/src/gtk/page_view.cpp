#include "gtk/page_view.hpp"

#include <deque>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/assets.hpp"
#include "core/log.hpp"
#include "core/page_scripts.hpp"
#include "gtk/data_folder.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {
namespace {

constexpr const char* channel_name = "tzHost";

std::string origin_prefix() { return std::string(page_origin) + "/"; }

// WebKit's script message handler answers each message through the promise postMessage
// returns: that reply carries the host's answer text to the bridge.
std::string webkit_transport() {
    return std::string(R"js((receive) => {
  const channel = window.webkit.messageHandlers.)js") + channel_name + R"js(;
  return (text) => { channel.postMessage(text).then(receive, () => {}); };
})js";
}

void add_document_script(WebKitUserContentManager* manager, std::string_view source) {
    // Only our own documents get the bridge: a page from elsewhere can ask nothing.
    const std::string allowed = origin_prefix() + "*";
    const gchar* allow_list[] = {allowed.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(
        std::string(source).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer bundle) {
    auto response =
        respond_to_asset_request(*static_cast<const AssetBundle*>(bundle),
                                 webkit_uri_scheme_request_get_uri(request));
    const GBytesPtr body(g_bytes_new(response.body.data(), response.body.size()));
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    const GObjectPtr<WebKitURISchemeResponse> answer(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
    webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
    // The page only sees content type and headers when they come as HTTP headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0) {
            webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
        }
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

bool is_own_page(const char* uri) { return uri && is_page_document(uri); }

// Replies to dropped requests are held unanswered: releasing one would answer it with
// `undefined`. Only the latest few are held, so a misbehaving page cannot grow memory.
constexpr std::size_t held_dropped_replies = 32;

struct Channel {
    const PageViewSetup* setup;
    WebKitWebView* view;
    std::deque<WebKitScriptMessageReply*> dropped;

    void hold_unanswered(WebKitScriptMessageReply* reply) {
        dropped.push_back(webkit_script_message_reply_ref(reply));
        if (dropped.size() > held_dropped_replies) {
            webkit_script_message_reply_unref(dropped.front());
            dropped.pop_front();
        }
    }
    ~Channel() {
        for (auto* reply : dropped) webkit_script_message_reply_unref(reply);
    }
};

void return_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    const GObjectPtr<JSCValue> value(jsc_value_new_string(context, text.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

// A request's reply kept for an answer that comes later (core/page_events.hpp). It reaches
// the document that asked, or nobody once that document is gone.
class LaterReply {
public:
    LaterReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    LaterReply(const LaterReply&) = delete;
    LaterReply& operator=(const LaterReply&) = delete;

    void answer(const std::string& text) {
        if (answered_) return;
        answered_ = true;
        return_text(reply_.get(), context_.get(), text);
    }

private:
    UniqueHandle<WebKitScriptMessageReply*, webkit_script_message_reply_unref> reply_;
    GObjectPtr<JSCContext> context_;
    bool answered_ = false;
};

gboolean on_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer user_data) {
    auto* channel = static_cast<Channel*>(user_data);
    JSCContext* context = jsc_value_get_context(message);
    std::optional<std::string> answer;
    const auto later = std::make_shared<LaterReply>(reply, context);
    if (jsc_value_is_string(message)) {
        const GCharPtr text(jsc_value_to_string(message));
        const char* document = webkit_web_view_get_uri(channel->view);
        answer = channel->setup->answer(text.get(), document ? document : "",
                                        [later](const std::string& text) { later->answer(text); });
    } else {
        log_line("dropped a page request that is not JSON text");
    }
    if (answer) {
        return_text(reply, context, *answer);
    } else if (later.use_count() == 1) {
        channel->hold_unanswered(reply);  // dropped: the sender gets no answer
    }  // else the host keeps it for an answer to come
    return TRUE;
}

// Only the bundle's own origin is ever shown: links, dropped files and scripts cannot
// navigate the window elsewhere, nor open new windows.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        if (is_own_page(webkit_uri_request_get_uri(request))) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// A widget has no use for the browser's context menu (reload, back, inspect).
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    return TRUE;
}

// Settings WebKit's helper processes read from the environment they start with. They start
// while the view is made and told to load; afterwards the variables are taken back, so a
// program opened from the page (a WebKit browser for a link) keeps its defaults. A value the
// user set stays as it is.
class HelperEnvironment {
public:
    HelperEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            if (g_getenv(name)) continue;
            g_setenv(name, value, TRUE);
            ours_.push_back(name);
        }
    }
    ~HelperEnvironment() {
        for (const char* name : ours_) g_unsetenv(name);
    }
    HelperEnvironment(const HelperEnvironment&) = delete;
    HelperEnvironment& operator=(const HelperEnvironment&) = delete;

private:
    std::vector<const char*> ours_;
};

GObjectPtr<WebKitWebContext> create_context(const PageViewSetup& setup) {
    const auto data_dir = data_folder(setup.identity->identifier);
    const auto cache_dir = cache_folder(setup.identity->identifier);
    const GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    // Every file comes from memory: there is nothing worth caching.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(
        context.get(), std::string(page_scheme).c_str(), serve_asset,
        const_cast<AssetBundle*>(setup.assets), nullptr);
    return context;
}

// Test build only: a WebDriver session drives the one web view there is.
void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    auto on_started = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
        const UniqueHandle<WebKitApplicationInfo*, webkit_application_info_unref> info(
            webkit_application_info_new());
        webkit_application_info_set_name(info.get(), "tzolvan-clock");
        webkit_application_info_set_version(info.get(), 0, 1, 0);
        webkit_automation_session_set_application_info(session, info.get());
        auto on_create = +[](WebKitAutomationSession*, gpointer view) -> WebKitWebView* {
            // The first session gets the window's view; nothing else is ever opened.
            static bool given = false;
            if (given) return nullptr;
            given = true;
            return WEBKIT_WEB_VIEW(view);
        };
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_create), view);
    };
    g_signal_connect(context, "automation-started", G_CALLBACK(on_started), view);
}

}  // namespace

WebKitWebView* create_page_view(const PageViewSetup& setup, bool automation) {
    // The page is a few lines of text that change once a second. Skia paints them on the CPU
    // more cheaply than it sets up GPU painting, whose GL context alone costs the web process
    // ~30 MB and slows the first frame. JavaScriptCore's interpreter runs the tick quickly
    // enough; without the JIT there are no compiler threads and no code to keep (less idle
    // CPU, a few MB less).
    const HelperEnvironment helper_environment{
        {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
        {"JSC_useJIT", "0"},
    };
    const auto context = create_context(setup);

    const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    for (const auto& script : document_scripts(setup.key, webkit_transport())) {
        add_document_script(content.get(), script);
    }
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                           channel_name, nullptr);

    const GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
        "enable-developer-extras", setup.window->developer_tools ? TRUE : FALSE,
        "javascript-can-open-windows-automatically", FALSE,
        "enable-back-forward-navigation-gestures", FALSE,
        nullptr));

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", context.get(),
        "user-content-manager", content.get(),
        "settings", settings.get(),
        "is-controlled-by-automation", automation ? TRUE : FALSE,
        nullptr));
    auto* channel = new Channel{.setup = &setup, .view = view, .dropped = {}};
    g_object_set_data_full(G_OBJECT(view), "tz-channel", channel,
                           [](gpointer data) { delete static_cast<Channel*>(data); });
    g_signal_connect(content.get(), (std::string("script-message-with-reply-received::") + channel_name).c_str(),
                     G_CALLBACK(on_request), channel);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    if (automation) allow_automation(context.get(), view);

    // The entry document is what the bundle serves for "/": the page's router sees "/".
    webkit_web_view_load_uri(view, origin_prefix().c_str());
    return view;
}

}  // namespace tz::gtk
