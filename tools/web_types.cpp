// The pages' types of every record the catalogue of methods names, made at build time
// from the records' own descriptions, and the map from each method to its parameter
// and result types through which the pages' call function is checked:
//
//   zenip_web_types build/web-types/generated/records.ts build/web-types/generated/events.ts
//
// The second file is the union of the server's events (tools/web_events.cpp), whose
// payloads' types are declared in the first. A file is rewritten only when its text
// changes, so an unchanged catalogue does not bundle the pages again. A record is an interface of its keys; a key the record may
// leave out (an optional, a default, a written-when rule) is optional, an optional
// member also null. Tagged unions are the union of their variants with the tag's text,
// enumerations the union of their spellings. JSON kept whole (a tool's input, a plugin's
// data, a setting's value) is the one recursive type JsonValue; a codec written by hand
// must say what it reads and writes, else the generator fails.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/conversations/conversation_scroll.hpp"
#include "model/documents/peek_state.hpp"
#include "model/reviews/pull_card.hpp"
#include "model/documents/view.hpp"
#include "web_events.hpp"
#include "web_type_writer.hpp"

namespace {

using zenip::record::Codec;
using zenip::web_types::Writer;

std::string method_map(Writer& writer) {
  std::string map = "// Each method's parameter and result types, by its name on the wire.\nexport interface Methods {\n";
  for (const auto* method : zenip::methods::all_methods()) {
    const Codec* params = method->params();
    const Codec* result = method->result();
    const Codec* also = method->also_reads();
    std::string params_type = params != nullptr ? writer.type_of(*params) : "Record<string, never>";
    if (also != nullptr) params_type = writer.type_of(*also) + " & " + params_type;
    map += "  \"" + std::string(method->name) + "\": { params: " + params_type +
           "; result: " + (result != nullptr ? writer.type_of(*result) : writer.json_value()) + " };\n";
  }
  return map + "}\n";
}

// Records the pages read from inside JSON kept whole, which no method names as such:
// a plugin's data, and their own state beside a conversation kept in a reading place.
void kept_whole(Writer& writer) {
  writer.type_of(zenip::record::codec_of<zenip::model::ViewData>());
  writer.type_of(zenip::record::codec_of<zenip::model::PullBlockData>());
  writer.type_of(zenip::record::codec_of<zenip::model::ConversationScroll>());
  writer.type_of(zenip::record::codec_of<zenip::model::PeekState>());
}

// Writes `text` to `out` unless it holds it already.
void write_if_changed(const std::filesystem::path& out, const std::string& text) {
  if (zenip::fs::read_file_if_exists(out) == text) return;
  std::filesystem::create_directories(out.parent_path());
  zenip::fs::write_file_atomic(out, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zenip_web_types RECORDS.ts EVENTS.ts\n");
    return 2;
  }
  try {
    Writer writer;
    std::string map = method_map(writer);
    kept_whole(writer);
    // Named before the records are written: a payload no method names is declared there too.
    std::string events = zenip::web_types::events_file(writer);
    write_if_changed(argv[1], writer.file(map));
    write_if_changed(argv[2], events);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zenip_web_types: %s\n", error.what());
    return 1;
  }
}
