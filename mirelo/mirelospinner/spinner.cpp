/*
 * Animates one console line from a background thread. Start launches Run, which redraws the line
 * until Stop clears running_, joins the thread and writes the final text. mutex_ guards the prefix
 * and the running flag, and wake_ cuts the wait between frames short.
 */
#include "mirelo/mirelospinner/spinner.h"

#include <array>
#include <chrono>

#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/console.h"

namespace mirelo::mirelospinner {
namespace {

constexpr std::array<const char*, 8> kFrames = {"\U0001F311 ", "\U0001F312 ", "\U0001F313 ", "\U0001F314 ",
                                                "\U0001F315 ", "\U0001F316 ", "\U0001F317 ", "\U0001F318 "};
constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

Spinner::Spinner(std::string prefix, std::function<std::string()> nextPrefix)
    : prefix_(std::move(prefix)), nextPrefix_(std::move(nextPrefix)) {}

Spinner::~Spinner() {
  // An exception between Start and Stop still ends here with the thread joined, since destroying a
  // joinable std::thread terminates the program, and with the cursor shown again.
  if (thread_.joinable()) Stop("");
}

void Spinner::Start() {
  std::lock_guard lock(mutex_);
  if (running_) return;
  running_ = true;
  mirelolog::WriteConsole(kHideCursor);
  thread_ = std::thread([this] { Run(); });
}

void Spinner::SetPrefix(std::string prefix) {
  std::lock_guard lock(mutex_);
  prefix_ = std::move(prefix);
}

void Spinner::Stop(const std::string& finalLine) {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  wake_.notify_all();
  // Joined before the final write, so no late frame can overwrite the final line, and after mutex_
  // is released, because Run needs it to leave its wait.
  if (thread_.joinable()) thread_.join();
  mirelolog::WriteConsole(std::string(kEraseLine) + kShowCursor + finalLine);
}

void Spinner::Run() {
  std::unique_lock lock(mutex_);
  for (std::size_t frame = 0; running_; frame = (frame + 1) % kFrames.size()) {
    DrawFrame(frame);
    // Runs with mutex_ held, so nextPrefix must not call SetPrefix or Stop on this spinner.
    if (nextPrefix_) prefix_ = nextPrefix_();
    wake_.wait_for(lock, kInterval, [this] { return !running_; });
  }
}

void Spinner::DrawFrame(std::size_t frame) {
  mirelolog::WriteConsole(std::string(kEraseLine) + prefix_ + mirelolog::White(kFrames[frame]));
}

}  // namespace mirelo::mirelospinner
