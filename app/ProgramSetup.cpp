/*
 * Reads a locale's decimal separator and stops SIGXFSZ from ending the process.
 */
#include "app/ProgramSetup.h"

#include <csignal>

namespace vexa {

char DecimalSeparatorOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point == QStringLiteral(",")) return ',';
    return '.';
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vexa
