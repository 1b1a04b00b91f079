/*
 * Maps the runtime, agent tool and picture records to their keys, and builds two of them from
 * plain values. runtime_info fills in the server's addresses from its port, and image_warning
 * decides whether a picture needs a warning and words it. ImageCopied then carries that warning
 * inside the answer, or leaves the key out when there is none.
 */
#include "model/settings/runtime.hpp"

#include <fmt/format.h>

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<RuntimeInfo>) {
  using R = RuntimeInfo;
  static const Struct s = structure("RuntimeInfo", {
      field<&R::pid>("pid"),
      field<&R::port>("port"),
      field<&R::url>("url"),
      field<&R::local_url>("local_url"),
      field<&R::socket>("socket"),
      field<&R::version>("version"),
      field<&R::started_at>("started_at"),
  });
  return s;
}

RuntimeInfo runtime_info(std::uint32_t pid, std::uint16_t port, const std::optional<std::string>& local_url,
                         std::filesystem::path socket, std::string version, time::Timestamp started_at) {
  std::string url = fmt::format("http://127.0.0.1:{}", port);
  // Must come before url is moved from in the return, as value_or copies it when no local address
  // was set.
  std::string local = local_url.value_or(url);
  // The values go in by position, so they must follow the member order of RuntimeInfo. url and
  // local are both strings, and swapping them would still compile.
  return {pid, port, std::move(url), std::move(local), std::move(socket), std::move(version), started_at};
}

// path and configured are left out when absent, while command is written even when it is an empty
// list.
const Struct& describe(Tag<AgentProgram>) {
  using A = AgentProgram;
  static const Struct s = structure("AgentProgram", {
      field<&A::name>("name"),
      field<&A::label>("label"),
      field<&A::provider>("provider"),
      field<&A::program>("program"),
      field<&A::path>("path", omit_absent),
      field<&A::command>("command"),
      field<&A::configured>("configured", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AgentOffer>) {
  using A = AgentOffer;
  static const Struct s = structure("AgentOffer", {
      field<&A::name>("name"),
      field<&A::label>("label"),
      field<&A::provider>("provider"),
      field<&A::command>("command"),
  });
  return s;
}

const Struct& describe(Tag<AgentsAnswer>) {
  static const Struct s = structure("AgentsAnswer", {
      field<&AgentsAnswer::agents>("agents"),
      field<&AgentsAnswer::offers>("offers"),
  });
  return s;
}

const Struct& describe(Tag<ImageWarning>) {
  static const Struct s = structure("ImageWarning", {
      field<&ImageWarning::message>("message"),
      field<&ImageWarning::pattern>("pattern"),
  });
  return s;
}

std::optional<ImageWarning> image_warning(std::uint64_t size, bool covered_by_lfs, std::string_view folder,
                                          std::string_view file_name) {
  // The limit itself counts as large: 2097152 bytes gives a warning, 2097151 does not.
  if (size < image_warning_bytes || covered_by_lfs) return std::nullopt;
  std::string_view extension;
  // Searches from the end, so shot.v2.png gives png. The view points into file_name and is copied
  // into the pattern before the function returns.
  if (auto dot = file_name.rfind('.'); dot != std::string_view::npos) extension = file_name.substr(dot + 1);
  // The division is by 1048576, the same unit as the limit, so 3500000 bytes reads as 3.3 MB.
  double megabytes = static_cast<double>(size) / (1024.0 * 1024.0);
  return ImageWarning{
      fmt::format("{:.1f} MB and not in Git LFS: no pattern in .gitattributes covers `{}/{}`", megabytes, folder,
                  file_name),
      fmt::format("*.{} filter=lfs diff=lfs merge=lfs -text", extension)};
}

// The warning is a nested object with its own message and pattern.
const Struct& describe(Tag<ImageCopied>) {
  using I = ImageCopied;
  static const Struct s = structure("ImageCopied", {
      field<&I::src>("src"),
      field<&I::path>("path"),
      field<&I::size>("size"),
      field<&I::warning>("warning", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::RuntimeInfo);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentProgram);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentOffer);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentsAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::ImageWarning);
ZENIP_CODEC_MADE_HERE(zenip::model::ImageCopied);
