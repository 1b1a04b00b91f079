// `render`: draw a diagram file into a PNG or SVG picture. The checks run first (the
// diagram renders, the scale, the picture format, a browser), then a headless browser
// draws it on the running server's drawing page.
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "browser/find_browser.hpp"
#include "browser/picture_file.hpp"
#include "browser/render_job.hpp"
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/validate.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "model/documents/rendered.hpp"

namespace zenip::cli {

// parse_render_args takes the values by these ids, which are not always the typed names: the
// picture format has the id `image` but is typed --as. `format` is the notation of the diagram
// source and has no say in the picture.
CommandDef build_render() {
  CommandDef cmd = command(
      "render", "Draw a diagram file into a PNG or SVG, the way the web UI shows it",
      {
          Arg::positional("path").kind(ValueKind::Path).required().help("Path to the diagram source file"),
          Arg::option("out").short_name('o').kind(ValueKind::Path).help(
              "File to write. Defaults to a file in the temp directory, printed as `output`"),
          Arg::option("image").long_name("as").choices<ImageFormat>().help(
              "Image format. Defaults to the extension of --out, and to png without one"),
          Arg::option("scale").kind(ValueKind::F64).default_value("1").help(
              "Pixels per CSS pixel in a PNG, 2 for a sharp image on a high density screen"),
          Arg::option("theme").choices<Theme>().default_value("dark").help("Web UI theme to draw in"),
          Arg::option("browser").kind(ValueKind::Path).env("ZENIP_BROWSER").help(
              "Browser executable. Chrome, Chromium, Edge and Brave are found on their own"),
          Arg::option("format").short_name('f').help("Force a format instead of detecting it, e.g. `mermaid`"),
      });
  cmd.long_about =
      "Draws a diagram file into a PNG or SVG with the same mermaid build and settings as the web UI,\n"
      "so the picture is the one the human gets. Use it to look at a diagram yourself, for example to\n"
      "check whether a large one is still readable, without opening a browser tab.\n"
      "\n"
      "Needs Chrome, Chromium, Edge or Brave installed; it runs one headless for the duration of the\n"
      "command. Starts the server when none is running, because the page it draws with comes from\n"
      "there. Prints JSON with the output path and the size of the diagram.";
  return cmd;
}

// scale and theme are taken as plain values because their options declare defaults; the others
// without one stay optional, so later steps can tell "not given" from a choice. The range of scale
// is not checked here but in check_scale.
RenderArgs parse_render_args(Matches& m) {
  RenderArgs args;
  args.path = take_path(m, "path");
  args.out = take_optional_path(m, "out");
  args.image = take_optional_enum<ImageFormat>(m, "image");
  args.scale = take_f64(m, "scale");
  args.theme = take_enum<Theme>(m, "theme");
  args.browser = take_optional_path(m, "browser");
  args.format = take_optional(m, "format");
  return args;
}

namespace arms {
namespace {

// An error with a code beside its message, so that a program reading the answer can tell the cases
// apart without parsing the sentence.
Error coded(std::string_view code, std::string message) {
  return Error::from_json(json::object{{"code", code}, {"message", std::move(message)}});
}

// The diagram's report, when PATH is one diagram that renders.
book::Report renderable_diagram(client::ServerConnection& connection, const RenderArgs& args) {
  // The connection goes along by pointer, and --format, when given, is passed on to the
  // validation.
  book::Validation validation = validate_target(args.path, args.format, &connection);
  const auto* report = std::get_if<book::Report>(&validation);
  // The validation holds something other than a diagram report, as for a target that is not a
  // single diagram, so there is nothing to draw.
  if (report == nullptr) {
    throw coded("not_a_diagram", "render draws one diagram file; pass the .mmd a page embeds");
  }
  if (!renders(validation)) {
    // The message names the first problem alone; the whole validation travels with it under
    // `report`.
    throw Error::from_json(json::object{{"code", "does_not_render"},
                                        {"message", diagram_report_first_problem(*report)},
                                        {"report", book::write_validation(validation)}});
  }
  // A copy, because the pointer looks into the local validation, which ends with this function.
  return *report;
}

// args.browser is the value of --browser, whose option also names ZENIP_BROWSER as its environment
// variable. An empty result becomes an error here, before a job is run.
std::filesystem::path chosen_browser(const RenderArgs& args) {
  auto found = browser::find_browser(args.browser);
  if (!found) {
    throw coded("no_browser",
                "rendering needs Chrome, Chromium, Edge or Brave and none was found. Pass --browser <executable> or "
                "set ZENIP_BROWSER");
  }
  return *found;
}

// The picture file: --out made absolute, or the default one in this user's own
// zenip-renders folder.
std::filesystem::path picture_path(const RenderArgs& args, bool png) {
  // A path the human chose is only made absolute; no folder is made for it.
  if (args.out) return client::absolute_path(*args.out);
  std::filesystem::path path = browser::render_output_path(args.path, png);
  // The folder has to be there before the browser job writes its picture into it.
  browser::ensure_private_folder(path.parent_path());
  return path;
}

// The local address is preferred and the general one is used when the server names none. Trailing
// slashes are dropped first, since the page's path brings its own.
std::string drawing_page(client::ServerConnection& connection) {
  model::StatusResult status = client::fetch_status(connection);
  std::string base = status.local_url.empty() ? status.url : status.local_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/render.html";
}

// A size the browser measured in fractions of a CSS pixel, as the whole pixels that hold it.
std::uint32_t whole_pixels(double size) {
  // Rounding up keeps the last partly covered pixel: 812.2 becomes 813, while 812.0 stays 812.
  const double whole = std::ceil(size);
  // Written as a negation so that NaN, for which every comparison is false, gives 0 just as
  // negative sizes do.
  if (!(whole >= 0)) return 0;
  // Converting a double beyond the target's range is undefined in C++, so large values and
  // infinity stop at 4294967295 before the cast.
  if (whole >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(whole);
}

}  // namespace

// Both ends are allowed: 0.25 and 4 pass, 4.5 throws. The negated test refuses NaN too. run_render
// calls this for SVG as well as PNG.
void check_scale(double scale) {
  if (!(scale >= 0.25 && scale <= 4)) throw Error(fmt::format("--scale takes a value from 0.25 to 4, got {}", scale));
}

// An explicit --as wins over the file name: `--as svg` with `--out plan.png` gives Svg. Without
// either the answer is Png.
ImageFormat render_format(const std::optional<ImageFormat>& image, const std::optional<std::filesystem::path>& out) {
  if (image) return *image;
  if (!out) return ImageFormat::Png;
  std::string extension = out->extension().string();
  // extension() keeps its dot, so `Plan.SVG` goes from ".SVG" to "SVG" and then "svg" before it is
  // compared.
  if (!extension.empty()) extension.erase(0, 1);
  for (char& c : extension) c = text::ascii_lower(c);
  if (extension == "png") return ImageFormat::Png;
  if (extension == "svg") return ImageFormat::Svg;
  // Reached with an --out that has no extension or another one, such as `plan.jpeg`; guessing
  // would write a picture its name does not describe.
  throw Error("cannot tell the image format from " + out->string() + ", name it .png or .svg or pass --as");
}

// The steps that can refuse the request come before the job is run, so a bad scale or a missing
// browser costs no drawing.
void run_render(client::ServerConnection& connection, const RenderArgs& args) {
  book::Report report = renderable_diagram(connection, args);
  check_scale(args.scale);
  const bool png = render_format(args.image, args.out) == ImageFormat::Png;
  browser::RenderJob job;
  job.browser = chosen_browser(args);
  job.source = fs::read_file(args.path);
  // Only a report of format "svg" takes the svg engine; whatever else passed validation is drawn
  // by mermaid.
  job.engine = report.format == "svg" ? "svg" : "mermaid";
  job.page_url = drawing_page(connection);
  // Without --out this also creates the folder, so it stands after the checks, which may still
  // throw.
  job.output = picture_path(args, png);
  job.png = png;
  job.scale = args.scale;
  job.theme = args.theme == Theme::Light ? "light" : "dark";
  browser::Drawing drawing = browser::run_render_job(job);

  model::RenderedDiagram rendered;
  // Absolute, so the printed path still holds for a reader in another folder.
  rendered.path = client::absolute_path(args.path);
  rendered.kind = report.kind;
  rendered.output = job.output;
  rendered.format = png ? "png" : "svg";
  rendered.theme = job.theme;
  // width and height are the diagram's own size; the pixel size of the picture goes separately
  // into `image`, and only when the drawing reports one.
  rendered.width = whole_pixels(drawing.width);
  rendered.height = whole_pixels(drawing.height);
  if (drawing.sized) rendered.image = model::PictureSize{drawing.image_width, drawing.image_height};
  rendered.scale = args.scale;
  rendered.browser = job.browser;
  print_json(record::to_value(rendered));
}

}  // namespace arms
}  // namespace zenip::cli
