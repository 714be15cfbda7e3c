#pragma once

#include <string>

namespace mireloui::testing {

// A client connection to a loopback port, sending exactly the bytes it is given: for the clients
// no HTTP library would be (slow, endless or half-finished requests).
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False when the bytes could not be sent.
  bool Send(const std::string& bytes);
  // Takes what has arrived without waiting; true once the server has ended the connection.
  bool Ended();
  // Waits until `text` has arrived or the connection ended; false when it did not arrive.
  bool WaitFor(const std::string& text);
  // Waits until the server ends the connection.
  void WaitUntilEnded();
  // Everything received so far.
  const std::string& Received() const { return received_; }

 private:
  // Reads once, waiting at most `milliseconds` (-1: as long as it takes); false once ended.
  bool ReadSome(int milliseconds);

  int socket_ = -1;
  bool ended_ = false;
  std::string received_;
};

}  // namespace mireloui::testing
