#include "app/window/CommandGuard.h"

#include <exception>

namespace vexa {

bool TCommandGuard::Run(const std::function<void()>& body) const {
    QString message;
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Reported outside the handler, so a message box's own event loop never runs inside it.
    if (reporter_) reporter_(message);
    return false;
}

}  // namespace vexa
