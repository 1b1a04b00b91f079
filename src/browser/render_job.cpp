#include "browser/render_job.hpp"

#include <cmath>

#include "browser/devtools_pipe.hpp"
#include "browser/picture_file.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/picture_size.hpp"

namespace zenip::browser {
namespace {

std::string text_at(const json::value& value, std::string_view key) {
  if (!value.is_object()) return {};
  const auto* found = value.as_object().if_contains(key);
  return found != nullptr && found->is_string() ? std::string(found->as_string()) : std::string();
}

double number_at(const json::value& value, std::string_view key) {
  const auto* found = value.is_object() ? value.as_object().if_contains(key) : nullptr;
  return found != nullptr && found->is_number() ? found->to_number<double>() : 0.0;
}

// Opens the drawing page in a new tab and waits until it has loaded; gives the tab's session.
std::string open_page(DevtoolsBrowser& browser, const std::string& url) {
  json::value target = browser.call("Target.createTarget", {{"url", "about:blank"}});
  json::value attached =
      browser.call("Target.attachToTarget", {{"targetId", text_at(target, "targetId")}, {"flatten", true}});
  std::string session = text_at(attached, "sessionId");
  browser.call("Page.enable", {}, session);
  json::value navigated = browser.call("Page.navigate", {{"url", url}}, session);
  if (std::string failure = text_at(navigated, "errorText"); !failure.empty()) {
    throw Error("loading " + url, Error(failure));
  }
  browser.wait_event("Page.loadEventFired", session);
  return session;
}

// The page's answer: {width, height, svg}, or {error}.
json::value draw_on_page(DevtoolsBrowser& browser, const std::string& session, const RenderJob& job) {
  std::string expression = "window.zenipRender(";
  json::write_string(expression, job.source);
  expression += ", ";
  json::write_string(expression, job.theme);
  expression += ", ";
  json::write_string(expression, job.engine);
  expression += ")";
  json::value evaluated = browser.call(
      "Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, session);
  const auto& object = evaluated.as_object();
  if (const auto* thrown = object.if_contains("exceptionDetails")) {
    const auto* exception = thrown->as_object().if_contains("exception");
    std::string text = exception != nullptr ? text_at(*exception, "description") : std::string();
    if (text.empty()) text = text_at(*thrown, "text");
    throw Error("the browser could not draw the diagram", Error(job.page_url + " is not zenip's drawing page: " + text));
  }
  const json::value* result = object.if_contains("result");
  const json::value* value = result != nullptr && result->is_object() ? result->as_object().if_contains("value") : nullptr;
  json::value answer = value != nullptr ? *value : json::value();
  if (!answer.is_object()) throw Error("the browser could not draw the diagram", Error("the page gave no answer"));
  if (std::string failure = text_at(answer, "error"); !failure.empty()) {
    throw Error("the browser could not draw the diagram", Error(failure));
  }
  return answer;
}

std::string screenshot(DevtoolsBrowser& browser, const std::string& session, const RenderJob& job, double width,
                       double height) {
  browser.call("Emulation.setDeviceMetricsOverride",
               {{"width", static_cast<std::int64_t>(std::ceil(width))},
                {"height", static_cast<std::int64_t>(std::ceil(height))},
                {"deviceScaleFactor", job.scale},
                {"mobile", false}},
               session);
  json::object clip{{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"scale", 1}};
  json::value shot =
      browser.call("Page.captureScreenshot",
                   {{"format", "png"}, {"clip", std::move(clip)}, {"fromSurface", true}, {"optimizeForSpeed", true}},
                   session);
  return decode_base64(text_at(shot, "data"));
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(std::string_view bytes) {
  const auto head = read_picture_head(bytes);
  if (!head || head->format != PictureFormat::png) return std::nullopt;
  return std::pair{head->size.width, head->size.height};
}

Drawing run_render_job(const RenderJob& job) {
  DevtoolsBrowser browser(job.browser, clock::steady_now() + job.time_limit);
  const std::string session = open_page(browser, job.page_url);
  json::value answer = draw_on_page(browser, session, job);
  Drawing drawing;
  drawing.width = number_at(answer, "width");
  drawing.height = number_at(answer, "height");
  if (!(drawing.width > 0 && drawing.height > 0)) {
    throw Error("the browser could not draw the diagram", Error("the diagram has no size"));
  }
  if (!job.png) {
    write_picture(job.output, text_at(answer, "svg"));
    const auto* sized = answer.as_object().if_contains("sized");
    drawing.sized = sized == nullptr || !sized->is_bool() || sized->as_bool();
    drawing.image_width = static_cast<std::uint32_t>(std::ceil(drawing.width));
    drawing.image_height = static_cast<std::uint32_t>(std::ceil(drawing.height));
    return drawing;
  }
  std::string bytes = screenshot(browser, session, job, drawing.width, drawing.height);
  auto size = png_size(bytes);
  if (!size) throw Error("the browser could not draw the diagram", Error("its screenshot is no PNG"));
  write_picture(job.output, bytes);
  drawing.image_width = size->first;
  drawing.image_height = size->second;
  return drawing;
}

}  // namespace zenip::browser
