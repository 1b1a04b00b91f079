// `folder`: the folders of a book, as the page list changes them. Each command is one
// request; the answer is printed without its undo token, which serves the pages' "Undo".
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {
namespace {

// The key `document` is the one parse_folder_command takes the value back by, so a change here has
// to be made there too. The same holds for `folder` below.
ArgDef folder_document_arg() { return Arg::positional("document").required(); }
ArgDef folder_arg() { return Arg::positional("folder").required(); }

// Joins the lambdas into one callable whose overloads std::visit chooses between by the type of
// the command. There is no catch-all among them, so a new alternative in FolderCommand does not
// compile until folder_request handles it.
template <class... Fns>
struct FolderOverload : Fns... {
  using Fns::operator()...;
};

// Strips every slash at both ends and keeps those between: `/plans/q4/` becomes `plans/q4`, and
// `/` becomes empty. The result is a view into the argument, so that text must outlive it.
std::string_view without_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

}  // namespace

CommandDef augment_folder_subcommands(CommandDef folder) {
  // Replaces the whole list of subcommands the root handed in. The names and argument keys are
  // matched again as plain strings in parse_folder_command; a key can differ from what is typed,
  // as `parent` does from `--in`.
  folder.subcommands = {
      command("create",
              "Make a folder, last at the top of the book or in `--in`. Its name on disk follows the title, `Q4 "
              "Planung` makes `q4-planung/`",
              {
                  folder_document_arg(),
                  Arg::positional("title").required(),
                  Arg::option("parent").long_name("in").help("The folder it goes into, its path in the book"),
              }),
      command("rename",
              "Rename a folder: `--title` changes the name the page list shows and moves no file, a new `name` "
              "renames the folder on disk, links, threads and the entries of zenip.toml following",
              {
                  folder_document_arg(),
                  Arg::positional("folder").required().help("The folder, its path in the book"),
                  Arg::positional("name").help("Its new name on disk, in the folder it lies in"),
                  Arg::option("title"),
              }),
      command("move",
              "Move a folder into another folder, `/` for the top of the book, with all that is in it; it goes "
              "last there",
              {folder_document_arg(), folder_arg(), Arg::option("to").required()}),
      command("archive",
              "Move a folder with its pages into the archive, as a whole. Links to it stay as they are",
              {folder_document_arg(), folder_arg()}),
      command("restore",
              "Bring a folder back from the archive, by its path in the archive or where it lay; a name taken "
              "meanwhile gets `-2`",
              {folder_document_arg(), folder_arg()}),
      command("favorite",
              "Put a folder under Favorites in the page list, with `--off` take it out. Its star follows it when "
              "it is renamed, moved or archived",
              {folder_document_arg(), folder_arg(), Arg::flag("off")}),
  };
  return folder;
}

// Only moves the matched words into the record of the subcommand; rules that span several
// arguments are checked later, in folder_request.
FolderCommand parse_folder_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "create") {
    folder::Create create;
    create.document = take_text(m, "document");
    create.title = take_text(m, "title");
    create.parent = take_optional(m, "parent");
    return create;
  }
  if (m.name == "rename") {
    folder::Rename rename;
    rename.document = take_text(m, "document");
    rename.folder = take_text(m, "folder");
    // Both are optional to the parser, so a rename with neither or with both gets through here and
    // is refused in folder_request.
    rename.name = take_optional(m, "name");
    rename.title = take_optional(m, "title");
    return rename;
  }
  if (m.name == "move") {
    folder::Move move;
    move.document = take_text(m, "document");
    move.folder = take_text(m, "folder");
    move.to = take_text(m, "to");
    return move;
  }
  if (m.name == "archive" || m.name == "restore") {
    // Both subcommands take the same two arguments, so these are read once and the name then
    // decides the record.
    std::string document = take_text(m, "document");
    std::string place = take_text(m, "folder");
    if (m.name == "archive") return folder::Archive{std::move(document), std::move(place)};
    return folder::Restore{std::move(document), std::move(place)};
  }
  if (m.name == "favorite") {
    folder::Favorite favorite;
    favorite.document = take_text(m, "document");
    favorite.folder = take_text(m, "folder");
    favorite.off = take_flag(m, "off");
    return favorite;
  }
  // Reached when a subcommand is declared but has no branch above. The call must not return, as
  // the function has no value to give after it.
  unknown_subcommand(m.name);
}

namespace arms {

// The method and its parameters, keys in the method's order.
std::pair<std::string, json::object> folder_request(const FolderCommand& command) {
  // Each lambda has to return the same pair type, since std::visit allows only one result type.
  return std::visit(
      FolderOverload{
          [](const folder::Create& c) {
            return std::pair{std::string(methods::folder_create.name),
                             json::object{{"document", c.document}, {"title", c.title}, {"parent", text_or_null(c.parent)}}};
          },
          [](const folder::Rename& c) {
            // Equal means both given or both missing, and either is an error: `rename book a b
            // --title T` and `rename book a` both stop here. Past this line exactly one is set,
            // which is what makes the dereferences below valid.
            if (c.name.has_value() == c.title.has_value())
              throw Error("give the folder a new name on disk or a new --title, one of them");
            // One subcommand serves two methods: a title goes to folder_title, a name on disk to
            // folder_rename_dir.
            if (c.title)
              return std::pair{std::string(methods::folder_title.name),
                               json::object{{"document", c.document}, {"folder", c.folder}, {"title", *c.title}}};
            return std::pair{std::string(methods::folder_rename_dir.name),
                             json::object{{"document", c.document}, {"folder", c.folder}, {"name", *c.name}}};
          },
          [](const folder::Move& c) {
            // `--to /` is sent as an empty `into`, the top of the book. The view from
            // without_slashes points into the command, which lives through the visit.
            return std::pair{std::string(methods::folder_move.name),
                             json::object{{"document", c.document}, {"folder", c.folder}, {"into", without_slashes(c.to)}}};
          },
          [](const folder::Archive& c) {
            return std::pair{std::string(methods::folder_archive.name), json::object{{"document", c.document}, {"folder", c.folder}}};
          },
          [](const folder::Restore& c) {
            return std::pair{std::string(methods::folder_restore.name), json::object{{"document", c.document}, {"folder", c.folder}}};
          },
          [](const folder::Favorite& c) {
            // The flag says what to take away, the method what to set, so it is negated: without
            // `--off`, `favorite` is true.
            return std::pair{std::string(methods::folder_favorite.name),
                             json::object{{"document", c.document}, {"folder", c.folder}, {"favorite", !c.off}}};
          }},
      command);
}

void run_folder(client::ServerConnection& connection, const FolderCommand& command) {
  // Built before anything is sent, so a rename with the wrong arguments throws without a request
  // going out.
  auto [method, params] = folder_request(command);
  auto answer = client::send_request(connection, method, std::move(params));
  // An answer that is no object is printed as it came. stable_erase keeps the remaining members in
  // their order, where a plain erase may move the last one into the gap.
  if (auto* object = answer.if_object()) object->stable_erase("undo");
  print_json(answer);
}

}  // namespace arms

}  // namespace zenip::cli
