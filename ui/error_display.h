// The standard error display: a modal box with an error icon and an OK
// button, titled with the application's title, holding the message of the
// error with a full stop where the message lacks one.
#pragma once

#include <QString>

namespace velmira {

// The message followed by "." unless it is empty or its last character sorts
// at or before "." (so one ending in ".", "!", ",", "-", ")" or a space stays).
QString WithFullStop(const QString& message);

// Inside a catch block: the message of the error being handled (what() of any
// std::exception), or "An unknown error occurred" for anything else.
QString CurrentErrorMessage();

// Shows the box and returns when the user has closed it.
void ShowErrorBox(const QString& message);

// Inside a catch block: shows the error being handled.
void ShowCurrentException();

// Runs work and shows any error escaping it. Qt does not let an exception pass
// through its own frames, so every slot hands its body to this; the
// application's notify stays the last resort for anything else.
template <typename Work>
void ShowErrorsOf(Work&& work)
{
    try {
        work();
    } catch (...) {
        ShowCurrentException();
    }
}

}  // namespace velmira
