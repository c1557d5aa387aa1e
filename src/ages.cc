/*
 * Settles two inputs of a run, the spline degree and the list of ages. Ages come either from
 * "ages.dat" or from a minimum, maximum and step typed in at prompts. The file is read twice: a
 * count pass sizes the table, then, after a rewind, a read pass puts each age into the slot its
 * record names, while SlotRecord notes which slots received one. Unusable input goes to
 * unusable(), and the code after those calls relies on it not returning.
 */
#include "ages.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "free_form.h"
#include "platform.h"
#include "report_quote.h"
#include "run_end.h"

namespace veltrano {
namespace {

constexpr std::string_view kAgesFile = "ages.dat            ";  // 20 characters
// Paths take this unpadded form, since trailing blanks would name a different file; the padded one
// appears only in the "does not exist" message.
constexpr std::string_view kAgesFileName = "ages.dat";

// Both layouts put the equals sign in column 30, so the values line up: the count or first age in
// columns 31 to 38, the last age in 39 to 46. The list must hold at least one age.
void echo_ages(const AgeList& ages, Console& console) {
  static const RecordLayout count_layout = RecordLayout::of("(a,t30,1h=,i8)");
  static const RecordLayout range_layout = RecordLayout::of("(a,t30,1h=,2i8)");
  console.fixed(count_layout, {"No. of ages", ages.nages});
  console.fixed(range_layout, {"Age range", ages.first(), ages.last()});
}

// Count pass: the number of records whose first item reads as a number.
std::int32_t count_records(InputFile& file, const Profile& profile) {
  std::int32_t count = 0;
  // Counting stops at the first record that fails. A first item such as 1.5 counts here but ends
  // the read pass, which wants an integer, so that pass may take fewer records than were counted.
  while (FreeFormRead(file, profile).skip_real() == ReadStatus::kOk) {
    // Tested before the increment, because stepping past 2147483647 would overflow the signed
    // counter.
    if (count == std::numeric_limits<std::int32_t>::max()) {
      unusable("\"ages.dat\" holds more records than an age list can");
    }
    ++count;
  }
  return count;
}

// What the read pass knows of the slots, so that a slot in use that holds no age from the
// file can be reported with the record that left it empty.
class SlotRecord {
 public:
  // Why a record that named a position left its slot without an age.
  enum class Why { kNoValue, kFileEnds, kAgeDoesNotRead };

  explicit SlotRecord(std::int32_t count)
      : state_(Table<unsigned char>::allocate(static_cast<std::size_t>(count), "the ages")) {}

  void filled(std::int32_t position) { state_[index(position)] = kFilled; }
  // The record on `line` named `position` but gave it no age (a null value or a slash).
  void left_empty(std::int32_t position, long line) {
    unsigned char& state = state_[index(position)];
    // A slot that already has an age keeps it. Only the first empty record is stored with its
    // line; a later one leaves just its state, so why_empty reports it without a line number.
    if (state != kNeverNamed) return;
    state = kNamedWithoutAge;
    if (!first_empty_) first_empty_ = Empty{position, line, Why::kNoValue, {}};
  }
  // The pass ended at the record on `line`, whose position read but whose age did not.
  void ended_without_age(std::int32_t position, long line, Why why, std::string_view item = {}) {
    // Leaves state_ alone, so a slot filled by an earlier record still counts as filled. The item
    // is copied because its reader is gone by the time check_all_filled runs.
    last_empty_ = Empty{position, line, why, std::string(item)};
  }
  void ended_at_line(long line) { end_line_ = line; }

  // The unusable-input fault for the first of the slots 1 to `nages` that holds no age.
  void check_all_filled(std::int32_t nages) const {
    for (std::int32_t position = 1; position <= nages; ++position) {
      if (state_[index(position)] != kFilled) {
        unusable("\"ages.dat\" gives no age for position " + std::to_string(position) + ": " +
                 why_empty(position));
      }
    }
  }

 private:
  // Nothing here writes this value into the table, so it must equal what a newly allocated slot
  // holds.
  static constexpr unsigned char kNeverNamed = 0;
  static constexpr unsigned char kNamedWithoutAge = 1;
  static constexpr unsigned char kFilled = 2;
  struct Empty {
    std::int32_t position;
    long line;
    Why why;
    std::string item;  // the age that did not read
  };

  // Positions count from 1. A 0 would wrap to a huge index, so the range must be checked before
  // any call.
  static std::size_t index(std::int32_t position) { return static_cast<std::size_t>(position) - 1; }

  static std::string told(const Empty& empty) {
    const std::string gives = "line " + std::to_string(empty.line) + " gives that position";
    switch (empty.why) {
      case Why::kNoValue:
        return gives + " with no value for its age";
      case Why::kFileEnds:
        return gives + ", but the file ends before its age";
      case Why::kAgeDoesNotRead:
        break;
    }
    return gives + ", but its age " + quote_input(empty.item) + " does not read as an integer";
  }

  // Tries the most specific reason first: the record that ended the pass, then the first empty
  // one, then the bare state.
  std::string why_empty(std::int32_t position) const {
    if (last_empty_ && last_empty_->position == position) return told(*last_empty_);
    if (first_empty_ && first_empty_->position == position) return told(*first_empty_);
    if (state_[index(position)] == kNamedWithoutAge) {
      return "a record gives that position with no value for its age";
    }
    std::string why = "no record names it";
    // Set only when the pass ended at a position that did not read; it stays 0 when an age ended
    // it.
    if (end_line_ > 0) {
      why += "; the records end at line " + std::to_string(end_line_) +
             ", which does not read as a position and an age";
    }
    return why;
  }

  Table<unsigned char> state_;
  std::optional<Empty> first_empty_;
  std::optional<Empty> last_empty_;
  long end_line_ = 0;
};

// Read pass: each record names the slot of its own age. The pass ends at the first record
// that does not read as two integers.
void read_records(InputFile& file, AgeList& ages, std::int32_t count, RunContext& context,
                  bool verbose) {
  using Why = SlotRecord::Why;
  SlotRecord slots(count);
  for (;;) {
    FreeFormRead read(file, context.profile);
    // The position goes straight into ages.nages, so the last one read becomes the number of ages
    // in use: records for positions 1, 3 and 2 leave nages at 2, and slot 3 is not used.
    if (read.integer(ages.nages) != ReadStatus::kOk) {
      slots.ended_at_line(read.line_number());
      break;
    }
    // Taken before the age is read, so that reports name the line of the position.
    const long line = read.line_number();
    if (ages.nages < 1 || ages.nages > count) {
      unusable("line " + std::to_string(line) + " of \"ages.dat\" gives the position " +
               std::to_string(ages.nages) + ", outside 1 to " + std::to_string(count) +
               ", the number of its records");
    }
    std::int32_t& slot = ages.iiage[static_cast<std::size_t>(ages.nages) - 1];
    const ReadStatus status = read.integer(slot);
    if (status == ReadStatus::kEndOfInput) {
      slots.ended_without_age(ages.nages, line, Why::kFileEnds);
      break;
    }
    // A bad age raises no fault here; check_all_filled does so only if a slot in use is still
    // empty.
    if (status != ReadStatus::kOk) {
      slots.ended_without_age(ages.nages, line, Why::kAgeDoesNotRead, read.failed_item());
      break;
    }
    if (read.stored()) {
      slots.filled(ages.nages);
    } else {
      slots.left_empty(ages.nages, line);
    }
    if (verbose) context.console.list({"age", ages.nages, slot});
  }
  slots.check_all_filled(ages.nages);
}

AgeList read_ages_file(RunContext& context, bool verbose) {
  InputFile file(context.directory / kAgesFileName, kAgesFileName);
  const std::int32_t count = count_records(file, context.profile);
  if (count == 0) unusable("\"ages.dat\" holds no age: no line of it reads as a record");
  AgeList ages;
  ages.iiage = Table<std::int32_t>::allocate(static_cast<std::size_t>(count), "the ages");
  // Starting value for the read pass, which overwrites it with each position it stores.
  ages.nages = count;
  file.rewind();
  read_records(file, ages, count, context, verbose);
  return ages;
}

AgeList typed_in_range(RunContext& context) {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  // With 0 as the start, an answer that stores nothing fails the check for at least 1.
  std::int32_t step = 0;
  context.console.list({"Minimum age ?"});
  context.answers.read(minimum, "Minimum age ?");
  context.console.list({"Maximum age ?"});
  context.answers.read(maximum, "Maximum age ?");
  if (maximum <= minimum) {
    context.console.list({"error : max. age must be greater than min. age"});
    throw Stop{"Veltrano"};
  }
  context.console.list({"Step size ?"});
  context.answers.read(step, "Step size ?");
  if (step < 1) unusable("the step size " + std::to_string(step) + " must be at least 1");
  // Widened first, as -2000000000 to 2000000000 would overflow 32 bits. The limit applies to the
  // whole span, whatever the step.
  const std::int64_t slots = std::int64_t{maximum} - minimum + 1;
  if (slots > std::numeric_limits<std::int32_t>::max()) {
    unusable("the age range " + std::to_string(minimum) + " to " + std::to_string(maximum) +
             " is too wide: maximum - minimum + 1 must not exceed " +
             std::to_string(std::numeric_limits<std::int32_t>::max()));
  }

  AgeList ages;
  ages.iiage = Table<std::int32_t>::allocate(static_cast<std::size_t>(slots), "the ages");
  // From 10 to 20 by 4 there are 11 slots but 10 / 4 + 1 = 3 ages: 10, 14 and 18. As 18 is below
  // 20, the warning follows.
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

std::int32_t take_degree(const RunSettings& settings, RunContext& context) {
  if (settings.deggiven) return settings.ideg;
  static constexpr std::string_view kPrompt = "degree ? (1=linear, 2=quad., 3=cubic)";
  // An answer that stores nothing leaves the value from the settings, which must then pass the
  // same range check.
  std::int32_t ideg = settings.ideg;
  context.console.list({kPrompt});
  context.answers.read(ideg, kPrompt);
  if (ideg < 1 || ideg > 3) throw Stop{"wrong degree"};
  return ideg;
}

AgeList obtain_ages(const RunSettings& settings, RunContext& context) {
  bool opta = settings.opta;
  // With opta set, the directory is not looked at, so an existing file is ignored without a
  // message.
  if (!opta && !entry_exists(context.directory / kAgesFileName)) {
    context.console.list({"File", kAgesFile, "does not exist !"});
    opta = true;
  }
  AgeList ages = opta ? typed_in_range(context) : read_ages_file(context, settings.verbose);
  if (settings.verbose) echo_ages(ages, context.console);
  return ages;
}

}  // namespace veltrano
