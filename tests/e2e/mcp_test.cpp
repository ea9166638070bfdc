// `orvane mcp` end to end: sessions of JSON-RPC lines piped into the server,
// compared line by line with its replies, and the exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_orvane.h"

namespace orvane::testing {

// Shared with solve_json_test.cpp.
int run_with_closed_output(const char* command, const std::string& input, std::string& err);

namespace {

// An empty fixture that only groups the server tests under one name.
class McpServer : public ::testing::Test {};

// Reads one request from the solve-json fixtures directory under the source tree named by the
// build's source-directory macro.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/e2e/fixtures/solve_json/" + name);
  std::stringstream text;
  text << in.rdbuf();
  // Trailing line feeds are removed after this, because the text is spliced into a single request
  // line. A line feed left inside would end the request early and split it in two.
  std::string s = text.str();
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Keys are written in alphabetical order (error, id, jsonrpc) because replies are compared byte
// for byte and the server's replies list their keys that way. id is raw JSON text, so callers pass
// "null" or a number as a string.
std::string error_reply(const std::string& id, int code, const std::string& message) {
  return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + message + R"("},"id":)" + id +
         R"(,"jsonrpc":"2.0"})" "\n";
}
const std::string kInvalidRequest = "invalid request: expected a JSON-RPC 2.0 request or notification";

// params is spliced in as raw JSON, so a case can pass null, an empty object or a real request
// body.
std::string call(int id, const std::string& params) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":)" + params + "}\n";
}

struct Case {
  const char* name;
  std::string input;
  std::string output;
};

TEST_F(McpServer, Sessions) {
  const std::string ping1 = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string pong1 = R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n";
  const std::string init_result =
      R"("result":{"capabilities":{"tools":{}},"protocolVersion":"2025-06-18","serverInfo":{"name":"orvane-engine","version":"0.25.0"}}})" "\n";
  // Opens levels - 1 arrays inside params, so together with the outer object the deepest value
  // sits at depth levels. nested(127) holds 126 brackets and is answered; nested(128) holds 127
  // and is refused. The text before the first bracket is 49 characters (the 40-byte ping without
  // its brace, plus ,"params":). The 127th bracket, the 128th level, therefore falls at column
  // 176, the column the refusal reports.
  auto nested = [](int levels) {
    std::string text = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)";
    for (int i = 1; i < levels; ++i) text += "[";
    for (int i = 1; i < levels; ++i) text += "]";
    return text + "}\n";
  };
  // When a line cannot be parsed or has no usable id, the reply carries a null id and the server
  // moves on: the empty-line case still gets its pong after the parse error. A valid request
  // without an id is a notification and gets no reply at all. ping1 is 40 bytes, so the stray x
  // sits at column 41.
  const Case cases[] = {
      {"empty input", "", ""},
      {"ping", ping1 + "\n", pong1},
      {"last line without a line feed", ping1, pong1},
      {"carriage return before the line feed", ping1 + "\r\n", pong1},
      {"empty line", "\n" + ping1 + "\n",
       error_reply("null", -32700, "parse error: EOF while parsing a value at line 1 column 0") + pong1},
      {"lone carriage return", "\r\n", error_reply("null", -32700, "parse error: EOF while parsing a value at line 1 column 1")},
      {"not UTF-8", "{\"a\":\"\xFF\"}\n", error_reply("null", -32700, "message is not valid UTF-8")},
      {"trailing characters", ping1 + "x\n",
       error_reply("null", -32700, "parse error: trailing characters at line 1 column 41")},
      {"batch", "[" + ping1 + "]\n", error_reply("null", -32600, "invalid request: expected a JSON object")},
      {"notification runs nothing",
       R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"solve"}})" "\n" + ping1 + "\n", pong1},
      {"no id and no jsonrpc", R"({"method":"ping"})" "\n", error_reply("null", -32600, kInvalidRequest)},
      {"no jsonrpc keeps a valid id", R"({"id":7,"method":"ping"})" "\n", error_reply("7", -32600, kInvalidRequest)},
      {"wrong jsonrpc", R"({"jsonrpc":"1.0","id":7,"method":"ping"})" "\n", error_reply("7", -32600, kInvalidRequest)},
      {"boolean id", R"({"jsonrpc":"2.0","id":true,"method":"ping"})" "\n", error_reply("null", -32600, kInvalidRequest)},
      {"method not a string", R"({"jsonrpc":"2.0","id":2,"method":5})" "\n", error_reply("2", -32600, kInvalidRequest)},
      {"null id is answered", R"({"jsonrpc":"2.0","id":null,"method":"ping"})" "\n",
       R"({"id":null,"jsonrpc":"2.0","result":{}})" "\n"},
      {"string id stays a string", R"({"jsonrpc":"2.0","id":"1","method":"ping"})" "\n",
       R"({"id":"1","jsonrpc":"2.0","result":{}})" "\n"},
      {"unknown method", R"({"jsonrpc":"2.0","id":3,"method":"tools/run"})" "\n",
       error_reply("3", -32601, "method not found: tools/run")},
      {"empty method", R"({"jsonrpc":"2.0","id":3,"method":""})" "\n", error_reply("3", -32601, "method not found: ")},
      {"initialize without params", R"({"jsonrpc":"2.0","id":4,"method":"initialize"})" "\n",
       R"({"id":4,"jsonrpc":"2.0",)" + init_result},
      {"initialize with a version that is not a string",
       R"({"jsonrpc":"2.0","id":4,"method":"initialize","params":{"protocolVersion":2}})" "\n",
       R"({"id":4,"jsonrpc":"2.0",)" + init_result},
      {"initialize echoes any version",
       R"({"jsonrpc":"2.0","id":4,"method":"initialize","params":{"protocolVersion":""}})" "\n",
       R"({"id":4,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"","serverInfo":{"name":"orvane-engine","version":"0.25.0"}}})" "\n"},
      {"nesting 127", nested(127), pong1},
      {"nesting 128", nested(128), error_reply("null", -32700, "parse error: recursion limit exceeded at line 1 column 176")},
      {"tools/call without params", R"({"jsonrpc":"2.0","id":5,"method":"tools/call"})" "\n",
       error_reply("5", -32602, "tools/call requires params")},
      {"tools/call with null params", call(5, "null"), error_reply("5", -32602, "tools/call params.name must be a string")},
      {"tools/call without a name", call(5, "{}"), error_reply("5", -32602, "tools/call params.name must be a string")},
      {"tool name in another case", call(5, R"({"name":"Solve"})"), error_reply("5", -32602, "unknown tool: Solve")},
      {"solve without arguments", call(6, R"({"name":"solve"})"),
       R"({"error":{"code":-32602,"data":{"code":"missing_field","column":null,"line":null,"message":"missing required field `schema_version`","path":"$.schema_version"},"message":"solve arguments failed solve-json v1 validation"},"id":6,"jsonrpc":"2.0"})" "\n"},
      {"solve with an array", call(6, R"({"name":"solve","arguments":[]})"),
       R"({"error":{"code":-32602,"data":{"code":"invalid_value","column":null,"line":null,"message":"expected an object","path":"$"},"message":"solve arguments failed solve-json v1 validation"},"id":6,"jsonrpc":"2.0"})" "\n"},
      {"engine_info ignores its arguments", call(8, R"({"name":"engine_info","arguments":null})"),
       R"({"id":8,"jsonrpc":"2.0","result":{"content":[{"text":"{\"drag_models\":[\"G1\",\"G6\",\"G7\",\"G8\"],\"engine_version\":\"0.25.0\",\"features\":[\"online\",\"pdf\",\"profile-import\"]}","type":"text"}],"isError":false}})" "\n"},
  };
  // One home serves every case, but each case starts its own server process over its whole input.
  // The server must exit 0 with an empty standard error even when every line it answers is an
  // error.
  TempHome home;
  for (const Case& c : cases) {
    RunResult r = run_orvane(home, {"mcp"}, {.stdin_text = c.input});
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.output) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

// The limit counts the bytes of a line without its line feed. A line of exactly 1048576 bytes is
// parsed; one byte more is refused.
TEST_F(McpServer, LineLimit) {
  const std::string ping1 = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string pong1 = R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n";
  const std::string over = error_reply("null", -32700, "message exceeds the 1048576-byte line limit");
  // The closing brace is dropped, the line is padded with spaces to one byte short of the limit,
  // and the brace is put back. The line stays valid JSON of exactly 1048576 bytes.
  std::string exact = ping1.substr(0, ping1.size() - 1);
  exact.resize(1048575, ' ');
  exact += "}";
  ASSERT_EQ(exact.size(), 1048576u);
  // 1048577 bytes, one over the limit.
  std::string too_long = exact + " ";
  std::string too_long_not_utf8 = too_long;
  // The line is now both over-long and not UTF-8; the expected reply shows the length check is
  // made first.
  too_long_not_utf8[10] = '\xFF';
  // An over-long line is answered with a parse error and the session continues with the next line.
  // A final line without a line feed is measured as well.
  const Case cases[] = {
      {"exactly the limit", exact + "\n", pong1},
      {"one byte more, then a line", too_long + "\n" + ping1 + "\n", over + pong1},
      {"over-long at the end without a line feed", ping1 + "\n" + too_long, pong1 + over},
      {"over-long beats invalid UTF-8", too_long_not_utf8 + "\n", over},
  };
  TempHome home;
  for (const Case& c : cases) {
    RunResult r = run_orvane(home, {"mcp"}, {.stdin_text = c.input});
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.output) << c.name;
  }
}

// The first tools/list carries params 5, which is not an object, yet it is answered exactly like
// the second request, which has no params.
TEST_F(McpServer, ToolList) {
  TempHome home;
  RunResult r = run_orvane(home, {"mcp"},
                           {.stdin_text = R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":5})" "\n"
                                          R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n"});
  ASSERT_EQ(r.status, 0);
  // Each reply is one line, so the first two lines are the answers in request order.
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  const auto a = nlohmann::json::parse(first);
  const auto b = nlohmann::json::parse(second);
  ASSERT_EQ(a["result"]["tools"].size(), 2u);
  EXPECT_EQ(a["result"]["tools"][0]["name"], "solve");
  EXPECT_EQ(a["result"]["tools"][1]["name"], "engine_info");
  EXPECT_EQ(a["result"]["tools"], b["result"]["tools"]);
  // The solve schema as written: its size and its first and last members.
  const std::string schema_start = R"("inputSchema":{"additionalProperties":false,"properties":{"atmosphere":{"additionalProperties":false,"properties":{"altitude_m":{"type":"number"},)";
  // The schema is located by its opening text rather than parsed, so its exact serialized form is
  // checked, key order included.
  const std::size_t at = first.find(schema_start);
  ASSERT_NE(at, std::string::npos);
  const std::string schema_end =
      R"("required":["schema_version","projectile","rifle","shot","atmosphere","wind","solver","effects","sampling"],"type":"object"})";
  const std::size_t end = first.find(schema_end, at);
  ASSERT_NE(end, std::string::npos);
  // at + 14 skips the 14 characters of "inputSchema": and lands on the schema's opening brace. The
  // difference is the schema's length in bytes, from that brace to its final closing brace.
  EXPECT_EQ(end + schema_end.size() - (at + 14), 2457u);
  EXPECT_NE(first.find(R"("schema_version":{"const":1,"type":"integer"})"), std::string::npos);
  EXPECT_NE(first.find(R"("drag_model":{"enum":["G1","G6","G7","G8"],"type":"string"})"), std::string::npos);
  // engine_info takes no arguments: its schema has empty properties and refuses any extra member.
  EXPECT_NE(first.find(R"("inputSchema":{"additionalProperties":false,"properties":{},"type":"object"},"name":"engine_info"})"),
            std::string::npos);
}

// A request that passes schema validation but holds a bad value comes back as a tool result with
// isError true, not as a JSON-RPC error. Compare "solve without arguments" in Sessions, which
// fails validation and gets code -32602.
TEST_F(McpServer, SolveResultsAreToolResults) {
  const std::string request = fixture("minimal_request.json");
  std::string bad = request;
  // The 16 characters replaced are exactly "interval_m":100, so the second request differs from
  // the first only by a zero sampling interval.
  bad.replace(bad.find("\"interval_m\":100"), 16, "\"interval_m\":0");
  TempHome home;
  RunResult r = run_orvane(home, {"mcp"},
                           {.stdin_text = call(1, R"({"name":"solve","arguments":)" + request + "}") +
                                          call(2, R"({"name":"solve","arguments":)" + bad + "}")});
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  const auto ok = nlohmann::json::parse(first);
  EXPECT_EQ(ok["result"]["isError"], false);
  const std::string text = ok["result"]["content"][0]["text"];
  // rfind starting at 0 can only match at position 0, so this checks that the tool's text begins
  // with the assumptions list.
  EXPECT_EQ(text.rfind(R"({"assumptions":[{"code":"estimated_projectile_length",)", 0), 0u) << text.substr(0, 200);
  EXPECT_EQ(nlohmann::json::parse(text)["samples"].size(), 4u);
  EXPECT_EQ(second,
            R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"{\"error\":{\"code\":\"invalid_value\",\"column\":null,\"line\":null,\"message\":\"value must be finite and greater than zero\",\"path\":\"$.sampling.interval_m\"},\"schema_version\":1,\"status\":\"error\"}","type":"text"}],"isError":true}})");
}

// With its output closed, the server cannot deliver the reply to the ping. It must then end with
// status 1 and write nothing to standard error.
TEST_F(McpServer, ClosedOutputEndsTheServerWithStatusOne) {
  std::string err;
  EXPECT_EQ(run_with_closed_output("mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n", err), 1);
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace orvane::testing
