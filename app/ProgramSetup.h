// What the program takes from its surroundings at start.
#pragma once

#include <QLocale>

namespace vexa {

// The locale's decimal separator when it is "." or ","; "." for any other.
char DecimalSeparatorOf(const QLocale& locale);

// Under a limit on the size of a file (ulimit -f), the system ends a process whose write passes
// it. Ignoring that signal, as servers do, makes such a write fail with "File too large" instead,
// so the save reports it, naming the file, and nothing open is lost.
void IgnoreFileSizeSignal();

}  // namespace vexa
