// Writing the document: all or nothing, the same bytes every time, no build-machine paths; and
// the command line's own errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"

namespace kelvara::bundle::testing {
namespace {

void write_small_app(const Tree& tree) {
  write_base(tree,
             "early-theme script a.js\n"
             "style-main style a.css\n"
             "data-quran data var=KLVR_QURAN q.json\n"
             "main script m.js\n");
  tree.write("a.js", "theme();");
  tree.write("a.css", "body{}");
  tree.write("q.json", "{\"surahs\": [\"الفاتحة\"]}");
  tree.write("m.js", "init();");
}

TEST(Output, FailureLeavesNoFile) {
  Tree tree;
  write_small_app(tree);
  tree.write("q.json", "{\"surahs\": [}");
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 1);
  EXPECT_FALSE(tree.exists("dist/index.html"));
  EXPECT_FALSE(tree.exists("dist/index.html.tmp"));
}

TEST(Output, FailureKeepsThePreviousDocument) {
  Tree tree;
  write_small_app(tree);
  ASSERT_EQ(run_bundle(tree).code, 0);
  const std::string good = *tree.read("dist/index.html");
  tree.write("m.js", "init();\n");
  tree.write("app/modules.txt", "main script m.js missing.js\n");
  ASSERT_EQ(run_bundle(tree).code, 1);
  EXPECT_EQ(tree.read("dist/index.html"), good);
  EXPECT_FALSE(tree.exists("dist/index.html.tmp"));
}

TEST(Output, SuccessReplacesTheDocumentAndLeavesNoTemporaryFile) {
  Tree tree;
  write_small_app(tree);
  tree.write("dist/index.html", "an old document that is longer than nothing");
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.document.find("<!-- module: main -->"), std::string::npos);
  EXPECT_FALSE(tree.exists("dist/index.html.tmp"));
}

TEST(Output, UnwritableTargetFailsWithoutLeftovers) {
  Tree tree;
  write_small_app(tree);
  fs::create_directories(tree.root() / "dist/index.html");  // a folder where the file should go
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.starts_with("bundle: dist/index.html: cannot be written")) << r.err;
  EXPECT_FALSE(tree.exists("dist/index.html.tmp"));
}

TEST(Output, SameInputsGiveTheSameBytes) {
  Tree tree;
  write_small_app(tree);
  const Result first = run_bundle(tree, {}, "dist/one.html");
  const Result second = run_bundle(tree, {}, "dist/two.html");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(first.document, second.document);
  EXPECT_EQ(first.document.find(tree.root().string()), std::string::npos);
}

// A source that carries the root folder's absolute path would put it into the document.
TEST(Output, BuildMachinePathIsRefused) {
  Tree tree;
  write_small_app(tree);
  tree.write("m.js", "var here = '" + tree.root().string() + "/app';\n");
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "bundle: module main: m.js:1:13: contains the build folder's absolute path, which must "
            "not reach the document\n");
}

// Only the folder itself counts: a sibling whose name starts the same way, or a path in the
// module list (which never reaches the document), is fine.
TEST(Output, SiblingFolderAndManifestPathsAreNotMachinePaths) {
  Tree tree;
  write_small_app(tree);
  tree.write("m.js", "var other = '" + tree.root().string() + "-sibling/app';\n");
  tree.write("app/modules.txt", "main script " + tree.root().string() + "/m.js\n");
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 0) << r.err;
}

struct ArgsCase {
  const char* what;
  std::vector<std::string> args;
  const char* message;
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.what; }

class CommandLineRefused : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineRefused, SaysWhy) {
  std::ostringstream out, err;
  EXPECT_EQ(run(GetParam().args, out, err), 1);
  EXPECT_EQ(err.str(), std::string("bundle: ") + GetParam().message + "\n");
  EXPECT_EQ(out.str(), "");
}

const std::vector<std::string> kRequired = {"--skeleton", "s", "--modules", "m", "--config", "c"};

std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, CommandLineRefused,
    ::testing::Values(
        ArgsCase{"nothing", {}, "missing --skeleton (see --help)"},
        ArgsCase{"no_out", kRequired, "missing --out (see --help)"},
        ArgsCase{"no_value", with(kRequired, {"--out"}), "option --out needs a value"},
        ArgsCase{"unknown", with(kRequired, {"--outfile", "x"}),
                 "unknown argument --outfile (see --help)"},
        ArgsCase{"positional", {"index.html"}, "unknown argument index.html (see --help)"},
        ArgsCase{"file_without_name", with(kRequired, {"--file", "=x.js", "--out", "o"}),
                 "--file =x.js: expected NAME=PATH"},
        ArgsCase{"file_without_path", with(kRequired, {"--file", "core", "--out", "o"}),
                 "--file core: expected NAME=PATH"},
        ArgsCase{"file_twice",
                 with(kRequired, {"--file", "core=a", "--file", "core=b", "--out", "o"}),
                 "--file core is given twice"},
        ArgsCase{"root_missing",
                 with(kRequired, {"--root", "/nonexistent/kelvara-root", "--out", "o"}),
                 "/nonexistent/kelvara-root: root folder not found"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Output, HelpPrintsUsage) {
  std::ostringstream out, err;
  EXPECT_EQ(run({"--help"}, out, err), 0);
  EXPECT_TRUE(out.str().starts_with("usage: bundle --root DIR")) << out.str();
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace kelvara::bundle::testing
