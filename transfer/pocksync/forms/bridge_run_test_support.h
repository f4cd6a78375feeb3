// Test support for Pocksync's runs with the project's pdabridge.so in the mark module's exe/
// folder, on the transfer libraries' member base folder: member 1234 linked to the docked
// handheld "{G5}" (plan 2), whose database of 1234 passes every check of an import.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/membertesting/member_base_folder.h"
#include "testing/environment_overrides.h"
#include "tools/handheld_device/testing/handheld_fixture.h"

namespace kv::pocksync::test {

class BridgeRunFolder : public ::testing::Test {
protected:
    void SetUp() override;

    // Another property p with the member's field data, linked to the handheld as 1234 is.
    void AddLinkedProperty(const std::string& p) const;
    // A treatment made on the handheld of 1234 (its id 90, 3.5 ha on crop 2 in 2004) with a
    // package (91) of one consumption (92, 150 of N1), listed as new in its change table.
    void AddHandheldTreatment() const;
    // The handheld's database of property p.
    std::filesystem::path Cdb(const std::string& p = "1234") const {
        return device.Root() / "My Documents" / (p + ".cdb");
    }
    void OnField(const std::string& sql) const;
    std::string OnFieldValue(const std::string& sql) const { return Value(folder.PropertyMarkdb(), sql); }
    // The first column of the first row of a query on a SQLite file.
    static std::string Value(const std::filesystem::path& file, const std::string& sql);
    std::string Text(const std::string& name) const;
    std::string Boxes() const;
    std::string Log() const;

    kvtest::MemberBaseFolder folder;
    kvtest::HandheldDevice device;
    kvtest::EnvironmentOverrides environment;
    std::filesystem::path programFolder = folder.Home() / "program";
};

} // namespace kv::pocksync::test
