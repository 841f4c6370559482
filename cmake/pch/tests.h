// The standard headers, GoogleTest and GoogleMock, precompiled once for the
// test programs (and for the Qt-flagged ones apart: -fPIC must match).
#pragma once

#include "cmake/pch/standard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
