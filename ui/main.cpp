// Velmira: estimates the reliability of a connection between two nodes of a
// network by Monte Carlo simulation. An argument is a network file to open; exits with 0.
#include "ui/application.h"
#include "ui/startup.h"

using namespace velmira;

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    return RunVelmira(application);
}
