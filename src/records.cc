/*
 * Builds output lines from items and writes them to the run's output stream. Both kinds of record
 * take the same path: a member of `Console` clears the shared buffer `line_`, fills it with the
 * whole record and its line end, and `emit` then passes it on in one write. A record that fails
 * while it is being built therefore leaves nothing on the stream. Failed writes and flushes leave
 * as a `Fault`.
 */
#include "records.h"

#include <stdexcept>

#include "number_format.h"
#include "run_end.h"

namespace veltrano {
namespace {

// Any kind but an integer is formatted from `item.real`, so callers must deal with texts and
// number arrays first.
void append_number(std::string& out, const Item& item, ListStyle style) {
  char buffer[kListNumberCapacity];
  const char* end = item.kind == Item::Kind::kInteger
                        ? write_list_integer(buffer, item.integer, style)
                        : write_list_double(buffer, item.real, style);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Padded fields: one blank in front of every item but the first, except between two texts.
void append_padded(std::string& out, std::span<const Item> items) {
  bool first = true;
  bool after_text = false;
  // Must run before the element's own text is appended, since it decides on the blank from the
  // element before. The items "a", "b", 5 give "ab", a blank, then the padded 5.
  auto separate = [&](bool is_text) {
    if (!first && !(is_text && after_text)) out += ' ';
    first = false;
    after_text = is_text;
  };
  for (const Item& item : items) {
    if (item.kind == Item::Kind::kDoubles) {
      for (double element : item.reals) {
        separate(false);
        append_number(out, Item(element), ListStyle::kPaddedFields);
      }
      continue;
    }
    separate(item.kind == Item::Kind::kText);
    if (item.kind == Item::Kind::kText) {
      out += item.text;
    } else {
      append_number(out, item, ListStyle::kPaddedFields);
    }
  }
}

// Compact: a number after a text gets one blank in front, and every number one blank after
// it, which the end of the line drops.
void append_compact(std::string& out, std::span<const Item> items) {
  bool after_text = false;
  // Never true together with `after_text`, so a number gets a single blank in front. The items
  // "a", 1, 2, "b" give "a 1 2 b"; without the "b", the blank owed after 2 is never written.
  bool blank_owed = false;
  auto number = [&](const Item& item) {
    if (after_text) out += ' ';
    if (blank_owed) out += ' ';
    append_number(out, item, ListStyle::kCompact);
    after_text = false;
    blank_owed = true;
  };
  for (const Item& item : items) {
    if (item.kind == Item::Kind::kText) {
      if (blank_owed) out += ' ';
      blank_owed = false;
      out += item.text;
      after_text = true;
    } else if (item.kind == Item::Kind::kDoubles) {
      for (double element : item.reals)
        number(Item(element));
    } else {
      number(item);
    }
  }
}

}  // namespace

void append_list_record(std::string& out, std::span<const Item> items, ListStyle style) {
  out += ' ';
  if (style == ListStyle::kPaddedFields) {
    append_padded(out, items);
  } else {
    append_compact(out, items);
  }
}

void Console::list(std::initializer_list<Item> items) {
  line_.clear();
  append_list_record(line_, items, profile_.list_style);
  line_ += profile_.line_end;
  emit();
}

void Console::fixed(const RecordLayout& layout, std::initializer_list<Item> items) {
  line_.clear();
  if (!append_fixed_record(line_, layout, items, profile_.signed_negative_zero,
                           profile_.line_end)) {
    // Not a `Fault`: layout and items both come from the program, and `run_to_end` reports this as
    // an internal error.
    throw std::logic_error("record layout does not match its items");
  }
  emit();
}

void Console::emit() {
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  // The stream may buffer, so a failed write can show up only in `flush`, which makes the same
  // test.
  if (!out_) throw Fault(FaultKind::kStandardOutput, "cannot write to standard output");
}

void Console::flush() {
  out_.flush();
  if (!out_) throw Fault(FaultKind::kStandardOutput, "cannot write to standard output");
}

}  // namespace veltrano
