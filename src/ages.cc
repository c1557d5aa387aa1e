/*
 * Settles the spline degree and builds the list of ages. The ages come from "ages.dat" in the run
 * directory or, when the settings ask for it or that file is missing, from a typed minimum,
 * maximum and step. The file is gone through twice: a count pass sizes the table, then a read pass
 * fills the slots its records name. Bad input ends the run, through a Stop with a short text or
 * through unusable() with an explanation.
 */
#include "ages.h"

#include <limits>
#include <string>

#include "platform.h"
#include "run_end.h"

namespace veltrano {
namespace {

constexpr std::string_view kAgesFile = "ages.dat            ";  // 20 characters
constexpr std::string_view kAgesFileName = "ages.dat";

// Needs nages to be at least 1, because first() and last() index slots 0 and nages - 1.
void echo_ages(const AgeList& ages, Console& console) {
  static const RecordLayout count_layout = RecordLayout::of("(a,t30,1h=,i8)");
  static const RecordLayout range_layout = RecordLayout::of("(a,t30,1h=,2i8)");
  console.fixed(count_layout, {"No. of ages", ages.nages});
  console.fixed(range_layout, {"Age range", ages.first(), ages.last()});
}

// Count pass: the number of records whose first item reads as a number.
std::int32_t count_records(InputFile& file, const Profile& profile) {
  std::int32_t count = 0;
  double ignored = 0;
  while (FreeFormRead(file, profile).real(ignored) == ReadStatus::kOk) {
    // Tested before the increment, which would otherwise overflow a signed 32-bit count.
    if (count == std::numeric_limits<std::int32_t>::max()) {
      unusable("\"ages.dat\" holds more records than an age list can");
    }
    ++count;
  }
  return count;
}

// Read pass: each record names the slot of its own age. Returns whether any record read.
bool read_records(InputFile& file, AgeList& ages, std::int32_t count, RunContext& context,
                  bool verbose) {
  bool any = false;
  for (;;) {
    FreeFormRead read(file, context.profile);
    // The position is read straight into ages.nages, so after the loop nages holds the last
    // position read, not the number of records: positions 1, 3, 2 leave it at 2.
    if (read.integer(ages.nages) != ReadStatus::kOk) return any;
    // Positions count from 1, and this test keeps the index below inside the table of `count`
    // slots.
    if (ages.nages < 1 || ages.nages > count) {
      unusable("line " + std::to_string(read.line_number()) +
               " of \"ages.dat\" gives the position " + std::to_string(ages.nages) +
               ", outside 1 to " + std::to_string(count) + ", the number of its records");
    }
    std::int32_t& slot = ages.iiage[static_cast<std::size_t>(ages.nages) - 1];
    if (read.integer(slot) != ReadStatus::kOk) return any;
    any = true;
    if (verbose) context.console.list({"age", ages.nages, slot});
  }
}

AgeList read_ages_file(RunContext& context, bool verbose) {
  InputFile file(context.directory / kAgesFileName, kAgesFileName);
  const std::int32_t count = count_records(file, context.profile);
  if (count == 0) unusable("\"ages.dat\" holds no age: no line of it reads as a record");
  AgeList ages;
  ages.iiage = Table<std::int32_t>::allocate(static_cast<std::size_t>(count), "the ages");
  // A null item leaves its variable as it was, so a first record without a position takes slot
  // `count`.
  ages.nages = count;
  file.rewind();
  if (!read_records(file, ages, count, context, verbose)) {
    unusable("\"ages.dat\" holds no age: its first record does not read as two integers");
  }
  return ages;
}

AgeList typed_in_range(RunContext& context) {
  // A null answer keeps these zeros, so a null step fails the test for at least 1.
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 0;
  context.console.list({"Minimum age ?"});
  context.answers.read(minimum, "Minimum age ?");
  context.console.list({"Maximum age ?"});
  context.answers.read(maximum, "Maximum age ?");
  if (maximum <= minimum) {
    context.console.list({"error : max. age must be greater than min. age"});
    throw Stop{"Veltrano"};
  }
  // Widened first, since the difference of two 32-bit ages can need 33 bits.
  const std::int64_t slots = std::int64_t{maximum} - minimum + 1;
  if (slots > std::numeric_limits<std::int32_t>::max()) {
    unusable("the age range " + std::to_string(minimum) + " to " + std::to_string(maximum) +
             " is too wide: maximum - minimum + 1 must not exceed " +
             std::to_string(std::numeric_limits<std::int32_t>::max()));
  }
  context.console.list({"Step size ?"});
  context.answers.read(step, "Step size ?");
  if (step < 1) unusable("the step size " + std::to_string(step) + " must be at least 1");

  AgeList ages;
  // Sized by the whole span, whatever the step: 10 to 20 by 3 allocates 11 slots but uses 10 / 3 +
  // 1 = 4, for 10, 13, 16 and 19. As 19 is below 20, the warning follows.
  ages.iiage = Table<std::int32_t>::allocate(static_cast<std::size_t>(slots), "the ages");
  ages.nages = static_cast<std::int32_t>((std::int64_t{maximum} - minimum) / step + 1);
  for (std::int32_t k = 0; k < ages.nages; ++k) {
    ages.iiage[static_cast<std::size_t>(k)] =
        static_cast<std::int32_t>(minimum + std::int64_t{k} * step);
  }
  if (ages.last() < maximum) {
    context.console.list({"Warning : Age range not a multiple of step size !"});
  }
  return ages;
}

}  // namespace

void take_degree(RunSettings& settings, RunContext& context) {
  if (settings.deggiven) return;
  static constexpr std::string_view kPrompt = "degree ? (1=linear, 2=quad., 3=cubic)";
  context.console.list({kPrompt});
  context.answers.read(settings.ideg, kPrompt);
  // Also catches a null answer that left an unusable degree in the settings; a degree given
  // beforehand returns above, untested here.
  if (settings.ideg < 1 || settings.ideg > 3) throw Stop{"wrong degree"};
}

AgeList obtain_ages(RunSettings& settings, RunContext& context) {
  if (!settings.opta && !entry_exists(context.directory / kAgesFileName)) {
    context.console.list({"File", kAgesFile, "does not exist !"});
    // Stays set in the caller's settings after the return.
    settings.opta = true;
  }
  AgeList ages =
      settings.opta ? typed_in_range(context) : read_ages_file(context, settings.verbose);
  if (settings.verbose) echo_ages(ages, context.console);
  return ages;
}

}  // namespace veltrano
