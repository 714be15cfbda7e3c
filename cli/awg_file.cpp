#include "cli/awg_file.h"

#include <fmt/format.h>

#include <vector>

#include "mirelo/ini/file.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/text/join.h"

namespace mirelo::cli {
namespace {

using mirelorestapi::awg::AwgFields;
using mirelorestapi::awg::AwgGeneration;

// Fields such as "I1" run on when the next one has the same letter and the following number.
bool FollowsOn(const std::string& previous, const std::string& field) {
  return previous.size() == 2 && field.size() == 2 && previous[0] == field[0] && previous[1] + 1 == field[1];
}

// The fields with every run of three or more shortened to its ends: "S3, S4, I1–I5".
std::vector<std::string> ShortenRuns(const std::vector<std::string>& fields) {
  std::vector<std::string> shortened;
  for (std::size_t start = 0; start < fields.size();) {
    std::size_t end = start + 1;
    while (end < fields.size() && FollowsOn(fields[end - 1], fields[end])) ++end;
    if (end - start >= 3) {
      shortened.push_back(fields[start] + "\u2013" + fields[end - 1]);
    } else {
      shortened.insert(shortened.end(), fields.begin() + static_cast<std::ptrdiff_t>(start),
                       fields.begin() + static_cast<std::ptrdiff_t>(end));
    }
    start = end;
  }
  return shortened;
}

}  // namespace

// A file that cannot be loaded holds no fields here: the command itself then names what is wrong with
// it, as it always has.
Result<AwgFields> ReadAwgFile(const std::string& path) {
  const Result<ini::File> file = ini::File::Load(path);
  if (file.error) return {};
  const Result<ini::Section> interface = file.value.GetSection("Interface");
  if (interface.error) return {};
  return mirelorestapi::awg::ReadAwgFields(interface.value);
}

std::string DescribeAwgFile(const AwgFields& fields) {
  const char* generation = mirelorestapi::awg::GenerationNumber(fields.generation);
  if (generation == nullptr) return "The file holds no AWG fields";
  if (fields.generation == AwgGeneration::First) return fmt::format("AWG {}", generation);
  return fmt::format("AWG {}: {}", generation,
                     text::Join(ShortenRuns(fields.SecondGenerationFields()), ", "));
}

Result<AwgFields> AnnounceAwgFile(const std::string& path) {
  Result<AwgFields> fields = ReadAwgFile(path);
  if (fields.error) return {{}, Error::Wrap("the configuration file cannot be used", fields.error)};
  mirelolog::Info(DescribeAwgFile(fields.value));
  return fields;
}

void AddAwgFileMembers(const AwgFields& fields, nlohmann::ordered_json& json) {
  const char* generation = mirelorestapi::awg::GenerationNumber(fields.generation);
  json["generation"] =
      generation == nullptr ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(generation);
  json["fields"] = fields.SecondGenerationFields();
}

}  // namespace mirelo::cli
