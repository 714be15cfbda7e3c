/*
 * Builds error values as handles to an immutable shared state, so a copy costs only a pointer and
 * success needs no state. New, Wrap and Combine create finished states, and Append goes through
 * Combine, which keeps member lists flat.
 */
#include "mirelo/errors/error.h"

namespace mirelo {

struct Error::State {
  std::string text;
  std::shared_ptr<const Error> cause;
  std::vector<Error> members;
};

namespace {

// Static, so that Text can return a reference even when there is no state.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

const std::vector<Error>& NoMembers() {
  static const std::vector<Error> none;
  return none;
}

std::string JoinTexts(const std::vector<Error>& members) {
  std::string text;
  for (const Error& member : members) {
    if (!text.empty()) text += "; ";
    text += member.Text();
  }
  return text;
}

}  // namespace

Error Error::New(std::string text) {
  Error error;
  error.state_ = std::make_shared<const State>(State{std::move(text), nullptr, {}});
  return error;
}

// An empty cause still gives an error, so test the cause before wrapping.
Error Error::Wrap(std::string_view prefix, const Error& cause) {
  Error error;
  auto text = fmt::format("{}: {}", prefix, cause.Text());
  error.state_ =
      std::make_shared<const State>(State{std::move(text), std::make_shared<const Error>(cause), {}});
  return error;
}

const std::string& Error::Text() const {
  return state_ ? state_->text : EmptyText();
}

const Error* Error::Cause() const {
  return state_ ? state_->cause.get() : nullptr;
}

const std::vector<Error>& Error::Members() const {
  return state_ ? state_->members : NoMembers();
}

Error Append(const Error& accumulated, const Error& next) {
  const Error pair[] = {accumulated, next};
  return Combine(pair);
}

Error Combine(std::span<const Error> errors) {
  std::vector<Error> members;
  for (const Error& error : errors) {
    if (!error) continue;
    // A combined error of a and b, then a success, then c give the members a, b, c. A wrapped
    // combined error has no members of its own and stays one entry.
    if (error.IsCombined()) {
      members.insert(members.end(), error.Members().begin(), error.Members().end());
    } else {
      members.push_back(error);
    }
  }
  if (members.empty()) return {};
  if (members.size() == 1) return members.front();
  Error combined;
  // Joined first, because the move below empties the list.
  auto text = JoinTexts(members);
  combined.state_ =
      std::make_shared<const Error::State>(Error::State{std::move(text), nullptr, std::move(members)});
  return combined;
}

}  // namespace mirelo
