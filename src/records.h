// The records writer: every line that the program writes on standard output, as a list record
// (items laid out by fixed rules) or as a fixed-layout record (laid out by a record layout).
#pragma once

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>

#include "profile.h"
#include "record_items.h"
#include "record_layout.h"

namespace veltrano {

// Appends a list record of `items`, without its line end.
void append_list_record(std::string& out, std::span<const Item> items, ListStyle style);

// Standard output of a run. A line that cannot be written is the standard-output fault.
class Console {
 public:
  Console(std::ostream& out, const Profile& profile) : out_(out), profile_(profile) {}

  void list(std::initializer_list<Item> items);
  void fixed(const RecordLayout& layout, std::initializer_list<Item> items);
  // Hands every line written so far to the platform: before each read of standard input, so
  // that a prompt is seen before its answer is typed, and at the end of the run.
  void flush();

 private:
  void emit();

  std::ostream& out_;
  const Profile& profile_;
  std::string line_;
};

}  // namespace veltrano
