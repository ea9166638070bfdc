// The terms-of-service consent of the online features.
//
// The consent record `~/.orvane/tos.json` holds the user's last answer:
// `accepted`, the terms version it refers to, the moment it was given (whole
// seconds since 1970) and the FNV-1a 64-bit hash of the terms text shown.
// check_tos_accepted() is true only for a readable record that accepts the
// current version kTermsVersion; every failure reads as no consent. The hash
// and the time are recorded, never compared: a new version of the terms is
// brought in by changing kTermsVersion.
//
// prompt_tos_acceptance() always asks: it prints a banner on standard error,
// fetches the terms (10 s, statuses 400-599 fail, at most 10 MiB of UTF-8),
// prints them exactly as received, reads one line from standard input and
// takes "y" or "yes" (white space trimmed, any letter case) as a yes and
// anything else, an empty line and the end of input included, as a no. An
// answer that cannot be read (a read error, a line that is not UTF-8, a line
// that has not ended within kMaxAnswerLineBytes, where reading stops) is a
// no as well: once the question is on screen, only a readable yes is
// consent. The answer is recorded either way, written whole in one rename. A failure
// before the question (fetching or reading the terms) is an error and asks
// nothing. After the question:
//   - a failure to record a yes is an error, so the caller does not go on
//     as if the consent were on file;
//   - a no stays a no whatever happens to the record: a failed write never
//     turns a refusal into an error that a caller could treat as "could not
//     check, send anyway".
//
// ensure_tos_accepted() is the check, and the prompt when the check is false.
//
// The prompt's banner, the terms and the question are the conversation with
// the user, not the command's report: they go to the stream of ConsentIo,
// standard error unless a test gives another.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace orvane::online {

inline constexpr std::string_view kTermsVersion = "2026-01-26";
inline constexpr std::string_view kTermsUrl = "https://orvane.app/terms.txt";
inline constexpr std::chrono::seconds kTermsTimeLimit{10};
// Consent records are a few hundred bytes; anything far larger is not one.
inline constexpr std::size_t kConsentRecordLimitBytes = 64 * 1024;
// The answer line, its line feed included, is read up to this many bytes;
// "yes" with room for any white space a hand would type around it.
inline constexpr std::size_t kMaxAnswerLineBytes = 4 * 1024;

struct TosAcceptance {
  bool accepted = false;
  std::string accepted_version;
  std::string accepted_at;  // whole seconds since 1970-01-01 UTC, "0" before
  std::string terms_hash;   // lower-case hex without leading zeros
};

// `~/.orvane/tos.json`, or nothing without a home directory.
std::optional<std::filesystem::path> get_tos_file_path();

// The record's file form: pretty JSON, the four fields in order, no final line feed.
std::string tos_acceptance_json(const TosAcceptance& record);
// The record read back: one JSON object holding each of the four keys once,
// with their kinds; other keys are ignored.
std::optional<TosAcceptance> tos_acceptance_from_json(std::string_view text);

// FNV-1a 64-bit of the bytes, in lower-case hex without leading zeros.
std::string fnv1a64_hex(std::string_view bytes);

bool check_tos_accepted();

// Accepted (true), refused (false), or an error text.
base::Result<bool> prompt_tos_acceptance();
base::Result<bool> ensure_tos_accepted();

// What the prompt reads and writes; the defaults are the real terms
// address, standard input, standard error, the home directory's record and
// the system clock. Tests replace them.
struct ConsentIo {
  // The terms text, or the whole error text ("Failed to fetch Terms of
  // Service: ..." or "Failed to read Terms of Service: ...").
  std::function<base::Result<std::string>()> fetch_terms;
  int input_fd = 0;
  std::ostream* prompt = nullptr;  // where the conversation goes; standard error when none
  std::optional<std::filesystem::path> record_path;
  std::function<std::int64_t()> seconds_since_epoch;
};
ConsentIo default_consent_io();
base::Result<bool> prompt_tos_acceptance(const ConsentIo& io);
base::Result<bool> ensure_tos_accepted(const ConsentIo& io);

// The terms fetched from kTermsUrl, as the default fetcher does.
base::Result<std::string> fetch_terms_text();

}  // namespace orvane::online
