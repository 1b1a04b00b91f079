// GitLab, Jira and Confluence cards through the services' own programs (glab, acli),
// and Linear and Slack cards through curl with the keychain's secret on curl's
// standard input.
#include "core/text.hpp"
#include "integrations/curl_probe.hpp"
#include "integrations/secrets.hpp"
#include "links/card_text.hpp"
#include "links/cards.hpp"
#include "links/acli_jira_site.hpp"
#include "links/programs.hpp"
#include "settings/settings.hpp"

namespace zenip::links {
namespace {

constexpr std::string_view linear_endpoint = "https://api.linear.app/graphql";
constexpr std::string_view slack_history = "https://slack.com/api/conversations.history";
// Names the fields that unfurl_linear reads from the answer; a field newly read there has to be
// asked for here too.
constexpr std::string_view linear_query =
    "query($id: String!) { issue(id: $id) { title state { name type } assignee { name } team { name } } }";

// The API path segment that stands between the project and the object's id. The return after the
// switch is reached only by a value that none of the cases names.
std::string_view gitlab_path_format(GitlabWhat what) {
  switch (what) {
    case GitlabWhat::merge_request: return "merge_requests";
    case GitlabWhat::issue: return "issues";
    case GitlabWhat::commit: return "repository/commits";
    case GitlabWhat::pipeline: return "pipelines";
  }
  return "";
}

std::string jira_tone(const json::value& key) {
  const auto* text = key.if_string();
  if (!text) return "neutral";
  std::string_view word(text->data(), text->size());
  if (word == "done") return "done";
  if (word == "indeterminate") return "progress";
  return "todo";
}

std::string linear_tone(const json::value& type) {
  if (type == json::value("started")) return "progress";
  if (type == json::value("canceled")) return "closed";
  if (type == json::value("completed")) return "done";
  return "todo";
}

// The order of the arguments is the order of preference: b counts only when a is unset, and an a
// that is set but empty still wins.
std::optional<std::string> either(std::optional<std::string> a, std::optional<std::string> b) { return a ? a : b; }

// Keeps a long error page from filling an error sentence. The bytes are made valid UTF-8 before
// the cut, and since line is a view into the local text, the result has to be copied out.
std::string first_line_excerpt(std::string_view body) {
  std::string text = text::from_utf8_lossy(body);
  std::string_view line = std::string_view(text).substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::string(text::first_chars(line, 200));
}

// One HTTPS request through curl: the JSON answer, or the error text.
std::expected<json::value, std::string> curl_json(const std::string& address, const std::vector<std::string>& headers,
                                                  const std::optional<std::string>& body) {
  auto reply = integrations::curl_probe(address, headers, body);
  // With status 0 the body is itself the error text and is passed on as it is.
  if (reply.status == 0) return std::unexpected(reply.body);
  if (reply.status != 200) {
    return std::unexpected(address + " answered " + std::to_string(reply.status) + ": " + first_line_excerpt(reply.body));
  }
  try {
    return json::parse(text::from_utf8_lossy(reply.body));
  } catch (const Error& error) {
    return std::unexpected(address + " answered no JSON: " + error.message());
  }
}

}  // namespace

// One function serves all four kinds although GitLab names their fields differently: a commit has
// author_name instead of an author object, and a pipeline has status and ref where the others have
// state and title. Each call of either tries the common name first.
Lookup unfurl_gitlab(const Gitlab& object) {
  std::string project = object.project;
  // GitLab takes the project path as a single URL segment, so "group/sub/app" has to become
  // "group%2Fsub%2Fapp". The search goes on three characters later, just past the inserted "%2F".
  for (auto at = project.find('/'); at != std::string::npos; at = project.find('/', at + 3)) project.replace(at, 1, "%2F");
  std::string path = "projects/" + project + "/" + std::string(gitlab_path_format(object.what)) + "/" + object.id;
  auto answer = run_program_json("glab", {"api", path, "--hostname", object.host});
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  model::UnfurlResult result;
  model::LinkCard card;
  add_fact(card, "person", either(json_text_at(a, {"author", "name"}), json_text_at(a, {"author_name"})));
  result.state = either(json_text_at(a, {"state"}), json_text_at(a, {"status"}));
  result.title = either(json_text_at(a, {"title"}), json_text_at(a, {"ref"}));
  card.place = object.project;
  // GitLab's own state word is the tone here, with no mapping as in the Jira and Linear cards.
  card.tone = result.state;
  result.card = std::move(card);
  return result;
}

Lookup unfurl_jira(const JiraIssue& issue, const UnfurlContext& context) {
  JiraSiteCell unkept;  // no cell given: what acli says now, kept nowhere
  auto site = acli_jira_site(context.jira_site ? *context.jira_site : unkept);
  if (!site) return std::unexpected(std::string("acli is not signed in to Jira"));
  // The same issue key can exist on two Jira sites. acli is asked by key alone, so without this
  // check a link to one site could show the other site's issue.
  if (*site != issue.site) return std::unexpected("acli is signed in to " + *site + ", not " + issue.site);
  auto answer = run_program_json("acli", {"jira", "workitem", "view", issue.key, "--json", "--fields",
                                          "summary,status,assignee,issuetype,priority,updated,project"});
  if (!answer) return std::unexpected(answer.error());
  const json::value& f = json_at(*answer, {"fields"});
  model::UnfurlResult result;
  model::LinkCard card;
  add_fact(card, "person", json_text_at(f, {"assignee", "displayName"}));
  auto type = json_text_at(f, {"issuetype", "name"});
  auto priority = json_text_at(f, {"priority", "name"});
  // "Bug" and "High" become one fact, "Bug · High"; with one of them missing the other stands
  // alone, without the separator.
  if (type && priority) {
    add_fact(card, "kind", *type + " \u00b7 " + *priority);
  } else {
    add_fact(card, "kind", either(type, priority));
  }
  add_fact(card, "time", json_text_at(f, {"updated"}));
  auto key = json_text_at(f, {"project", "key"});
  auto name = json_text_at(f, {"project", "name"});
  // The same joining for the project: key "AB" and name "Shop" give "AB · Shop", and one alone is
  // used as it is.
  card.place = key && name ? std::optional(*key + " \u00b7 " + *name) : either(key, name);
  result.title = json_text_at(f, {"summary"});
  result.state = json_text_at(f, {"status", "name"});
  card.tone = jira_tone(json_at(f, {"status", "statusCategory", "key"}));
  result.card = std::move(card);
  return result;
}

Lookup unfurl_confluence(const ConfluencePage& page) {
  auto config = settings::load_config_or_default();
  // The host is compared only when config.toml names a site; without one, acli is asked for the
  // page id straight away. The order of the tests matters, as each optional is opened after it is
  // known to be set.
  if (config.confluence && config.confluence->site && *config.confluence->site != page.host) {
    return std::unexpected("Confluence is set up for " + *config.confluence->site + ", not " + page.host);
  }
  auto answer = run_program_json("acli", {"confluence", "page", "view", "--id", page.page_id, "--json"});
  if (!answer) return std::unexpected(answer.error());
  model::UnfurlResult result;
  result.title = json_text_at(*answer, {"title"});
  model::LinkCard card;
  card.place = page.host;
  result.card = std::move(card);
  return result;
}

Lookup unfurl_linear(const LinearIssue& issue) {
  auto key = integrations::read_integration_secret("linear");
  if (!key) return std::unexpected(std::string("the keychain holds no Linear key"));
  // The issue key travels as a GraphQL variable, so the query text stays constant and the key
  // needs no escaping into it.
  json::object variables;
  variables["id"] = issue.key;
  json::object body;
  body["query"] = linear_query;
  body["variables"] = std::move(variables);
  // Linear takes its API key bare in the Authorization header, whereas Slack's token needs "Bearer
  // " before it.
  auto answer = curl_json(std::string(linear_endpoint), {"Authorization: " + *key, "Content-Type: application/json"},
                          json::to_compact(body));
  if (!answer) return std::unexpected(answer.error());
  const json::value& i = json_at(*answer, {"data", "issue"});
  model::UnfurlResult result;
  model::LinkCard card;
  result.title = json_text_at(i, {"title"});
  result.state = json_text_at(i, {"state", "name"});
  card.place = json_text_at(i, {"team", "name"});
  card.tone = linear_tone(json_at(i, {"state", "type"}));
  add_fact(card, "person", json_text_at(i, {"assignee", "name"}));
  result.card = std::move(card);
  return result;
}

Lookup unfurl_slack(const SlackMessage& message) {
  auto token = integrations::read_integration_secret("slack");
  if (!token) return std::unexpected(std::string("the keychain holds no Slack token"));
  // Asks for the newest message not later than ts: inclusive=true lets the message at ts itself
  // count, and limit=1 keeps the older ones out.
  std::string address = std::string(slack_history) + "?channel=" + message.channel + "&latest=" + message.ts +
                        "&inclusive=true&limit=1";
  auto answer = curl_json(address, {"Authorization: Bearer " + *token}, std::nullopt);
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  // Slack answers status 200 for refused calls too and puts the outcome in "ok", so curl_json's
  // status check can't catch them. An "ok" that is missing or not a boolean counts as a refusal.
  if (!(json_at(a, {"ok"}).is_bool() && json_at(a, {"ok"}).as_bool())) {
    return std::unexpected("Slack answered " + json_text_at(a, {"error"}).value_or(""));
  }
  const json::value* first = nullptr;
  // first points into answer, which has to stay alive and unchanged until the text is copied. It
  // stays null when messages is missing or empty, and the text is then empty.
  if (const auto* messages = json_at(a, {"messages"}).if_array(); messages && !messages->empty()) first = &(*messages)[0];
  std::string text;
  if (first) {
    if (const auto* s = json_at(*first, {"text"}).if_string()) text = std::string(s->data(), s->size());
  }
  model::UnfurlResult result;
  // The title is the first line and the body the start of the whole message, so "Deploy done"
  // followed by a second line gives that title and a body with both. Without text the title is an
  // empty string and the body stays unset.
  std::string_view line = std::string_view(text).substr(0, text.find('\n'));
  result.title = std::string(text::first_chars(line, 120));
  model::LinkCard card;
  if (!text.empty()) card.body = std::string(text::first_chars(text, 400));
  result.card = std::move(card);
  return result;
}

}  // namespace zenip::links
