#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mirelo::mirelospinner {

// An animated moon on the current console line: a frame every 100 ms, drawn after a replaceable
// prefix. After every frame the prefix is replaced by what nextPrefix gives. Stop() erases the line,
// shows the cursor again and prints the final line in its place.
class Spinner {
 public:
  Spinner(std::string prefix, std::function<std::string()> nextPrefix);
  ~Spinner();
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  void Start();
  void SetPrefix(std::string prefix);
  void Stop(const std::string& finalLine);

 private:
  void Run();
  void DrawFrame(std::size_t frame);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string prefix_;
  std::function<std::string()> nextPrefix_;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace mirelo::mirelospinner
