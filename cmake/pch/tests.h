// The headers nearly every test source includes, compiled once per build (cmake/PrecompiledHeaders.cmake):
// only the standard library's and those of the libraries every test links, never the project's own.
#pragma once

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
