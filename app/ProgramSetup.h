// What the program takes from its surroundings at start.
#pragma once

#include <QLocale>

namespace vexa {

// The locale's decimal separator when it is "." or ","; "." for any other.
char DecimalSeparatorOf(const QLocale& locale);

}  // namespace vexa
