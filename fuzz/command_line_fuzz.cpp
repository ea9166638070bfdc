// libFuzzer target: the command line, parsed against the whole grammar and
// bound into the command records. The input's words are separated by NUL
// bytes, as in a process's arguments. Parsing must give the matches or the
// text to print; binding a parse that succeeded must never fail, since the
// parser has already checked what the records need.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "args/parse.h"
#include "cli/binding.h"
#include "cli/grammar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvane::args::Command root = orvane::cli::build_root_command();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  for (std::size_t at = 0; at <= input.size();) {
    const std::size_t end = input.find('\0', at);
    words.emplace_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (input.empty() || input.back() == '\0') words.pop_back();
  auto matches = orvane::args::parse(root, words, {orvane::args::ColorChoice::Never});
  if (!matches) {
    if (matches.error().text.empty()) std::abort();
    return 0;
  }
  if (!orvane::cli::cli_from_matches(*matches)) std::abort();
  return 0;
}
