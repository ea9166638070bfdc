// The typed form of one parsed command line.
//
// `Cli` holds the global unit system and the chosen command; `Commands` is a
// variant with one record per top-level command, in the order in which the
// commands are declared and listed in the help; `ProfileAction` holds the
// chosen `profile` sub-command. Every field is named after the id of the
// argument that fills it (its option is "--" + the id with "-" for "_").
//
// The records hold the values as typed, after the parser's defaults and
// bounds, and nothing more:
//   - numbers stay in the units of the active unit system (imperial or
//     metric); each command converts them itself;
//   - an option without a default that was not given is an empty
//     std::optional, so a command can still take the value from a CSV row,
//     a saved profile or a default of its own;
//   - a repeatable option keeps its values in command-line order;
//   - paths are kept as the operating system gave them.
// The member initialisers are plain zeros: the grammar's defaults arrive
// through the parse, never from here.
//
// Every record also carries `typed`: the ids of its arguments that were typed
// on the command line (as opposed to filled from their declared default).
// A command that must know whether the user supplied a defaulted option,
// whatever its value, asks `record.typed.contains("humidity")`.
//
// The records are plain values built only by the binding (cli/binding.h) and
// taken over whole by the command handlers (commands/command_handlers.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/value_enums.h"

namespace orvane::commands {

// The argument ids of one command level that were typed on the command line.
// Ids of defaulted arguments that were not typed, and of absent optional
// arguments, are not in the set.
class TypedArguments {
 public:
  bool contains(std::string_view id) const {
    for (const std::string& typed : ids_) {
      if (typed == id) return true;
    }
    return false;
  }
  void add(std::string id) {
    if (!contains(id)) ids_.push_back(std::move(id));
  }
  const std::vector<std::string>& ids() const { return ids_; }

 private:
  std::vector<std::string> ids_;
};

// ---- Top-level commands, in declaration order ------------------------------

// `solve-json`: no fields; the front end reads its request from stdin.
struct SolveJson {
  TypedArguments typed;
};

// `mcp`: no fields; the server speaks over stdin and stdout.
struct Mcp {
  TypedArguments typed;
};

// `trajectory`: 87 fields. Units as the option's help names them, imperial /
// metric by `Cli::units`.
struct Trajectory {
  std::optional<std::filesystem::path> profile;  // CSV profile file
  std::optional<std::string> profile_row;
  std::optional<std::string> saved_profile;
  std::optional<std::filesystem::path> location;  // CSV file of shooting sites
  std::optional<std::string> site;
  std::optional<double> velocity;
  double velocity_adjustment{};
  double angle{};
  std::optional<double> bc;
  double bc_adjustment{};
  std::optional<double> mass;
  std::optional<double> diameter;
  base::DragModelArg drag_model{};
  double max_range{};
  double time_step{};  // seconds
  double wind_speed{};
  double wind_direction{};
  double wind_vertical{};
  std::vector<std::string> wind_segment;  // "SPEED:ANGLE:UNTIL_DISTANCE[:VERTICAL]"
  std::vector<std::string> bc_segment;    // "VMIN:VMAX:BC"
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  base::OutputFormat output{};
  bool full = false;
  std::optional<base::PlotStyle> plot;  // absent: no chart
  std::optional<double> auto_zero;
  std::optional<double> sight_height;
  std::optional<double> bore_height;
  bool ignore_ground_impact = false;
  bool use_bc_segments = false;
  std::optional<std::filesystem::path> drag_table;
  double cant{};
  bool print_bc_segments = false;
  bool enable_magnus = false;
  bool enable_coriolis = false;
  bool use_euler = false;
  bool use_rk4_fixed = false;
  bool enable_spin_drift = false;
  bool enable_aerodynamic_jump = false;
  bool enable_wind_shear = false;
  bool sample_trajectory = false;
  double sample_interval{};  // metres in both unit systems
  bool enable_pitch_damping = false;
  bool enable_precession = false;
  bool use_cluster_bc = false;
  std::optional<std::filesystem::path> bc_table;
  std::optional<std::filesystem::path> bc_table_dir;
  bool bc_table_auto = false;
  std::string bc_table_url;
  bool bc_table_refresh = false;
  std::optional<double> bullet_length;
  std::optional<double> twist_rate;
  bool twist_right = false;
  std::optional<double> latitude;        // degrees
  std::optional<double> longitude;       // degrees
  std::optional<double> shot_direction;  // degrees azimuth
  double shooting_angle{};           // degrees, positive uphill
  bool use_powder_sensitivity = false;
  std::optional<double> powder_temp_sensitivity;
  std::optional<double> powder_temp;
  std::optional<std::string> powder_temp_curve;
  std::optional<double> zero_velocity;
  std::optional<double> zero_temperature;
  std::optional<double> zero_pressure;
  std::optional<double> zero_humidity;
  std::optional<double> zero_altitude;
  std::optional<double> zero_powder_temp;
  bool online = false;
  std::string api_url;
  bool offline_fallback = false;
  bool compare = false;
  std::uint64_t api_timeout{};  // seconds
  bool enable_weather_zones = false;
  bool enable_3d_weather = false;
  base::WindShearModelArg wind_shear_model{};
  std::string weather_zone_interpolation;
  double target_speed{};
  std::optional<std::string> powder;
  std::optional<std::string> bullet_name;
  std::optional<std::string> location_name;
  std::optional<std::filesystem::path> output_file;
  float font_scale{};
  std::optional<std::string> font_preset;
  bool bold_data = false;
  base::AdjustmentUnit adjustment_unit{};

  TypedArguments typed;
  // True when the user typed `--<id>` on the command line, whatever its value.
  bool given(std::string_view id) const { return typed.contains(id); }
};

// `monte-carlo`: 25 fields.
struct MonteCarlo {
  double velocity{};
  double angle{};
  double bc{};
  double mass{};
  double diameter{};
  std::size_t num_sims{};
  double velocity_std{};
  double angle_std{};
  double bc_std{};
  double wind_std{};
  double wind_direction_std{};
  double wind_speed{};
  double wind_direction{};
  double wind_vertical{};
  std::optional<double> target_distance;
  std::optional<double> target_radius;
  std::optional<std::filesystem::path> drag_table;
  double cant{};
  bool wez = false;
  std::optional<std::string> target_size;  // "WIDTHxHEIGHT" or a radius
  double wind_call_error{};
  double wez_start{};
  double wez_end{};
  double wez_step{};
  base::MonteCarloOutput output{};

  TypedArguments typed;
};

// `zero`: 13 fields.
struct Zero {
  double velocity{};
  double bc{};
  double mass{};
  double diameter{};
  double target_distance{};
  double target_height{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  std::optional<std::filesystem::path> drag_table;
  base::OutputFormat output{};

  TypedArguments typed;
};

// `estimate-bc`: 17 fields.
struct EstimateBC {
  double velocity{};
  double mass{};
  double diameter{};
  std::optional<std::string> data;           // "dist,drop;dist,drop;..."
  std::optional<std::string> velocity_data;  // "dist,vel;dist,vel;..."
  std::string drag_model;                    // free text: g1, g7 or both
  std::optional<double> zero_range;
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  std::optional<double> distance1;
  std::optional<double> drop1;
  std::optional<double> distance2;
  std::optional<double> drop2;
  base::OutputFormat output{};

  TypedArguments typed;
};

// `generate-bc-segments`: 6 fields.
struct GenerateBCSegments {
  double bc{};
  double mass{};
  double diameter{};
  std::string model;       // empty when not given
  std::string drag_model;  // free text, default "G1"
  base::OutputFormat output{};

  TypedArguments typed;
};

// `true-velocity`: 25 fields. Its numbers follow its own `units`, which the
// binding keeps in step with the global `--units`.
struct TrueVelocity {
  double measured_drop{};
  double range{};
  std::vector<std::string> observed;  // "RANGE:DROP"
  base::DropUnit drop_unit{};
  double bc{};
  base::DragModelArg drag_model{};
  double mass{};
  double diameter{};
  std::optional<double> chrono_velocity;
  double zero_distance{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  base::UnitSystem units{};
  std::optional<std::filesystem::path> bc_table_dir;
  bool bc_table_auto = false;
  std::string bc_table_url;
  bool offline = false;
  bool offline_fallback = false;
  std::string api_url;
  std::uint64_t api_timeout{};  // seconds
  std::optional<double> bullet_length;
  base::OutputFormat output{};

  TypedArguments typed;
};

// `mpbr`: 13 fields.
struct Mpbr {
  std::optional<std::string> profile;  // saved profile name
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  base::DragModelArg drag_model{};
  double vital_zone{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  base::OutputFormat output{};

  TypedArguments typed;
};

// `come-ups`: 19 fields.
struct ComeUps {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  base::DragModelArg drag_model{};
  double zero_distance{};
  double start{};
  double end{};
  double step{};
  base::AdjustmentUnit adjustment_unit{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  double wind_speed{};
  double wind_direction{};
  base::OutputFormat output{};

  TypedArguments typed;
};

// `lead`: 25 fields.
struct Lead {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  base::DragModelArg drag_model{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  double wind_speed{};
  double wind_direction{};
  bool use_powder_sensitivity = false;
  std::optional<double> powder_temp_sensitivity;
  std::optional<double> powder_temp;
  std::optional<std::string> powder_temp_curve;
  double target_speed{};
  double target_angle{};
  std::optional<double> target_length;
  double start{};
  double end{};
  double step{};
  base::AdjustmentUnit adjustment_unit{};
  base::OutputFormat output{};

  TypedArguments typed;
};

// `wind-card`: 20 fields.
struct WindCard {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  base::DragModelArg drag_model{};
  double zero_distance{};
  std::string wind_speeds;  // comma-separated, default "5,10,15,20"
  std::optional<double> wind_angle;
  std::optional<std::string> wind_angles;  // comma-separated degrees
  double start{};
  double end{};
  double step{};
  base::AdjustmentUnit adjustment_unit{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  base::OutputFormat output{};

  TypedArguments typed;
};

// `stability`: 10 fields.
struct Stability {
  std::optional<std::string> profile;
  std::optional<double> mass;
  std::optional<double> diameter;
  double length{};      // bullet length
  double twist_rate{};  // length of one turn
  std::optional<double> velocity;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double altitude{};
  base::OutputFormat output{};

  TypedArguments typed;
};

// `range-table`: 19 fields.
struct RangeTable {
  std::optional<std::string> profile;
  std::optional<double> velocity;
  std::optional<double> bc;
  std::optional<double> mass;
  std::optional<double> diameter;
  base::DragModelArg drag_model{};
  double zero_distance{};
  double start{};
  double end{};
  double step{};
  double wind_speed{};
  double wind_direction{};
  base::AdjustmentUnit adjustment_unit{};
  std::optional<double> sight_height;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  base::OutputFormat output{};

  TypedArguments typed;
};

// ---- `profile` sub-commands, in declaration order ---------------------------

// `profile save`: 21 fields, the values of a new profile.
struct ProfileSave {
  std::string name;  // positional
  double velocity{};
  double bc{};
  double mass{};
  double diameter{};
  base::DragModelArg drag_model{};
  std::optional<double> twist_rate;
  std::optional<double> sight_height;
  std::optional<double> zero_distance;
  std::optional<double> temperature;
  std::optional<double> pressure;
  double humidity{};
  double altitude{};
  std::optional<std::string> bullet_name;
  std::optional<double> wind_speed;
  std::optional<double> wind_direction;
  std::optional<double> shooting_angle;
  std::optional<double> auto_zero;
  std::optional<bool> twist_right;
  std::optional<bool> use_bc_segments;
  std::optional<double> bullet_length;

  TypedArguments typed;
};

// `profile import`: 4 fields.
struct ProfileImport {
  std::filesystem::path file;  // positional, the .a7p file
  std::optional<std::string> name;
  bool dry_run = false;
  bool strict = false;

  TypedArguments typed;
};

// `profile list`: no field.
struct ProfileList {
  TypedArguments typed;
};

// `profile show`: 1 field.
struct ProfileShow {
  std::string name;  // positional

  TypedArguments typed;
};

// `profile delete`: 1 field.
struct ProfileDelete {
  std::string name;  // positional

  TypedArguments typed;
};

// The chosen `profile` sub-command; alternatives in declaration order.
using ProfileAction = std::variant<ProfileSave, ProfileImport, ProfileList, ProfileShow, ProfileDelete>;

// `profile`: the chosen sub-command.
struct Profile {
  ProfileAction action;
};

// `completions`: the shell to write a completion script for.
struct Completions {
  base::CompletionShell shell{};

  TypedArguments typed;
};

// The chosen top-level command; alternatives in declaration order.
using Commands = std::variant<SolveJson, Mcp, Trajectory, MonteCarlo, Zero, EstimateBC, GenerateBCSegments,
                              TrueVelocity, Mpbr, ComeUps, Lead, WindCard, Stability, RangeTable, Profile,
                              Completions>;

// The root record of one parsed command line.
struct Cli {
  base::UnitSystem units{};  // global `--units` / `-u`
  Commands subcommand;
  bool units_typed = false;  // `--units` was typed somewhere on the command line
};

}  // namespace orvane::commands
