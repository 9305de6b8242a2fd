// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <getopt.h>

#include <algorithm>

#include "draw/version.h"
#include "names/quote.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#endif
#if FROSTLE_HAVE_MAIL
#include "mail/message.h"
#include "mail/smtp_sender.h"
#endif

namespace frostle {

// FROSTLE_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
const std::string_view kCliVersion =
    "frostle-draw " FROSTLE_VERSION
    "\n"
    "Copyright (C) 2026 the Frostle It 2 developers\n"
    "License: MIT <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// CliHelpTest holds this text to 32 lines of at most 79 characters and looks for the options by
// name, so a new option needs room here as well as an entry in kOptions. Only \n ends a line of
// output; the breaks between the quoted pieces do not.
const std::string_view kCliHelp =
    "Usage: frostle-draw [OPTION]... NAMES_FILE\n"
    "Pairs every name in NAMES_FILE (one per line) with another and writes "
    "the\n"
    "pairs to frostled-NAMES_FILE beside it: all or nothing, even if "
    "interrupted.\n"
    "NAMES_FILE.csv or .tsv is a table: Name, Household, E-mail, Wishes, "
    "Budget.\n"
    "\n"
    "  -s, --seed=N      draw with seed N, 0 to 4294967295, as frostle-it "
    "does, or\n"
    "                    32 hex digits; else with 128 random bits of the "
    "system\n"
    "      --show-seed   print the seed on standard error, to draw the same "
    "again\n"
    "  -o, --output=FILE write the pairs to FILE instead; - for standard "
    "output\n"
    "      --slips=DIR   also write slips, GIVER.txt, into DIR, new or empty\n"
    "      --print=FILE  also write FILE, a PDF of fold-over slips to print\n"
    "      --paper=SIZE  print on SIZE (a4, letter...); else on the system's "
    "paper\n"
    "      --note=TEXT   add a line (budget, date, place) to every slip\n"
    "      --avoid=FILE  never pair as the lines of FILE do (last year's "
    "results)\n"
    "      --households=FILE  keep apart the names on a line of FILE (tabbed)\n"
    "      --no-mutual   let no two people give to each other\n"
    "      --party=NAMES_FILE  draw NAMES_FILE with all saved beside it\n"
    "      --no-clobber  refuse to replace an existing results file or PDF\n"
    "      --update=FILE redo FILE, earlier results, changing only the pairs\n"
    "                    that names gone or new need; slips for those only\n"
    "      --check       only warn and say if a draw is possible; write "
    "nothing\n"
    "      --mail        also e-mail each giver their slip, from "
    "--from=ADDRESS,\n"
    "                    by --smtp=URL (--smtp-user=USER) or --sendmail, with\n"
    "                    --attach-slip as a PDF; --mail-test sends you a "
    "sample\n"
    "  -h, --help, --version  show this help, or the version, and exit\n"
    "\n"
    "Example: frostle-draw --slips slips --avoid frostled-2025.txt 2026.txt\n"
    "\n"
    "Exit status: 0 done; 1 read or write error; 2 wrong arguments; 3 a file "
    "cannot\n"
    "be opened; 4 a file of the wrong kind, or too few names; 5 no pairing "
    "found, or\n"
    "undecided: loosen the avoid lines of those named, or leave out "
    "--no-mutual; 6\n"
    "results or slips not saved; 7 not every slip e-mailed; 130 "
    "interrupted.\n";

namespace {

// Numbers for options without a short letter. They start at 256, above any character code, so that
// what getopt_long returns for them cannot be mistaken for 's', 'o', 'h' or its own ':' and '?'.
enum LongOnly {
  kShowSeed = 256,
  kSlips,
  kAvoid,
  kNoMutual,
  kNoClobber,
  kUpdate,
  kVersion,
  kHouseholds,
  kCheck,
  kPrint,
  kPaper,
  kNote,
  kParty,
  kMail,
  kMailTest,
  kSmtp,
  kSmtpUser,
  kFrom,
  kSendmail,
  kAttachSlip,
};

// With a null flag, getopt_long returns the last field, which ParseArgs switches on; the entry of
// nulls ends the table. Unique beginnings of a name are accepted too, so a new entry can make a
// shortened form ambiguous: "--see" means --seed, but "--no" fits --no-mutual, --no-clobber and
// --note and is refused. An optional argument, as for --sendmail, is only taken after '='; a
// separate word after it is an operand.
constexpr option kOptions[] = {
    {"seed", required_argument, nullptr, 's'},
    {"show-seed", no_argument, nullptr, kShowSeed},
    {"output", required_argument, nullptr, 'o'},
    {"slips", required_argument, nullptr, kSlips},
    {"avoid", required_argument, nullptr, kAvoid},
    {"no-mutual", no_argument, nullptr, kNoMutual},
    {"no-clobber", no_argument, nullptr, kNoClobber},
    {"update", required_argument, nullptr, kUpdate},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"households", required_argument, nullptr, kHouseholds},
    {"check", no_argument, nullptr, kCheck},
    {"print", required_argument, nullptr, kPrint},
    {"paper", required_argument, nullptr, kPaper},
    {"note", required_argument, nullptr, kNote},
    {"party", required_argument, nullptr, kParty},
    {"mail", no_argument, nullptr, kMail},
    {"mail-test", no_argument, nullptr, kMailTest},
    {"smtp", required_argument, nullptr, kSmtp},
    {"smtp-user", required_argument, nullptr, kSmtpUser},
    {"from", required_argument, nullptr, kFrom},
    {"sendmail", optional_argument, nullptr, kSendmail},
    {"attach-slip", no_argument, nullptr, kAttachSlip},
    {nullptr, 0, nullptr, 0},
};

bool IsControl(char c) {
  // The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be negative
  // there and pass for control characters. The first byte of a euro sign, 0xe2, would be -30
  // instead of 226.
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// What getopt_long found wrong with the option before argv[optind].
std::string OptionError(int found, char** argv) {
  const std::string arg = argv[optind - 1];
  const bool is_long = arg.starts_with("--");
  // getopt_long gives ':' for a missing argument, because the short options in ParseArgs begin
  // with a colon; its other errors come as '?'. For a short option, optopt holds the letter at
  // fault.
  if (found == ':') {
    return is_long ? "option '" + arg + "' requires an argument"
                   : std::string("option requires an argument -- '") +
                         static_cast<char>(optopt) + "'";
  }
  if (!is_long)
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  // For a long option that is known but was given a value it does not take, optopt holds the
  // option's number; for an unknown or ambiguous one it is 0. "--no-mutual=yes" is cut at the '=',
  // so the message names '--no-mutual' alone.
  if (optopt != 0) {
    return "option '" + arg.substr(0, arg.find('=')) +
           "' doesn't allow an argument";
  }
  return "unrecognized option '" + arg + "'";
}

// The option getopt_long found, as "--slips" or "-s".
std::string OptionName(int found, int long_index) {
  // Names the table's entry, not what was typed, so an empty "--see=" is reported as '--seed'.
  // This relies on long_index being -1 after a short option.
  if (long_index >= 0) return std::string("--") + kOptions[long_index].name;
  return std::string("-") + static_cast<char>(found);
}

// Takes found, a mail option, with its value arg into options: "" or
// what is wrong with it.
std::string TakeMailOption(int found, const char* arg, CliOptions& options) {
  // arg is null for the options without a value, and must not be null for --smtp, --smtp-user and
  // --from, whose entries in kOptions require one.
  switch (found) {
    case kMail:
      options.mail = true;
      break;
    case kMailTest:
      options.mail_test = true;
      break;
    case kSmtp:
      options.smtp_url = arg;
      break;
    case kSmtpUser:
      options.smtp_user = arg;
      break;
    case kFrom:
      options.from = arg;
      break;
    case kSendmail:
      // A bare --sendmail leaves arg null, and a string must not be made from a null pointer.
      options.sendmail = arg != nullptr ? arg : "";
      break;
    case kAttachSlip:
      options.attach_slip = true;
      break;
  }
#if FROSTLE_HAVE_MAIL
  // Only a build with mail has these two checks. They run after the value is stored, which does no
  // harm: on an error ParseArgs returns no options at all.
  if (found == kSmtp && !WhyNotAServer(arg).empty()) {
    return "invalid server " + Quoted(arg) + ": " + WhyNotAServer(arg);
  }
  if (found == kFrom && !WhyNotAnAddress(arg).empty()) {
    return "invalid address " + Quoted(arg) + ": " + WhyNotAnAddress(arg);
  }
#endif
  return "";
}

}  // namespace

// Gives the first thing that keeps mail from being sent, or "" when nothing does, also when no
// mail was asked for. ParseArgs calls it only when neither --mail nor --mail-test was given, so
// when one was, the remaining checks are left to a later call.
std::string WhyNotMail(const CliOptions& options) {
  const bool mailing = options.mail || options.mail_test;
  const bool asked = !options.smtp_url.empty() || !options.smtp_user.empty() ||
                     !options.from.empty() || options.sendmail ||
                     options.attach_slip;
  // Comes before the return for runs without mail, which would otherwise let stray mail options
  // pass in silence.
  if (!mailing && asked) {
    return "options '--smtp', '--smtp-user', '--from', '--sendmail' and "
           "'--attach-slip' need '--mail' or '--mail-test'";
  }
  if (!mailing) return "";
  // Used here as a value and not only in #if, so the build must define it, as 0 or 1, even without
  // mail.
  if (!FROSTLE_HAVE_MAIL) {
    return "this frostle-draw was built without e-mail (libcurl)";
  }
  if (options.mail && options.mail_test) {
    return "give '--mail' or '--mail-test', not both";
  }
  if (options.from.empty()) return "e-mail needs '--from=ADDRESS'";
  // Together with the next check this demands exactly one way of sending: --smtp or --sendmail.
  if (options.sendmail && !options.smtp_url.empty()) {
    return "give '--smtp' or '--sendmail', not both";
  }
  if (!options.sendmail && options.smtp_url.empty()) {
    return "e-mail needs '--smtp=URL' or '--sendmail'";
  }
  return "";
}

// Works in three steps: the loop takes the options one by one, then the operands are counted, then
// options that need one another are compared. The first error ends the parse, and the result then
// holds no options. getopt_long keeps its state in globals, so two calls must not run at the same
// time.
ParsedArgs ParseArgs(const std::vector<std::string>& args) {
  // getopt_long wants writable char pointers and reorders them. The copies must stay alive and
  // unchanged until the return, as argv and optarg point into them; CliOptions keeps strings of
  // its own.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("frostle-draw"));
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Leaves out the closing null pointer, which argv must have but argc does not count.
  const int argc = static_cast<int>(argv.size()) - 1;

  CliOptions options;
  // An earlier call may have returned in mid-scan, as --help and errors do, and getopt would
  // otherwise go on from there.
  optind = 0;  // starts getopt afresh
  opterr = 0;  // errors are worded here
  int long_index = -1;
  // long_index is set back to -1 each round because getopt_long writes it only for long options.
  // Without that, the empty value in "--slips=out -s ''" would be blamed on --slips.
  for (int found; (found = getopt_long(argc, argv.data(), ":ho:s:", kOptions,
                                       &long_index)) != -1;
       long_index = -1) {
    // Stands before the switch so that the options with a value share one check and one message.
    // It also refuses "--sendmail=", though a bare --sendmail is accepted, since optarg is null
    // then.
    if (optarg != nullptr && *optarg == '\0') {
      return {std::nullopt,
              "the value of '" + OptionName(found, long_index) + "' is empty"};
    }
    switch (found) {
      case 's':
        options.seed = Seed::Parse(optarg);
        if (!options.seed) {
          return {std::nullopt, std::string("invalid seed '") + optarg +
                                    "': give a number from 0 to 4294967295 "
                                    "or 32 hex digits"};
        }
        break;
      case kShowSeed:
        options.show_seed = true;
        break;
      case 'o':
        options.output_path = optarg;
        break;
      case kSlips:
        options.slips_folder = optarg;
        break;
      case kAvoid:
        // Files add up when the option is repeated, as for --households; options with a single
        // value, such as --output, keep the last one given.
        options.avoid_files.push_back(optarg);
        break;
      case kNoMutual:
        options.no_mutual = true;
        break;
      case kNoClobber:
        options.no_clobber = true;
        break;
      case kUpdate:
        options.update_path = optarg;
        break;
      case kHouseholds:
        options.households_files.push_back(optarg);
        break;
      case kCheck:
        options.check = true;
        break;
      case kPrint:
        options.print_path = optarg;
        break;
      case kPaper:
        options.paper = optarg;
#if FROSTLE_HAVE_PRINT
        // A build without printing has no list of papers and takes any name here.
        if (!PaperNamed(optarg)) {
          return {std::nullopt, std::string("invalid paper '") + optarg +
                                    "': give " + std::string(kPaperNames)};
        }
#endif
        break;
      case kNote:
        options.note = optarg;
        // Refuses a line break, a tab or an escape character, so the note stays one plain line.
        // Quoted shows such characters in the message as escapes: a line break appears as \n.
        if (std::any_of(options.note.begin(), options.note.end(), IsControl)) {
          return {std::nullopt, "invalid note " + Quoted(optarg) +
                                    ": give one line, without control "
                                    "characters"};
        }
        break;
      case kParty:
        options.party = true;
        // The value of --party is the names file, so no operand may follow; the count after the
        // loop allows for this.
        options.names_path = optarg;
        break;
      case kMail:
      case kMailTest:
      case kSmtp:
      case kSmtpUser:
      case kFrom:
      case kSendmail:
      case kAttachSlip:
        if (std::string error = TakeMailOption(found, optarg, options);
            !error.empty()) {
          return {std::nullopt, error};
        }
        break;
      // The first of --help and --version is answered, as the standard
      // tools do, whatever follows.
      case 'h':
        // Returns at once, so neither later mistakes nor a missing NAMES_FILE matter, while a
        // mistake before --help is still reported. names_path may be empty, so callers must look
        // at action first.
        options.action = CliOptions::Action::kHelp;
        return {options, ""};
      case kVersion:
        options.action = CliOptions::Action::kVersion;
        return {options, ""};
      default:
        // Reached for ':' and '?', the two values getopt_long returns for errors.
        return {std::nullopt, OptionError(found, argv.data())};
    }
  }
  // --party names the names file itself.
  const int operands = options.party ? 0 : 1;
  // getopt_long has moved the operands behind the options, so they start at optind. For "a b",
  // argc is 3 and optind is 1: 1 + 1 is less than 3, and argv[2], "b", is the extra one. With no
  // arguments both are 1, and 2 is more than 1: the file is missing.
  if (optind + operands > argc) return {std::nullopt, "missing NAMES_FILE"};
  if (optind + operands < argc) {
    return {std::nullopt,
            std::string("extra operand '") + argv[optind + operands] + "'"};
  }
  // Can only be judged after the loop, because --print may come after --paper.
  if (options.paper && !options.print_path && !options.attach_slip) {
    return {std::nullopt,
            "option '--paper' needs '--print' or '--attach-slip'"};
  }
  if (!options.note.empty() && !options.print_path && !options.slips_folder &&
      !options.mail && !options.mail_test) {
    return {std::nullopt,
            "option '--note' needs '--slips', '--print' or '--mail'"};
  }
  // Whether mail can go is known once the party's settings are in; mail
  // options without mail are wrong already.
  if (!options.mail && !options.mail_test && !WhyNotMail(options).empty()) {
    return {std::nullopt, WhyNotMail(options)};
  }
  // Skipped with --party, where optind equals argc by now and argv[optind] is the closing null
  // pointer.
  if (!options.party) options.names_path = argv[optind];
  return {options, ""};
}

}  // namespace frostle
