/*
 * Turns address text into a 16-byte value, gives its IPv4 number back and clears host bits.
 * ParseAddress picks the reader by the first separator: ParseIpv4 for dotted text, Ipv6Reader for
 * text with a colon first, which uses ParseIpv4 again for a dotted tail. The bytes are in network
 * order, and an IPv4 address sits in the last four behind the IPv4-mapped marker, so both kinds
 * share one layout.
 */
#include "mirelo/netaddr/address.h"

#include <algorithm>

namespace mirelo::netaddr {
namespace {

constexpr std::array<uint8_t, 12> kIpv4MappedMarker{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four decimal fields of 0 to 255 separated by dots; a field with a leading zero is refused.
std::optional<uint32_t> ParseIpv4(std::string_view text) {
  uint32_t value = 0;
  int fields = 0;
  int field = 0;
  int digits = 0;
  for (const char c : text) {
    if (IsDigit(c)) {
      // A digit after a lone 0 means a leading zero: "0" passes, "01" does not.
      if (digits > 0 && field == 0) return std::nullopt;
      field = field * 10 + (c - '0');
      // Tested at each digit, so a long run of digits is refused before field can overflow.
      if (field > 255) return std::nullopt;
      ++digits;
    } else if (c == '.' && digits > 0 && fields < 3) {
      value = (value << 8) | static_cast<uint32_t>(field);
      ++fields;
      field = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  // No dot follows the last field, so three fields are in value and the fourth is still in field;
  // "1.2.3." ends without digits and is refused.
  if (fields != 3 || digits == 0) return std::nullopt;
  return (value << 8) | static_cast<uint32_t>(field);
}

void StoreIpv4(uint32_t value, uint8_t* bytes) {
  for (int index = 0; index < 4; ++index) bytes[index] = static_cast<uint8_t>(value >> (24 - 8 * index));
}

// Groups of one to four hex digits separated by colons, at most one "::" standing for one or more
// zero groups, and optionally a dotted IPv4 address in place of the last two groups.
class Ipv6Reader {
 public:
  explicit Ipv6Reader(std::string_view text) : rest_(text) {}

  std::optional<Address> Read() {
    if (rest_.starts_with("::")) {
      ellipsis_ = 0;
      rest_.remove_prefix(2);
    }
    while (!rest_.empty() && filled_ < 16) {
      if (!ReadGroup()) return std::nullopt;
    }
    // Text left over once 16 bytes are filled is a ninth group, which is refused.
    if (!rest_.empty() || !ExpandEllipsis()) return std::nullopt;
    return Address::FromIpv6(bytes_);
  }

 private:
  // Reads one group (or the IPv4 tail) and the separator after it.
  bool ReadGroup() {
    std::size_t length = 0;
    uint32_t group = 0;
    for (; length < rest_.size() && HexValue(rest_[length]) >= 0; ++length) {
      if (length == 4) return false;
      group = (group << 4) | static_cast<uint32_t>(HexValue(rest_[length]));
    }
    if (length == 0) return false;
    if (length < rest_.size() && rest_[length] == '.') return ReadIpv4Tail();

    bytes_[filled_++] = static_cast<uint8_t>(group >> 8);
    bytes_[filled_++] = static_cast<uint8_t>(group);
    rest_.remove_prefix(length);
    return ReadSeparator();
  }

  bool ReadIpv4Tail() {
    // Without "::" the tail must fill exactly the last four bytes; after "::" it only has to fit.
    if ((ellipsis_ < 0 && filled_ != 12) || filled_ + 4 > 16) return false;
    const std::optional<uint32_t> tail = ParseIpv4(rest_);
    if (!tail) return false;
    StoreIpv4(*tail, &bytes_[filled_]);
    filled_ += 4;
    rest_ = {};
    return true;
  }

  bool ReadSeparator() {
    if (rest_.empty()) return true;
    // A single colon at the end is refused, while the two colons of "1::" pass on to the ellipsis
    // case below.
    if (rest_.front() != ':' || rest_.size() == 1) return false;
    rest_.remove_prefix(1);
    if (rest_.front() != ':') return true;
    if (ellipsis_ >= 0) return false;
    ellipsis_ = static_cast<int>(filled_);
    rest_.remove_prefix(1);
    return true;
  }

  // Moves the groups after "::" to the end; "::" must stand for at least one zero group.
  bool ExpandEllipsis() {
    if (filled_ == 16) return ellipsis_ < 0;
    if (ellipsis_ < 0) return false;
    const auto ellipsis = bytes_.begin() + ellipsis_;
    const auto filled = bytes_.begin() + static_cast<std::ptrdiff_t>(filled_);
    // For "2001:db8::1" ellipsis_ is 4 and filled_ is 6: bytes 4 and 5 move to 14 and 15, then
    // bytes 4 to 13 become zero. The move runs backward because the two ranges can overlap.
    std::move_backward(ellipsis, filled, bytes_.end());
    std::fill(ellipsis, ellipsis + (bytes_.end() - filled), 0);
    return true;
  }

  std::string_view rest_;
  std::array<uint8_t, 16> bytes_{};
  std::size_t filled_ = 0;
  int ellipsis_ = -1;
};

}  // namespace

Address Address::FromIpv4(uint32_t value) {
  Address address;
  std::copy(kIpv4MappedMarker.begin(), kIpv4MappedMarker.end(), address.bytes_.begin());
  StoreIpv4(value, &address.bytes_[12]);
  address.isIpv4_ = true;
  return address;
}

Address Address::FromIpv6(const std::array<uint8_t, 16>& bytes) {
  Address address;
  address.bytes_ = bytes;
  return address;
}

std::optional<uint32_t> Address::Ipv4() const {
  if (!std::equal(kIpv4MappedMarker.begin(), kIpv4MappedMarker.end(), bytes_.begin())) return std::nullopt;
  uint32_t value = 0;
  for (int index = 12; index < 16; ++index) value = (value << 8) | bytes_[index];
  return value;
}

Address Address::Masked(int bits) const {
  Address masked = *this;
  const int skipped = isIpv4_ ? 96 : 0;
  for (int index = 0; index < 16; ++index) {
    // The number of leading bits of this byte that survive: for an IPv4 /20, byte 14 gets 96 + 20
    // - 112 = 4, which makes the mask 0xf0.
    const int kept = std::clamp(skipped + bits - 8 * index, 0, 8);
    if (index * 8 >= skipped) masked.bytes_[index] &= static_cast<uint8_t>(0xff00 >> kept);
  }
  return masked;
}

std::optional<Address> ParseAddress(std::string_view text) {
  const std::size_t firstSeparator = text.find_first_of(".:");
  if (firstSeparator == std::string_view::npos) return std::nullopt;
  if (text[firstSeparator] == ':') return Ipv6Reader(text).Read();
  const std::optional<uint32_t> ipv4 = ParseIpv4(text);
  if (!ipv4) return std::nullopt;
  return Address::FromIpv4(*ipv4);
}

}  // namespace mirelo::netaddr
