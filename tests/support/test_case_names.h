#pragma once
// Writes the name of each test case to standard error as it starts, so that a
// test program that dies (a crash, a hang that a time limit ends) leaves
// behind the name of the test it died in. scripts/test.sh keeps these lines
// out of its output and names the last one when a program ends without its
// summary. Include it in each test program's main.cpp, once.

#include <doctest.h>

#include <cstdio>
#include <cstring>

namespace testing {

inline constexpr char kTestCaseStartTag[] = "[test case starts] ";

struct TestCaseNames : doctest::IReporter {
    explicit TestCaseNames(const doctest::ContextOptions&) {}

    void test_case_start(const doctest::TestCaseData& test) override
    {
        // A test case with subcases starts once and is re-entered for each;
        // only the start is named.
        std::fprintf(stderr, "%s%s\n", kTestCaseStartTag, test.m_name);
        std::fflush(stderr);
    }

    void report_query(const doctest::QueryData&) override {}
    void test_run_start() override {}
    void test_run_end(const doctest::TestRunStats&) override {}
    void test_case_reenter(const doctest::TestCaseData&) override {}
    void test_case_end(const doctest::CurrentTestCaseStats&) override {}
    void test_case_exception(const doctest::TestCaseException&) override {}
    void subcase_start(const doctest::SubcaseSignature&) override {}
    void subcase_end() override {}
    void log_assert(const doctest::AssertData&) override {}
    void log_message(const doctest::MessageData&) override {}
    void test_case_skipped(const doctest::TestCaseData&) override {}
};

REGISTER_LISTENER("test-case-names", 1, TestCaseNames);

}  // namespace testing
