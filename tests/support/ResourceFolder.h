// A fresh folder laid out like the program's own (res/ and docs/), made the
// working folder while it lives, for tests that read and write real files.
#pragma once

#include "engine/data/Resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace TestSupport {

class ResourceFolder {
public:
    ResourceFolder() : m_previous(std::filesystem::current_path())
    {
        char name[] = "/tmp/snapmaw-test-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
            return;
        }
        m_root = name;
        std::filesystem::create_directory(m_root / "res");
        std::filesystem::create_directory(m_root / "docs");
        std::filesystem::current_path(m_root);
    }
    // Also empties the resource registry, which may hold entries for the files.
    ~ResourceFolder()
    {
        Tolva::Resources::Instance()->Clear();
        std::filesystem::current_path(m_previous);
        if (!m_root.empty()) {
            std::filesystem::remove_all(m_root);
        }
    }
    ResourceFolder(const ResourceFolder &) = delete;
    ResourceFolder &operator=(const ResourceFolder &) = delete;

    static void Write(const std::string &path, const std::string &bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const std::filesystem::path &Root() const { return m_root; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

// A test suite whose every test runs in its own ResourceFolder.
class ResourceFolderTest : public ::testing::Test {
protected:
    static void Write(const std::string &path, const std::string &bytes) { ResourceFolder::Write(path, bytes); }
    static std::string Read(const std::string &path) { return ResourceFolder::Read(path); }

    ResourceFolder m_folder;
};

} // namespace TestSupport
