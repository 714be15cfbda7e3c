/*
 * Turns progress callbacks into JSON text and hands it to the post function given at construction.
 * Each callback gathers its own members, with enum kinds turned into fixed names, and Post puts
 * the event name and router in front. Nothing is kept between events, so a step's end repeats the
 * members of its start.
 */
#include "app/page_progress.h"

namespace mireloui {
namespace {

using mirelo::operation::CountKind;
using mirelo::operation::NoteKind;
using mirelo::operation::StepKind;
using nlohmann::ordered_json;

// These strings are what the page receives, so changing one changes the bridge. The switch has no
// default; a kind without a case falls through to the general name after it.
const char* StepName(StepKind kind) {
  switch (kind) {
    case StepKind::SignIn:
      return "sign-in";
    case StepKind::FetchRoutingTable:
      return "fetch-routing-table";
    case StepKind::FetchStaticRoutes:
      return "fetch-static-routes";
    case StepKind::FetchRouteList:
      return "fetch-route-list";
    case StepKind::AddRoutesFromFile:
      return "add-routes-from-file";
    case StepKind::AddRoutesFromUrl:
      return "add-routes-from-url";
    case StepKind::DeleteRoutes:
      return "delete-routes";
    case StepKind::AddListedRoutes:
      return "add-listed-routes";
    case StepKind::SyncRoutes:
      return "sync-routes";
    case StepKind::FetchInterfaces:
      return "fetch-interfaces";
    case StepKind::BringInterfaceUp:
      return "bring-interface-up";
    case StepKind::SetGlobalIp:
      return "set-global-ip";
    case StepKind::ConfigureAsc:
      return "configure-asc";
    case StepKind::ImportInterface:
      return "import-interface";
    case StepKind::WaitUntilUp:
      return "wait-until-up";
  }
  return "step";
}

const char* NoteName(NoteKind kind) {
  switch (kind) {
    case NoteKind::RouterModel:
      return "router-model";
    case NoteKind::OsVersion:
      return "os-version";
    case NoteKind::StaticRoutesFound:
      return "static-routes-found";
    case NoteKind::NothingToAddFromFile:
      return "nothing-to-add-from-file";
    case NoteKind::NothingToAddFromUrl:
      return "nothing-to-add-from-url";
    case NoteKind::InvalidLine:
      return "invalid-line";
    case NoteKind::NothingToDelete:
      return "nothing-to-delete";
    case NoteKind::RouterMessage:
      return "router-message";
    case NoteKind::FileWarning:
      return "file-warning";
  }
  return "note";
}

const char* CountName(CountKind kind) {
  // Any kind other than NetworksPlanned is reported as commands sent, so a new kind needs its own
  // branch here.
  return kind == CountKind::NetworksPlanned ? "networks-planned" : "commands-sent";
}

// The members of a step's events.
ordered_json StepMembers(const mirelo::operation::Step& step) {
  return {{"step", StepName(step.kind)},
          {"interfaceId", step.interfaceId},
          {"source", step.source},
          {"count", step.count}};
}

}  // namespace

void PageProgress::Post(const char* event, ordered_json members) const {
  ordered_json json{{"event", event}, {"router", router_}};
  // Members are merged in after the first two, and a member called "event" or "router" would
  // overwrite them.
  json.update(members);
  // Texts may come from files or the router and hold bytes that are not valid UTF-8. With replace
  // they become the replacement character, where the default handling would throw. The indent of
  // -1 keeps the event on one line.
  post_(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

void PageProgress::StepStarted(const mirelo::operation::Step& step) {
  Post("step-started", StepMembers(step));
}

void PageProgress::StepEnded(const mirelo::operation::Step& step, std::chrono::milliseconds elapsed,
                             const mirelo::Error& error) {
  ordered_json members = StepMembers(step);
  members["elapsedMs"] = elapsed.count();
  // The error member is there in both cases: null on success, the text on failure.
  members["error"] = error ? ordered_json(error.Text()) : ordered_json(nullptr);
  Post("step-ended", std::move(members));
}

void PageProgress::Noted(const mirelo::operation::Note& note) {
  // One per line or per command, so up to millions: the preview lists the first invalid lines, and
  // the router's messages are the console's business.
  if (note.kind == NoteKind::InvalidLine || note.kind == NoteKind::RouterMessage) return;
  Post("note", {{"kind", NoteName(note.kind)}, {"text", note.text}, {"count", note.count}});
}

void PageProgress::Counted(const mirelo::operation::Count& count) {
  // Raw numbers, not a share: 50 of 200 goes out as done 50 and total 200.
  Post("count", {{"kind", CountName(count.kind)}, {"done", count.done}, {"total", count.total}});
}

}  // namespace mireloui
