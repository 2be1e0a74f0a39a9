// The program's start-up: the main window first, then the About dialog, hidden,
// then the message loop until the main window closes. Returns the exit code, 0.
#pragma once

namespace velmira {

class Application;

int RunVelmira(Application& application);

}  // namespace velmira
