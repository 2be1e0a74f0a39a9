// A fresh folder per test, removed with all it holds, and the few file
// operations the file tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmira {

// Each test gets a fresh folder that mkdtemp creates under gtest's TempDir. A derived fixture that
// overrides SetUp must call ScratchFolder::SetUp first, because folder_ is set there.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "velmira_files_XXXXXX";
        // mkdtemp fills in the six X's in place, so the string itself becomes the folder's name.
        // On failure, the errno text explains why, and the ASSERT ends SetUp.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder_ = pattern + "/";
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Restoring the owner's permissions first lets remove_all clear a folder a test made
        // unwritable. Both calls report into ignored, so teardown never throws.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string Path(const std::string& name) const { return folder_ + name; }

    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        // Sorted, so tests can compare against a fixed list whatever order the directory yields.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
};

}  // namespace velmira
