#pragma once
// The home folder in paths a person wrote ("~") and in paths the system shows back.
// The readers do not share one rule: a setting, a page property or a linked file takes
// "~/" alone, a program path typed on the settings page takes "~" and "~\" too, an
// editor's application takes an empty home when there is none, a plugin's command
// joins the texts. Each reader calls the function of its rule. HOME set to the empty
// text names no home for any of them, so "~/x" never becomes the root's "/x".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::home_path {

// HOME when it is set and not empty.
std::optional<std::string> home();

// home() as a folder: every reader of HOME that joins names to it takes it from here,
// so an empty HOME is never joined into a path below the working folder.
std::optional<std::filesystem::path> home_folder();

// home_folder(), or the failure "HOME is not set" for a reader that cannot go on
// without it.
std::filesystem::path home_folder_or_fail();

// "~/rest" as HOME joined with rest, while there is a home; none for any other path
// ("~" alone, "~user/x", "~\x") and for every path while there is none.
std::optional<std::filesystem::path> below_home(std::string_view path);

// below_home(path), else the path unchanged: the "~/" of settings, page properties and
// files that name a file, folder or program.
std::string expanded(std::string_view path);

// A program path typed by a person: "~" alone is the home folder, "~/rest" and "~\rest"
// the home folder joined with rest. The home folder is HOME, else USERPROFILE; without
// either the text stays unchanged.
std::string expanded_typed(std::string_view path);

// "~/rest" as HOME joined with rest, or rest alone while there is no home (the home is
// then empty); any other text unchanged. An editor's application is written this way.
std::string expanded_or_rest(std::string_view path);

// "~/rest" as the text of HOME, a "/" and rest, while HOME is valid UTF-8; any other
// element, and every element while there is no such home, unchanged. The words of a
// plugin's command are expanded this way.
std::string expanded_in_text(std::string_view element);

// A path whose text begins with HOME's text (its trailing "/" dropped) and a "/" as "~/"
// and the rest after it; HOME itself, HOME "/", any other path and every path while
// there is no home as the path's text. Messages and the start folders show paths so.
std::string shortened(const std::filesystem::path& path);

// A path at or below HOME, compared name by name (so a HOME of "/" or one written with
// a doubled "/" still holds it), as "~/" and its path relative to HOME; any other path,
// and every path while there is no home, as its text. A linked file is labelled so.
std::string shortened_by_names(const std::filesystem::path& path);

}  // namespace zenip::home_path
