#pragma once

#include <chrono>

#include "mirelo/operation/progress.h"

namespace mirelo::cli {

// Watches an operation's progress for a failed sign-in step: the run then ends with exit status 3
// (the sign-in was refused or the router could not be reached) rather than 1.
class SignInWatch final : public operation::ProgressSink {
 public:
  bool SignInFailed() const { return signInFailed_; }

  void StepStarted(const operation::Step&) override {}
  void StepEnded(const operation::Step& step, std::chrono::milliseconds, const Error& error) override {
    if (step.kind == operation::StepKind::SignIn && error) signInFailed_ = true;
  }
  void Noted(const operation::Note&) override {}
  void Counted(const operation::Count&) override {}

 private:
  bool signInFailed_ = false;
};

}  // namespace mirelo::cli
