/*
 * Replaces the body of an httplib response with one that arrives slowly, stops early or is very
 * large. Each shaping function installs a content provider with a fixed announced length, and
 * httplib calls it later with the offset reached so far. The providers run after the shaping
 * function has returned, so they capture by value or shared pointer and never refer to its locals.
 * DeeplyNestedJson stands apart: it only builds a text for the caller to send.
 */
#include "tools/router-sim/reply_shaping.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace router_sim {
namespace {

// The compressed form of `bytes` zeros, made once per size: deflating gigabytes takes seconds.
std::shared_ptr<const std::string> CompressedZeros(std::size_t bytes) {
  static std::mutex mutex;
  static std::map<std::size_t, std::shared_ptr<const std::string>> made;
  // The lock is held while compressing, so a second request for the same size waits for the first
  // result instead of repeating the work.
  std::lock_guard lock(mutex);
  auto& entry = made[bytes];
  if (entry) return entry;

  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;  // 15-bit window, gzip wrapper
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzipWindow, 9, Z_DEFAULT_STRATEGY);
  // One block of 1 MiB is fed in again and again, so memory use does not grow with the requested
  // size.
  const std::string zeros(std::size_t{1} << 20, '\0');
  std::string out;
  std::string buffer(std::size_t{1} << 16, '\0');
  std::size_t left = bytes;
  int flush = Z_NO_FLUSH;
  // For 2.5 MiB the rounds take 1, 1 and 0.5 MiB, and only the last passes Z_FINISH. Testing at
  // the end gives zero bytes one round too, which still writes a complete gzip stream.
  do {
    const std::size_t take = std::min(left, zeros.size());
    left -= take;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(take);
    // A completely filled buffer may mean that more output is pending, so deflate is called until
    // it leaves space. Stopping earlier could lose the end of the stream.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, flush);
      out.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  entry = std::make_shared<const std::string>(std::move(out));
  return entry;
}

// Serves a fixed text through a content provider of known length.
void ProvideText(httplib::Response& res, std::shared_ptr<const std::string> text, const std::string& type) {
  res.set_content_provider(
      text->size(), type, [text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(text->data() + offset, std::min(length, text->size() - offset));
      });
}

}  // namespace

void TrickleBody(httplib::Response& res, std::chrono::milliseconds interval, const Pause& pause) {
  // The body moves into shared storage because the provider needs it after this function returns
  // and after res.body is cleared.
  auto body = std::make_shared<const std::string>(std::move(res.body));
  const std::string type = res.get_header_value("Content-Type");
  res.body.clear();
  res.set_content_provider(body->size(), type,
                           [body, interval, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             // The pause comes before each byte, the first included, so 10 bytes
                             // at 100 ms take about a second. When pause returns false nothing
                             // more is written and the reply ends.
                             return pause(interval) && sink.write(body->data() + offset, 1);
                           });
}

void ShortBody(httplib::Response& res, std::function<void()> beforeCut) {
  auto body = std::make_shared<const std::string>(std::move(res.body));
  const std::string type = res.get_header_value("Content-Type");
  res.body.clear();
  res.set_content_provider(
      body->size(), type, [body, beforeCut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // Rounds down, so a 5-byte body sends 2 bytes although 5 were announced. beforeCut runs
        // after that write and before the reply is ended.
        const std::size_t half = body->size() / 2;
        if (offset < half) sink.write(body->data() + offset, half - offset);
        if (beforeCut) beforeCut();
        return false;  // ends the reply there: httplib closes the connection with the body unfinished
      });
}

void OversizedBody(httplib::Response& res, std::size_t bytes) {
  res.status = 200;
  res.body.clear();
  res.set_content_provider(bytes, "application/json",
                           [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // Pieces of at most 64 KiB are made on demand, so the body never
                             // exists in memory as a whole. The quotes go on the very first and
                             // very last byte: a size of 5 gives "aaa". A valid JSON string needs
                             // a size of at least 2.
                             std::string piece(std::min<std::size_t>(length, 1 << 16), 'a');
                             if (offset == 0) piece.front() = '"';
                             if (offset + piece.size() == bytes) piece.back() = '"';
                             return sink.write(piece.data(), piece.size());
                           });
}

void GzipBomb(httplib::Response& res, std::size_t bytes) {
  res.status = 200;
  res.body.clear();
  res.set_header("Content-Encoding", "gzip");
  // The announced length is that of the compressed text; the full size appears only when the
  // client decodes it.
  ProvideText(res, CompressedZeros(bytes), "application/json");
}

std::string DeeplyNestedJson(std::size_t depth) {
  // A depth of 3 gives [[[]]], so the text is twice as long as the depth.
  return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace router_sim
