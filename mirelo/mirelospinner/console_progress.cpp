#include "mirelo/mirelospinner/console_progress.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/console.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/mirelospinner/duration.h"
#include "mirelo/platform/terminal.h"
#include "mirelo/text/console_safe.h"

namespace mirelo::mirelospinner {
namespace {

using mirelolog::Blue;
using mirelolog::Cyan;
using mirelolog::Green;
using operation::Note;
using operation::NoteKind;
using operation::Step;
using operation::StepKind;
using Clock = std::chrono::steady_clock;

// "60s" for whole seconds, "1500ms" otherwise.
std::string WaitText(std::chrono::milliseconds wait) {
  // The cast is reached only without a remainder, so it loses nothing: 61000ms gives "61s", and
  // zero gives "0s".
  if (wait % std::chrono::seconds(1) == std::chrono::milliseconds::zero()) {
    return fmt::format("{}", std::chrono::duration_cast<std::chrono::seconds>(wait));
  }
  return fmt::format("{}", wait);
}

// Has no line break, because the spinner's text is built from it; StepStarted adds one itself for
// plain output.
std::string StartLine(const std::string& title) {
  return fmt::format("\u231b   {} ...", title);
}

// The error chooses only the mark and the wording; its own text is not part of the line. Both
// forms bring their own line break.
std::string FinalLine(const std::string& title, std::chrono::milliseconds elapsed, const Error& error) {
  const std::string duration = getPrettyFormatedDuration(elapsed);
  if (error) return fmt::format("\u26d4   {} failed after {}\n", title, duration);
  return fmt::format("\u2705   {} completed after {}\n", title, duration);
}

// Rounds to the nearest millisecond instead of cutting, so 1499.6ms counts as 1500ms. The steady
// clock keeps the result right when the system time is changed meanwhile.
std::string ElapsedSince(Clock::time_point start) {
  return getPrettyFormatedDuration(std::chrono::round<std::chrono::milliseconds>(Clock::now() - start));
}

std::string NoteLine(const Note& note) {
  switch (note.kind) {
    case NoteKind::RouterModel:
      return fmt::format("{}: {}", Blue("Router"), Cyan(note.text));
    case NoteKind::OsVersion:
      return fmt::format("{}: {}", Blue("OS version"), Cyan(note.text));
    case NoteKind::StaticRoutesFound:
      return fmt::format("Found {} static routes for {} interface", Blue(std::to_string(note.count)),
                         note.interfaceId);
    case NoteKind::NothingToAddFromFile:
      return fmt::format("No need to add new static routes from {} file", Cyan(note.source));
    case NoteKind::NothingToAddFromUrl:
      return fmt::format("No need to add new static routes from {} url", Cyan(note.source));
    case NoteKind::FileWarning:
      return fmt::format("{}: {}", Blue("Warning"), note.text);
    case NoteKind::InvalidLine:
    case NoteKind::NothingToDelete:
    case NoteKind::RouterMessage:
      break;
  }
  return note.text;
}

}  // namespace

// Gives the title used in both the start and the final line. StepEnded builds it anew from its own
// Step, so the two lines agree only if both calls get the same data. The kind decides which fields
// of the step are used.
std::string ConsoleTitle(const Step& step) {
  switch (step.kind) {
    case StepKind::SignIn:
      return fmt::format("Authorizing in {}", Cyan("Keenetic"));
    case StepKind::FetchRoutingTable:
      return fmt::format("Fetching {} table", Cyan("ip routing"));
    case StepKind::FetchStaticRoutes:
      return "Fetching static routes";
    case StepKind::FetchRouteList:
      return fmt::format("Fetching {} url", Cyan(step.source));
    case StepKind::AddRoutesFromFile:
      return fmt::format("Adding new {} static routes from {} file to {} interface",
                         Cyan(std::to_string(step.count)), Cyan(step.source), Blue(step.interfaceId));
    // Unlike the title for a file, this one leaves out the source.
    case StepKind::AddRoutesFromUrl:
      return fmt::format("Adding new {} static routes to {} interface", Cyan(std::to_string(step.count)),
                         Blue(step.interfaceId));
    case StepKind::DeleteRoutes:
      return fmt::format("Deleting {} static routes with {} interface", Blue(std::to_string(step.count)),
                         step.interfaceId);
    case StepKind::AddListedRoutes:
      return fmt::format("Adding {} new static routes to {} interface", Cyan(std::to_string(step.count)),
                         Blue(step.interfaceId));
    case StepKind::SyncRoutes:
      return fmt::format("Syncing static routes of {} interface ({} commands)", Blue(step.interfaceId),
                         Cyan(std::to_string(step.count)));
    case StepKind::FetchInterfaces:
      return fmt::format("Fetching {}", Cyan("interfaces"));
    case StepKind::BringInterfaceUp:
      return fmt::format("Bringing {} interface up", Cyan(step.interfaceId));
    case StepKind::SetGlobalIp:
      return fmt::format("Changing global IP in {} interface to {}", Cyan(step.interfaceId),
                         Green(step.enabled ? "true" : "false"));
    case StepKind::ConfigureAsc:
      return fmt::format("Configuring {} interface with ASC parameters", Cyan(step.interfaceId));
    case StepKind::ImportInterface:
      return "Adding interface from the config file";
    case StepKind::WaitUntilUp:
      return fmt::format("Waiting {} until {} interface is up, connected to peers and working",
                         WaitText(step.wait), step.interfaceId);
  }
  // A kind not listed above gets an empty title.
  return {};
}

void ConsoleProgress::StepStarted(const Step& step) {
  const std::string title = ConsoleTitle(step);
  std::lock_guard lock(mutex_);
  // Output that is not a terminal gets one plain line and leaves `spinner_` empty, which sends
  // StepEnded down its plain path as well.
  if (!mirelolog::ConsoleIsTerminal()) {
    mirelolog::WriteConsole(StartLine(title) + "\n");
    return;
  }
  // A console outside Windows Terminal loses its colours with the first spinner.
  if (platform::SpinnerEndsColouring()) mirelolog::SwitchColorOff();
  const auto start = Clock::now();
  // The title and the start time are captured by value because the function is used after this
  // call returns, when references to its locals would dangle.
  spinner_ = std::make_unique<Spinner>(StartLine(title), [title, start] {
    return fmt::format("{} {}\t", StartLine(title), ElapsedSince(start));
  });
  spinner_->Start();
}

void ConsoleProgress::StepEnded(const Step& step, std::chrono::milliseconds elapsed, const Error& error) {
  const std::string line = FinalLine(ConsoleTitle(step), elapsed, error);
  std::lock_guard lock(mutex_);
  // An empty pointer means that the step was started on plain output, so the final line needs no
  // spinner to stop.
  if (!spinner_) {
    mirelolog::WriteConsole(line);
    return;
  }
  // The final line must be handed over before reset destroys the spinner. The emptied pointer then
  // keeps a later StepEnded from stopping the same spinner twice.
  spinner_->Stop(line);
  spinner_.reset();
}

void ConsoleProgress::Noted(const Note& received) {
  // Router and route-list texts may hold escape sequences: they must not drive the user's terminal.
  Note note = received;
  note.text = text::ConsoleSafe(received.text);
  note.source = text::ConsoleSafe(received.source);
  // Notes that take two lines, a fixed text or an option are handled here; the others become a
  // single line through NoteLine.
  switch (note.kind) {
    case NoteKind::InvalidLine:
      mirelolog::InfoSubStepf("Skipping line with invalid format: '{}'", note.text);
      mirelolog::InfoSubStepf("It doesn't satisfy regexp: '{}'", note.pattern);
      return;
    case NoteKind::NothingToDelete:
      mirelolog::Info("No need to delete static routes");
      return;
    case NoteKind::RouterMessage:
      // Without the option the message is dropped.
      if (options_.printRouterMessages) mirelolog::InfoSubStep(note.text);
      return;
    default:
      mirelolog::InfoSubStep(NoteLine(note));
  }
}

}  // namespace mirelo::mirelospinner
