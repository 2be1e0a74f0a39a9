/*
 * Runs the given callable and returns its exit code. Any exception that escapes it becomes a
 * one-line message on err, prefixed with the tool's name, and the result is kExitRefused.
 */
#include "cli/last_resort.h"

#include <exception>
#include <new>

#include "cli/exit_code.h"

namespace velmira {

int ExitCodeOf(const std::function<int()>& run, std::ostream& err)
{
    try {
        return run();
    } catch (const std::bad_alloc&) {
        // bad_alloc is caught ahead of std::exception, its base class, so running out of memory
        // gets this wording instead of the library's what() text.
        err << "velmira-cli: out of memory; the run needs more memory than this process may have\n";
    } catch (const std::exception& e) {
        err << "velmira-cli: " << e.what() << "\n";
    } catch (...) {
        err << "velmira-cli: an unknown error stopped the run\n";
    }
    return kExitRefused;
}

}  // namespace velmira
