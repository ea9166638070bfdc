// The two tools of the MCP server, their list entries and the input schema of
// the solve tool (built from the request's own field tables, so the schema
// names exactly the members, kinds and value names that decoding accepts).
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "base/version.h"
#include "contract/mcp_messages.h"
#include "contract/solve_envelope_v1.h"
#include "contract/solve_json.h"
#include "contract/solve_request_v1.h"
#include "contract/solve_v1.h"

namespace orvane::contract::mcp_command {

namespace {

using nlohmann::json;

// The solve tool's description as sent in tools/list. It states the split that solve_tool keeps:
// arguments that fail decoding become a JSON-RPC error, while a solve that fails after decoding
// comes back as a tool result with isError true.
constexpr const char kSolveDescription[] =
    "Compute a full orvane trajectory solve. Arguments ARE a solve-json v1 request object (schema_version 1; SI "
    "units throughout \xE2\x80\x94 see docs/SOLVE_JSON_V1.md in the orvane-engine repository for the full field "
    "reference). The result's text content is the solve-json v1 response JSON: a success envelope with "
    "resolved_request/summary/samples when isError is false, or a solve-json v1 error envelope when isError is "
    "true. Arguments that do not even form a structurally valid solve-json v1 request (unknown or missing fields, "
    "wrong JSON types, an unsupported schema_version) are instead rejected as a JSON-RPC 'Invalid params' "
    "protocol error.";

constexpr const char kEngineInfoDescription[] =
    "Report static information about this build of the orvane engine: its version, the drag models the "
    "solve-json v1 contract accepts and the optional features the program was built with. It takes no arguments.";

// Declared ahead because member_schema and section_schema call each other: a Record member becomes
// a nested object schema, and a SegmentList member becomes an array of them.
json section_schema(const solve_json::RecordFields& record);

// Maps one declared field to its JSON Schema by kind. An Enumeration field, for example, yields a
// string schema whose enum lists the field's value names in their table order.
json member_schema(const solve_json::FieldDecl& field) {
  using solve_json::FieldKind;
  json schema = json::object();
  switch (field.kind) {
    case FieldKind::Number:
      schema["type"] = "number";
      break;
    case FieldKind::Boolean:
      schema["type"] = "boolean";
      break;
    case FieldKind::Enumeration: {
      json names = json::array();
      for (std::string_view name : field.value_names) names.push_back(std::string(name));
      schema["enum"] = std::move(names);
      schema["type"] = "string";
      break;
    }
    case FieldKind::Record:
      // A Record member returns the nested record's schema itself, with no wrapper, so that
      // record's own required list and additionalProperties false apply at that depth.
      return section_schema(*field.record);
    case FieldKind::SegmentList:
      schema["items"] = section_schema(*field.record);
      schema["type"] = "array";
      break;
    case FieldKind::VersionMarker:
      // The version marker admits only the integer 1, the schema_version of a v1 request.
      schema["const"] = 1u;
      schema["type"] = "integer";
      break;
  }
  return schema;
}

// Builds an object schema from a record's field table. Every declared field becomes a property and
// required fields are listed. additionalProperties false makes any member outside the table
// invalid, so the schema accepts only the members that decoding accepts.
json section_schema(const solve_json::RecordFields& record) {
  json properties = json::object();
  json required = json::array();
  for (const solve_json::FieldDecl& field : record.fields) {
    properties[std::string(field.name)] = member_schema(field);
    if (field.required) required.push_back(std::string(field.name));
  }
  json schema = json::object();
  schema["additionalProperties"] = false;
  schema["properties"] = std::move(properties);
  // A record with no required field gets no required member at all, rather than an empty array.
  if (!required.empty()) schema["required"] = std::move(required);
  schema["type"] = "object";
  return schema;
}

// Wraps text as a tool result: one text content item plus the isError flag.
json tool_result(std::string text, bool is_error) {
  json item = json::object();
  item["text"] = std::move(text);
  item["type"] = "text";
  json result = json::object();
  result["content"] = json::array({std::move(item)});
  result["isError"] = is_error;
  return result;
}

// Any exception from compact writing yields the text null, so a tool still returns a result
// instead of throwing out of tools/call.
std::string encode_or_null(const json& value) {
  try {
    return base::json_io::write_compact(value);
  } catch (...) {
    return "null";
  }
}

// Only the error is set; the empty result tells the caller to answer with a JSON-RPC error.
ToolCallOutcome fail(std::int64_t code, std::string message, std::optional<json> data = std::nullopt) {
  return ToolCallOutcome{std::nullopt, RpcError{code, std::move(message), std::move(data)}};
}

ToolCallOutcome solve_tool(const json& arguments) {
  // decode_solve_request_v1 reads text, so the already parsed arguments are written back to
  // compact JSON and decoded again. A decoding failure is Invalid params (-32602), and its data is
  // the five-member error object.
  std::string text = base::json_io::write_compact(arguments);
  auto request = solve_json::decode_solve_request_v1(text);
  if (!request)
    return fail(-32602, "solve arguments failed solve-json v1 validation", solve_json::error_value(request.error()));
  auto solved = solve_json::solve_v1(std::move(request).value());
  if (!solved) return {tool_result(encode_or_null(solve_json::error_envelope_value(solved.error())), true), {}};
  base::Result<json> envelope = solve_json::success_value(*solved);
  // success_value refuses more than kResponseSampleLimit samples. That refusal is reported as an
  // internal error (-32603) with the limit text appended.
  if (!envelope) return fail(-32603, "failed to encode solve result: " + envelope.error());
  return {tool_result(encode_or_null(*envelope), false), {}};
}

ToolCallOutcome engine_info_tool() {
  json info = json::object();
  json models = json::array();
  for (std::string_view name : solve_json::kDragModelNames) models.push_back(std::string(name));
  info["drag_models"] = std::move(models);
  info["engine_version"] = base::kVersion;
  // Unlike the drag model names, which come from the decoder's table, the feature list is fixed
  // text here.
  info["features"] = json::array({"online", "pdf", "profile-import"});
  return {tool_result(encode_or_null(info), false), {}};
}

}  // namespace

// The schema comes from the request spec table, so a field added there appears in tools/list with
// no change here.
json solve_input_schema() { return section_schema(solve_json::kSolveRequestSpec); }

json tool_list() {
  json solve = json::object();
  solve["description"] = kSolveDescription;
  solve["inputSchema"] = solve_input_schema();
  solve["name"] = "solve";
  json info = json::object();
  info["description"] = kEngineInfoDescription;
  info["inputSchema"] = json{{"additionalProperties", false}, {"properties", json::object()}, {"type", "object"}};
  info["name"] = "engine_info";
  json list = json::object();
  list["tools"] = json::array({std::move(solve), std::move(info)});
  return list;
}

// Checks run in order: params present, an object, a string name. Missing arguments default to an
// empty object, which engine_info ignores and solve passes to the decoder. An unknown tool name is
// also -32602.
ToolCallOutcome handle_tools_call(const std::optional<json>& params) {
  if (!params) return fail(-32602, "tools/call requires params");
  if (!params->is_object()) return fail(-32602, "tools/call params.name must be a string");
  auto name_it = params->find("name");
  if (name_it == params->end() || !name_it->is_string()) return fail(-32602, "tools/call params.name must be a string");
  const std::string& name = name_it->get_ref<const std::string&>();
  json arguments = json::object();
  if (auto it = params->find("arguments"); it != params->end()) arguments = *it;
  if (name == "solve") return solve_tool(arguments);
  if (name == "engine_info") return engine_info_tool();
  return fail(-32602, "unknown tool: " + name);
}

}  // namespace orvane::contract::mcp_command
