// `render`: draw a diagram file into a PNG or SVG picture.
#include "cli/families.hpp"

namespace zenip::cli {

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

}  // namespace zenip::cli
