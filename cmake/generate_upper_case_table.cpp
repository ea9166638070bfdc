// Writes the full Unicode upper-case mapping as a C++ source file for
// base/upper_case_table.h, at build time, from two files of the Unicode
// Character Database (Debian package unicode-data):
//
//   generate_upper_case_table UnicodeData.txt SpecialCasing.txt OUTPUT.cpp
//
// A code point's upper-case form is its unconditional mapping in
// SpecialCasing.txt (one to three code points, "ß" -> "SS", "ﬆ" -> "ST"),
// else its simple mapping in UnicodeData.txt (field 12); mappings that hold
// only under a condition (a language, the end of a word) are left out, and
// code points that map to themselves are not listed. The table is sorted by
// code point. Any line that cannot be read stops the build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The most code points one upper-case form has (SpecialCasing.txt).
constexpr std::size_t kLongestMapping = 3;
// Far fewer than this means the wrong file was read.
constexpr std::size_t kFewestExpectedMappings = 1000;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "generate_upper_case_table: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// Hexadecimal code points separated by blanks ("0053 0053"); empty for a blank field.
std::vector<std::uint32_t> code_points(const std::string& field, const std::string& where) {
  std::vector<std::uint32_t> out;
  std::istringstream in(field);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 16);
    if (*end != '\0' || word.size() > 6 || value > 0x10FFFF) fail(where + ": not a code point: " + word);
    out.push_back(static_cast<std::uint32_t>(value));
  }
  return out;
}

std::ifstream open(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot read ") + path);
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: generate_upper_case_table UnicodeData.txt SpecialCasing.txt OUTPUT.cpp");
  std::map<std::uint32_t, std::vector<std::uint32_t>> upper;

  std::ifstream unicode_data = open(argv[1]);
  std::string line;
  for (int number = 1; std::getline(unicode_data, line); ++number) {
    const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
    const std::vector<std::string> fields = split(line, ';');
    if (fields.size() != 15) fail(where + ": expected 15 fields");
    const std::vector<std::uint32_t> code = code_points(fields[0], where);
    const std::vector<std::uint32_t> simple = code_points(fields[12], where);
    if (code.size() != 1 || simple.size() > 1) fail(where + ": malformed mapping");
    if (!simple.empty() && simple[0] != code[0]) upper[code[0]] = simple;
  }

  std::ifstream special_casing = open(argv[2]);
  for (int number = 1; std::getline(special_casing, line); ++number) {
    const std::string where = std::string(argv[2]) + ":" + std::to_string(number);
    const std::string data = line.substr(0, line.find('#'));
    if (data.find_first_not_of(" \t\r") == std::string::npos) continue;
    // code; lower; title; upper; [condition;]
    const std::vector<std::string> fields = split(data, ';');
    if (fields.size() < 5) fail(where + ": expected at least four fields");
    const bool conditional = fields.size() > 5 && fields[4].find_first_not_of(" \t") != std::string::npos;
    if (conditional) continue;
    const std::vector<std::uint32_t> code = code_points(fields[0], where);
    const std::vector<std::uint32_t> mapping = code_points(fields[3], where);
    if (code.size() != 1 || mapping.empty() || mapping.size() > kLongestMapping) fail(where + ": malformed mapping");
    if (mapping.size() == 1 && mapping[0] == code[0]) {
      upper.erase(code[0]);
    } else {
      upper[code[0]] = mapping;
    }
  }
  if (upper.size() < kFewestExpectedMappings) fail("only " + std::to_string(upper.size()) + " mappings read");

  std::ostringstream out;
  out << "// Generated at build time by cmake/generate_upper_case_table.cpp from\n"
         "// UnicodeData.txt and SpecialCasing.txt. Do not edit.\n"
         "#include \"base/upper_case_table.h\"\n\n"
         "namespace orvane::base {\nnamespace {\n\n"
         "constexpr UpperCaseMapping kMappings[] = {\n";
  char entry[80];
  for (const auto& [code, mapping] : upper) {
    std::snprintf(entry, sizeof entry, "    {0x%X, {", code);
    out << entry;
    for (std::size_t k = 0; k < mapping.size(); ++k) {
      std::snprintf(entry, sizeof entry, "%s0x%X", k == 0 ? "" : ", ", mapping[k]);
      out << entry;
    }
    out << "}},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const UpperCaseMapping> upper_case_mappings() { return kMappings; }\n\n"
         "}  // namespace orvane::base\n";

  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file) fail(std::string("cannot write ") + argv[3]);
  return 0;
}
