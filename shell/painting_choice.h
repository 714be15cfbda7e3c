#pragma once

#include <string>

namespace mireloui::shell {

// What the machine tells about its graphics without making a GL context.
struct GraphicsFacts {
  // A render node of a real graphics device (/dev/dri/renderD*, a virtual GEM device not counted).
  bool gpuRenderNode = false;
  // LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER as the environment gives them ("" when unset).
  std::string alwaysSoftware;
  std::string galliumDriver;
};

// Reads the facts: the render nodes from the kernel's DRM class folder (a parameter for tests), the
// rest from the environment.
GraphicsFacts ReadGraphicsFacts(const std::string& drmClassFolder = "/sys/class/drm");

// Whether web pages are better painted by the processor: yes when GL would run in software anyway (no
// render node, or Mesa told to use a software rasteriser), where painting on the CPU costs less
// processor and memory than software GL; no on a real GPU, where WebKit's own choice stands.
bool PaintOnCpu(const GraphicsFacts& facts);

}  // namespace mireloui::shell
