// Decoding of one solve-json v1 request text into the typed request, or into
// the first contract error the text earns. Only shape is checked here: that
// the text is JSON, that the version is the integer 1, that every object has
// only its allowed members and all its required ones, and that every member
// has the right JSON kind (plus the one conflict magnus / enhanced spin
// drift). Every check stops at its first failure; unknown members are always
// reported before missing ones. Values are judged later, by the solve.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "contract/solve_envelope_v1.h"
#include "contract/solve_request_v1.h"

namespace orvane::contract::solve_json {

base::Result<SolveRequestV1, SolveErrorV1> decode_solve_request_v1(std::string_view text);

// The request of an already parsed document (the MCP tool reads its
// arguments as a value; the checks and errors are those of the text form
// after reading).
base::Result<SolveRequestV1, SolveErrorV1> decode_solve_request_v1_document(nlohmann::json document);

SolveErrorV1 protocol_error(SolveErrorCodeV1 code, std::string message, std::string path);

using ObjectRef = const nlohmann::json&;
base::Result<const nlohmann::json*, SolveErrorV1> required_value(ObjectRef object, std::string_view key,
                                                           std::string_view parent_path);
base::Result<void, SolveErrorV1> validate_members(ObjectRef object, std::string_view path,
                                            std::span<const FieldDecl> fields);
base::Result<void, SolveErrorV1> validate_string_enum(ObjectRef value, std::string path,
                                                std::span<const std::string_view> allowed);

base::Result<void, SolveErrorV1> validate_projectile(ObjectRef value);
base::Result<void, SolveErrorV1> validate_rifle(ObjectRef value);
base::Result<void, SolveErrorV1> validate_shot(ObjectRef value);
base::Result<void, SolveErrorV1> validate_atmosphere(ObjectRef value);
base::Result<void, SolveErrorV1> validate_wind(ObjectRef value);
base::Result<void, SolveErrorV1> validate_solver(ObjectRef value);
base::Result<void, SolveErrorV1> validate_effects(ObjectRef value);
base::Result<void, SolveErrorV1> validate_sampling(ObjectRef value);

}  // namespace orvane::contract::solve_json
