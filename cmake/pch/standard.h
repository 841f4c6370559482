// The standard headers most of the suite's files include, precompiled once
// for every library, program and benchmark (see cmake/precompiled_headers.cmake).
// A file still includes what it uses: the build without precompiled headers
// (KDP_PRECOMPILED_HEADERS=OFF) must compile as well.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
