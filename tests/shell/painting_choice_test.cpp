/*
 * Checks the choice between painting on the processor and on the GPU in two halves: a table feeds
 * hand-made facts to the decision, and fake DRM folders on disk feed the reader that gathers the
 * render node fact. No real graphics hardware is consulted for these checks.
 */
#include "shell/painting_choice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using mireloui::shell::GraphicsFacts;
using mireloui::shell::PaintOnCpu;
using mireloui::shell::ReadGraphicsFacts;

TEST(PaintingChoice, TheProcessorPaintsWhereGlRunsInSoftware) {
  // Fields a row leaves out keep their defaults. "0" and "false" must count as not set: with a
  // render node present they still give false, while "1" gives true.
  const struct {
    GraphicsFacts facts;
    bool onCpu;
  } cases[] = {
      {{.gpuRenderNode = false}, true},
      {{.gpuRenderNode = true}, false},
      {{.gpuRenderNode = true, .alwaysSoftware = "1"}, true},
      {{.gpuRenderNode = true, .alwaysSoftware = "true"}, true},
      {{.gpuRenderNode = true, .alwaysSoftware = "0"}, false},
      {{.gpuRenderNode = true, .alwaysSoftware = "false"}, false},
      {{.gpuRenderNode = true, .galliumDriver = "llvmpipe"}, true},
      {{.gpuRenderNode = true, .galliumDriver = "softpipe"}, true},
      {{.gpuRenderNode = true, .galliumDriver = "radeonsi"}, false},
  };
  for (const auto& [facts, onCpu] : cases) {
    EXPECT_EQ(PaintOnCpu(facts), onCpu)
        << facts.gpuRenderNode << " '" << facts.alwaysSoftware << "' '" << facts.galliumDriver << "'";
  }
}

// The kernel's DRM class folder as sysfs lays it out: each node a folder whose device/driver links to
// the driver's folder.
class DrmFolder {
 public:
  void AddNode(const std::string& node, const std::string& driver) {
    const fs::path device = fs::path(root_.Path()) / node / "device";
    fs::create_directories(device);
    // The link dangles, since no driver folder is created under the root; only its target text
    // carries the driver name, as in ".../drivers/amdgpu".
    fs::create_symlink("../../../bus/pci/drivers/" + driver, device / "driver");
  }
  std::string Path() const { return root_.Path(); }

 private:
  const mirelo::testing::TempDirectory root_;
};

TEST(PaintingChoice, OnlyARenderNodeOfARealDeviceCountsAsAGpu) {
  DrmFolder none;
  none.AddNode("card0", "i915");  // a display node alone renders nothing for another process
  DrmFolder virtualOnly;
  virtualOnly.AddNode("renderD128", "vgem");
  DrmFolder gpu;
  gpu.AddNode("renderD128", "vgem");
  // The virtual node stays beside the real one, so a reader that judged by renderD128 alone would
  // fail here.
  gpu.AddNode("renderD129", "amdgpu");

  EXPECT_FALSE(ReadGraphicsFacts(none.Path()).gpuRenderNode);
  EXPECT_FALSE(ReadGraphicsFacts(virtualOnly.Path()).gpuRenderNode);
  EXPECT_TRUE(ReadGraphicsFacts(gpu.Path()).gpuRenderNode);
  // A folder that does not exist must read as no GPU, not as an error.
  EXPECT_FALSE(ReadGraphicsFacts(none.Path() + "/missing").gpuRenderNode);
}

}  // namespace
