#include "output_report.h"

#include <string>

#include "output_lines.h"
#include "platform.h"
#include "record_layout.h"

namespace veltrano {
namespace {

constexpr std::string_view kDegreeLetters = "LQC";
// The name of the output file is held, and shown in the report, with a trailing blank that the
// file on disk does not have.
constexpr std::size_t kFileNameLength = 15;

// The 16 characters of the name, "veltran_X00.dat " filled in.
std::string output_file_name(std::int32_t ideg, std::int32_t nrr) {
  static const RecordLayout one_digit = RecordLayout::of("(i1)");
  static const RecordLayout two_digits = RecordLayout::of("(i2)");
  std::string veltfile = "veltran_X00.dat ";
  veltfile[8] = kDegreeLetters[static_cast<std::size_t>(ideg) - 1];
  if (nrr > 9) {
    write_into_text(veltfile, 9, two_digits, nrr);
  } else {
    write_into_text(veltfile, 10, one_digit, nrr);
  }
  return veltfile;
}

void write_output_file(const std::string& name, const AgeList& ages, const KnotVector& knots,
                       const BasisTable& table, RunContext& context) {
  // Everything that the lines need is at hand before the file is created or truncated.
  const OutputLines lines(table, knots.nrr, context.profile.signed_negative_zero,
                          context.profile.line_end);
  OutputFile file(context.directory / name, name);
  for (std::int32_t j = 0; j < ages.nages; ++j) {
    lines.append(file.buffer(), j, ages.iiage[static_cast<std::size_t>(j)]);
    file.write_if_full();
  }
  file.close();
}

void write_report(std::int32_t ideg, const AgeList& ages, const KnotVector& knots,
                  const std::string& veltfile, Console& console) {
  static const RecordLayout last_line = RecordLayout::of("(1x,a,1h\",a,1h\")");
  console.list({"number of ages            = ", ages.nages});
  console.list({" ... range                  ", ages.first(), ages.last()});
  console.list({"degree of polynomial      = ", ideg});
  console.list({"number of knots           = ", knots.nknots});
  console.list({"number of RR coefficients = ", knots.nrr});
  if (knots.equidistant) console.list({"Uniform spline with auxiliary knots outside range"});
  console.fixed(last_line, {"output file               : ", veltfile});
}

}  // namespace

void write_output_and_report(std::int32_t ideg, const AgeList& ages, const KnotVector& knots,
                             const BasisTable& table, RunContext& context) {
  const std::string veltfile = output_file_name(ideg, knots.nrr);
  write_output_file(veltfile.substr(0, kFileNameLength), ages, knots, table, context);
  write_report(ideg, ages, knots, veltfile, context.console);
}

}  // namespace veltrano
