// The cross-built libraries at work in one Windows program: libcurl over Schannel, RE2, fmt,
// nlohmann/json, CLI11, and an httplib server on loopback that both httplib and libcurl fetch from.
#include <curl/curl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <re2/re2.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// The protocol list must match exactly in any order, so a libcurl built with one more protocol,
// such as ftp, fails here just as one without https does. The two ASSERT lines on pointers come
// first because the later lines read through them.
TEST(WindowsToolchain, LibcurlSpeaksHttpAndHttpsOnlyWithSchannelAndZlib) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_THAT(info->ssl_version, HasSubstr("Schannel"));
  EXPECT_NE(info->features & CURL_VERSION_SSL, 0);
  EXPECT_NE(info->libz_version, nullptr);
  std::vector<std::string> protocols;
  // libcurl ends the protocol array with a null pointer instead of giving its length.
  for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol)
    protocols.emplace_back(*protocol);
  EXPECT_THAT(protocols, UnorderedElementsAre("http", "https"));
}

TEST(WindowsToolchain, TextLibrariesHandleUtf8) {
  int prefix_length = 0;
  std::string address;
  ASSERT_TRUE(RE2::FullMatch("route 10.0.0.0/8 «Дом»", R"(route (\S+)/(\d+) .*)", &address, &prefix_length));
  EXPECT_EQ(fmt::format("{}/{}", address, prefix_length), "10.0.0.0/8");

  const auto parsed = nlohmann::json::parse(R"({"name": "Дом", "up": true})");
  EXPECT_EQ(parsed.at("name").get<std::string>(), "Дом");
  EXPECT_EQ(parsed.dump(), R"({"name":"Дом","up":true})");

  CLI::App app{"toolchain"};
  int port = 0;
  app.add_option("--port", port);
  std::array<const char*, 3> arguments{"toolchain", "--port", "8080"};
  app.parse(static_cast<int>(arguments.size()), arguments.data());
  EXPECT_EQ(port, 8080);
}

// libcurl may deliver one body in several pieces, so each is appended. Returning a number other
// than size * count would make the transfer fail with a write error.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// The listening socket exists once bind_to_any_port returns, so clients may connect at once: their
// connections wait in the backlog until the server thread accepts them.
class LoopbackServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("привет from Windows", "text/plain; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    // stop comes first because listen_after_bind blocks its thread until then. TearDown also runs
    // after a failed assertion in SetUp, when the thread was not started, hence the joinable
    // check.
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(LoopbackServer, HttplibClientFetchesAPage) {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  const auto result = client.Get("/hello");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "привет from Windows");
}

TEST_F(LoopbackServer, LibcurlFetchesAPage) {
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string body;
  const std::string url = fmt::format("http://127.0.0.1:{}/hello", port_);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The handle is freed before the ASSERT, which would leave the function on failure and leak it.
  curl_easy_cleanup(curl);
  ASSERT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
  EXPECT_EQ(status, 200);
  EXPECT_THAT(body, StartsWith("привет"));
}

}  // namespace
