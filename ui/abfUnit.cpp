/*
 * Builds the About dialog by hand, with fixed pixel geometry for every control, and closes it from
 * the OK button. The labels and the button are children of the dialog, so they are destroyed with
 * it; form_about starts null and is not set here.
 */
#include "ui/abfUnit.h"

#include <QLabel>
#include <QPushButton>

#include "chart/fonts.h"
#include "velmira/version.h"

namespace velmira {

Tform_about* form_about = nullptr;

namespace {

QLabel* PlaceText(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

}  // namespace

// CustomizeWindowHint drops the default title-bar buttons, so only the title, system menu and
// close button are added back.
Tform_about::Tform_about(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("form_about"));
    setWindowTitle(QStringLiteral("О программе"));
    setFont(SansFont(11));
    setFixedSize(294, 89);
    move(247, 192);

    btn_ok = new QPushButton(QStringLiteral("ОК"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(108, 52, 75, 25);
    // Makes Enter press OK.
    btn_ok->setDefault(true);
    connect(btn_ok, &QPushButton::clicked, this, &Tform_about::btn_okClick);
    StaticText1 = PlaceText(this, "StaticText1", QStringLiteral("Velmira — оценка надёжности"), QRect(16, 24, 177, 17));
    StaticText2 = PlaceText(this, "StaticText2", QStringLiteral("сети"), QRect(196, 24, 58, 17));
    // The first half ends where the second begins, so that the two read as one line.
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VersionText = PlaceText(this, "VersionText", QString::fromLatin1(kVersion), QRect(256, 24, 34, 17));
    // Drawn in the palette's placeholder colour, dimmer than the credit line.
    VersionText->setForegroundRole(QPalette::PlaceholderText);
    btn_ok->setFocus();
}

// close() hides the dialog; no delete-on-close is set here, so the same dialog can be shown again.
void Tform_about::btn_okClick() { close(); }

}  // namespace velmira
