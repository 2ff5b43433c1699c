// The headless benchmark program itself, run twice at different frame rates.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Output {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the program through the shell and splits its output at newlines. The 2>&1 merges the error
// stream in, so the refusal test can find its message in lines. If popen fails, status keeps its
// -1 and the callers' checks for 0 fail.
Output run(const std::string& args) {
    Output out;
    const std::string cmd = std::string(ZIBBLE_BENCH_MATCH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string line;
    // c is an int because EOF has to stay distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        out.lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) out.lines.push_back(line);
    out.status = pclose(p);
    return out;
}

// "ticks=… deaths=…" of every BENCHV line.
std::vector<std::string> ticks_and_deaths(const Output& o) {
    // The whole line has to match: a line of another form is left out, which the caller notices by
    // comparing this size with a.lines.size(). A line with 60 ticks and 2 deaths gives "60/2".
    const std::regex re(R"(^BENCHV ticks=(\d+) .* deaths=(\d+)$)");
    std::vector<std::string> out;
    for (const std::string& l : o.lines) {
        std::smatch m;
        if (std::regex_match(l, m, re)) out.push_back(m[1].str() + "/" + m[2].str());
    }
    return out;
}

TEST(BenchMatchProgram, PrintsTheSameTicksAndDeathsAtTwoFrameRates) {
    const Output a = run("--fps=60 --seconds=8");
    const Output b = run("--fps=25 --seconds=8");
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    const std::vector<std::string> fa = ticks_and_deaths(a);
    ASSERT_EQ(fa.size(), 8u);
    EXPECT_EQ(fa.size(), a.lines.size());  // nothing but BENCHV lines
    EXPECT_NE(fa.back(), "60/0");          // deaths happened
    EXPECT_EQ(ticks_and_deaths(b), fa);
}

TEST(BenchMatchProgram, RefusesBadArgumentsWithAClearError) {
    const Output o = run("--fps=fast");
    EXPECT_NE(o.status, 0);
    ASSERT_FALSE(o.lines.empty());
    EXPECT_NE(o.lines[0].find("--fps="), std::string::npos) << o.lines[0];
    EXPECT_TRUE(ticks_and_deaths(o).empty());
}

}  // namespace
