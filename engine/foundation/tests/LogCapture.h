#pragma once
// Counts log lines: every line the log writes is echoed to standard output,
// which a LogCapture takes in while it lives.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// The log lines written while it lives, from standard output.
class LogCapture {
public:
    LogCapture() { testing::internal::CaptureStdout(); }
    ~LogCapture()
    {
        if (!taken)
            testing::internal::GetCapturedStdout();
    }

    // Lines holding every one of the texts.
    int CountLinesWith(std::initializer_list<const char*> texts)
    {
        if (!taken) {
            output = testing::internal::GetCapturedStdout();
            taken = true;
        }
        int count = 0;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            const std::string line = output.substr(start, end - start);
            bool all = true;
            for (const char* text : texts)
                all = all && line.find(text) != std::string::npos;
            count += all ? 1 : 0;
            start = end + 1;
        }
        return count;
    }

private:
    std::string output;
    bool taken = false;
};
