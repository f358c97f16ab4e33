// SPDX-License-Identifier: MIT
// The environment the program sets for GTK and the web engine before either starts.
#include "shell/gtk/engine_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "desktop_test_support.hpp"

namespace glimra::test {
namespace {

using shell::gtk::engine_environment;
using shell::gtk::set_engine_environment;

// Checks which variables engine_environment() proposes and which of them set_engine_environment()
// really sets. The first two tests leave the process environment alone: they pass a temporary
// folder in place of the device folder and compare names and values through as_map(), which drops
// the order. The last one changes the real environment, so its fixture saves and clears the same
// variables beforehand and restores them afterwards.
std::map<std::string, std::string> as_map(const std::vector<shell::gtk::EnvironmentVariable>& vs) {
    std::map<std::string, std::string> out;
    for (const auto& v : vs) out[v.name] = v.value;
    return out;
}

TEST(EngineEnvironment, NamesTheFirstRenderNodeOrOneThatCannotOpen) {
    struct Case {
        std::vector<std::string> nodes;  // empty files standing in for device nodes
        std::string render_device;       // relative to the folder
    };
    // Only renderD names count, and the lowest wins whatever the order of creation: renderD129 is
    // made first, yet renderD128 is chosen. Without one, the answer is a path in the folder that
    // does not exist.
    const std::vector<Case> cases = {
        {{}, "no-render-node"},
        {{"card0"}, "no-render-node"},
        {{"card0", "renderD129", "renderD128", "by-path"}, "renderD128"},
        {{"renderD130"}, "renderD130"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& node : c.nodes) write_file(dir.file(node), "");
        const auto env = as_map(engine_environment(false, dir.path()));
        EXPECT_EQ(env.at("WEBKIT_WEB_RENDER_DEVICE_FILE"), dir.file(c.render_device));
        EXPECT_EQ(env.at("GDK_GL"), "disable");
        EXPECT_EQ(env.at("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
        EXPECT_EQ(env.at("GLIBC_TUNABLES"), "glibc.malloc.mmap_threshold=1048576");
        EXPECT_EQ(env.size(), 4u);
    }
    // A missing folder is treated like an empty one.
    const auto missing = as_map(engine_environment(false, "/nonexistent/dri"));
    EXPECT_EQ(missing.at("WEBKIT_WEB_RENDER_DEVICE_FILE"), "/nonexistent/dri/no-render-node");
}

TEST(EngineEnvironment, LeavesTheGpuToWebKitOnWayland) {
    TempDir dir;
    write_file(dir.file("renderD128"), "");
    const auto env = as_map(engine_environment(true, dir.path()));
    // Comparing the whole map proves that no render device is named, although renderD128 is there.
    EXPECT_EQ(env, (std::map<std::string, std::string>{
                       {"GDK_GL", "disable"},
                       {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
                       {"GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=1048576"}}));
}

// The test's process environment is put back as it was, whatever the test set.
class SetEngineEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        // Called with false because that gives the larger set, the render device included.
        for (const auto& v : engine_environment(false)) {
            const char* value = std::getenv(v.name.c_str());
            // An optional keeps "unset" apart from "set to an empty string", so both are restored
            // as they were.
            m_saved[v.name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(v.name.c_str());
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(SetEngineEnvironment, SetsWhatTheUserLeftUnsetAndSaysWhich) {
    setenv("GDK_GL", "always", 1);  // the user's own
    const auto set = set_engine_environment(false);
    // The order counts here, and GDK_GL is absent because the user's value was kept.
    EXPECT_EQ(set, (std::vector<std::string>{"WEBKIT_DISABLE_DMABUF_RENDERER", "GLIBC_TUNABLES",
                                             "WEBKIT_WEB_RENDER_DEVICE_FILE"}));
    EXPECT_STREQ(std::getenv("GDK_GL"), "always");
    EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
    // Only its presence is checked, since the path depends on the machine's devices.
    EXPECT_NE(std::getenv("WEBKIT_WEB_RENDER_DEVICE_FILE"), nullptr);
}

}  // namespace
}  // namespace glimra::test
