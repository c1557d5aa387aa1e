// Fuzzes the record layouts: arbitrary layout texts through RecordLayout::parse, then lines
// laid out by append_fixed_record from items made of the input, and single-integer layouts
// through write_into_text. Any text must be refused or handled without undefined behaviour.
// Where the layout rules fix every character, the line is compared with a writer of its own
// (below), which works from the parsed items.
//
// Input: byte 0 holds flags (bit 0: signed zeros, bit 1: CR LF line ends); the layout text
// runs up to the first NUL byte; the bytes after it make the items.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "record_items.h"
#include "record_layout.h"

namespace {

using veltrano::fuzz::show;

using veltrano::Item;
using veltrano::LayoutItem;

// Items made from the bytes; the texts and arrays they point to live in the deques.
struct ItemList {
  std::deque<std::string> texts;
  std::deque<std::vector<double>> arrays;
  std::vector<Item> items;
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <typename T>
  T value() {
    unsigned char raw[sizeof(T)] = {};
    for (unsigned char& c : raw)
      c = byte();
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

double interesting_double(Bytes& in) {
  const std::uint8_t choice = in.byte();
  switch (choice % 8) {
    case 0:
      return in.value<double>();
    case 1:  // a basis value
      return static_cast<double>(in.value<std::uint32_t>()) / 4294967296.0;
    case 2:
      return -static_cast<double>(in.value<std::uint16_t>()) / 65536.0;
    case 3:
      return -0.0;
    case 4:
      return static_cast<double>(in.value<std::int32_t>()) / 1024.0;
    case 5:
      return std::ldexp(1.0, static_cast<int>(in.byte()) - 128);
    case 6:
      return static_cast<double>(in.value<std::int16_t>()) + 0.5;
    default:
      return static_cast<double>(in.value<std::int8_t>()) / 512.0;
  }
}

ItemList make_items(Bytes& in) {
  ItemList list;
  while (!in.empty() && list.items.size() < 24) {
    switch (in.byte() % 4) {
      case 0: {
        const std::size_t n = in.byte() % 24;
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
          text += static_cast<char>(in.byte());
        list.texts.push_back(text);
        list.items.emplace_back(std::string_view(list.texts.back()));
        break;
      }
      case 1:
        list.items.emplace_back(in.value<std::int32_t>());
        break;
      case 2:
        list.items.emplace_back(interesting_double(in));
        break;
      default: {
        std::vector<double> array(in.byte() % 6);
        for (double& d : array)
          d = interesting_double(in);
        list.arrays.push_back(array);
        list.items.emplace_back(std::span<const double>(list.arrays.back()));
        break;
      }
    }
  }
  return list;
}

// ---------------------------------------------------------------------------------------------
// A writer of its own, from the layout rules.

std::string integer_field(std::int64_t value, int width) {
  const std::string digits = std::to_string(value);
  const auto w = static_cast<std::size_t>(width);
  if (digits.size() > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

// Nothing for a value that is not finite, whose form is left open, and for a field without
// decimals, which no layout of the program has (the regression tests pin its form).
std::optional<std::string> decimal_field(double value, int width, int decimals, bool signed_zero) {
  if (!std::isfinite(value) || decimals == 0) return std::nullopt;
  const auto w = static_cast<std::size_t>(width);
  std::vector<char> buffer(static_cast<std::size_t>(decimals) + 400);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, std::fabs(value));
  std::string digits(buffer.data());
  if (decimals == 0) digits += ".";
  const bool shows_zero = digits.find_first_not_of("0.") == std::string::npos;
  const std::string sign = std::signbit(value) && (!shows_zero || signed_zero) ? "-" : "";
  std::string text = sign + digits;
  if (text.size() > w && digits.rfind("0.", 0) == 0) text = sign + digits.substr(1);
  if (text.size() > w) return std::string(w, '*');
  return std::string(w - text.size(), ' ') + text;
}

// The lines of a write, or nothing where the rules leave the line open (a tab back over
// written characters, a tab or blanks with nothing after them, items that do not match).
std::optional<std::string> reference_record(const std::vector<LayoutItem>& layout,
                                            const std::vector<Item>& items, bool signed_zero,
                                            std::string_view line_end) {
  // The items, arrays unfolded.
  struct Field {
    const Item* item;
    double real;
  };
  std::vector<Field> fields;
  for (const Item& item : items) {
    if (item.kind == Item::Kind::kDoubles) {
      for (double d : item.reals)
        fields.push_back({&item, d});
    } else {
      fields.push_back({&item, item.real});
    }
  }
  bool any_field = false;
  for (const LayoutItem& l : layout) {
    any_field = any_field || l.kind == LayoutItem::Kind::kText ||
                l.kind == LayoutItem::Kind::kInteger || l.kind == LayoutItem::Kind::kDecimal;
  }
  if (!any_field && !fields.empty()) return std::nullopt;
  std::string out;
  std::size_t next = 0;
  do {
    std::string line;
    std::size_t column = 0;  // where the next character goes, from 0
    bool open = false;
    auto put = [&](const std::string& text) {
      if (text.empty()) {  // nothing written after a move: open
        if (column != line.size()) open = true;
        return;
      }
      if (column > line.size()) line.append(column - line.size(), ' ');
      line.replace(column, std::min(text.size(), line.size() - column), text);
      column += text.size();
    };
    bool done = false;
    for (const LayoutItem& l : layout) {
      if (done) break;
      switch (l.kind) {
        case LayoutItem::Kind::kTab:
          if (static_cast<std::size_t>(l.number - 1) < line.size()) open = true;
          column = static_cast<std::size_t>(l.number - 1);
          break;
        case LayoutItem::Kind::kBlank:
          column += static_cast<std::size_t>(l.number);
          break;
        case LayoutItem::Kind::kLiteral:
          put(l.literal);
          break;
        default:
          for (int r = 0; r < l.repeat; ++r) {
            if (next >= fields.size()) {
              done = true;
              break;
            }
            const Field& f = fields[next];
            if (l.kind == LayoutItem::Kind::kText) {
              if (f.item->kind != Item::Kind::kText) return std::nullopt;
              put(std::string(f.item->text));
            } else if (l.kind == LayoutItem::Kind::kInteger) {
              if (f.item->kind != Item::Kind::kInteger) return std::nullopt;
              put(integer_field(f.item->integer, l.number));
            } else {
              if (f.item->kind != Item::Kind::kDouble && f.item->kind != Item::Kind::kDoubles) {
                return std::nullopt;
              }
              const auto field = decimal_field(f.real, l.number, l.decimals, signed_zero);
              if (!field) return std::nullopt;
              put(*field);
            }
            ++next;
          }
          break;
      }
    }
    if (open || column != line.size()) return std::nullopt;
    out += line;
    out += line_end;
  } while (next < fields.size());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  const bool signed_zero = (bytes[0] & 1) != 0;
  const std::string_view line_end = (bytes[0] & 2) != 0 ? "\r\n" : "\n";
  const std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::size_t nul = rest.find('\0');
  const std::string_view text = rest.substr(0, nul);
  Bytes item_bytes(bytes + 1 + (nul == std::string_view::npos ? rest.size() : nul + 1),
                   nul == std::string_view::npos ? 0 : rest.size() - nul - 1);

  const std::optional<veltrano::RecordLayout> layout = veltrano::RecordLayout::parse(text);
  if (!layout) return 0;
  for (const LayoutItem& l : layout->items()) {
    FUZZ_CHECK(l.repeat >= 1, "repeat count below 1 in \"" + show(text) + "\"");
    switch (l.kind) {
      case LayoutItem::Kind::kTab:
      case LayoutItem::Kind::kBlank:
      case LayoutItem::Kind::kInteger:
        FUZZ_CHECK(l.number >= 1, "width or column below 1 in \"" + show(text) + "\"");
        break;
      case LayoutItem::Kind::kDecimal:
        FUZZ_CHECK(l.number >= 1 && l.decimals >= 0, "bad decimal item in \"" + show(text) + "\"");
        break;
      default:
        break;
    }
  }

  const ItemList list = make_items(item_bytes);
  const std::string prefix = "previous line\n";
  std::string out = prefix;
  const bool ok = veltrano::append_fixed_record(out, *layout, list.items, signed_zero, line_end);
  if (!ok) {
    FUZZ_CHECK(out == prefix, "a refused write changed the output");
  } else {
    FUZZ_CHECK(out.compare(0, prefix.size(), prefix) == 0, "the write changed earlier lines");
    FUZZ_CHECK(out.size() >= prefix.size() + line_end.size() &&
                   out.compare(out.size() - line_end.size(), line_end.size(), line_end) == 0,
               "the record does not end with its line end");
    const std::optional<std::string> want =
        reference_record(layout->items(), list.items, signed_zero, line_end);
    if (want) {
      const std::string got = out.substr(prefix.size());
      FUZZ_CHECK(got == *want, "layout \"" + show(text) + "\"\n  written:  |" + show(got) +
                                   "|\n  expected: |" + show(*want) + "|");
    }
  }

  // A write into a text: only single integer items narrower than the text.
  const auto& items = layout->items();
  if (items.size() == 1 && items[0].kind == LayoutItem::Kind::kInteger && items[0].repeat == 1 &&
      items[0].number <= 16) {
    std::string name = "veltran_X00.dat ";
    const std::int32_t value = list.items.empty() || list.items[0].kind != Item::Kind::kInteger
                                   ? static_cast<std::int32_t>(size) - 50
                                   : list.items[0].integer;
    const auto width = static_cast<std::size_t>(items[0].number);
    const std::size_t first = (static_cast<std::size_t>(bytes[0]) >> 2) % (16 - width + 1);
    std::string want = name;
    want.replace(first, width, integer_field(value, items[0].number));
    veltrano::write_into_text(name, first, *layout, value);
    FUZZ_CHECK(name == want, "write into a text with \"" + show(text) + "\" of " +
                                 std::to_string(value) + ": |" + name + "|, expected |" + want +
                                 "|");
  }
  return 0;
}
