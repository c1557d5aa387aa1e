/*
 * Carries one run through its stages in a fixed order, where later stages take what earlier ones
 * returned, and turns the way it ends into an exit status. A stage ends the run early by throwing
 * Stop or Fault; run_to_end catches these and other exceptions and hands back an Ending. Only
 * after standard output is flushed does run write the stop text or the fault report to the error
 * stream.
 */
#include "run.h"

#include <exception>
#include <new>
#include <variant>

#include "ages.h"
#include "basis_table.h"
#include "command_line.h"
#include "knots.h"
#include "output_report.h"
#include "platform.h"
#include "run_end.h"

namespace veltrano {
namespace {

using Ending = std::variant<std::monostate, Stop, Fault>;

void run_stages(std::span<const std::string> arguments, RunContext& context) {
  const RunSettings settings = scan_command_line(arguments, context.console, context.profile);
  const std::int32_t ideg = take_degree(settings, context);
  const AgeList ages = obtain_ages(settings, context);
  const KnotVector knots = obtain_knots(settings, ideg, ages, context);
  const BasisTable table = evaluate_basis(ideg, ages.used(), knots.tvec.span(), context.profile);
  require_finite_values(table, ages.used(), knots.nrr);
  write_output_and_report(ideg, ages, knots, table, context);
}

// Runs the stages, then hands standard output its last lines. A failure of that flush counts
// as the fault that ends the run, unless a fault has ended it already.
Ending run_to_end(std::span<const std::string> arguments, RunContext& context) {
  // Stays std::monostate when the stages run through, which gives status 0 and an empty error
  // stream.
  Ending ending;
  try {
    run_stages(arguments, context);
  } catch (Stop& stop) {
    ending = std::move(stop);
  } catch (Fault& fault) {
    // Stop and Fault derive from no standard exception, so they need handlers of their own.
    ending = std::move(fault);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception: after the next handler, exhausted memory would
    // count as an internal error.
    ending = Fault(FaultKind::kOutOfMemory, "out of memory");
  } catch (const std::exception& error) {
    ending = Fault(FaultKind::kInternalError, std::string("internal error: ") + error.what());
  } catch (...) {
    ending = Fault(FaultKind::kInternalError, "internal error: an unknown exception");
  }
  try {
    context.console.flush();
  } catch (Fault& fault) {
    // A Stop gives way here, and its text is then not written.
    if (!std::holds_alternative<Fault>(ending)) ending = std::move(fault);
  }
  return ending;
}

}  // namespace

int run(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
        std::ostream& err, const std::filesystem::path& directory, const Profile& profile) {
  // Declared first, so it is in place before a stage computes and is destroyed after the console
  // and answers.
  const FloatEnvironment environment(profile.tiny_operands_as_zero);
  Console console(out, profile);
  Answers answers(in, console, profile);
  RunContext context{profile, console, answers, directory};
  const Ending ending = run_to_end(arguments, context);
  if (const auto* stop = std::get_if<Stop>(&ending)) {
    if (!stop->text.empty()) err << profile.stop_prefix << stop->text << '\n';
  } else if (const auto* fault = std::get_if<Fault>(&ending)) {
    err << profile.name << ": " << fault->what << '\n';
    err.flush();
    return profile.exit_status(fault->kind, fault->is_directory);
  }
  err.flush();
  return 0;
}

}  // namespace veltrano
