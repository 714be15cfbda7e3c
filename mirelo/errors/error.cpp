#include "mirelo/errors/error.h"

namespace mirelo {

struct Error::State {
  std::string text;
  std::shared_ptr<const Error> cause;
  std::vector<Error> members;
};

namespace {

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

Error Error::Wrap(std::string_view prefix, const Error& cause) {
  Error error;
  auto text = fmt::format("{}: {}", prefix, cause.Text());
  error.state_ = std::make_shared<const State>(State{std::move(text), std::make_shared<const Error>(cause), {}});
  return error;
}

const std::string& Error::Text() const { return state_ ? state_->text : EmptyText(); }

const Error* Error::Cause() const { return state_ ? state_->cause.get() : nullptr; }

const std::vector<Error>& Error::Members() const { return state_ ? state_->members : NoMembers(); }

Error Append(const Error& accumulated, const Error& next) {
  if (!next) return accumulated;
  if (!accumulated) return next;
  std::vector<Error> members = accumulated.IsCombined() ? accumulated.Members() : std::vector<Error>{accumulated};
  if (next.IsCombined()) {
    members.insert(members.end(), next.Members().begin(), next.Members().end());
  } else {
    members.push_back(next);
  }
  Error combined;
  auto text = JoinTexts(members);
  combined.state_ = std::make_shared<const Error::State>(Error::State{std::move(text), nullptr, std::move(members)});
  return combined;
}

}  // namespace mirelo
