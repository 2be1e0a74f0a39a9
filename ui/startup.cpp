#include "startup.h"

#include "abfUnit.h"
#include "application.h"
#include "mfUnit.h"

int RunVelmira(Application& application)
{
    return application.Run([&application] {
        application.CreateForm(Form1);
        application.CreateForm(form_about);
    });
}
