/*
 * Decides whether the processor should paint the page, from facts gathered separately.
 * ReadGraphicsFacts looks for a GPU render node and reads two environment variables; PaintOnCpu
 * judges those facts alone, without touching the system.
 */
#include "shell/painting_choice.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace mireloui::shell {
namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads the same as an empty one, which counts as no.
  return value == nullptr ? std::string() : std::string(value);
}

// Mesa reads any value but "0" and "false" as yes.
bool IsYes(std::string_view value) {
  return !value.empty() && value != "0" && value != "false";
}

bool IsSoftwareRasteriser(std::string_view driver) {
  constexpr std::array<std::string_view, 3> kSoftware{"llvmpipe", "softpipe", "swr"};
  for (std::string_view name : kSoftware) {
    if (driver == name) return true;
  }
  return false;
}

// A render node whose kernel driver is a real device: "vgem" is memory sharing without a GPU.
bool IsGpuRenderNode(const fs::directory_entry& entry) {
  // Matches names such as "renderD128"; display entries such as "card0" are skipped.
  if (!entry.path().filename().string().starts_with("renderD")) return false;
  std::error_code failure;
  const fs::path driver = fs::read_symlink(entry.path() / "device" / "driver", failure);
  // An unreadable driver link counts as no GPU.
  return !failure && driver.filename() != "vgem";
}

bool HasGpuRenderNode(const std::string& drmClassFolder) {
  std::error_code failure;
  fs::directory_iterator entries(drmClassFolder, failure);
  // A missing or unreadable folder sets the failure and ends the loop without throwing, so the
  // answer is no GPU.
  for (; !failure && entries != fs::directory_iterator(); entries.increment(failure)) {
    if (IsGpuRenderNode(*entries)) return true;
  }
  return false;
}

}  // namespace

GraphicsFacts ReadGraphicsFacts(const std::string& drmClassFolder) {
  return {.gpuRenderNode = HasGpuRenderNode(drmClassFolder),
          .alwaysSoftware = Environment("LIBGL_ALWAYS_SOFTWARE"),
          .galliumDriver = Environment("GALLIUM_DRIVER")};
}

bool PaintOnCpu(const GraphicsFacts& facts) {
  // The environment outweighs the hardware: with a GPU present, LIBGL_ALWAYS_SOFTWARE=1 or
  // GALLIUM_DRIVER=llvmpipe still gives true.
  return !facts.gpuRenderNode || IsYes(facts.alwaysSoftware) || IsSoftwareRasteriser(facts.galliumDriver);
}

}  // namespace mireloui::shell
