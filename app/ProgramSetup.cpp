#include "app/ProgramSetup.h"

namespace vexa {

char DecimalSeparatorOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point == QStringLiteral(",")) return ',';
    return '.';
}

}  // namespace vexa
