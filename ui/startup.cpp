#include "ui/startup.h"

#include <QStringList>
#include <QTimer>

#include "ui/abfUnit.h"
#include "ui/application.h"
#include "ui/error_display.h"
#include "ui/mfUnit.h"

namespace velmira {

int RunVelmira(Application& application)
{
    return application.Run([&application] {
        application.CreateForm(Form1);
        application.CreateForm(form_about);
        // "velmira FILE" (a file manager's "Open with") opens FILE once the
        // main window stands, as "Открыть сеть…" would; a bad file is shown
        // in the error box and the main window stays as it starts.
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.size() > 1 && Form1) {
            const QString path = arguments.at(1);
            QTimer::singleShot(0, Form1, [path] { ShowErrorsOf([&path] { Form1->OpenAnyNetwork(path); }); });
        }
    });
}

}  // namespace velmira
