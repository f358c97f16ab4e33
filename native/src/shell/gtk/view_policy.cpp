// SPDX-License-Identifier: MIT
#include "shell/gtk/view_policy.hpp"

#include "shell/gtk/web_host.hpp"

namespace glimra::shell::gtk {

namespace {

void disable_feature(WebKitSettings* settings, const char* identifier) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

constexpr const char* page_key = "glimra-page";

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The view's own page, reloaded or in a frame of itself, and nothing else.
    const auto* page = static_cast<const char*>(g_object_get_data(G_OBJECT(view), page_key));
    if (uri && page && g_strcmp0(uri, page) == 0) {
        return FALSE;  // the default: use it
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

}  // namespace

GObjectPtr<WebKitSettings> make_view_settings(bool console_to_stdout) {
    auto settings = adopt(webkit_settings_new());
    g_object_set(settings.get(), "enable-developer-extras", FALSE,
                 "javascript-can-open-windows-automatically", FALSE,
                 "enable-write-console-messages-to-stdout", console_to_stdout ? TRUE : FALSE,
                 // Composited, each pointer move waits for a frame of the compositor, and the
                 // first frames after a show take seconds without a GPU: pointer input queued
                 // behind them arrives late and keys overtake it. The pages are flat 2D
                 // drawing, which the plain painting path does at once.
                 "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
                 nullptr);
    // The overlay page loads while its window is hidden; throttled to 1 s timers it would
    // answer a capture late.
    disable_feature(settings.get(), "HiddenPageDOMTimerThrottling");
    return settings;
}

void lock_navigation(WebKitWebView* view, const std::string& page) {
    g_object_set_data_full(G_OBJECT(view), page_key, g_strdup(page.c_str()), g_free);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace glimra::shell::gtk
