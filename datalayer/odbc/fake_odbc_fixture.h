// Test fixture: the layer on the stand-in driver manager, with the boxes and raised texts caught.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv::test {

// The stand-in library and its control entries.
class FakeDriverManager {
public:
    FakeDriverManager()
        : binding(KV_FAKE_ODBC_LIBRARY, [this](const std::string& caption, const std::string& text) {
              reports.push_back(caption + "|" + text);
          }) {
        Reset = Control<void (*)()>("FakeOdbcReset");
        SetResult = Control<void (*)(const char*, short)>("FakeOdbcSetResult");
        SetResultAt = Control<void (*)(const char*, int, short)>("FakeOdbcSetResultAt");
        Log = Control<const char* (*)()>("FakeOdbcLog");
        Calls = Control<int (*)(const char*)>("FakeOdbcCalls");
        PushDiagnostic = Control<void (*)(const char*, int, const char*)>("FakeOdbcPushDiagnostic");
        SetDbmsName = Control<void (*)(const char*)>("FakeOdbcSetDbmsName");
        SetRowCount = Control<void (*)(long)>("FakeOdbcSetRowCount");
        LastConnectString = Control<const char* (*)()>("FakeOdbcLastConnectString");
        LastCompletion = Control<int (*)()>("FakeOdbcLastCompletion");
        LiveHandles = Control<int (*)()>("FakeOdbcLiveHandles");
        Reset();
    }

    std::vector<std::string> reports; // "caption|text" of each missing entry
    TODBCDriverManager binding;

    void (*Reset)() = nullptr;
    void (*SetResult)(const char* entry, short rc) = nullptr;
    // The code of one call only, counting the entry's calls from 1 since the last reset.
    void (*SetResultAt)(const char* entry, int call, short rc) = nullptr;
    // "SQLPrepare <text>", "SQLSetParam <no> <C type> <SQL type> <precision> <scale>", ...: one line a call.
    const char* (*Log)() = nullptr;
    int (*Calls)(const char* entry) = nullptr;
    void (*PushDiagnostic)(const char* state, int native, const char* message) = nullptr;
    void (*SetDbmsName)(const char* name) = nullptr;
    void (*SetRowCount)(long rows) = nullptr;
    const char* (*LastConnectString)() = nullptr;
    int (*LastCompletion)() = nullptr;
    int (*LiveHandles)() = nullptr;

private:
    template <class F> F Control(const char* name) {
        void* address = binding.LinkODBCFunction(name);
        if (address == nullptr)
            throw std::runtime_error(std::string("stand-in driver manager lacks ") + name);
        return reinterpret_cast<F>(address);
    }
};

// A fresh layer on the stand-in per test; every error box is kept in boxes.
class FakeOdbcTest : public ::testing::Test {
protected:
    FakeOdbcTest() : layer(fake.binding) {
        MessageHooks().error = [this](const std::string& text) { boxes.push_back(text); };
        MessageHooks().log = [](const std::string&) {};
    }
    ~FakeOdbcTest() override { ResetMessageHooks(); }

    FakeDriverManager fake;
    TODBCLayer layer;
    std::vector<std::string> boxes;
};

} // namespace kv::test
