/*
 * Turns a parsed command line into one line of text, so that a test can compare a whole parse with
 * a single string, and feeds test words to the parser. `dump` writes the global flags, then the
 * command name, then passes the command's record to the `fields` overload for its type. A command
 * that is itself a variant of subcommands is visited a second time, and the chosen record's
 * overload normally starts with the subcommand word. The overloads append to one Dump, which turns
 * each value into text by its type, so the order of the calls is the order in the line.
 */
#include "dump.hpp"

#include <sstream>
#include <type_traits>

namespace zenip::cli::testing {
namespace {

// The call operator is chosen by the static type of the record's member. A member that becomes
// optional therefore shows `none` when absent, with no change to its `fields` function.
class Dump {
 public:
  // Adds a bare word without a key, for command and subcommand names. It returns the object so
  // that the word and the fields after it can stand in one chain.
  Dump& word(std::string_view w) {
    out_ << (first_ ? "" : " ") << w;
    first_ = false;
    return *this;
  }
  Dump& operator()(const char* key, const std::string& v) { return field(key, quoted(v)); }
  Dump& operator()(const char* key, const Path& v) { return field(key, quoted(v.string())); }
  Dump& operator()(const char* key, bool v) { return field(key, v ? "true" : "false"); }
  // Integers are accepted in exactly these two widths. Another width would convert equally well to
  // bool, double or either integer and make the call ambiguous, so such a member has to be
  // converted at the call.
  Dump& operator()(const char* key, std::uint64_t v) { return field(key, std::to_string(v)); }
  Dump& operator()(const char* key, std::uint16_t v) { return field(key, std::to_string(v)); }
  // Stream output keeps a double short: 1.5 gives `1.5` and 2.0 gives `2`, where std::to_string
  // would give `1.500000` and `2.000000`.
  Dump& operator()(const char* key, double v) {
    std::ostringstream s;
    s << v;
    return field(key, s.str());
  }
  template <class E>
    requires std::is_enum_v<E>
  Dump& operator()(const char* key, E v) {
    return field(key, std::string(enum_name(v)));
  }
  // `none` is written without quotes, which keeps an absent text apart from the text "none". A
  // present value goes back through the overload for its own type, so it looks the same as a value
  // that is not optional.
  template <class T>
  Dump& operator()(const char* key, const std::optional<T>& v) {
    if (!v) return field(key, "none");
    return (*this)(key, *v);
  }
  template <class T>
  Dump& operator()(const char* key, const std::vector<T>& values) {
    std::string list = "[";
    for (const T& v : values) {
      // Each element is written by a fresh Dump under an empty key, which yields `=` and the value
      // with no space before it; substr(1) then drops the `=`. The strings a and b become
      // `["a","b"]`, and an empty vector becomes `[]`.
      Dump inner;
      inner("", v);
      // The list is longer than its opening bracket once an element is in it, so the comma is left
      // out before the first element alone.
      list += (list.size() > 1 ? "," : "") + inner.str().substr(1);
    }
    return field(key, list + "]");
  }
  std::string str() const { return out_.str(); }

 private:
  static std::string quoted(const std::string& v) { return "\"" + v + "\""; }
  // The value overloads all end here, which keeps the separator rule in one place: a space goes
  // before every entry except the first.
  Dump& field(const char* key, const std::string& value) {
    out_ << (first_ ? "" : " ") << key << "=" << value;
    first_ = false;
    return *this;
  }
  std::ostringstream out_;
  bool first_ = true;
};

void fields(Dump& d, const OpenArgs& a) {
  d("path", a.path)("session", a.session)("title", a.title)("format", a.format)("kind", a.kind);
  d("scaffold", a.scaffold)("no_open", a.no_open)("background", a.background)("force", a.force);
}
void fields(Dump& d, const ValidateArgs& a) { d("path", a.path)("format", a.format); }
void fields(Dump& d, const RenderArgs& a) {
  d("path", a.path)("out", a.out)("image", a.image)("scale", a.scale)("theme", a.theme)("browser", a.browser);
  d("format", a.format);
}
void fields(Dump& d, const WaitArgs& a) {
  d("session", a.session)("document", a.document)("since", a.since)("kind", a.kind)("timeout", a.timeout);
  d("no_announce", a.no_announce);
}
void fields(Dump& d, const AttachArgs& a) {
  d("session", a.session)("agent", a.agent)("kind", a.kind)("label", a.label)("model", a.model);
  d("effort", a.effort)("info", a.info)("name", a.name)("parent", a.parent)("thread", a.thread)("task", a.task);
}
void fields(Dump& d, const Detach& a) { d("session", a.session)("name", a.name); }
void fields(Dump& d, const Hook& a) { d("event", a.event); }
void fields(Dump& d, const Search& a) {
  // The braces convert the limit to the 64-bit overload and would not compile if the conversion
  // could lose a value.
  d("query", a.query)("session", a.session)("scope", a.scope)("limit", std::uint64_t{a.limit});
}
void fields(Dump& d, const ExportArgs& a) {
  d("document", a.document)("session", a.session)("out", a.out)("include_resolved", a.include_resolved);
}
void fields(Dump& d, const WorkingArgs& a) {
  d("document", a.document)("note", a.note)("page", a.page)("session", a.session)("done", a.done);
  d("as_name", a.as_name);
}
void fields(Dump& d, const UiArgs& a) { d("session", a.session)("document", a.document)("print", a.print); }
// These records add nothing, so the line ends with the command name. Without the empty overloads
// they would fall to the catch-all template and show `...`.
void fields(Dump&, const Status&) {}
void fields(Dump&, const Formats&) {}
void fields(Dump&, const Version&) {}
// ClockArgs is a plain record that holds an optional subcommand, not a variant, so the second
// visit in `dump` does not apply and the subcommand is unpacked here. With no subcommand nothing
// is added; one other than Advance would make std::get throw.
void fields(Dump& d, const ClockArgs& a) {
  if (a.command) d.word("advance")("duration", std::get<clocks::Advance>(*a.command).duration);
}
void fields(Dump& d, const InstallSkillArgs& a) { d("agent", a.agent)("print", a.print)("force", a.force); }
void fields(Dump& d, const Completion& a) { d("shell", a.shell); }

// From here on many records belong to command families. `dump` has written just the family's name
// by now, so each overload adds its own subcommand word before the fields.
void fields(Dump& d, const agent::Add& a) {
  d.word("add")("session", a.session)("name", a.name)("pane", a.pane)("task", a.task)("thread", a.thread);
  d("worktree", a.worktree)("model", a.model)("effort", a.effort);
}
void fields(Dump& d, const agent::List& a) { d.word("list")("session", a.session); }
void fields(Dump& d, const agent::Remove& a) { d.word("remove")("name", a.name)("session", a.session); }
void fields(Dump& d, const agent::Forward& a) { d.word("forward")("comment", a.comment)("name", a.name); }
void fields(Dump& d, const agent::Permissions& a) { d.word("permissions")("session", a.session); }
void fields(Dump& d, const agent::Stop& a) { d.word("stop")("name", a.name)("session", a.session)("thread", a.thread); }
void fields(Dump& d, const agent::Set& a) {
  d.word("set")("name", a.name)("session", a.session)("model", a.model)("effort", a.effort);
  d("permission", a.permission)("thread", a.thread);
}
void fields(Dump& d, const agent::Controls& a) { d.word("controls")("name", a.name)("session", a.session); }

void fields(Dump& d, const tour::Create&) { d.word("create"); }
void fields(Dump& d, const tour::Reset&) { d.word("reset"); }
void fields(Dump& d, const config::List&) { d.word("list"); }
void fields(Dump& d, const config::Get& a) { d.word("get")("key", a.key); }
void fields(Dump& d, const config::Set& a) { d.word("set")("key", a.key)("value", a.value); }
void fields(Dump& d, const config::Unset& a) { d.word("unset")("key", a.key); }
void fields(Dump& d, const config::Agents&) { d.word("agents"); }

void fields(Dump& d, const session::List& a) { d.word("list")("include_closed", a.include_closed); }
void fields(Dump& d, const session::Create& a) { d.word("create")("name", a.name)("cwd", a.cwd)("brief", a.brief); }
void fields(Dump& d, const session::Show& a) { d.word("show")("target", a.target); }
void fields(Dump& d, const session::Brief& a) { d.word("brief")("target", a.target)("brief", a.brief); }
void fields(Dump& d, const session::Title& a) { d.word("title")("target", a.target)("title", a.title); }
void fields(Dump& d, const session::Close& a) { d.word("close")("target", a.target); }

void fields(Dump& d, const document::List& a) {
  d.word("list")("session", a.session)("include_closed", a.include_closed);
}
void fields(Dump& d, const document::Show& a) { d.word("show")("target", a.target); }
void fields(Dump& d, const document::Validate& a) { d.word("validate")("target", a.target); }
void fields(Dump& d, const document::Source& a) { d.word("source")("target", a.target); }
void fields(Dump& d, const document::Close& a) { d.word("close")("target", a.target); }

void fields(Dump& d, const page::List& a) { d.word("list")("document", a.document); }
void fields(Dump& d, const page::Show& a) {
  d.word("show")("document", a.document)("page", a.page)("block", a.block)("html", a.html);
}
void fields(Dump& d, const page::Set& a) {
  d.word("set")("document", a.document)("page", a.page)("name", a.name)("values", a.values);
  d("list", a.list)("current", a.current);
}
void fields(Dump& d, const page::Unset& a) { d.word("unset")("document", a.document)("page", a.page)("name", a.name); }
void fields(Dump& d, const page::Link& a) {
  d.word("link")("document", a.document)("path", a.path)("title", a.title)("parent", a.parent);
}
void fields(Dump& d, const page::Unlink& a) { d.word("unlink")("document", a.document)("page", a.page); }
void fields(Dump& d, const page::Move& a) {
  d.word("move")("document", a.document)("page", a.page)("to", a.to)("under", a.under)("before", a.before);
}

void fields(Dump& d, const folder::Create& a) {
  d.word("create")("document", a.document)("title", a.title)("parent", a.parent);
}
void fields(Dump& d, const folder::Rename& a) {
  d.word("rename")("document", a.document)("folder", a.folder)("name", a.name)("title", a.title);
}
// `to` is shown as the record holds it, outer slashes included; they are trimmed later, when
// arms::folder_request builds the request.
void fields(Dump& d, const folder::Move& a) { d.word("move")("document", a.document)("folder", a.folder)("to", a.to); }
void fields(Dump& d, const folder::Archive& a) { d.word("archive")("document", a.document)("folder", a.folder); }
void fields(Dump& d, const folder::Restore& a) { d.word("restore")("document", a.document)("folder", a.folder); }
// Shows the flag itself. The request carries the opposite value under the key `favorite`.
void fields(Dump& d, const folder::Favorite& a) {
  d.word("favorite")("document", a.document)("folder", a.folder)("off", a.off);
}

void fields(Dump& d, const task::List& a) { d.word("list")("document", a.document)("page", a.page); }
void fields(Dump& d, const task::Check& a) { d.word("check")("document", a.document)("page", a.page)("keys", a.keys); }
void fields(Dump& d, const task::Uncheck& a) {
  d.word("uncheck")("document", a.document)("page", a.page)("keys", a.keys);
}
void fields(Dump& d, const view::Show& a) { d.word("show")("document", a.document)("page", a.page)("block", a.block); }
void fields(Dump& d, const review::Open& a) {
  d.word("open")("document", a.document)("repo", a.repo)("branch", a.branch)("base", a.base)("parent", a.parent);
  d("title", a.title)("thread", a.thread)("pr", a.pr);
}
void fields(Dump& d, const review::Show& a) { d.word("show")("document", a.document)("page", a.page); }
void fields(Dump& d, const plugin::List& a) { d.word("list")("book", a.book); }
void fields(Dump& d, const plugin::New& a) { d.word("new")("dir", a.dir)("id", a.id)("fence", a.fence); }
void fields(Dump& d, const figma::Pull& a) { d.word("pull")("file", a.file); }
void fields(Dump& d, const server::Run& a) { d.word("run")("port", a.port); }
void fields(Dump& d, const server::Stop&) { d.word("stop"); }
void fields(Dump& d, const server::Status&) { d.word("status"); }

// Records of the families whose tests dump them their own way: only their place shows.
template <class T>
void fields(Dump& d, const T&) {
  // A non-template overload wins over this template when both match equally, so giving a record
  // its own `fields` overload is enough to replace the dots with its contents.
  d.word("...");
}

// Tells a command that is a variant of subcommands from a plain argument record. It matches
// std::variant itself, not a struct that has a variant as a member.
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

}  // namespace

std::string dump(const Cli& cli) {
  Dump d;
  d("skill", cli.skill)("json", cli.json);
  if (!cli.command) {
    // There is no record to visit, and dereferencing the empty optional below would be undefined,
    // so the line ends here.
    d.word("command=none");
    return d.str();
  }
  d.word(command_name(*cli.command));
  std::visit(
      [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        // The parameter is a const reference, so the type must be decayed first or the trait would
        // be false for every record. The choice has to be made at compile time, since std::visit
        // on a plain record would not compile.
        if constexpr (is_variant<T>::value) {
          std::visit([&](const auto& sub) { fields(d, sub); }, record);
        } else {
          fields(d, record);
        }
      },
      *cli.command);
  return d.str();
}

}  // namespace zenip::cli::testing

namespace zenip::cli::testing {

ParseOutcome parse(const std::vector<std::string>& args) {
  // The program name takes index 0 as in a real argv, so {"page", "list"} is parsed as `zenip page
  // list` and the test's words start at index 1.
  std::vector<std::string> argv{"zenip"};
  argv.insert(argv.end(), args.begin(), args.end());
  return parse_command_line(argv);
}

}  // namespace zenip::cli::testing
