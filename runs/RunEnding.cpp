/*
 * Runs a body and then its ending on every way out; once the ending succeeds, the body's own
 * failure is rethrown unchanged.
 */
#include "runs/RunEnding.h"

#include <exception>
#include <string>

#include "numerics/Error.h"

namespace vexa {

namespace {

std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

void RunWithEnding(const std::function<void()>& body, const std::function<void()>& ending) {
    try {
        body();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            ending();
        } catch (const std::exception& e) {
            // The body's failure comes first, then the ending's; the body's exception type is not
            // kept in the joined Error.
            throw Error(MessageOf(failure) + "; afterwards: " + e.what());
        }
        std::rethrow_exception(failure);
    }
    ending();
}

}  // namespace vexa
