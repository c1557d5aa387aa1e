// Micro-benchmarks of the hot paths of the output: the "f12.8" field of the output file's lines,
// the doubles of list records in both styles, and a whole line of the output file, each next to
// snprintf doing the same job in the same binary.
//
// The values are those of real runs: the written basis values of a cubic spline on 97
// equidistant knots (most of them exact zeros, as in a real table), the nonzero ones alone, and
// the extended knot vectors of a few equidistant and user-knot runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "basis_table.h"
#include "number_format.h"
#include "output_lines.h"
#include "profile.h"
#include "record_items.h"
#include "record_layout.h"

namespace {

using veltrano::ListStyle;

// Equidistant knots over [first, last] with `ideg` auxiliary knots on each side, formed as the
// program forms them.
std::vector<double> equidistant_tvec(int ideg, int nknots, std::int32_t first, std::int32_t last) {
  const double a = first;
  const double b = last;
  const double dk = (b - a) / static_cast<double>(nknots - 1);
  std::vector<double> t;
  for (int i = 1; i <= ideg; ++i)
    t.push_back(a - static_cast<double>(ideg - i + 1) * dk);
  for (int i = 1; i <= nknots; ++i)
    t.push_back(static_cast<double>(i - 1) * dk + a);
  for (int i = 1; i <= ideg; ++i)
    t.push_back(static_cast<double>(i) * dk + b);
  return t;
}

struct Lines {
  int nrr = 0;
  std::vector<std::int32_t> ages;
  std::vector<double> values;                   // nrr per age, in line order
  std::unique_ptr<veltrano::BasisTable> table;  // the table they come from
};

// The written values of a cubic run on 97 equidistant knots over the ages 0 to 199999, at
// every 97th age (so that the ages fall everywhere between the knots).
const Lines& large_case_lines() {
  static const Lines lines = [] {
    Lines l;
    constexpr int ideg = 3;
    const std::vector<double> tvec = equidistant_tvec(ideg, 97, 0, 199999);
    for (std::int32_t age = 0; age <= 199999; age += 97)
      l.ages.push_back(age);
    l.table = std::make_unique<veltrano::BasisTable>(
        veltrano::evaluate_basis(ideg, l.ages, tvec, veltrano::linux_profile()));
    l.nrr = static_cast<int>(tvec.size()) - ideg - 1;
    for (std::size_t j = 0; j < l.ages.size(); ++j) {
      const auto run = l.table->run(ideg, static_cast<std::int32_t>(j), l.nrr);
      l.values.insert(l.values.end(), run.begin(), run.end());
    }
    return l;
  }();
  return lines;
}

const std::vector<double>& table_values() {
  return large_case_lines().values;
}

const std::vector<double>& nonzero_values() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (double x : table_values())
      if (x != 0) v.push_back(x);
    return v;
  }();
  return values;
}

// The extended knot vectors of a few runs: what the verbose echo writes as list doubles.
const std::vector<double>& knot_values() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (const auto& t : {equidistant_tvec(3, 97, 0, 199999), equidistant_tvec(2, 12, 0, 50),
                          equidistant_tvec(1, 99, 20, 120), equidistant_tvec(3, 7, 20, 60)}) {
      v.insert(v.end(), t.begin(), t.end());
    }
    for (double k : {0.0, 0.0, 0.0, 10.0, 20.0, 20.0, 20.0, 1.5, 365.25, 0.001, 1e-7, 2.5e18})
      v.push_back(k);
    return v;
  }();
  return values;
}

const std::vector<double>& values_of(int set) {
  switch (set) {
    case 0:
      return table_values();
    case 1:
      return nonzero_values();
    default:
      return knot_values();
  }
}

const char* name_of(int set) {
  switch (set) {
    case 0:
      return "table";
    case 1:
      return "nonzero";
    default:
      return "knots";
  }
}

// Every value of the set, one field after the other, into one buffer.
template <typename Write>
void run_fields(benchmark::State& state, const std::vector<double>& values, std::size_t width,
                Write write) {
  std::vector<char> buffer(values.size() * width + 64);
  for (auto _ : state) {
    char* out = buffer.data();
    for (double v : values)
      out = write(out, v);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
  state.SetLabel(name_of(static_cast<int>(state.range(0))));
}

// snprintf writes its terminating NUL one past the field; the buffer has room for it.
char* snprintf_field(char* out, double v, const char* format, int width) {
  const int n = std::snprintf(out, static_cast<std::size_t>(width) + 1, format, v);
  return out + n;
}

void BM_F12_8_veltrano(benchmark::State& state) {
  run_fields(state, values_of(static_cast<int>(state.range(0))), 12, [](char* out, double v) {
    return veltrano::write_decimal_field(out, v, 12, 8, false);
  });
}
void BM_F12_8_snprintf(benchmark::State& state) {
  run_fields(state, values_of(static_cast<int>(state.range(0))), 12,
             [](char* out, double v) { return snprintf_field(out, v, "%12.8f", 12); });
}

void BM_ListPadded_veltrano(benchmark::State& state) {
  run_fields(state, values_of(static_cast<int>(state.range(0))), veltrano::kListNumberCapacity,
             [](char* out, double v) {
               return veltrano::write_list_double(out, v, ListStyle::kPaddedFields);
             });
}
// The same 17 significant digits, in the C library's exponent form.
void BM_ListPadded_snprintf(benchmark::State& state) {
  run_fields(state, values_of(static_cast<int>(state.range(0))), veltrano::kListNumberCapacity,
             [](char* out, double v) { return snprintf_field(out, v, "%25.16E", 31); });
}

void BM_ListCompact_veltrano(benchmark::State& state) {
  run_fields(
      state, values_of(static_cast<int>(state.range(0))), veltrano::kListNumberCapacity,
      [](char* out, double v) { return veltrano::write_list_double(out, v, ListStyle::kCompact); });
}
// The same 16 significant digits.
void BM_ListCompact_snprintf(benchmark::State& state) {
  run_fields(state, values_of(static_cast<int>(state.range(0))), veltrano::kListNumberCapacity,
             [](char* out, double v) { return snprintf_field(out, v, "%.15E", 31); });
}

// Whole lines of the output file of the large case: the record-layout writer, as the program
// calls it, against the same fields written one after the other, and against snprintf.
void BM_Line_append_fixed_record(benchmark::State& state) {
  const Lines& l = large_case_lines();
  const veltrano::RecordLayout layout =
      veltrano::RecordLayout::of("(" + std::to_string(l.nrr) + "f12.8,i8)");
  std::string out;
  out.reserve(std::size_t{1} << 21);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t j = 0; j < l.ages.size(); ++j) {
      const std::span<const double> run(l.values.data() + j * static_cast<std::size_t>(l.nrr),
                                        static_cast<std::size_t>(l.nrr));
      const veltrano::Item items[] = {veltrano::Item(run), veltrano::Item(l.ages[j])};
      veltrano::append_fixed_record(out, layout, items, false, "\n");
    }
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
    out.clear();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(l.ages.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The program's own way: each line from a ready line of zero fields, only the values worked
// out around the age's interval formatted.
void BM_Line_output_lines(benchmark::State& state) {
  const Lines& l = large_case_lines();
  const veltrano::OutputLines lines(*l.table, l.nrr, false, "\n");
  std::string out;
  out.reserve(std::size_t{1} << 21);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t j = 0; j < l.ages.size(); ++j)
      lines.append(out, static_cast<std::int32_t>(j), l.ages[j]);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
    out.clear();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(l.ages.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_Line_direct_fields(benchmark::State& state) {
  const Lines& l = large_case_lines();
  std::vector<char> buffer(l.ages.size() * (12 * static_cast<std::size_t>(l.nrr) + 9));
  for (auto _ : state) {
    char* out = buffer.data();
    const double* v = l.values.data();
    for (std::size_t j = 0; j < l.ages.size(); ++j) {
      for (int k = 0; k < l.nrr; ++k)
        out = veltrano::write_decimal_field(out, *v++, 12, 8, false);
      out = veltrano::write_integer_field(out, l.ages[j], 8);
      *out++ = '\n';
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(l.ages.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

void BM_Line_snprintf(benchmark::State& state) {
  const Lines& l = large_case_lines();
  std::vector<char> buffer(l.ages.size() * (12 * static_cast<std::size_t>(l.nrr) + 9) + 1);
  for (auto _ : state) {
    char* out = buffer.data();
    const double* v = l.values.data();
    for (std::size_t j = 0; j < l.ages.size(); ++j) {
      for (int k = 0; k < l.nrr; ++k)
        out += std::snprintf(out, 13, "%12.8f", *v++);
      out += std::snprintf(out, 10, "%8d\n", l.ages[j]);
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(l.ages.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size() - 1));
}

// Values whose last decimal is hard to get right: exact ties (odd multiples of 2^-9 and
// below), the neighbours of decimal midpoints, the edges of the field, negative zeros.
std::vector<double> awkward_values() {
  std::vector<double> v = {
      -0.0,          5e-9,          -5e-9,  4.9999999999e-9,         0.999999995,
      999.999999995, -99.999999995, 1e-320, 2.2250738585072014e-308, 1e300};
  for (int m = 9; m <= 30; ++m) {
    for (int k = 1; k < 600; k += 2) {
      v.push_back(std::ldexp(k, -m));
      v.push_back(-std::ldexp(k, -m));
    }
  }
  for (int k = 0; k < 2000; ++k) {
    const double midpoint = (k * 4999 % 100000000 + 0.5) * 1e-8;
    v.push_back(std::nextafter(midpoint, 0.0));
    v.push_back(midpoint);
    v.push_back(std::nextafter(midpoint, 1.0));
  }
  return v;
}

// The benchmarks compare like with like only if both sides write the same characters.
void check_same_text() {
  char ours[64];
  char theirs[64];
  for (int set = 0; set < 4; ++set) {
    for (double v : set < 3 ? values_of(set) : awkward_values()) {
      char* end = veltrano::write_decimal_field(ours, v, 12, 8, true);
      std::snprintf(theirs, sizeof theirs, "%12.8f", v);
      if (std::strlen(theirs) > 12) std::memset(theirs, '*', 12);
      if (end - ours != 12 || std::memcmp(ours, theirs, 12) != 0) {
        std::fprintf(stderr, "f12.8 of %.17g: veltrano \"%.12s\", snprintf \"%.12s\"\n", v, ours,
                     theirs);
        std::exit(1);
      }
    }
  }
}

}  // namespace

BENCHMARK(BM_F12_8_veltrano)->Arg(0)->Arg(1);
BENCHMARK(BM_F12_8_snprintf)->Arg(0)->Arg(1);
BENCHMARK(BM_ListPadded_veltrano)->Arg(1)->Arg(2);
BENCHMARK(BM_ListPadded_snprintf)->Arg(1)->Arg(2);
BENCHMARK(BM_ListCompact_veltrano)->Arg(1)->Arg(2);
BENCHMARK(BM_ListCompact_snprintf)->Arg(1)->Arg(2);
BENCHMARK(BM_Line_append_fixed_record)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Line_output_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Line_direct_fields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Line_snprintf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  check_same_text();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
