#include "online/tos_consent.h"

#include <unistd.h>

#include <charconv>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/fd_io.h"
#include "base/home_directory.h"
#include "base/json_io.h"
#include "base/json_located.h"
#include "base/text_format.h"
#include "base/std_streams.h"
#include "base/unicode_text.h"
#include "base/whole_file.h"
#include "online/http_exchange.h"

namespace orvane::online {
namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

constexpr const char* kRule = "================================================================================\n";

// One line of standard input up to and including its line feed, or up to the
// end of input (empty when the input had already ended). Nothing when the
// answer cannot be read: a read error, a line that is not UTF-8, or one that
// has not ended within kMaxAnswerLineBytes, where reading stops (an endless
// stream such as /dev/zero must neither fill the memory nor keep the
// program waiting). The question has been asked by then, so an unreadable
// answer is no consent, never a failed check that a caller may treat as
// "could not ask, send anyway". One byte per read, so that nothing past the
// answer is taken from standard input.
std::optional<std::string> read_answer_line(int fd) {
  std::string line;
  char byte = 0;
  while (true) {
    if (line.size() == kMaxAnswerLineBytes) return std::nullopt;
    auto n = base::io::read_some(fd, &byte, 1);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    line.push_back(byte);
    if (byte == '\n') break;
  }
  if (base::json_io::find_invalid_utf8(line)) return std::nullopt;
  return line;
}

// The answer is yes for "y" or "yes" after trimming Unicode white space and
// lower-casing.
bool is_yes(std::string_view line) {
  const std::string answer = base::to_lower(base::trim_white_space(line));
  return answer == "y" || answer == "yes";
}

std::int64_t system_seconds_since_epoch() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Records the answer; each step that can fail has its own error text.
base::Result<void> record_answer(const ConsentIo& io, bool accepted, const std::string& terms_hash) {
  if (!io.record_path) return base::Err("Could not determine home directory");
  const std::filesystem::path& path = *io.record_path;
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
      return base::Err("Failed to create .orvane directory: " +
                 base::io::error_naming_file(path.parent_path(), base::io::os_error_text(error.value())));
    }
  }
  const std::int64_t seconds = io.seconds_since_epoch();
  TosAcceptance record;
  record.accepted = accepted;
  record.accepted_version = std::string(kTermsVersion);
  record.accepted_at = std::to_string(seconds > 0 ? seconds : 0);
  record.terms_hash = terms_hash;
  const std::string text = tos_acceptance_json(record);
  if (auto written = base::io::write_file_atomically(path, text, base::io::Unreplaceable::Refuse); !written) {
    return base::Err("Failed to write TOS acceptance file: " + base::io::error_naming_file(path, written.error()));
  }
  return {};
}

}  // namespace

std::optional<std::filesystem::path> get_tos_file_path() {
  const auto home = base::io::home_directory();
  if (!home) return std::nullopt;
  return *home / ".orvane" / "tos.json";
}

std::string fnv1a64_hex(std::string_view bytes) {
  std::uint64_t hash = kFnvOffsetBasis;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, hash, 16).ptr;
  return std::string(digits, end);
}

std::string tos_acceptance_json(const TosAcceptance& record) {
  nlohmann::ordered_json value;
  value["accepted"] = record.accepted;
  value["accepted_version"] = record.accepted_version;
  value["accepted_at"] = record.accepted_at;
  value["terms_hash"] = record.terms_hash;
  return base::json_io::write_pretty(value);
}

std::optional<TosAcceptance> tos_acceptance_from_json(std::string_view text) {
  if (base::json_io::find_invalid_utf8(text)) return std::nullopt;
  auto document = base::json_io::parse_located(text);
  if (!document || !document->is_object()) return std::nullopt;
  TosAcceptance record;
  bool seen[4] = {};
  constexpr std::string_view kKeys[4] = {"accepted", "accepted_version", "accepted_at", "terms_hash"};
  std::string* strings[4] = {nullptr, &record.accepted_version, &record.accepted_at, &record.terms_hash};
  for (const base::json_io::LocatedMember& member : document->members) {
    for (int k = 0; k < 4; ++k) {
      if (member.name != kKeys[k]) continue;
      if (seen[k]) return std::nullopt;
      seen[k] = true;
      const nlohmann::json& value = member.value.scalar;
      if (k == 0) {
        if (!value.is_boolean()) return std::nullopt;
        record.accepted = value.get<bool>();
      } else {
        if (!value.is_string()) return std::nullopt;
        *strings[k] = value.get<std::string>();
      }
    }
  }
  for (const bool present : seen) {
    if (!present) return std::nullopt;
  }
  return record;
}

bool check_tos_accepted() {
  const auto path = get_tos_file_path();
  if (!path) return false;
  auto text = base::io::read_regular_file(*path, kConsentRecordLimitBytes);
  if (!text) return false;
  const auto record = tos_acceptance_from_json(*text);
  return record && record->accepted && record->accepted_version == kTermsVersion;
}

base::Result<std::string> fetch_terms_text() {
  HttpRequest request;
  request.url = std::string(kTermsUrl);
  request.time_limit = kTermsTimeLimit;
  request.body_limit = kTextBodyLimitBytes;
  request.error_statuses_fail = true;
  auto response = perform_exchange(request);
  if (!response) {
    const HttpFailure& failure = response.error();
    const char* prefix = failure.kind == HttpFailure::Kind::BodyRead ? "Failed to read Terms of Service: "
                                                                     : "Failed to fetch Terms of Service: ";
    return base::Err(prefix + base::printable_text(failure.text));
  }
  if (base::json_io::find_invalid_utf8(response->body)) {
    return base::Err("Failed to read Terms of Service: response body is not valid UTF-8");
  }
  return std::move(response->body);
}

ConsentIo default_consent_io() {
  ConsentIo io;
  io.fetch_terms = fetch_terms_text;
  io.input_fd = STDIN_FILENO;
  io.prompt = &base::standard_error();
  io.record_path = get_tos_file_path();
  io.seconds_since_epoch = system_seconds_since_epoch;
  return io;
}

base::Result<bool> prompt_tos_acceptance(const ConsentIo& io) {
  std::ostream& err = io.prompt != nullptr ? *io.prompt : base::standard_error();
  err << "\n\n" << kRule << std::string(20, ' ') << "TERMS OF SERVICE ACCEPTANCE REQUIRED\n" << kRule << "\n"
      << "The --online feature sends data to a proprietary cloud service.\n"
      << "Before using this feature, you must accept the Terms of Service.\n"
      << "\n"
      << "Fetching Terms of Service from " << kTermsUrl << "...\n"
      << "\n";
  err.flush();
  auto terms = io.fetch_terms();
  if (!terms) return base::Err(terms.error());
  const std::string terms_hash = fnv1a64_hex(*terms);
  err << base::unfiltered(*terms) << "\n"
      << "\n"
      << kRule << "\n"
      << "Do you accept the Terms of Service? [y/N]: ";
  err.flush();

  const std::optional<std::string> line = read_answer_line(io.input_fd);
  const bool accepted = line && is_yes(*line);
  auto recorded = record_answer(io, accepted, terms_hash);
  if (accepted) {
    if (!recorded) return base::Err(recorded.error());
    err << "\nTerms of Service accepted. This will not be shown again unless the terms change.\n\n";
    return true;
  }
  // A refusal is final even when it could not be recorded: the record then
  // holds no consent either, and the next online request asks again.
  err << "\nTerms of Service not accepted. The --online feature cannot be used.\n"
      << "You can still use local calculations by omitting the --online flag.\n\n";
  return false;
}

base::Result<bool> prompt_tos_acceptance() { return prompt_tos_acceptance(default_consent_io()); }

base::Result<bool> ensure_tos_accepted(const ConsentIo& io) {
  if (check_tos_accepted()) return true;
  return prompt_tos_acceptance(io);
}

base::Result<bool> ensure_tos_accepted() { return ensure_tos_accepted(default_consent_io()); }

}  // namespace orvane::online
