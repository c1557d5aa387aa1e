/*
 * Settles where the knots of a run lie and builds two tables: the knots proper, and an extended
 * vector with `ideg` more on each side. The knots are either read from a file in two passes, one
 * to count and one to store, or spaced evenly over the ages. Both ways check the number of basis
 * functions before extend_knots allocates the extended vector, then fill its two ends themselves.
 * Input that cannot be used ends the run.
 */
#include "knots.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "free_form.h"
#include "platform.h"
#include "run_end.h"

namespace veltrano {
namespace {

constexpr std::string_view kKnotsFileName = "knots";

std::int64_t basis_count(std::int64_t nknots, std::int32_t ideg) {
  // Four knots of degree 3 give 4 + 3 - 1 = 6. The sum is taken in 64 bits because the knot count
  // may be the largest 32-bit integer.
  return nknots + ideg - 1;
}

void check_basis_count(std::int64_t nknots, std::int32_t ideg) {
  const std::int64_t nrr = basis_count(nknots, ideg);
  if (nrr > kMostBasisFunctions) {
    // Solving nknots + ideg - 1 <= 99 for nknots gives the limit in the message: 97 knots at
    // degree 3.
    unusable(std::to_string(nknots) + " knots of degree " + std::to_string(ideg) + " give " +
             std::to_string(nrr) + " basis functions; the output file holds at most " +
             std::to_string(kMostBasisFunctions) + ", so at most " +
             std::to_string(kMostBasisFunctions + 1 - ideg) + " knots");
  }
}

// Once the number of knots has passed its checks (it fits the output file): the extended
// vector with the knots in its middle; the `ideg` knots on each side are the caller's.
void extend_knots(KnotVector& knots, std::int32_t ideg) {
  // With 5 knots of degree 3 the vector has 11 places: 0 to 2 on the left, 3 to 7 for the knots, 8
  // to 10 on the right.
  const std::int32_t ntot = knots.nknots + 2 * ideg;
  knots.nrr = static_cast<std::int32_t>(basis_count(knots.nknots, ideg));
  knots.tvec = Table<double>::allocate(static_cast<std::size_t>(ntot), "the knot vector");
  std::copy(knots.kvec.data(), knots.kvec.data() + knots.kvec.size(),
            knots.tvec.data() + static_cast<std::size_t>(ideg));
}

std::int32_t count_knots(InputFile& file, const Profile& profile) {
  std::int32_t count = 0;
  // The first read that is not kOk ends the count, so knots after it are ignored. The bound keeps
  // `++count` from overflowing.
  while (count < std::numeric_limits<std::int32_t>::max() &&
         FreeFormRead(file, profile).skip_real() == ReadStatus::kOk) {
    ++count;
  }
  return count;
}

void check_coverage(const KnotVector& knots, const AgeList& ages, Console& console) {
  const double first_knot = knots.kvec[0];
  const double last_knot = knots.kvec[static_cast<std::size_t>(knots.nknots) - 1];
  const double a = ages.first();
  const double b = ages.last();
  // The first knot may equal the first age, but the last must lie beyond the last age: for ages 20
  // to 60, knots from 20 to 60 are refused and knots from 20 to 61 pass.
  if (first_knot > a || last_knot <= b) {
    console.list({"range of ages and knots specified disagree !"});
    console.list({"external knots given =", first_knot, last_knot});
    console.list({"range of ages found  =", ages.first(), ages.last()});
    throw Stop{"Veltrano"};
  }
}

void clamp_user_knots(KnotVector& knots, std::int32_t ideg) {
  const auto n = static_cast<std::size_t>(knots.nknots);
  const auto d = static_cast<std::size_t>(ideg);
  extend_knots(knots, ideg);
  // Degree 3 turns 10, 20, 30 into 10, 10, 10, 10, 20, 30, 30, 30, 30. `n - 1` needs at least one
  // knot, which the caller has made sure of.
  for (std::size_t i = 0; i < d; ++i)
    knots.tvec[i] = knots.kvec[0];
  for (std::size_t i = 0; i < d; ++i)
    knots.tvec[d + n + i] = knots.kvec[n - 1];
}

// Where the read pass of "knots" left a knot without a value: the first and the last knot,
// which the coverage check compares, and the first of those between them.
struct KnotsWithoutValue {
  struct Knot {
    std::int32_t position = 0;  // 0: every knot of its kind has a value
    long line = 0;
  };
  Knot first_or_last;
  Knot between;

  void note(std::int32_t position, long line, std::int32_t nknots) {
    // With 5 knots and no value for 2, 4 and 5, `between` keeps 2 and `first_or_last` keeps 5: the
    // first note of each kind stays.
    Knot& knot = position == 1 || position == nknots ? first_or_last : between;
    if (knot.position == 0) knot = Knot{position, line};
  }
};

[[noreturn]] void knot_without_value(const KnotsWithoutValue::Knot& knot) {
  unusable("knot " + std::to_string(knot.position) + " of \"knots\" (line " +
           std::to_string(knot.line) + ") has no value: its line begins with a comma or a slash");
}

// Reads the knots into kvec, echoing each when verbose; returns the knots that got no value.
KnotsWithoutValue read_knot_values(InputFile& file, Table<double>& kvec, std::int32_t nknots,
                                   RunContext& context, bool verbose) {
  KnotsWithoutValue without_value;
  for (std::int32_t i = 1; i <= nknots; ++i) {
    FreeFormRead read(file, context.profile);
    double& knot = kvec[static_cast<std::size_t>(i) - 1];
    if (read.real(knot) != ReadStatus::kOk) break;
    if (!read.stored()) without_value.note(i, read.line_number(), nknots);
    if (verbose) context.console.list({"knot", i, knot});
  }
  return without_value;
}

// The end knots must have values and every knot must be finite before the coverage check.
void check_knot_values(const Table<double>& kvec, std::int32_t nknots,
                       const KnotsWithoutValue& without_value) {
  // Going by position reports the earlier trouble first: an infinite knot 3 comes before a fifth
  // and last knot without a value.
  for (std::int32_t i = 1; i <= nknots; ++i) {
    if (without_value.first_or_last.position == i) knot_without_value(without_value.first_or_last);
    // A NaN makes both comparisons in check_coverage false and would pass there.
    if (!std::isfinite(kvec[static_cast<std::size_t>(i) - 1])) {
      unusable("knot " + std::to_string(i) + " of \"knots\" is not a finite number");
    }
  }
}

// The user's knots from the "knots" file at `path`.
KnotVector read_user_knots(const std::filesystem::path& path, const RunSettings& settings,
                           std::int32_t ideg, const AgeList& ages, RunContext& context) {
  KnotVector knots;
  InputFile file(path, kKnotsFileName);
  knots.nknots = count_knots(file, context.profile);
  context.console.list({"no. of user-specified knots =", knots.nknots});
  if (knots.nknots == 0)
    unusable(
        "\"knots\" holds no knot: its first line with an item "
        "does not read as a number");
  knots.kvec = Table<double>::allocate(static_cast<std::size_t>(knots.nknots), "the knots");
  file.rewind();
  const KnotsWithoutValue without_value =
      read_knot_values(file, knots.kvec, knots.nknots, context, settings.verbose);
  check_knot_values(knots.kvec, knots.nknots, without_value);
  check_coverage(knots, ages, context.console);
  // Left until now so that a wrong range of knots is reported ahead of a gap between them.
  if (without_value.between.position != 0) knot_without_value(without_value.between);
  check_basis_count(knots.nknots, ideg);
  clamp_user_knots(knots, ideg);
  return knots;
}

// Knots at equal distances from the first to the last age, their number from "-eq" or from
// the answer to the knots prompt.
KnotVector place_equidistant_knots(const RunSettings& settings, std::int32_t ideg,
                                   const AgeList& ages, RunContext& context) {
  KnotVector knots;
  knots.equidistant = true;
  knots.nknots = settings.nknots;
  if (!settings.nkgiven) {
    static const RecordLayout layout = RecordLayout::of("(a)");
    context.console.fixed(layout, {"No. of knots ?"});
    context.answers.read(knots.nknots, "No. of knots ?");
  }
  const std::int32_t nknots = knots.nknots;
  // One knot would make the divisor `nknots - 1` zero.
  if (nknots < 2) {
    unusable("equidistant knots need at least 2 knots, not " + std::to_string(nknots));
  }
  check_basis_count(nknots, ideg);

  const double first_age = ages.first();
  const double last_age = ages.last();
  // Ages 20 to 60 with 5 knots give dk = 10 and the knots 20, 30, 40, 50, 60.
  const double dk = (last_age - first_age) / static_cast<double>(nknots - 1);
  knots.kvec = Table<double>::allocate(static_cast<std::size_t>(nknots), "the knots");
  for (std::int32_t i = 1; i <= nknots; ++i) {
    // Multiplying, rather than adding dk again and again, keeps rounding errors from piling up.
    const double product = static_cast<double>(i - 1) * dk;
    knots.kvec[static_cast<std::size_t>(i) - 1] = product + first_age;
  }
  extend_knots(knots, ideg);
  const auto n = static_cast<std::size_t>(nknots);
  const auto d = static_cast<std::size_t>(ideg);
  // Degree 3 continues that example with -10, 0, 10 on the left and 70, 80, 90 on the right. The
  // right side is measured from last_age, as the last knot may differ from it by rounding.
  for (std::int32_t i = 1; i <= ideg; ++i) {
    const double left = static_cast<double>(ideg - i + 1) * dk;
    knots.tvec[static_cast<std::size_t>(i) - 1] = first_age - left;
    const double right = static_cast<double>(i) * dk;
    knots.tvec[d + n + static_cast<std::size_t>(i) - 1] = right + last_age;
  }
  return knots;
}

KnotVector knots_for(const RunSettings& settings, std::int32_t ideg, const AgeList& ages,
                     RunContext& context) {
  if (!settings.uniform) {
    const auto path = context.directory / kKnotsFileName;
    if (entry_exists(path)) return read_user_knots(path, settings, ideg, ages, context);
    // A missing file is no error: after this message the equidistant knots take over.
    static const RecordLayout layout = RecordLayout::of("(a,1h\",a,1h\",a)");
    context.console.fixed(layout, {"File ", kKnotsFileName, " does not exist !"});
  }
  return place_equidistant_knots(settings, ideg, ages, context);
}

}  // namespace

KnotVector obtain_knots(const RunSettings& settings, std::int32_t ideg, const AgeList& ages,
                        RunContext& context) {
  KnotVector knots = knots_for(settings, ideg, ages, context);
  if (settings.verbose) {
    context.console.list({"(Extended) Vector of knots ", knots.tvec.span()});
  }
  return knots;
}

}  // namespace veltrano
