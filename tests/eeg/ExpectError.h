// Checks on the errors an action throws.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "numerics/Error.h"

namespace vexa::test {

// The message of the Error the action throws, or "no error".
inline std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// Expects an Error whose message contains every one of the parts.
inline void ExpectError(const std::function<void()>& action,
                        const std::vector<std::string>& parts) {
    const std::string message = Message(action);
    EXPECT_NE(message, "no error");
    for (const auto& part : parts)
        EXPECT_NE(message.find(part), std::string::npos)
            << "'" << message << "' lacks '" << part << "'";
}

}  // namespace vexa::test
