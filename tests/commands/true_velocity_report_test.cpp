// The two truing reports on hand-made results: every line of the tables,
// the CSV rows and the JSON documents, unit labels, optional parts and
// non-finite numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>

#include "commands/true_velocity_fit_report.h"
#include "commands/true_velocity_report.h"

namespace orvane::commands {
namespace {

// Each box frame has 60 '═' characters between corners, and every table line must match this
// width.
const std::string kTop = "╔════════════════════════════════════════════════════════════╗\n";
const std::string kSeparator = "╠════════════════════════════════════════════════════════════╣\n";
const std::string kBottom = "╚════════════════════════════════════════════════════════════╝\n";

// What a report writes, and the refusal the command ends with instead
// (status 0 either way).
struct Written {
  std::string out;
  std::string refusal;
};

// If the outcome is an error, this records the failure and returns the output with an empty
// refusal, so the caller's own checks still run.
Written written(const std::ostringstream& out, const CommandOutcome& outcome) {
  EXPECT_TRUE(outcome);
  if (!outcome) return {out.str(), ""};
  EXPECT_EQ(outcome->status, 0);
  return {out.str(), outcome->refusal};
}

Written velocity_report(const VelocityTruingDisplay& result, base::OutputFormat format) {
  std::ostringstream out;
  const CommandOutcome outcome = write_true_velocity_result(out, result, format);
  return written(out, outcome);
}

// The adjustment fields stay unset, which is the no-chronograph case; this shows as blank CSV
// cells and no adjustment block in the table.
VelocityTruingDisplay local_result() {
  VelocityTruingDisplay r;
  r.velocity_unit = "fps";
  r.confidence = "medium";
  r.iterations = 13;
  r.effective_velocity = 2543.1884765625;
  r.final_error_mil = -0.01804;
  r.calculated_drop_mil = 4.98196;
  r.measured_drop_mil = 5.0;
  return r;
}

TEST(VelocityTruingReport, TableWithoutChronograph) {
  // Effective velocity shows 1 decimal (2543.1884765625 → 2543.2), final error 4 decimals and
  // drops 2 decimals.
  const std::string expected =
      "\n" + kTop + "║           VELOCITY TRUING RESULTS                          ║\n" + kSeparator +
      "║  Effective Muzzle Velocity:   2543.2  fps                 ║\n" + kSeparator +
      "║  Confidence:                  medium                        ║\n"
      "║  Iterations:                      13                        ║\n"
      "║  Final Error:                -0.0180 MIL                  ║\n"
      "║  Calculated Drop:               4.98 MIL                  ║\n"
      "║  Measured Drop:                 5.00 MIL                  ║\n" +
      kBottom + "\n";
  const Written w = velocity_report(local_result(), base::OutputFormat::Table);
  EXPECT_EQ(w.out, expected);
  EXPECT_EQ(w.refusal, "");
}

TEST(VelocityTruingReport, MetricTableWithChronographAndBcTable) {
  VelocityTruingDisplay r = local_result();
  r.velocity_unit = "m/s";
  r.imperial = false;
  // Effective velocity is printed as given in velocity_unit. The adjustment field is in fps and
  // gets converted: 10 fps × 0.3048 = 3.048, shown as +3.0 m/s.
  r.effective_velocity = 775.2;
  r.velocity_adjustment_fps = 10.0;
  r.adjustment_percent = 0.3937;
  r.used_bc_table = true;
  // A NaN error prints as "NaN" in the table, while JSON writes it as null.
  r.final_error_mil = std::numeric_limits<double>::quiet_NaN();
  const std::string expected =
      "\n" + kTop + "║           VELOCITY TRUING RESULTS                          ║\n" + kSeparator +
      "║  Effective Muzzle Velocity:    775.2  m/s                 ║\n"
      "║  Adjustment from Chrono:        +3.0  m/s                 ║\n"
      "║  Adjustment Percentage:        +0.39%                      ║\n" +
      kSeparator +
      "║  Confidence:                  medium                        ║\n"
      "║  Iterations:                      13                        ║\n"
      "║  Final Error:                    NaN MIL                  ║\n"
      "║  Calculated Drop:               4.98 MIL                  ║\n"
      "║  Measured Drop:                 5.00 MIL                  ║\n" +
      kSeparator + "║  BC5D Table:                     Yes                       ║\n" + kBottom + "\n";
  EXPECT_EQ(velocity_report(r, base::OutputFormat::Table).out, expected);
}

TEST(VelocityTruingReport, PercentageAloneIsNotShownInTheTable) {
  VelocityTruingDisplay r = local_result();
  r.adjustment_percent = 1.5;
  const std::string table = velocity_report(r, base::OutputFormat::Table).out;
  // The table's adjustment block needs a velocity adjustment; a percentage alone does not bring it
  // in. The CSV still writes that percentage.
  EXPECT_EQ(table.find("Adjustment"), std::string::npos) << table;
  EXPECT_EQ(velocity_report(r, base::OutputFormat::Csv).out,
            "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,"
            "final_error_mil,calculated_drop_mil,used_bc_table\n"
            "2543.2,fps,,1.50,medium,13,-0.0180,4.98,false\n");
}

TEST(VelocityTruingReport, Csv) {
  VelocityTruingDisplay r = local_result();
  EXPECT_EQ(velocity_report(r, base::OutputFormat::Csv).out,
            "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,"
            "final_error_mil,calculated_drop_mil,used_bc_table\n"
            "2543.2,fps,,,medium,13,-0.0180,4.98,false\n");
  r.imperial = false;
  r.velocity_unit = "m/s";
  r.velocity_adjustment_fps = -10.0;
  r.adjustment_percent = -0.5;
  r.final_error_mil = std::numeric_limits<double>::infinity();
  r.used_bc_table = true;
  // Infinity prints as "inf", and booleans print lowercase.
  EXPECT_EQ(velocity_report(r, base::OutputFormat::Csv).out,
            "effective_velocity,unit,adjustment,adjustment_pct,confidence,iterations,"
            "final_error_mil,calculated_drop_mil,used_bc_table\n"
            "2543.2,m/s,-3.0,-0.50,medium,13,inf,4.98,true\n");
}

TEST(VelocityTruingReport, ServiceConfidenceStaysOneFieldOfOneRow) {
  VelocityTruingDisplay r = local_result();
  // Holds a comma, quotes, a newline and an ESC control sequence to test escaping in all three
  // formats.
  r.confidence = "high, \"very\"\nextra,row\x1b[2J";
  const std::string csv = velocity_report(r, base::OutputFormat::Csv).out;
  // The literal is split after \xBD because a following 'e' would otherwise be read as another hex
  // digit of that escape. CSV quotes the field, doubles the inner quotes and replaces each control
  // character with U+FFFD.
  EXPECT_NE(csv.find("\n2543.2,fps,,,\"high, \"\"very\"\"\xEF\xBF\xBD" "extra,row\xEF\xBF\xBD[2J\",13,"),
            std::string::npos)
      << csv;
  // Exactly two newlines means one header and one data row; the embedded newline did not start a
  // new row.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
  const std::string table = velocity_report(r, base::OutputFormat::Table).out;
  EXPECT_EQ(table.find('\x1b'), std::string::npos);
  EXPECT_NE(
      velocity_report(r, base::OutputFormat::Json).out.find(R"("confidence": "high, \"very\"\nextra,row\u001b[2J")"),
      std::string::npos);
}

TEST(VelocityTruingReport, Json) {
  VelocityTruingDisplay r = local_result();
  r.effective_velocity = 2650.0;
  r.calculated_drop_mil = 5.0;
  r.final_error_mil = std::numeric_limits<double>::quiet_NaN();
  // JSON keys come out in alphabetical order. Unset adjustment keys are omitted, and a NaN error
  // becomes null.
  EXPECT_EQ(velocity_report(r, base::OutputFormat::Json).out,
            "{\n"
            "  \"calculated_drop_mil\": 5.0,\n"
            "  \"confidence\": \"medium\",\n"
            "  \"effective_velocity\": 2650.0,\n"
            "  \"final_error_mil\": null,\n"
            "  \"iterations\": 13,\n"
            "  \"measured_drop_mil\": 5.0,\n"
            "  \"used_bc_table\": false,\n"
            "  \"velocity_unit\": \"fps\"\n"
            "}\n");
  r.imperial = false;
  r.velocity_unit = "m/s";
  r.velocity_adjustment_fps = 10.0;
  r.adjustment_percent = 0.25;
  const std::string json = velocity_report(r, base::OutputFormat::Json).out;
  EXPECT_EQ(json.rfind("{\n  \"adjustment_percent\": 0.25,\n", 0), 0u) << json;
  // JSON keeps the converted adjustment unrounded, 10 × 0.3048 = 3.048, where the table shows 3.0.
  EXPECT_NE(json.find("  \"velocity_adjustment\": 3.048,\n  \"velocity_unit\": \"m/s\"\n}\n"),
            std::string::npos)
      << json;
}

TEST(VelocityTruingReport, RefusesPdf) {
  // Nothing is written to the stream for PDF; only the refusal text is returned.
  const Written w = velocity_report(local_result(), base::OutputFormat::Pdf);
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(w.refusal,
            "Error: PDF output is not supported for velocity truing results.\n"
            "Hint: Use --output json, --output csv, or --output table instead.\n");
}

analysis::MultiTruingReport joint_report() {
  analysis::MultiTruingReport r;
  // Observations pair a range in yards with a drop in the requested unit. The metric reports show
  // 600 yd as 548.6 m, while the drops are printed unchanged under any unit label.
  r.observations = {{600.0, 5.0}, {300.0, 1.5}};
  r.predicted_drops = {4.97312, 1.54811};
  // Each residual is predicted minus observed: 4.97312 − 5.0 = −0.02688.
  r.residuals = {-0.02688, 0.04811};
  r.quality_line = "Joint MV+BC fit, excellent: RMS residual 0.039 mil, conditioning 124";
  r.fitted_muzzle_velocity = 2416.84;
  r.fitted_bc = 0.33158;
  r.input_bc = 0.3;
  r.rms_residual = 0.03897;
  r.iterations = 12;
  r.bc_sensitivity_ratio = 0.22481;
  // The diagnostics line rounds this value to a whole number, 124, while the CSV keeps 123.7.
  r.condition_number = 123.7;
  r.mode = analysis::TruingMode::JointMvBc;
  r.converged = true;
  return r;
}

analysis::MultiTruingReport held_report() {
  analysis::MultiTruingReport r = joint_report();
  r.mode = analysis::TruingMode::MvOnly;
  // In the held case the fitted BC equals the input BC, and the infinite condition number prints
  // as "inf" in text and CSV.
  r.fitted_bc = 0.3;
  r.bc_hold_reason = "observation ranges are too similar to separate MV from BC (condition "
                     "inf > 1e3); BC held at input 0.300";
  r.quality_line = "MV-only fit, excellent: RMS residual 0.039 moa (BC held fixed)";
  r.condition_number = std::numeric_limits<double>::infinity();
  r.converged = false;
  return r;
}

Written multi_report(const analysis::MultiTruingReport& r, base::DropUnit unit, bool imperial,
                     std::optional<double> chrono, base::OutputFormat format) {
  std::ostringstream out;
  const CommandOutcome outcome = write_multi_truing_result(out, r, unit, imperial, chrono, format);
  return written(out, outcome);
}

TEST(MultiTruingReport, TextOfAJointFit) {
  const std::string rule = "  " + std::string(56, '-') + "\n";
  // In the table, a residual always carries a sign and RMS has 3 decimals. The quality line is
  // echoed as given.
  EXPECT_EQ(multi_report(joint_report(), base::DropUnit::Mil, true, std::nullopt, base::OutputFormat::Table).out,
            "\n=== VELOCITY + BC TRUING (multi-observation) ===\n\n"
            "  Fitted muzzle velocity:    2416.8 fps\n"
            "  Fitted BC:                 0.3316  (input 0.3000)\n"
            "\n"
            "  Range (yd)  Observed (mil)  Predicted (mil)   Resid (mil)\n" +
                rule +
                "       600.0           5.000           4.973        -0.027\n"
                "       300.0           1.500           1.548        +0.048\n" +
                rule +
                "  RMS residual: 0.039 mil   |   iterations: 12\n"
                "\n"
                "  Joint MV+BC fit, excellent: RMS residual 0.039 mil, conditioning 124\n"
                "  Diagnostics: BC sensitivity ratio 0.2248, conditioning 124\n"
                "\n");
}

TEST(MultiTruingReport, MetricTextOfAHeldFitWithChronograph) {
  // Fitted 2416.84 fps is 736.7 m/s. Against a 2400 fps chronograph the difference is 16.84 fps,
  // which is +5.1 m/s and 16.84 / 2400 = +0.70%.
  const std::string text =
      multi_report(held_report(), base::DropUnit::Moa, false, 2400.0, base::OutputFormat::Table).out;
  for (const char* line : {
           "  Fitted muzzle velocity:     736.7 m/s\n",
           "  BC:                        0.3000  (held; not fitted)\n",
           "  Adjustment from chrono:      +5.1 m/s\n",
           "  Adjustment percentage:      +0.70%\n",
           "   Range (m)  Observed (moa)  Predicted (moa)   Resid (moa)\n",
           "       548.6           5.000           4.973        -0.027\n",
           "  RMS residual: 0.039 moa   |   iterations: 12 (not fully converged)\n",
           "  Note: observation ranges are too similar to separate MV from BC (condition inf > "
           "1e3); BC held at input 0.300\n",
           "  Diagnostics: BC sensitivity ratio 0.2248, conditioning inf\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }
}

TEST(MultiTruingReport, Csv) {
  // Two CSV blocks are separated by a blank line: per-observation rows with 4 decimals and a
  // signed residual, then one summary row. The chronograph value adds no columns to either block.
  EXPECT_EQ(multi_report(joint_report(), base::DropUnit::Mil, true, 2400.0, base::OutputFormat::Csv).out,
            "range_yd,observed_drop_mil,predicted_drop_mil,residual_mil\n"
            "600.0,5.0000,4.9731,-0.0269\n"
            "300.0,1.5000,1.5481,+0.0481\n"
            "\n"
            "fitted_muzzle_velocity_fps,bc_fitted,fitted_bc,input_bc,rms_residual_mil,iterations,"
            "converged,bc_sensitivity_ratio,condition_number\n"
            "2416.8,true,0.3316,0.3000,0.0390,12,true,0.2248,123.7\n");
  const std::string held =
      multi_report(held_report(), base::DropUnit::Inches, false, std::nullopt, base::OutputFormat::Csv).out;
  EXPECT_EQ(held.rfind("range_m,observed_drop_in,predicted_drop_in,residual_in\n548.6,", 0), 0u)
      << held;
  EXPECT_NE(held.find("\nfitted_muzzle_velocity_m/s,bc_fitted,fitted_bc,input_bc,rms_residual_in,"),
            std::string::npos)
      << held;
  EXPECT_NE(held.find("\n736.7,false,0.3000,0.3000,0.0390,12,false,0.2248,inf\n"), std::string::npos)
      << held;
}

TEST(MultiTruingReport, Json) {
  analysis::MultiTruingReport r = held_report();
  r.observations.resize(1);
  r.predicted_drops.resize(1);
  r.residuals.resize(1);
  r.fitted_muzzle_velocity = 2400.0;
  r.fitted_bc = 0.25;
  r.input_bc = 0.25;
  r.bc_hold_reason = "held";
  r.quality_line = "q";
  r.rms_residual = 0.5;
  r.bc_sensitivity_ratio = 0.125;
  // With a chronograph value of 0.0, velocity_adjustment is the whole fitted 2400.0 and
  // adjustment_percent is written as 0.0. The infinite condition number becomes null, and nested
  // legend and observation keys are sorted too.
  EXPECT_EQ(multi_report(r, base::DropUnit::Moa, true, 0.0, base::OutputFormat::Json).out,
            "{\n"
            "  \"adjustment_percent\": 0.0,\n"
            "  \"bc_fitted\": false,\n"
            "  \"bc_hold_reason\": \"held\",\n"
            "  \"bc_sensitivity_ratio\": 0.125,\n"
            "  \"condition_number\": null,\n"
            "  \"converged\": false,\n"
            "  \"fitted_bc\": 0.25,\n"
            "  \"fitted_muzzle_velocity\": 2400.0,\n"
            "  \"input_bc\": 0.25,\n"
            "  \"iterations\": 12,\n"
            "  \"legend\": {\n"
            "    \"units\": {\n"
            "      \"drop\": \"moa\",\n"
            "      \"range\": \"yd\",\n"
            "      \"velocity\": \"fps\"\n"
            "    }\n"
            "  },\n"
            "  \"mode\": \"mv_only\",\n"
            "  \"observations\": [\n"
            "    {\n"
            "      \"observed_drop_moa\": 5.0,\n"
            "      \"predicted_drop_moa\": 4.97312,\n"
            "      \"range_yd\": 600.0,\n"
            "      \"residual_moa\": -0.02688\n"
            "    }\n"
            "  ],\n"
            "  \"quality\": \"q\",\n"
            "  \"rms_residual_moa\": 0.5,\n"
            "  \"velocity_adjustment\": 2400.0,\n"
            "  \"velocity_unit\": \"fps\"\n"
            "}\n");
  const std::string joint =
      multi_report(joint_report(), base::DropUnit::Mil, false, std::nullopt, base::OutputFormat::Json).out;
  // Without a hold reason or a chronograph value, those keys are left out. The range key switches
  // to range_m for metric output.
  EXPECT_EQ(joint.find("bc_hold_reason"), std::string::npos);
  EXPECT_EQ(joint.find("adjustment"), std::string::npos);
  EXPECT_NE(joint.find("\"mode\": \"joint_mv_bc\""), std::string::npos);
  EXPECT_NE(joint.find("\"range_m\": 548.6"), std::string::npos) << joint;
}

TEST(MultiTruingReport, RefusesPdf) {
  // The multi-observation report refuses PDF with the same message as the single-result report.
  const Written w = multi_report(joint_report(), base::DropUnit::Mil, true, std::nullopt, base::OutputFormat::Pdf);
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(w.refusal,
            "Error: PDF output is not supported for velocity truing results.\n"
            "Hint: Use --output json, --output csv, or --output table instead.\n");
}

}  // namespace
}  // namespace orvane::commands
