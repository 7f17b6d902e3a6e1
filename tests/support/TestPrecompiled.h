// The headers nearly every test file includes, precompiled once per test
// binary.
#pragma once

// The namespace of a test file's own names: unique to the file in a batched
// build, else the file's anonymous namespace.
#ifndef ZB_FILE_LOCAL
#define ZB_FILE_LOCAL
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
