// The command bridge: pages call `window.zenipApp.invoke(name, args)`, which reaches
// the app through a script message handler that lives in an isolated script world of
// the top frame only (frames inside a page never get it). Each call is checked against
// the calling page (desktop::refuse_call), its arguments read (desktop::read_arguments),
// and answered once: a JSON value, or the error text the page's promise rejects with.
#include <thread>

#include "core/json.hpp"
#include "desktop/app_key.hpp"
#include "desktop/command_table.hpp"
#include "shell.hpp"

namespace zenip::app_shell {
namespace {

// Turns a page's call into one action on the app's main-thread state and one reply. install_bridge
// loads both scripts into a view's content manager and ties the message signal to the view's
// label. For each message on_call looks the view up by that label, has the call checked and its
// arguments read, and hands it to run. A command with a result answers for itself; the others fall
// through to a null at the end of run. The reply travels as a shared Answer, so app_key can fetch
// on another thread and post the outcome back.
constexpr const char* bridge_world = "zenip-bridge";

// In the page's own world: the promise-returning `invoke`, talking to the bridge world
// through DOM events on the document (which frames of other origins cannot reach).
constexpr const char* page_side = R"JS((() => {
  if (window.zenipApp) return;
  let next = 0;
  const waiting = new Map();
  document.addEventListener('zenip-app-reply', (event) => {
    let answer;
    try { answer = JSON.parse(event.detail); } catch { return; }
    const call = waiting.get(answer.id);
    if (!call) return;
    waiting.delete(answer.id);
    if (answer.ok) call.resolve(answer.value); else call.reject(new Error(answer.value));
  });
  Object.defineProperty(window, 'zenipApp', { value: Object.freeze({
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = ++next;
        waiting.set(id, { resolve, reject });
        document.dispatchEvent(new CustomEvent('zenip-app-call',
          { detail: JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? {} : args }) }));
      });
    },
  }) });
})();)JS";

// In the bridge world: forwards each call to the app and the answer back.
constexpr const char* bridge_side = R"JS((() => {
  const handler = window.webkit.messageHandlers.zenip;
  const reply = (id, ok, value) => document.dispatchEvent(new CustomEvent('zenip-app-reply',
    { detail: JSON.stringify({ id, ok, value: value === undefined ? null : value }) }));
  document.addEventListener('zenip-app-call', (event) => {
    let call;
    try { call = JSON.parse(event.detail); } catch { return; }
    handler.postMessage({ cmd: call.cmd, args: call.args }).then(
      (value) => reply(call.id, true, value),
      (error) => reply(call.id, false, String(error && error.message !== undefined ? error.message : error)));
  });
})();)JS";

// One answer to one call, from any point on the main thread.
class Answer {
 public:
  // Takes its own reference on the reply and the context, because an answer such as app_key's is
  // given after the signal handler has returned.
  Answer(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~Answer() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  // A copy would release the same two references a second time; code that needs to share an answer
  // copies the AnswerPtr instead.
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  // Goes through JSON text, so any json::value reaches the page as a plain JavaScript value. The
  // string and the JSCValue are only needed until the reply call returns.
  void value(const json::value& value) {
    std::string text = json::to_compact(value);
    JSCValue* result = jsc_value_new_from_json(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, result);
    g_object_unref(result);
  }
  void null() { value(nullptr); }
  void error(const std::string& message) { webkit_script_message_reply_return_error_message(reply_, message.c_str()); }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

using AnswerPtr = std::shared_ptr<Answer>;

// The page's current address is checked before any work starts, so a refused page never causes a
// fetch. An engaged optional is the refusal text.
void app_key(const View& view, AnswerPtr answer) {
  if (auto refused = desktop::refuse_key_for(shell().windows.known_server_url(), view_uri(view.web))) {
    answer->error(*refused);
    return;
  }
  // The fetch runs off the main thread so the event loop keeps turning. Only the shared answer is
  // captured, not the view, which may be closed before the key arrives. WebKit calls belong to the
  // main thread, hence the post back.
  std::thread([answer] {
    auto key = desktop::fetch_app_key();
    post_to_main([answer, key] {
      if (key) {
        answer->value(json::value(*key));
      } else {
        answer->error(key.error());
      }
    });
  }).detach();
}

// Shows the tab in the caller's window, reusing its view if there is one and creating it
// otherwise. Every refusal comes before the first change, so a bad address or one of another
// origin leaves the window's views as they were.
void tab_view_show(const View& caller, const json::object& args, const AnswerPtr& answer) {
  std::string tab(args.at("tab").get_string());
  std::string address(args.at("address").get_string());
  // Copied because caller refers to an entry of shell().views: creating a view can move the
  // entries of that vector, and closing the caller ends its entry. Past this point only the copies
  // are used.
  std::string window = caller.window;
  std::string caller_label = caller.label;
  auto server = shell().windows.known_server_url();
  if (!server) return answer->error("the server has not answered yet");
  auto parsed = desktop::parse_absolute(address);
  if (!parsed) return answer->error(address + ": " + parsed.error());
  if (!desktop::same_origin(*parsed, *server)) return answer->error("only the server's pages show as tabs");
  std::optional<std::string> target = shell().tab_views.find_tab(window, tab);
  // A tab on record whose view no longer exists counts as absent and gets a fresh view under a new
  // label.
  if (!target || find_view(*target) == nullptr) {
    std::string label = shell().tab_views.new_view_label(window);
    if (create_view(window, label, std::string(parsed->buffer()), true, std::nullopt) == nullptr) {
      return answer->error("the window is gone");
    }
    shell().tab_views.add_shown(window, label, tab);
    target = label;
  }
  bring_to_front(window, *target);
  // Answered before the caller may be closed below, while the page that waits for the promise is
  // still there.
  answer->null();
  if (args.at("close").get_bool()) {
    shell().tab_views.forget_view(caller_label);
    close_view(caller_label);
  }
  // Runs last, when the requested view is already in front, so the choice of views to drop is made
  // with the new order in place.
  for (const std::string& old : shell().tab_views.evict(window)) close_view(old);
}

// Leaves an unknown tab and the window's front view alone. Neither counts as an error: run still
// answers null.
void tab_view_close(const View& caller, const std::string& tab) {
  auto label = shell().tab_views.find_tab(caller.window, tab);
  if (!label || label == front_view(caller.window)) return;
  shell().tab_views.forget_view(*label);
  close_view(*label);
}

// Runs one checked call whose arguments have been read.
void run(std::string_view name, const json::object& args, View& view, const AnswerPtr& answer) {
  auto window = shell().gtk_windows.find(view.window);
  // The window may be missing from the table. Then close_window does nothing and
  // window_full_screen answers false.
  bool has_window = window != shell().gtk_windows.end();
  if (name == "app_key") return app_key(view, answer);
  if (name == "server_retry") {
    mark_server_starting();
    spawn_server_thread();
  } else if (name == "close_window") {
    // Asks for the close as the window manager's close button would, rather than destroying the
    // window here.
    if (has_window) gtk_window_close(window->second.gtk);
  } else if (name == "window_full_screen") {
    return answer->value(has_window && window->second.full_screen);
  } else if (name == "set_attention") {
    // The count is recorded for the caller's window, and what record returns is shown as the
    // total.
    show_attention_total(shell().badge.record(view.window, args.at("count").to_number<std::int64_t>()));
  } else if (name == "tab_view_show") {
    return tab_view_show(view, args, answer);
  } else if (name == "tab_view_close") {
    tab_view_close(view, std::string(args.at("tab").get_string()));
  } else if (name == "tab_view_own") {
    shell().tab_views.own(view.label, std::string(args.at("tab").get_string()));
  } else if (name == "tab_view_front") {
    bring_to_front(view.window, view.label);
  } else if (name == "update_open") {
    open_update_window(args.at("whatsNew").get_bool());
  } else if (name == "update_state") {
    // The state comes as JSON text; parsing it first gives the page an object instead of a string
    // holding JSON.
    return answer->value(json::parse(desktop::update_state_to_json(shell().updates->read())));
  } else if (name == "update_check") {
    start_update_check(true);
  } else if (name == "update_install") {
    start_update_install();
  } else if (name == "update_dismiss") {
    push_update_state(desktop::dismiss_whats_new(*shell().updates));
  } else if (name == "update_close") {
    return answer->value(close_update_window());
  }
  // Reached by every branch that has not returned. A command accepted by the checks but given no
  // branch above would also end here, answering null without doing anything.
  answer->null();
}

// Returns TRUE on every path, which tells WebKit that the reply is taken care of, now or later.
// The data is the view's label, not a View pointer, since entries of shell().views can move or go
// away between calls.
gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto answer = std::make_shared<Answer>(reply, jsc_value_get_context(message));
  char* text = jsc_value_to_json(message, 0);
  // The conversion can yield no text, for instance for undefined, and then the message is read as
  // JSON null.
  json::value call = json::parse_or_null(text ? text : "null");
  g_free(text);
  const json::object* object = call.if_object();
  const json::value* name = object ? object->if_contains("cmd") : nullptr;
  // A message that is no object, or has no string under cmd, gets the fallback name. refuse_call
  // has to turn that name down, because the code after it dereferences both object and the result
  // of find_command.
  std::string command = name && name->is_string() ? std::string(name->get_string()) : "";
  View* view = find_view(std::string(static_cast<const char*>(data)));
  if (view == nullptr) {
    answer->error("the page is gone");
    return TRUE;
  }
  // Judged by the address the view shows now, so a view that has navigated elsewhere is held to
  // its new page.
  if (auto refused = desktop::refuse_call(command, view_uri(view->web), true, shell().windows.known_server_url())) {
    answer->error(*refused);
    return TRUE;
  }
  const json::value* payload = object->if_contains("args");
  auto args = desktop::read_arguments(*desktop::find_command(command), payload ? *payload : json::value(nullptr));
  if (!args) {
    answer->error(args.error());
    return TRUE;
  }
  run(command, *args, *view, answer);
  return TRUE;
}

// A null world means the page's own. Injection at document start puts the listeners in place
// before the page's scripts run.
void add_script(WebKitUserContentManager* content, const char* source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager keeps its own reference to the script.
  webkit_user_script_unref(script);
}

}  // namespace

void install_bridge(WebKitUserContentManager* content, const std::string& view_label) {
  // Registered for bridge_world only, so page_side cannot see the handler and has to go through
  // DOM events. The name must match messageHandlers.zenip in bridge_side and the signal's detail
  // below.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "zenip", bridge_world);
  // The content manager owns this copy and frees it when it is finalized; the signal handler
  // borrows the same pointer, so the label lives as long as the handler can be called.
  char* label = g_strdup(view_label.c_str());
  g_object_set_data_full(G_OBJECT(content), "zenip-label", label, g_free);
  g_signal_connect(content, "script-message-with-reply-received::zenip", G_CALLBACK(on_call), label);
  add_script(content, page_side, nullptr);
  add_script(content, bridge_side, bridge_world);
}

}  // namespace zenip::app_shell
