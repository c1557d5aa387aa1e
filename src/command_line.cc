/*
 * Turns the program's arguments into RunSettings, one argument at a time in the order given. An
 * argument is first brought to a left-justified text of fixed width and then matched by its
 * prefix; a match sets flags, reads a number from the rest of the text or writes help to the
 * console. The same settings object is passed along, so a later "-d2" replaces the degree of an
 * earlier "-d3". A Stop thrown on the way ends the scan before the echo.
 */
#include "command_line.h"

#include <string_view>

#include "run_end.h"

namespace veltrano {
namespace {

// Every argument is looked at as its first 30 characters, padded with blanks.
constexpr std::size_t kArgumentWidth = 30;

// The result has exactly 30 characters whatever comes in, so the substr(2) and substr(3) calls in
// apply_argument stay in range. "  -d3" becomes "-d3" and 27 blanks; an empty argument becomes 30
// blanks, which match no option.
std::string argument_text(const std::string& argument) {
  std::string text = argument.substr(0, kArgumentWidth);
  text.resize(kArgumentWidth, ' ');
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string(kArgumentWidth, ' ');
  text.erase(0, first);
  text.resize(kArgumentWidth, ' ');
  return text;
}

// Only the two spellings passed in count: "-eq5" and "-EQ5" match, "-Eq5" does not.
bool begins_with(std::string_view text, std::string_view lower, std::string_view upper) {
  return text.starts_with(lower) || text.starts_with(upper);
}

std::string_view trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

void write_option_list(Console& console, const Profile& profile) {
  static const RecordLayout layout = RecordLayout::of("(a,t10,a)");
  console.list({"Valid command line options :"});
  console.fixed(layout, {"-h", "produces this message"});
  // Only this line of the list depends on the profile; apply_argument accepts "-u" either way.
  if (profile.lists_usage_option) console.fixed(layout, {"-u", "how to use it"});
  console.fixed(layout, {"-v", "verbose screen output"});
  console.fixed(layout, {"-a", "specify range of ages & step size"});
  console.fixed(layout, {"-dx", "for x=1,2,3 : degree of spline"});
  console.fixed(layout, {"-eqx", "for x=1,2,... : uniform spline with x knots"});
}

void write_usage_text(Console& console, const Profile& profile) {
  const std::string tag(profile.input_tag);
  console.list({"Program VELTRANO : set up B-spline functions    "});
  console.list({"------------------------------------------------"});
  console.list({tag + "file \"ages.out\""});
  console.list({tag + "File \"knots\" with user-defined knots (one per line)"});
  console.list({tag + "Options via command line or interactively"});
  console.list({"        - degree of spline (1=linear, 2=quadratic, 3=cubic)"});
  console.list({"        - absence of \"knots\" selects a uniform spline with"});
  console.list({"          auxiliary knots equi-distant outside range"});
  console.list({"        - for \"ages.out\" absent, user is prompted for age"});
  console.list({"          range and step size "});
}

void write_option_echo(Console& console, const RunSettings& settings) {
  static const RecordLayout degree_layout = RecordLayout::of("(1x,a,t30,1h=,i12)");
  static const RecordLayout knots_layout = RecordLayout::of("(1x,a,t30,1h=,i12,1x,a)");
  console.list({" **** Command line options ***"});
  if (settings.deggiven) console.fixed(degree_layout, {"Degree of spline", settings.ideg});
  if (settings.uniform) {
    console.fixed(knots_layout, {"Uniform spline with", settings.nknots, "knots"});
  }
}

// Applies one argument; false when it ends the scan ("-u").
bool apply_argument(const std::string& text, RunSettings& settings, Console& console,
                    const Profile& profile) {
  const std::string_view view(text);
  if (begins_with(view, "-v", "-V")) {
    settings.verbose = true;
  } else if (begins_with(view, "-eq", "-EQ")) {
    settings.uniform = true;
    read_value_text(view.substr(3), trimmed(view), profile, settings.nknots);
    // Keeps the placing of equidistant knots from asking for their number.
    settings.nkgiven = true;
  } else if (begins_with(view, "-a", "-A")) {
    settings.opta = true;
  } else if (begins_with(view, "-d", "-D")) {
    read_value_text(view.substr(2), trimmed(view), profile, settings.ideg);
    // Checked right after the read, so "-d4" stops the run even if a valid degree follows in a
    // later argument.
    if (settings.ideg < 1 || settings.ideg > 3) throw Stop{"wrong degree"};
    settings.deggiven = true;
  } else if (begins_with(view, "-h", "-H")) {
    write_option_list(console, profile);
  } else if (begins_with(view, "-u", "-U")) {
    write_usage_text(console, profile);
    return false;
  }
  // An argument that matches no option also ends up here and is passed over without a message.
  return true;
}

}  // namespace

RunSettings scan_command_line(std::span<const std::string> arguments, Console& console,
                              const Profile& profile) {
  RunSettings settings;
  for (const std::string& argument : arguments) {
    // After "-u" the remaining arguments are not looked at, and this Stop carries no text.
    if (!apply_argument(argument_text(argument), settings, console, profile)) throw Stop{};
  }
  if (settings.verbose) write_option_echo(console, settings);
  return settings;
}

}  // namespace veltrano
