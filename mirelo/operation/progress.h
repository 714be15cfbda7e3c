#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"

// What an operation tells about itself while it runs, as data: steps with their outcome, notes, and
// counts. How it looks (console lines, events for the page) is up to the sink that receives it.
namespace mirelo::operation {

enum class StepKind {
  SignIn,
  FetchRoutingTable,
  FetchStaticRoutes,
  FetchRouteList,
  AddRoutesFromFile,
  AddRoutesFromUrl,
  DeleteRoutes,
  AddListedRoutes,  // a route job adding the new routes of its lists
  SyncRoutes,       // a route job adding the missing routes, then deleting the unlisted ones
  FetchInterfaces,
  BringInterfaceUp,
  SetGlobalIp,
  ConfigureAsc,
  ImportInterface,
  WaitUntilUp,
};

// A long piece of router work. Only the fields its kind names are set.
struct Step {
  StepKind kind{};
  std::string interfaceId;           // the interface acted on
  std::string source;                // the route-list file or URL
  std::size_t count = 0;             // the routes the step sends or deletes
  bool enabled = false;              // SetGlobalIp: the new value
  std::chrono::milliseconds wait{};  // WaitUntilUp: how long it waits at most
};

enum class NoteKind {
  RouterModel,           // text: the model
  OsVersion,             // text: the firmware title
  StaticRoutesFound,     // count, interfaceId
  NothingToAddFromFile,  // source
  NothingToAddFromUrl,   // source
  InvalidLine,           // text: the line, pattern: what it failed to match
  NothingToDelete,
  RouterMessage,  // text: a message of the router about a command
  FileWarning,    // text: something in a file the operation sends as it stands, with a doubt about it
};

struct Note {
  NoteKind kind{};
  std::string text;
  std::string pattern;
  std::string source;
  std::string interfaceId;
  std::size_t count = 0;
};

enum class CountKind {
  CommandsSent,     // commands of a batch sent so far, of all the batch's commands
  NetworksPlanned,  // listed networks the route planner has weighed so far, of all of them
};

struct Count {
  CountKind kind{};
  std::size_t done = 0;
  std::size_t total = 0;
};

// Receives an operation's progress. Called on the operation's thread; a sink shared between
// operations that run at the same time guards itself.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void StepStarted(const Step& step) = 0;
  virtual void StepEnded(const Step& step, std::chrono::milliseconds elapsed, const Error& error) = 0;
  virtual void Noted(const Note& note) = 0;
  virtual void Counted(const Count& count) = 0;
};

// Drops everything.
class NullProgress final : public ProgressSink {
 public:
  void StepStarted(const Step&) override {}
  void StepEnded(const Step&, std::chrono::milliseconds, const Error&) override {}
  void Noted(const Note&) override {}
  void Counted(const Count&) override {}
};

// Hands every event to each attached sink, in the order they were attached. Sinks may be attached
// and detached while operations run.
class ProgressFanout final : public ProgressSink {
 public:
  void Attach(ProgressSink* sink);
  void Detach(ProgressSink* sink);

  void StepStarted(const Step& step) override;
  void StepEnded(const Step& step, std::chrono::milliseconds elapsed, const Error& error) override;
  void Noted(const Note& note) override;
  void Counted(const Count& count) override;

 private:
  std::vector<ProgressSink*> Sinks() const;

  mutable std::mutex mutex_;
  std::vector<ProgressSink*> sinks_;
};

}  // namespace mirelo::operation
