#include "ui/startup.h"

#include "ui/abfUnit.h"
#include "ui/application.h"
#include "ui/mfUnit.h"

namespace velmira {

int RunVelmira(Application& application)
{
    return application.Run([&application] {
        application.CreateForm(Form1);
        application.CreateForm(form_about);
    });
}

}  // namespace velmira
