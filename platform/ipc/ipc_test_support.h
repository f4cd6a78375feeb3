// The message layer's tests run in a runtime folder of their own.
#pragma once

#include <cstdlib>
#include <gtest/gtest.h>

#include "testing/temp_folder.h"

class IpcTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    kvtest::TempFolder runtime_{"kv_ipc_"};
};
