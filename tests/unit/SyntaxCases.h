#pragma once
// One source line assembled in both syntaxes: the bytes it gives under
// --syntax motorola and what the default syntax makes of the same line (other
// bytes, an error, or the same bytes where the rule changes nothing).
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace v6809::test {

struct SyntaxCase {
    std::string prelude; // lines before the one under test
    const char* line;
    std::vector<uint8_t> motorola;
    // The default syntax: its bytes (not compared when absent) and its error.
    std::optional<std::vector<uint8_t>> standard = std::nullopt;
    const char* standardError = "";
    const char* motorolaError = "";
};

inline const std::vector<std::string> kMotorola = {"--syntax", "motorola"};

inline void expectSyntaxes(const std::vector<SyntaxCase>& cases) {
    for (const SyntaxCase& c : cases) {
        std::string trace = c.prelude;
        trace.append(" | ").append(c.line);
        SCOPED_TRACE(trace);
        LineCode m = assembleLine(c.line, c.prelude, kMotorola);
        EXPECT_EQ(m.bytes, c.motorola);
        EXPECT_EQ(m.error, c.motorolaError);
        LineCode d = assembleLine(c.line, c.prelude);
        if (c.standard) {
            EXPECT_EQ(d.bytes, *c.standard);
        }
        EXPECT_EQ(d.error, c.standardError);
    }
}

} // namespace v6809::test
