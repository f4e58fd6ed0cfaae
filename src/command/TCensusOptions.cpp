#include "TCensusOptions.h"

#include <getopt.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "TGeneralFormatter.h"
#include "TInputCensus.h"
#include "TTaskGroup.h"

namespace {
// --digits is a precision of %g.
const int kMinDigits = TGeneralFormatter::kMinPrecision;
const int kMaxDigits = TGeneralFormatter::kMaxPrecision;
const int kDefaultDigits = TGeneralFormatter::kDefaultPrecision;

// -j/--threads: at least one, and at most the bound that users are held to.
const unsigned kMinThreads = 1;
const unsigned kMaxThreads = TTaskGroup::kMaxUserThreads;

// Codes of the options that have no letter.
enum : int { kDigits = 256, kExact, kFormat, kStrict };

// "+": options up to the first file; ":": a missing value is told apart.
const char kShortOptions[] = "+:npaj:hV";
const option kLongOptions[] = {
    {"skip-nodata", no_argument, nullptr, 'n'},
    {"percent", no_argument, nullptr, 'p'},
    {"area", no_argument, nullptr, 'a'},
    {"digits", required_argument, nullptr, kDigits},
    {"exact", no_argument, nullptr, kExact},
    {"format", required_argument, nullptr, kFormat},
    {"strict", no_argument, nullptr, kStrict},
    {"threads", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The help, in two parts around the line of --digits.
const char kHelpHead[] =
    "Usage: gridcensus [OPTION]... [FILE]...\n"
    "Counts the cells of each distinct value of ESRI ASCII grids and prints one line per value, in\n"
    "ascending order: the value and its count. All FILEs are counted together, as one grid of tiles;\n"
    "with no FILE, or when FILE is -, standard input is read. Files ending in .gz, or starting as gzip\n"
    "data, are decompressed.\n"
    "\n"
    "  -n, --skip-nodata   leave out the cells that hold their file's no-data value\n"
    "  -p, --percent       add a column: the value's share of the counted cells, in percent\n"
    "  -a, --area          add a column: the value's area (its count times the cell area)\n";
const char kHelpTail[] =
    "      --exact         write each value in the shortest form that reads back exactly\n"
    "      --format F      text (default), csv or json\n"
    "      --strict        read only the canonical header, with gridtally's messages\n"
    "  -j, --threads N     read, count and write on N threads (default: all the machine runs at once)\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n";

// "1 to 17".
std::string DigitsRange() { return std::to_string(kMinDigits) + " to " + std::to_string(kMaxDigits); }

bool ReadDigits(const char* text, int& digits) {
  const char* const end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, digits);
  return result.ec == std::errc() && result.ptr == end && digits >= kMinDigits && digits <= kMaxDigits;
}

bool ReadThreads(const char* text, unsigned& threads) {
  const char* const end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, threads);
  return result.ec == std::errc() && result.ptr == end && threads >= kMinThreads && threads <= kMaxThreads;
}

bool ReadFormat(const char* text, TCensusPrinter::TFormat& format) {
  if (::strcasecmp(text, "text") == 0) {
    format = TCensusPrinter::TFormat::Text;
  } else if (::strcasecmp(text, "csv") == 0) {
    format = TCensusPrinter::TFormat::Csv;
  } else if (::strcasecmp(text, "json") == 0) {
    format = TCensusPrinter::TFormat::Json;
  } else {
    return false;
  }
  return true;
}

TCensusOptions Misused(std::string what) {
  TCensusOptions options;
  options.action = TCensusOptions::TAction::Misuse;
  options.misuse = std::move(what);
  return options;
}
}  // namespace

std::string TCensusOptions::Help() {
  return kHelpHead +
         ("      --digits N      significant digits of the values, " + DigitsRange() + " (default " +
          std::to_string(kDefaultDigits) + ")\n") +
         kHelpTail;
}

TCensusOptions TCensusOptions::Read(int argc, const char* const* argv) {
  TCensusOptions options;
  options.threads = TTaskGroup::HardwareThreads();
  bool digitsGiven = false;
  // getopt_long keeps its place in globals: start it afresh, and let it say
  // nothing itself. Options are read in turn up to the first file, and again after
  // each file, so that they may stand anywhere.
  opterr = 0;
  // getopt_long takes the texts as char*, but only reads them.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  int first = 1;
  while (first < argc) {
    optind = 0;
    std::vector<char*> rest{arguments[0]};
    rest.insert(rest.end(), arguments.begin() + first, arguments.end());
    const int count = static_cast<int>(rest.size());
    int code;
    int longIndex = -1;
    while ((code = getopt_long(count, rest.data(), kShortOptions, kLongOptions, &longIndex)) != -1) {
      switch (code) {
        case 'n':
          options.skipNoData = true;
          break;
        case 'p':
          options.layout.percent = true;
          break;
        case 'a':
          options.layout.area = true;
          break;
        case kExact:
          options.layout.exact = true;
          break;
        case kStrict:
          options.strict = true;
          break;
        case 'h':
          options.action = TAction::Help;
          return options;
        case 'V':
          options.action = TAction::Version;
          return options;
        case kDigits:
          if (!ReadDigits(optarg, options.layout.digits))
            return Misused(std::string("--digits: \"") + optarg + "\" is not a whole number from " + DigitsRange());
          digitsGiven = true;
          break;
        case 'j':
          if (!ReadThreads(optarg, options.threads))
            return Misused(std::string("--threads: \"") + optarg + "\" is not a whole number from " +
                           std::to_string(kMinThreads) + " to " + std::to_string(kMaxThreads));
          break;
        case kFormat:
          if (!ReadFormat(optarg, options.layout.format))
            return Misused(std::string("--format: \"") + optarg + "\" is not text, csv or json");
          break;
        case ':':
          return Misused(std::string(rest[optind - 1]) + " needs a value");
        default:
          // A letter not known, or a long option not known, ambiguous or given a value.
          return Misused(optopt > 0 && optopt < kDigits && std::strchr(kShortOptions, optopt) == nullptr
                             ? std::string("unknown option -") + static_cast<char>(optopt)
                             : std::string("unknown or misused option ") + rest[optind - 1]);
      }
    }
    // What stopped the options: "--" (all the rest are files) or a file.
    const bool dashes = optind > 1 && std::strcmp(rest[optind - 1], "--") == 0;
    first += optind - 1;
    if (first >= argc) break;
    if (dashes) {
      options.files.insert(options.files.end(), argv + first, argv + argc);
      break;
    }
    options.files.emplace_back(argv[first++]);
  }
  if (options.layout.exact && digitsGiven) return Misused("--exact and --digits exclude each other");
  // Standard input can be read only once: a second "-" would find it used up.
  const std::string standardInput = TInputCensus::kStandardInput;
  if (std::count(options.files.begin(), options.files.end(), standardInput) > 1)
    return Misused("standard input \"" + standardInput + "\" is named more than once");
  return options;
}
